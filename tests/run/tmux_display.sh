# How the viewer's screen reaches terminals of different kinds: the pop-up windows' braille
# frames unbroken where their lines hold ideographic spaces; NO_COLOR (no colour sequence
# reaches the pane, the bars in reverse video); a terminal without colours (vt100: the bars
# in reverse video); a locale that cannot show Japanese (one line of advice on standard error
# once the terminal is given back).
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK"/
key() { case $1 in ?) T send-keys -t 0 -l "$1" ;; *) T send-keys -t 0 "$1" ;; esac; }
colours() { T capture-pane -e -p -t 0 2>/dev/null; }

# The parameters of every SGR sequence on the pane, one a line.
sgr_parameters() { colours | grep -o $'\e\\[[0-9;]*m' | sed 's/^\x1b\[//; s/m$//' | tr ';' '\n'; }

# frame_whole NAME: the open window's frame runs unbroken: a top rule ⢸⡏⠉…⢹⡇, a bottom rule
# ⠈⠉…⠁, and on every row between them the frame's two edges.
frame_whole() {
  local top bottom r
  top=$(screen | grep -n -m1 '⢸⡏\(⠉\)\+⢹⡇' | cut -d: -f1)
  [ -n "$top" ] || fail "$1: the rule under the window's title is broken"
  bottom=$(screen | grep -n -m1 '⠈\(⠉\)\+⠁' | cut -d: -f1)
  [ -n "$bottom" ] || fail "$1: the window's bottom edge is broken"
  for ((r = top + 1; r < bottom; r++)); do
    row $r | grep -q '⢸.*⢸⡇' || fail "$1: the frame is broken on row $r: '$(row $r)'"
  done
}

# The frames of the key help (End) and the item help (P).
start_xub 80 25 -P1 "2>err.txt"
wait_for 2 " 2026.01 "
key End
wait_for 6 "キー操作説明"
frame_whole "the key help"
key Escape
wait_for 1 "年 月"
key p
wait_for 4 "表示項目の説明"
frame_whole "the item help"
key Escape
wait_for 1 "年 月"
key Escape
wait_exit 0
[ ! -s "$WORK/err.txt" ] || fail "a UTF-8 locale: standard error got '$(cat "$WORK/err.txt")'"

# NO_COLOR: attributes without colour; the bars stand out in reverse video, the frame's dots
# are there.
XUB_ENV="NO_COLOR=1" start_xub 80 25 -P1
wait_for 2 " 2026.01 "
key End
wait_for 6 "キー操作説明"
frame_whole "NO_COLOR's key help"
if sgr_parameters | grep -qxE '3[0-8]|4[0-8]|9[0-7]|10[0-7]'; then
  fail "NO_COLOR: colour sequences reached the pane: $(sgr_parameters | grep -xE '3[0-8]|4[0-8]|9[0-7]|10[0-7]' | sort -u | tr '\n' ' ')"
fi
sgr_parameters | grep -qx 7 || fail "NO_COLOR: nothing in reverse video"
key Escape
wait_for 1 "年 月"
key Escape
wait_exit 0

# A terminal without colours: the title bar and the red figures in reverse video and bold.
XUB_ENV="TERM=vt100" start_xub 80 25 -P1
wait_for 2 " 2026.01 "
first_sgr() { T capture-pane -e -p -t 0 -S "$1" -E "$1" | grep -o $'\e\\[[0-9;]*m' | head -1; }
[[ "$(first_sgr 0)" =~ \[(.*\;)?1\;7m|\[7\;1m ]] || fail "vt100: the title bar is not in reverse video and bold: $(T capture-pane -e -p -t 0 -S 0 -E 0 | cat -v)"
T capture-pane -e -p -t 0 -S 1 -E 1 | grep -q $'\e\\[1;7m-1600' || fail "vt100: the red figure is not in reverse video: $(T capture-pane -e -p -t 0 -S 1 -E 1 | cat -v)"
key Escape
wait_exit 0

# A locale that cannot show Japanese: the screens show "?", and once the terminal is given
# back one line says why and what to do.
XUB_ENV="LC_ALL=C" start_xub 80 25 -P1
wait_for 2 " 2026.01 "
key Escape
wait_exit 0
hint=$(T capture-pane -p -J -t 0 | grep "cannot show Japanese")
[ "$(printf '%s\n' "$hint" | grep -c .)" = 1 ] && [[ "$hint" == "xub: "*"UTF-8"* ]] ||
  fail "the C locale: no one line of advice on the restored screen ('$hint')"
echo "PASS tmux_display"
