# The add-in layout (-P2) in a real terminal: the narrow table at (3, 13), the digital and
# the analog clock, the narrow countdown, SPACE's hours and minutes, leaving.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
make_long_log

start_xub 80 25 -P2
wait_for 13 "10:25:0"
wait_for 7 "12時34分"
[[ "$(row 7)" == "   12時34分 "* ]] || fail "digital clock not at row 7, column 4"
[[ "$(row 13)" == "   10:25:0"* ]] || fail "countdown not at row 13, column 4"
wait_for 5 " 2026.01 "
[[ "$(row 5)" == "              2026.01 "* ]] || fail "month row not at column 15"
wait_for 4 "年 月   適用 /  通話"
wait_for 16 " 2026.12 "
[ -z "$(row 24 | tr -d ' ')" ] || fail "the narrow layout has no status row"

# The analog clock: braille dots in the cells of the face.
face() { screen | sed -n '8,11p' | cut -c1-40; }
LC_ALL=C grep -q $'\xe2[\xa0-\xa3]' <(face) || fail "no clock face on the screen"

# SPACE shows the minutes as hours and minutes, and back.
row 5 | grep -qF "   19分/   19分" || fail "minutes not shown as minutes"
T send-keys -t 0 Space
wait_for 5 " 00:19'/ 00:19'"
T send-keys -t 0 Up
wait_for 5 " 2025.12  00:18'/ 00:18'"
T send-keys -t 0 Space
wait_for 5 "   18分/   18分"

T send-keys -t 0 Escape
wait_exit 0

# With the clock running 60 times as fast the digital clock moves on.
FAKE_SPEED=60 start_xub 80 25 -P2
wait_for 7 "時"
sleep 2.5
row 7 | grep -qF "12時34分" && fail "the digital clock did not move"
LC_ALL=C grep -q $'\xe2[\xa0-\xa3]' <(face) || fail "no clock face on the screen"
T send-keys -t 0 Escape
wait_exit 0
echo "PASS tmux_addin"
