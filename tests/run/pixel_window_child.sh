# The window presenter while the companion program (DAZERA, a fake on PATH) runs: the window
# is still served (unmapped and mapped again, it shows its picture again), and SIGTERM to xub
# ends DAZERA with it.
set -u
XUB=$(realpath "$1")
SRC=$2
TOOL=$(dirname "$XUB")/xub_pixel_tool
fail() { echo "FAIL: $*"; exit 1; }
[ -x "$TOOL" ] || fail "xub_pixel_tool is not built beside xub"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$XUB" --utf8 --window "$SRC/examples" 2>&1 </dev/null)
if [[ "$out" == *"ウィンドウの機能がありません"* ]]; then
  echo "this build has no window support: nothing to try"
  exit 0
fi
for tool in xvfb-run xdotool; do
  command -v $tool >/dev/null || fail "$tool is not installed (.ci/run installs it)"
done
mkdir "$WORK/logs" "$WORK/bin"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/logs"/
cat > "$WORK/bin/DAZERA" <<DAZERA
#!/bin/sh
echo \$\$ > "$WORK/dazera.pid"
exec sleep 60
DAZERA
chmod +x "$WORK/bin/DAZERA"

cat > "$WORK/inner.sh" <<INNER
set -u
cd "$WORK/logs"
PATH="$WORK/bin:\$PATH" "$XUB" --window . </dev/null >"$WORK/out.txt" 2>"$WORK/err.txt" &
pid=\$!
wid=\$(timeout 20 xdotool search --sync --classname xub | head -1)
[ -n "\$wid" ] || { echo "no window appeared"; kill \$pid; exit 1; }
xdotool windowfocus --sync "\$wid" 2>/dev/null
# The viewer's picture once it stands (two grabs alike, a second apart).
for ((i = 0; i < 50; i++)); do
  sleep 0.3
  "$TOOL" grab "\$wid" "$WORK/a.png" && sleep 0.2 && "$TOOL" grab "\$wid" "$WORK/b.png" &&
    "$TOOL" compare "$WORK/a.png" "$WORK/b.png" 0 16 640 352 2>/dev/null && break
done
xdotool key --window "\$wid" Return
for ((i = 0; i < 50; i++)); do [ -s "$WORK/dazera.pid" ] && break; sleep 0.1; done
[ -s "$WORK/dazera.pid" ] || { echo "DAZERA did not start"; kill \$pid; exit 1; }
dazera=\$(cat "$WORK/dazera.pid")
# Unmapped and mapped again, the window is drawn again while DAZERA runs (the table's rows;
# the clock's row may have moved on).
xdotool windowunmap --sync "\$wid"
xdotool windowmap --sync "\$wid"
shown=no
for ((i = 0; i < 30; i++)); do
  sleep 0.1
  "$TOOL" grab "\$wid" "$WORK/c.png" && "$TOOL" compare "$WORK/a.png" "$WORK/c.png" 0 16 640 352 2>"$WORK/diff.txt" && { shown=yes; break; }
done
[ \$shown = yes ] || { echo "the window was not drawn again while DAZERA ran: \$(cat "$WORK/diff.txt")"; kill \$pid \$dazera; exit 1; }
kill -TERM \$pid
for ((i = 0; i < 30; i++)); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill -0 \$pid 2>/dev/null && { echo "xub did not end on SIGTERM"; kill -9 \$pid \$dazera; exit 1; }
wait \$pid
echo "status \$?" > "$WORK/status.txt"
for ((i = 0; i < 20; i++)); do kill -0 \$dazera 2>/dev/null || break; sleep 0.1; done
kill -0 \$dazera 2>/dev/null && { echo "DAZERA was left running after SIGTERM"; kill \$dazera; exit 1; }
exit 0
INNER
xvfb-run -a -s "-screen 0 1600x1000x24" bash "$WORK/inner.sh" || fail "under Xvfb (stderr: $(cat "$WORK/err.txt" 2>/dev/null))"
[ "$(cat "$WORK/status.txt")" = "status 143" ] || fail "xub ended with $(cat "$WORK/status.txt"), not as SIGTERM ends a program"
echo "2 passed, 0 failed"
