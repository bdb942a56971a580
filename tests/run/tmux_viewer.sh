# The viewer in a real terminal: opening page, every scroll binding, the countdown, leaving.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
make_long_log

# Month slot k of the 30-month table (0 = 2024.07) as its row label.
label() { local i=$(($1 + 6)); printf '%04d.%02d' $((2024 + i / 12)) $((i % 12 + 1)); }

start_xub 80 25
wait_for 24 "照れ時間まであと"
wait_for 2 " $(label 18) "
wait_for 13 " $(label 29) "
wait_for 24 "'26/12/20現在, ﾃﾚﾎｰﾀﾞｲ1800, 月末〆."
[ "$(row 14 | cut -c1-10)" = "==========" ] || fail "summary block not below the twelve rows"

# Each binding and the first month it leaves on the screen.
steps=(
  Up 17 Down 18 Left 12 Right 18 PageUp 6 PageDown 18
  S-Up 0 S-Down 18 S-Left 6 S-Right 18
  w 0 z 18 k 17 j 18 h 12 l 18 K 17 J 18 W 0 Z 18
  C-e 17 C-x 18 C-s 12 C-d 18 C-c 6 C-r 18
  % 17 8 18 3 12 '$' 18 '#' 6 2 18
)
for ((s = 0; s < ${#steps[@]}; s += 2)); do
  key=${steps[s]}
  top=${steps[s + 1]}
  case $key in
    ?) T send-keys -t 0 -l "$key" ;;
    *) T send-keys -t 0 "$key" ;;
  esac
  wait_for 2 " $(label "$top") " 30
done

# Keys without a binding change nothing (the following ↑ is the only move).
for key in x F5 IC DC Space Tab; do T send-keys -t 0 "$key"; done
T send-keys -t 0 Up
wait_for 2 " $(label 17) " 30
sleep 0.3
row 2 | grep -qF " $(label 17) " || fail "an unbound key moved the rows"

# The countdown ticks.
first=$(row 24 | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
sleep 2.2
second=$(row 24 | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
secs() { local IFS=:; set -- $1; echo $((10#$1 * 3600 + 10#$2 * 60 + 10#$3)); }
[ -n "$first" ] && [ -n "$second" ] || fail "no countdown"
d=$(($(secs "$first") - $(secs "$second")))
[ "$d" -ge 1 ] && [ "$d" -le 4 ] || fail "countdown went from $first to $second"

T send-keys -t 0 Escape
wait_exit 0
screen | grep -qF "照れ時間" && fail "the viewer is still on the screen after leaving"

# HOME/CLR and BS leave as ESC does.
for key in Home BSpace; do
  start_xub 80 25
  wait_for 24 "照れ時間まであと"
  T send-keys -t 0 "$key"
  wait_exit 0
done
# With -_ the month rows are shown while the logs are read: the first months reach the
# terminal although the viewer then opens on the last twelve.
START_DELAY=0.7 start_xub 80 25 -_
T pipe-pane -o -t 0 "cat >> '$WORK/trace.out'"
wait_for 24 "照れ時間まであと"
wait_for 2 " $(label 18) "
T send-keys -t 0 Escape
wait_exit 0
grep -aqF "$(label 0)" "$WORK/trace.out" || fail "the step display did not show the first months"
echo "PASS tmux_viewer"
