# --png and --keys: golden pictures of a few fixed screens at a fixed time, compared pixel for
# pixel with tests/golden/ (the fonts of xfonts-shinonome and xfonts-unifont as Debian ships
# them), and the errors: an unknown key name, --keys without --png, a missing font, a picture
# that cannot be written. XUB_GOLDEN_UPDATE=1 writes the golden pictures afresh instead.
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
HOST=xxxxxxxx7xxxxxxxx01xxxx  # an add-in host's argument: the host's window frames
passed=0

# fresh NAME: a copy of the bundled examples (each run writes its own XUB.DAT).
fresh() { rm -rf "$WORK/$1"; mkdir -p "$WORK/$1"; cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/$1"/; }

# golden NAME ARGS...: renders with --png in a fresh copy at the fixed time (no terminal, no
# standard input) and compares with tests/golden/NAME.png.
golden() {
  local name=$1
  shift
  fresh "$name"
  (cd "$WORK/$name" && fake_run "$TIME" setsid -w "$XUB" --png="$WORK/$name.png" "$@" . </dev/null >"$WORK/out.txt") ||
    fail "$name: status $? ($(cat "$WORK/fake.err"))"
  [ ! -s "$WORK/out.txt" ] && [ ! -s "$WORK/fake.err" ] || fail "$name: wrote '$(head -2 "$WORK/out.txt" "$WORK/fake.err")'"
  if [ "${XUB_GOLDEN_UPDATE:-}" = 1 ]; then
    cp "$WORK/$name.png" "$SRC/tests/golden/$name.png"
  else
    "$TOOL" compare "$SRC/tests/golden/$name.png" "$WORK/$name.png" || fail "$name differs from tests/golden/$name.png"
  fi
  passed=$((passed + 1))
}

golden wide                          # the wide table, the digital clock, the countdown
golden narrow_settings -P2 --keys=I  # the narrow layout: analog clock, window in the add-in frame
golden wide_settings --keys=down,I   # a window in the plain frame over the table
golden host_settings "$HOST" --keys=I  # the host's bevelled frame with its title tabs

# The figure: T starts the dance, whose first pose comes with the clock's next second. The
# clock runs here at a quarter of real speed (the wait is scaled with it), so exactly one
# second passes even when the run takes up to three seconds to start; only the figure's area,
# rows 17-23 from column 53 on, is compared.
fresh dance
(cd "$WORK/dance" && fake_run "@$TIME x0.25" setsid -w "$XUB" --png="$WORK/dance.png" --keys=T,wait:1200ms . </dev/null) ||
  fail "dance: status $?"
if [ "${XUB_GOLDEN_UPDATE:-}" = 1 ]; then
  cp "$WORK/dance.png" "$SRC/tests/golden/dance.png"
else
  "$TOOL" compare "$SRC/tests/golden/dance.png" "$WORK/dance.png" 416 256 224 112 || fail "the dance's figure differs from tests/golden/dance.png"
fi
passed=$((passed + 1))

# refused NAME STATUS TEXT ARGS...: the run ends with STATUS, standard error holds TEXT, no picture.
refused() {
  local name=$1 want=$2 text=$3
  shift 3
  fresh "$name"
  rm -f "$WORK/$name.png"
  (cd "$WORK/$name" && setsid -w "$XUB" --utf8 "$@" . </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt")
  local status=$?
  [ $status = "$want" ] || fail "$name: status $status, expected $want ($(cat "$WORK/err.txt"))"
  grep -qF -- "$text" "$WORK/err.txt" || fail "$name: standard error '$(cat "$WORK/err.txt")' lacks '$text'"
  [ ! -e "$WORK/$name/XUB.DAT" ] || fail "$name: XUB.DAT was written"
  passed=$((passed + 1))
}

refused unknown_key 1 "xub: --keys=down,pgdown: unknown key name 'pgdown'" --png="$WORK/unknown_key.png" --keys=down,pgdown
[ ! -e "$WORK/unknown_key.png" ] || fail "unknown key: a picture was written"
refused bad_wait 1 "unknown key name 'wait:2h'" --png="$WORK/bad_wait.png" --keys=wait:2h
refused empty_item 1 "an empty key name" --png="$WORK/empty_item.png" --keys=down,,up
refused keys_alone 1 "xub: --keys: needs --png=FILE" --keys=down
refused png_window 1 "xub: --window: cannot be used with --png" --png="$WORK/x.png" --window
refused no_file 1 "xub: --png=: no file name given" --png=
# A missing font names its package; the run ends before the logs are read.
mkdir -p "$WORK/fonts"
XUB_FONT_DIR="$WORK/fonts" refused no_font 1 "【XUB】 フォント shnm8x16r がありません" --png="$WORK/no_font.png"
grep -qF "xfonts-shinonome" "$WORK/err.txt" || fail "missing font: the package is not named: $(cat "$WORK/err.txt")"
[ ! -e "$WORK/no_font.png" ] || fail "missing font: a picture was written"
# The Unifont fallback missing names its own package.
for f in /usr/share/fonts/X11/misc/shnm8x16r.pcf.gz /usr/share/fonts/X11/misc/shnmk16.pcf.gz; do ln -s "$f" "$WORK/fonts/"; done
XUB_FONT_DIR="$WORK/fonts" refused no_unifont 1 "xfonts-unifont" --png="$WORK/no_font.png"
# A picture that cannot be written: the reason, status 1, no half file.
refused no_dir 1 "【XUB】 $WORK/none/x.png を作れません" --png="$WORK/none/x.png"
[ ! -e "$WORK/none" ] || fail "a directory was made"

# With --sjis the message keeps the program's bytes in a UTF-8 locale.
fresh sjis
(cd "$WORK/sjis" && XUB_FONT_DIR="$WORK/none" setsid -w "$XUB" --sjis --png="$WORK/x.png" . </dev/null 2>"$WORK/err.txt")
printf '\x81\x79XUB\x81\x7A ' | cmp -s -n 7 - "$WORK/err.txt" || fail "the message is not in Shift-JIS: $(od -c "$WORK/err.txt" | head -2)"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
