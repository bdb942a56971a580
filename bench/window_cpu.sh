# CPU time of the viewer with a pop-up window open and with the name marquee running, in a
# real terminal (tmux, 80 x 25, real clock), in both layouts.
# Usage: bash bench/window_cpu.sh path/to/xub [seconds per measurement, default 20]
set -u
XUB=$(realpath "$1")
SECS=${2:-20}
SRC=$(cd "$(dirname "$0")/.." && pwd)
. "$SRC/tests/run/tmux_common.inc"
make_long_log

# Nanoseconds the process has run on a processor (user and system).
cpu_ns() { awk '{print $1}' "/proc/$(cat "$WORK/xub.pid")/schedstat"; }
measure() {
  local a b
  a=$(cpu_ns)
  sleep "$SECS"
  b=$(cpu_ns)
  echo "$1: $(awk -v ns=$((b - a)) -v s="$SECS" 'BEGIN { printf "%.2f", ns / 1e9 / s * 100 }') % of one core over $SECS s"
}
for option in -P1 -P2; do
  FAKE_TIME=none start_xub 80 25 "$option"
  sleep 1.5
  measure "$option viewer, no window"
  T send-keys -t 0 End
  sleep 0.5
  measure "$option key help open"
  T send-keys -t 0 x
  sleep 0.3
  T send-keys -t 0 -l '?'
  sleep 0.5
  measure "$option marquee, first speed (a step every 1/6 s)"
  for ((i = 0; i < 40; i++)); do T send-keys -t 0 Down; done
  sleep 2
  measure "$option marquee after 40 x down (fastest)"
  T send-keys -t 0 x
  sleep 0.3
  T send-keys -t 0 Escape
  wait_exit 0
done
