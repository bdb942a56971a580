# --chart=FILE: the chart of a small fixture compared pixel for pixel with tests/golden/chart.png
# (the fonts of xfonts-shinonome and xfonts-unifont as Debian ships them), the run going on as
# without it, and the files refused. XUB_GOLDEN_UPDATE=1 writes the golden picture afresh.
set -u
XUB=$(realpath "$1")
SRC=$2
TOOL=$(dirname "$XUB")/xub_pixel_tool
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$TOOL" ] || fail "xub_pixel_tool is not built beside xub"
WORK=$(mktemp -d)
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
passed=0

# The fixture: June 1996 to May 1997 (two calendar years), months with a gain (long calls
# from 23:00), months at a loss (a few short ones, some over 22:50-23:20), November without calls.
call() { printf '%s  %s   %s    15  : HOST\r\n' "$1" "$2" "$3"; }
{
  printf '; WTERM\r\n\r\n'
  for ym in 1996/06 1996/07 1996/08 1996/09 1996/10 1996/12 1997/01 1997/02 1997/03 1997/04 1997/05; do
    case $ym in
      1996/07 | 1996/10 | 1997/01 | 1997/04) n=9 ;;
      *) n=2 ;;
    esac
    for d in $(seq 1 "$n"); do
      call "$ym/$(printf %02d $((d * 2)))" 23:05:00 01:40:00
      call "$ym/$(printf %02d $((d * 2 + 1)))" 22:50:00 00:30:00
    done
    call "$ym/20" 12:10:00 00:25:00
    call "$ym/21" 07:15:00 00:50:00
  done
} > "$WORK/WTERM.TEL"

# fresh NAME: a directory holding the fixture alone.
fresh() { rm -rf "$WORK/runs/$1"; mkdir -p "$WORK/runs/$1"; cp "$WORK/WTERM.TEL" "$WORK/runs/$1/"; }
ARGS=(-P0 --as-of=1997-05-20)

fresh plain
(cd "$WORK/runs/plain" && "$XUB" "${ARGS[@]}" . >"$WORK/plain.txt" 2>"$WORK/plain.err") || fail "without --chart: status $?"
fresh chart
(cd "$WORK/runs/chart" && "$XUB" "${ARGS[@]}" --chart="$WORK/chart.png" . >"$WORK/chart.txt" 2>"$WORK/chart.err") ||
  fail "--chart: status $? ($(cat "$WORK/chart.err"))"
cmp -s "$WORK/plain.txt" "$WORK/chart.txt" || fail "the report differs with --chart"
[ -s "$WORK/runs/chart/XUB.DAT" ] || fail "--chart: XUB.DAT was not written"
if [ "${XUB_GOLDEN_UPDATE:-}" = 1 ]; then
  cp "$WORK/chart.png" "$SRC/tests/golden/chart.png"
else
  "$TOOL" compare "$SRC/tests/golden/chart.png" "$WORK/chart.png" || fail "the chart differs from tests/golden/chart.png"
fi
passed=$((passed + 1))

# With --png: both pictures, the screen's as without --chart. A chart over an older file replaces it.
fresh both
cp "$WORK/plain.txt" "$WORK/old.png"
(cd "$WORK/runs/both" && setsid -w "$XUB" --as-of=1997-05-20 --png="$WORK/screen.png" --chart="$WORK/old.png" . </dev/null >/dev/null 2>&1) ||
  fail "--png with --chart: status $?"
"$TOOL" compare "$WORK/chart.png" "$WORK/old.png" || fail "--png with --chart: the chart is not the same"
file "$WORK/screen.png" | grep -q "640 x 400" || fail "--png with --chart: no screen picture"
ls "$WORK" | grep -q '^old\.png.' && fail "--chart left a file beside its own"
passed=$((passed + 1))

# refused NAME TEXT ARGS...: status 1, standard error holds TEXT, no XUB.DAT, no report.
refused() {
  local name=$1 text=$2
  shift 2
  fresh "$name"
  (cd "$WORK/runs/$name" && "$XUB" -P0 . "$@" >"$WORK/out.txt" 2>"$WORK/err.txt")
  local status=$?
  [ $status = 1 ] || fail "$name: status $status, expected 1 ($(cat "$WORK/err.txt"))"
  grep -qF -- "$text" "$WORK/err.txt" || fail "$name: standard error '$(cat "$WORK/err.txt")' lacks '$text'"
  [ ! -e "$WORK/runs/$name/XUB.DAT" ] || fail "$name: XUB.DAT was written"
  [ ! -s "$WORK/out.txt" ] || fail "$name: a report was written"
  passed=$((passed + 1))
}

refused no_value "xub: --chart: needs a value" --chart
refused empty "xub: --chart=: no file name given" --chart=
mkdir "$WORK/dir"
refused directory "xub: --chart=$WORK/dir: is a directory" --chart="$WORK/dir"
[ -d "$WORK/dir" ] && [ -z "$(ls "$WORK/dir")" ] || fail "the directory was changed"
mkfifo "$WORK/fifo"
refused fifo "xub: --chart=$WORK/fifo: not a regular file" --chart="$WORK/fifo"
[ -p "$WORK/fifo" ] || fail "the named pipe was replaced"
refused device "not a regular file" --chart=/dev/null
[ -c /dev/null ] || fail "/dev/null was replaced"
refused missing_dir "cannot write in $WORK/none" --chart="$WORK/none/c.png"
[ ! -e "$WORK/none" ] || fail "a directory was made"
refused under_file "cannot write in $WORK/chart.txt" --chart="$WORK/chart.txt/c.png"
if [ "$(id -u)" != 0 ]; then
  mkdir "$WORK/locked" && chmod 555 "$WORK/locked"
  refused locked "cannot write in $WORK/locked" --chart="$WORK/locked/c.png"
fi
# The fonts are looked for before the logs are read.
mkdir "$WORK/fonts"
XUB_FONT_DIR="$WORK/fonts" refused no_font "shnm8x16r" --chart="$WORK/nofont.png"
[ ! -e "$WORK/nofont.png" ] || fail "without fonts: a chart was written"

echo "$passed passed, 0 failed"
