# --png and the screens a run shows before or instead of the viewer: the help pages, the option
# summary, the option-error and missing-file screens and the portrait are drawn into the
# picture, in either layout, with nothing on standard output and no terminal needed; the
# status is the screen's own. Pictures compared with tests/golden/ (XUB_GOLDEN_UPDATE=1 writes
# them afresh).
set -u
XUB=$(realpath "$1")
SRC=$2
TOOL=$(dirname "$XUB")/xub_pixel_tool
. "$SRC/tests/run/fake_clock.inc"
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$TOOL" ] || fail "xub_pixel_tool is not built beside xub"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
TIME="2026-12-20 12:34:56"
mkdir "$WORK/logs"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/logs"/
passed=0

# Columns: the golden picture, the status, the arguments.
cases=(
  "help_index|0|-H"
  "help_index|0|-P1 -H"
  "help_narrow|0|-P2 -H"
  "help_page2|0|-H --keys=2"
  "option_summary|0|-?"
  "option_error|1|-Z"
  "option_error|1|-P1 -Z"
  "option_error_narrow|1|-P2 -Z"
  "missing_file|1|NOSUCH.TEL"
  "portrait|0|-Q"
)
for c in "${cases[@]}"; do
  IFS='|' read -r golden want args <<< "$c"
  rm -f "$WORK/x.png"
  # No terminal at all: a new session without one, standard input from /dev/null.
  (cd "$WORK/logs" && fake_run "$TIME" setsid -w "$XUB" --png="$WORK/x.png" $args </dev/null >"$WORK/out.txt")
  status=$?
  [ $status = "$want" ] || fail "$args: status $status, expected $want ($(cat "$WORK/fake.err"))"
  [ ! -s "$WORK/out.txt" ] || fail "$args: wrote $(wc -c < "$WORK/out.txt") bytes to standard output"
  # Only a missing log's reason goes to standard error, in the form of the other file errors.
  case $golden in
    missing_file) [ "$(cat "$WORK/fake.err")" = "xub: NOSUCH.TEL: No such file or directory" ] ||
      fail "$args: standard error '$(head -2 "$WORK/fake.err")'" ;;
    *) [ ! -s "$WORK/fake.err" ] || fail "$args: standard error '$(head -2 "$WORK/fake.err")'" ;;
  esac
  [ -s "$WORK/x.png" ] || fail "$args: no picture"
  if [ "${XUB_GOLDEN_UPDATE:-}" = 1 ]; then
    cp "$WORK/x.png" "$SRC/tests/golden/$golden.png"
  else
    "$TOOL" compare "$SRC/tests/golden/$golden.png" "$WORK/x.png" || fail "$args: differs from tests/golden/$golden.png"
  fi
  passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
