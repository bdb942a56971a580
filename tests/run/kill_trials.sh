# kill -9 while XUB.DAT is rewritten: short runs on the sample logs, each killed after a random
# delay, with fsync, link and rename slowed (the preload library beside xub) so that many kills
# land inside the rewrite; every second trial on a file system without unnamed files, simulated
# by the library. XUB.DAT is always the old or the new content. The marked files that the kills
# leave (.XUB.DAT.new-XXXXXX) are removed by a later run once they are older than ten minutes,
# and a younger one is not, nor any of the user's files of the older XUB.DAT.XXXXXX pattern.
# usage: kill_trials.sh XUB SRC [TRIALS]   (default 40)
set -u
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$(realpath "$2")
TRIALS=${3:-40}
LIB=$(realpath "${XUB_FAULT_LIB:-$(dirname "$XUB")/libxub_fault.so}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$LIB" ] || fail "no preload library at $LIB"
FAKELIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2> /dev/null | head -1)
[ -n "$FAKELIB" ] || fail "libfaketime is not installed (.ci/run installs faketime)"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/"
cd "$WORK" || exit 1
OLD=$'1.11\r\n0000,0100\r\n'
xub() {
  env LD_PRELOAD="$FAKELIB:$LIB" FAKETIME="2026-12-20 12:00:00" XUB_FAULT_SLOW=fsync,link,rename XUB_FAULT_SLOW_US=2000 \
    "$@" "$XUB" -P0 < /dev/null > /dev/null 2>&1
}

printf '%s' "$OLD" > XUB.DAT
xub || fail "a run without a kill: status"
NEW=$(cat XUB.DAT; printf x)
[ "$NEW" != "${OLD}x" ] || fail "the new XUB.DAT is the old one"
# The run's length, from start to end, bounds the delays.
start=$(date +%s%N)
xub
span_us=$((($(date +%s%N) - start) / 1000 + 2000))

before=0 during=0 after=0
for ((i = 1; i <= TRIALS; i++)); do
  printf '%s' "$OLD" > XUB.DAT
  rm -f trace.txt
  named=()
  [ $((i % 2)) = 0 ] && named=(XUB_FAULT_NO_TMPFILE=1)
  env LD_PRELOAD="$FAKELIB:$LIB" FAKETIME="2026-12-20 12:00:00" XUB_FAULT_SLOW=fsync,link,rename XUB_FAULT_SLOW_US=2000 \
    XUB_FAULT_TRACE="$WORK/trace.txt" "${named[@]}" "$XUB" -P0 < /dev/null > /dev/null 2>&1 &
  pid=$!
  delay=$(((RANDOM * 32768 + RANDOM) % span_us))
  sleep "$(printf '0.%06d' "$delay")"
  kill -9 "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  dat=$(cat XUB.DAT; printf x)
  [ "$dat" = "${OLD}x" ] || [ "$dat" = "$NEW" ] || fail "trial $i (killed after $delay us): XUB.DAT is $(od -c XUB.DAT | head -3)"
  # Where the kill landed, by the calls the run had made.
  if ! grep -qE '^open (\. \(unnamed\)|\.XUB\.DAT\.new-)' trace.txt 2> /dev/null; then
    before=$((before + 1))
  elif [ "$(grep -c '^fsync' trace.txt)" -ge 2 ] && [ "$dat" = "$NEW" ]; then
    after=$((after + 1))
  else
    during=$((during + 1))
  fi
done
left=$(ls -d .XUB.DAT.new-?????? 2> /dev/null | wc -l)
others=$(ls -A | grep -vE '^(\.XUB\.DAT\.new-[A-Za-z0-9]{6}|XUB\.DAT|trace\.txt|[A-Z]+\.(TEL|TXT))$')
[ -z "$others" ] || fail "the kills left: $others"
echo "kill -9 trials: $TRIALS, $before before the rewrite, $during during it, $after after it; $left temporary files left"

# Leftovers: older than ten minutes they go at the next run; a young one stays, and so do the
# user's files of the older pattern.
for f in .XUB.DAT.new-??????; do [ -e "$f" ] && touch -d '-11 minutes' "$f"; done
: > .XUB.DAT.new-aged01
touch -d '-11 minutes' .XUB.DAT.new-aged01 XUB.DAT.aged01
: > .XUB.DAT.new-young1
# On the real clock, which the files' times are on.
"$XUB" -P0 < /dev/null > /dev/null 2>&1 || fail "the run after the trials: status"
[ "$(ls -d .XUB.DAT.new-?????? XUB.DAT.?????? 2> /dev/null | tr '\n' ' ')" = ".XUB.DAT.new-young1 XUB.DAT.aged01 " ] ||
  fail "files after the next run: $(ls -d .XUB.DAT.new-* XUB.DAT.*)"
echo "PASS kill_trials"
