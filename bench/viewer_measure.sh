# Viewer measurements in a real terminal (tmux, 80 x 25):
#  - CPU time of an idle viewer over 10 seconds;
#  - bytes sent to the terminal for the first full screen and for a one-row scroll
#    (the clock is frozen so that no countdown tick is counted).
# Usage: bash bench/viewer_measure.sh path/to/xub
set -u
XUB=$(realpath "$1")
SRC=$(cd "$(dirname "$0")/.." && pwd)
. "$SRC/tests/run/tmux_common.inc"
make_long_log

# Idle CPU, real clock, in both layouts.
idle() {
  T kill-server 2>/dev/null
  rm -f "$WORK/xub.pid"
  T new-session -d -x 80 -y 25 "cd '$WORK' && export LANG=C.UTF-8 && echo \$\$ > xub.pid && exec '$XUB' $*"
  sleep 1.5
  local pid
  pid=$(cat "$WORK/xub.pid")
  ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
  local hz t0 t1
  hz=$(getconf CLK_TCK)
  t0=$(ticks)
  sleep 10
  t1=$(ticks)
  echo "idle CPU over 10 s ($*): $((t1 - t0)) ticks of 1/$hz s = $(awk -v t=$((t1 - t0)) -v hz="$hz" 'BEGIN { printf "%.2f", t / hz / 10 * 100 }') % of one core"
  T send-keys -t 0 Escape
  sleep 0.5
}
idle -P1
idle -P2

# Bytes per update, frozen clock.
T kill-server 2>/dev/null
: > "$WORK/tty.out"
T new-session -d -x 80 -y 25 "sleep 0.5; cd '$WORK' && export LANG=C.UTF-8 && exec faketime -f '2026-12-20 12:34:56' '$XUB'"
T pipe-pane -o -t 0 "cat >> '$WORK/tty.out'"
wait_for 24 "照れ時間まであと" 50
sleep 1.5
full=$(stat -c %s "$WORK/tty.out")
T send-keys -t 0 Up
wait_for 2 " 2025.12 " 30
sleep 1.5
up=$(($(stat -c %s "$WORK/tty.out") - full))
T send-keys -t 0 PageUp
wait_for 2 " 2024.12 " 30
sleep 1.5
page=$(($(stat -c %s "$WORK/tty.out") - full - up))
echo "bytes to the terminal: first screen $full, one-row scroll $up, twelve-row scroll $page"
T send-keys -t 0 Escape
sleep 0.3
