#!/bin/bash
# Wakeups and CPU of an idle viewer in a real terminal (tmux, 80 x 25, real clock), in both
# layouts, with no window and with the key help open: context switches from
# /proc/PID/status, CPU time from /proc/PID/stat (and /proc/PID/schedstat for nanoseconds).
# Usage: bash bench/viewer_idle.sh path/to/xub [seconds per measurement, default 60]
set -u
XUB=$(realpath "$1")
SECS=${2:-60}
SRC=$(cd "$(dirname "$0")/.." && pwd)
. "$SRC/tests/run/tmux_common.inc"
make_long_log

pid() { cat "$WORK/xub.pid"; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }' "/proc/$(pid)/status"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$(pid)/stat"; }
cpu_ns() { awk '{ print $1 }' "/proc/$(pid)/schedstat"; }
measure() {
  local s0 t0 n0 s1 t1 n1
  s0=$(switches); t0=$(ticks); n0=$(cpu_ns)
  sleep "$SECS"
  s1=$(switches); t1=$(ticks); n1=$(cpu_ns)
  awk -v label="$1" -v s=$((s1 - s0)) -v t=$((t1 - t0)) -v ns=$((n1 - n0)) -v secs="$SECS" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%-28s %6.2f wakeups/s  %.3f %% of a core (stat: %d ticks of 1/%d s)\n", label, s / secs, ns / 1e9 / secs * 100, t, hz }'
}
for option in -P1 -P2; do
  FAKE_TIME=none start_xub 80 25 "$option"
  sleep 1.5
  measure "$option viewer idle"
  T send-keys -t 0 End
  sleep 0.5
  measure "$option key help open"
  T send-keys -t 0 x
  sleep 0.3
  T send-keys -t 0 Escape
  wait_exit 0
done
