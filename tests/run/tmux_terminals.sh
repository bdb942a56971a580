# The viewer and the help screens under the terminal types people run it in. tmux sends its
# own xterm-style keys whatever TERM says (\EOA for ↑ in keypad mode, \E[A without; Home
# \E[1~, F5 \E[15~, SHIFT+↑ \E[1;2A): each key must arrive, whether the terminal's
# description names its string or the common sequences catch it. Afterwards keypad mode is
# off, the terminal's modes are as they were, and where there is no alternate screen (linux,
# vt100) the screen is cleared with the cursor at the start of an empty line.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
make_long_log
REAL_XUB=$XUB

label() { local i=$(($1 + 6)); printf '%04d.%02d' $((2024 + i / 12)) $((i % 12 + 1)); }
flags() { T display -p -t 0 '#{keypad_cursor_flag}#{keypad_flag}'; }

for term in xterm-256color screen-256color tmux-256color linux vt100; do
  infocmp "$term" >/dev/null 2>&1 || { echo "SKIP: no terminfo entry for $term"; continue; }
  case $term in linux | vt100) alternate=0 ;; *) alternate=1 ;; esac
  case $term in linux) keypad=00 ;; *) keypad=11 ;; esac
  printf '#!/bin/sh\nTERM=%s exec "%s" "$@"\n' "$term" "$REAL_XUB" > "$WORK/xub-$term"
  chmod +x "$WORK/xub-$term"
  XUB=$WORK/xub-$term

  start_xub 80 24
  wait_for 24 "照れ時間まであと"
  wait_for 2 " $(label 18) "
  [ "$(T display -p -t 0 '#{alternate_on}')" = "$alternate" ] || fail "$term: alternate screen $(T display -p -t 0 '#{alternate_on}')"
  [ "$(flags)" = "$keypad" ] || fail "$term: keypad flags $(flags) during the run"
  steps=(Up 17 Down 18 Left 12 Right 18 PageUp 6 PageDown 18 S-Up 0 S-Down 18 S-Left 6 S-Right 18 j 18 k 17)
  for ((s = 0; s < ${#steps[@]}; s += 2)); do
    T send-keys -t 0 "${steps[s]}"
    wait_for 2 " $(label "${steps[s + 1]}") " 30
  done
  # Keys without a binding (F1, F5, Insert, Delete, End with the key help not here yet) leave
  # the table where it is; none of them may arrive as ESC or as a letter that moves it.
  for key in F1 F5 F10 IC DC BTab; do T send-keys -t 0 "$key"; done
  sleep 0.3
  row 2 | grep -qF " $(label 17) " || fail "$term: an unbound key moved the table"
  T send-keys -t 0 Home
  wait_exit 0
  [ "$(flags)" = 00 ] || fail "$term: keypad mode left on ($(flags))"
  screen | grep -qF "照れ時間" && fail "$term: the viewer is still on the screen"
  if [ "$alternate" = 0 ]; then
    [ "$(T display -p -t 0 '#{cursor_x}')" = 0 ] || fail "$term: the cursor is not at the start of a line"
    [ -z "$(row $(($(T display -p -t 0 '#{cursor_y}') + 1)))" ] || fail "$term: the cursor's line is not empty"
  fi

  # The help screens on the console take the same keys.
  start_xub 80 24 -P1 -H
  wait_for 1 "Ver.1.11"
  T send-keys -t 0 Down
  wait_for 1 "Page 1/"
  T send-keys -t 0 Right
  wait_for 1 "Page 2/"
  T send-keys -t 0 Up
  wait_for 1 "Page 1/"
  T send-keys -t 0 Left
  wait_for 1 "Ver.1.11"
  T send-keys -t 0 Escape
  wait_exit 0
  [ "$(flags)" = 00 ] || fail "$term: keypad mode left on after the help screens"
done

# RETURN hands the terminal to DAZERA out of keypad mode and takes it back into it.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\necho handed\nread line\n' > "$WORK/bin/DAZERA"
chmod +x "$WORK/bin/DAZERA"
XUB=$WORK/xub-xterm-256color
XUB_PATH="$WORK/bin:/usr/bin:/bin" start_xub 80 24
wait_for 2 " $(label 18) "
T send-keys -t 0 Enter
for ((i = 0; i < 50; i++)); do screen | grep -qF handed && break; sleep 0.1; done
[ "$(flags)" = 00 ] || fail "keypad mode still on while DAZERA has the terminal"
T send-keys -t 0 Enter
wait_for 24 "照れ時間まであと"
[ "$(flags)" = 11 ] || fail "keypad mode not entered again after DAZERA"
T send-keys -t 0 Up
wait_for 2 " $(label 17) "
T send-keys -t 0 Escape
wait_exit 0
echo "PASS tmux_terminals"
