# The window presenter as a user meets it: without a display, and under a virtual X server
# (xvfb-run): it opens, takes keys sent with xdotool, redraws, and closes on ESC with status 0;
# its pixels, grabbed from the X server, are those --png writes for the same keys.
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

# A build without SDL2 says so (status 1); nothing more to try then.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$XUB" --utf8 --window "$SRC/examples" 2>&1 </dev/null)
status=$?
if [[ "$out" == *"ウィンドウの機能がありません"* ]]; then
  [ $status = 1 ] || fail "no window support: status $status"
  echo "this build has no window support: said so, status 1"
  echo "1 passed, 0 failed"
  exit 0
fi
# Without a display: the reason, status 1, nothing on standard output.
[ $status = 1 ] || fail "no display: status $status ($out)"
[[ "$out" == "【XUB】 "*"ディスプレイがありません"* ]] || fail "no display: '$out'"

for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || fail "$tool is not installed (.ci/run installs it)"
done

# fresh NAME: a copy of the bundled examples (each run writes its own XUB.DAT).
fresh() { rm -rf "$WORK/$1"; mkdir -p "$WORK/$1"; cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/$1"/; }

fresh png
(cd "$WORK/png" && fake_run "$TIME" "$XUB" --png="$WORK/expected.png" --keys=down,down,I . </dev/null) ||
  fail "--png for the reference picture"

fresh window
cat > "$WORK/inner.sh" <<INNER
set -u
cd "$WORK/window"
# The wall clock stands still; the window's own timing (monotonic) runs.
# (Started again when libfaketime could not start for a killed run's shared memory.)
for try in 1 2 3 4 5; do
  FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$FAKELIB FAKETIME="$TIME" "$XUB" --window . </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt" &
  pid=\$!
  sleep 0.3
  kill -0 \$pid 2>/dev/null || ! grep -q ft_shm_create "$WORK/err.txt" && break
done
wid=\$(timeout 20 xdotool search --sync --classname xub | head -1)
[ -n "\$wid" ] || { echo "no window appeared"; kill \$pid; exit 1; }
xdotool windowfocus --sync "\$wid" 2>/dev/null
# grab_until NAME: grabs the window until it shows the picture NAME (at most 5 s).
grab_until() {
  for ((i = 0; i < 50; i++)); do
    "$TOOL" grab "\$wid" "$WORK/shot.png" && "$TOOL" compare "$WORK/shot.png" "\$1" 2>"$WORK/diff.txt" && return 0
    sleep 0.1
  done
  echo "the window never showed \$1: \$(cat "$WORK/diff.txt")"
  return 1
}
"$TOOL" grab "\$wid" "$WORK/first.png" || exit 1
xdotool key --window "\$wid" Down Down i
grab_until "$WORK/expected.png" || { kill \$pid; exit 1; }
# ESC closes the settings window, ESC again leaves the viewer (one ESC a second until it has).
for ((i = 0; i < 50; i++)); do
  kill -0 \$pid 2>/dev/null || break
  [ \$((i % 10)) = 0 ] && xdotool key --window "\$wid" Escape 2>/dev/null
  sleep 0.1
done
kill -0 \$pid 2>/dev/null && { echo "ESC did not close the window"; kill \$pid; exit 1; }
wait \$pid
echo "status \$?" > "$WORK/status.txt"
INNER
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$WORK/inner.sh" || fail "under Xvfb (stderr: $(cat "$WORK/err.txt" 2>/dev/null))"
[ "$(cat "$WORK/status.txt")" = "status 0" ] || fail "the window run ended with $(cat "$WORK/status.txt")"
[ ! -s "$WORK/out.txt" ] || fail "the window run wrote to standard output: $(head -3 "$WORK/out.txt")"
"$TOOL" compare "$WORK/first.png" "$WORK/expected.png" 2>/dev/null && fail "the first picture already showed the keys' screen"
echo "4 passed, 0 failed"
