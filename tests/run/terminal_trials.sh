# Signals and resizes to the viewer in tmux at random moments, from its start on: SIGTERM, SIGHUP
# or SIGINT, after none, one or two resizes (some too small for the table). Every time the
# terminal's settings (stty -a) are those it had before the first run, the main screen is back
# and the status is the signal's. The runs follow one another in one pane.
# usage: terminal_trials.sh XUB SRC [TRIALS]   (default 24)
set -u
XUB=$1
SRC=$2
TRIALS=${3:-24}
. "$SRC/tests/run/tmux_common.inc"
make_long_log

# The pane runs xub once for each go.K file the test makes, keeping its process id, status
# and the terminal's settings before and after.
{
  echo "cd '$WORK' || exit 1"
  echo "export LANG=C.UTF-8"
  echo "export ASAN_OPTIONS='verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}'"
  echo "for ((k = 1; k <= $TRIALS; k++)); do"
  echo "  while [ ! -e go.\$k ]; do sleep 0.01; done"
  echo "  stty -a > before.\$k"
  echo "  sh -c 'echo \$\$ > pid.tmp; mv pid.tmp pid.'\$k'; exec \"\$@\"' xub '$XUB'"
  echo "  echo \$? > exit.\$k"
  echo "  stty -a > after.\$k"
  echo "done"
  echo "sleep 600"
} > "$WORK/trials.sh"
new_session 80 25 "$WORK/trials.sh"

await() {  # FILE: waits up to five seconds for it
  for ((w = 0; w < 500; w++)); do
    [ -s "$1" ] && return 0
    sleep 0.01
  done
  fail "$2"
}

sizes=("80 25" "100 30" "70 20" "81 26" "120 40")
signals=(TERM HUP INT)
declare -A seen
for ((trial = 1; trial <= TRIALS; trial++)); do
  sig=${signals[$((RANDOM % 3))]}
  : > "$WORK/go.$trial"
  await "$WORK/pid.$trial" "trial $trial: xub did not start"
  pid=$(cat "$WORK/pid.$trial")
  for ((r = RANDOM % 3; r > 0; r--)); do
    sleep "0.$((RANDOM % 2))$((RANDOM % 10))"
    size=${sizes[$((RANDOM % ${#sizes[@]}))]}
    T resize-window -t 0 -x "${size% *}" -y "${size#* }"
  done
  sleep "0.$((RANDOM % 5))$((RANDOM % 10))"
  kill -s "$sig" "$pid" 2> /dev/null || fail "trial $trial: xub ended before SIG$sig"
  await "$WORK/after.$trial" "trial $trial: xub did not end after SIG$sig"
  status=$(cat "$WORK/exit.$trial")
  [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "trial $trial: status $status after SIG$sig"
  # The first line holds the size, which the trials change on purpose.
  cmp -s <(tail -n +2 "$WORK/before.1") <(tail -n +2 "$WORK/after.$trial") ||
    fail "trial $trial (SIG$sig): terminal settings not restored: $(diff "$WORK/before.1" "$WORK/after.$trial")"
  [ "$(T display -p -t 0 '#{alternate_on}')" = 0 ] || fail "trial $trial (SIG$sig): still on the alternate screen"
  seen[$sig]=$((${seen[$sig]:-0} + 1))
done
echo "terminal trials: $TRIALS (SIGTERM ${seen[TERM]:-0}, SIGHUP ${seen[HUP]:-0}, SIGINT ${seen[INT]:-0}), terminal given back every time"
echo "PASS terminal_trials"
