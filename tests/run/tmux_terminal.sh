# The viewer's terminal: too small a terminal waits for a resize, a resize redraws, SIGTERM
# and SIGHUP give the terminal back, and so does a fatal error before its line is printed.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
make_long_log

start_xub 70 20
wait_for 1 "80×25"
T resize-window -t 0 -x 80 -y 25
wait_for 2 " 2026.01 "
wait_for 24 "照れ時間まであと"
# Larger and back: the table is drawn again in place.
T resize-window -t 0 -x 100 -y 30
sleep 0.3
T resize-window -t 0 -x 80 -y 25
T send-keys -t 0 Up
wait_for 2 " 2025.12 "
wait_for 13 " 2026.11 "
wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
T send-keys -t 0 Escape
wait_exit 0

for sig in TERM HUP; do
  FAKE_TIME=none start_xub 80 25
  wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
  kill -s "$sig" "$(cat "$WORK/xub.pid")"
  status=$((128 + $(kill -l "$sig")))
  wait_exit "$status"
done
# A fatal error while the console is taken (XUB.OUT cannot be written while the logs are
# read): the terminal is given back first, so the error line stays on the screen.
for ((i = 1; i <= 3000; i++)); do printf 'line %d is no call record\r\n' "$i"; done >> "$WORK/WTERM.TEL"
ln -s /dev/full "$WORK/XUB.OUT"
start_xub 80 25 -I
wait_exit 1
wait_for 1 "【XUB】 ファイルアクセスエラー(2)"
echo "PASS tmux_terminal"
