# A terminal of 80 x 24: the viewer in each layout, its windows, the help screens and the
# error screens show rows 1-24 exactly as at 80 x 25 (row 25 holds nothing); a smaller
# terminal gets the size message and recovers when it is resized.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"

# Each case runs twice side by side, at 80 x 25 and at 80 x 24, each in a tmux server and a
# directory of its own, with the clock frozen so that both draw the same screens.
BASE=$WORK
trap 'for h in 25 24; do tmux -L "xub-test-$$-$h" kill-server 2>/dev/null; done; rm -rf "$BASE"' EXIT
at() {
  local h=$1
  shift
  SOCK="xub-test-$$-$h" WORK="$BASE/$h" "$@"
}
both() { at 25 "$@" && at 24 "$@"; }
mkdir -p "$BASE/25" "$BASE/24"
both make_long_log
if [ -n "$FAKELIB" ]; then
  printf '#!/bin/sh\nLD_PRELOAD="%s" FAKETIME="2026-12-20 12:34:56" exec "%s" "$@"\n' "$FAKELIB" "$XUB" > "$BASE/xub-frozen"
else
  printf '#!/bin/sh\nexec faketime -f "2026-12-20 12:34:56" "%s" "$@"\n' "$XUB" > "$BASE/xub-frozen"
fi
chmod +x "$BASE/xub-frozen"
XUB=$BASE/xub-frozen
FAKE_TIME=none

run_both() { at 25 start_xub 80 25 "$@" && at 24 start_xub 80 24 "$@"; }
expect() { both wait_for "$@"; }
press() { both T send-keys -t 0 "$@"; }
# settle: waits until the screen stays the same for a fifth of a second.
settle() {
  local a b
  a=$(screen)
  for ((n = 0; n < 25; n++)); do
    sleep 0.2
    b=$(screen)
    [ "$a" = "$b" ] && return 0
    a=$b
  done
  fail "the screen never settled"
}
# same NAME [window]: rows 1-24 agree between the two sizes, and row 25 of the larger is
# empty (a window with the most lines may reach row 25 of the add-in layout).
same() {
  both settle
  at 25 screen | head -n 24 > "$BASE/$1.25"
  at 24 screen | head -n 24 > "$BASE/$1.24"
  cmp -s "$BASE/$1.25" "$BASE/$1.24" || at 24 fail "$1: rows 1-24 differ from 80 x 25: $(diff "$BASE/$1.25" "$BASE/$1.24")"
  [ "${2:-}" = window ] || [ -z "$(at 25 row 25 | tr -d ' ')" ] || at 25 fail "$1: something is drawn on row 25"
}

# The wide viewer: scrolled, and each window opened and closed with a key.
run_both -P1
expect 24 "ﾃﾚﾎｰﾀﾞｲ1800"
expect 24 "照れ時間まであと"
same wide
press Up
expect 2 " 2025.12 "
same wide-scrolled
for key in i End p q; do
  press "$key"
  same "wide-window-$key" window
  press x
  same "wide-window-$key-closed"
done
press Escape
both wait_exit 0

# The add-in layout (analog clock and countdown beside the narrow table) and -P3.
run_both -P2
expect 5 " 2026.01 "
expect 13 "10:25:04"
same addin
for key in i End p q; do
  press "$key"
  same "addin-window-$key" window
  press x
done
press Escape
both wait_exit 0
run_both -P3
expect 2 " 2026.01 "
same narrow
press Escape
both wait_exit 0

# The help screens on the console, wide and in the add-in layout.
for layout in -P1:1 -P2:4; do
  top=${layout#*:}
  layout=${layout%:*}
  run_both "$layout" -H
  expect "$top" "Ver.1.11"
  same "help$layout-index"
  press Down
  same "help$layout-page1"
  press -l 5
  same "help$layout-page5"
  press -l 9
  same "help$layout-page9"
  press -l x
  press -l x
  both wait_exit 0
done

# The error screens: an unknown option (and the pager behind it), a missing log file.
run_both -P1 -Z
expect 1 "オプションエラー = -Z"
same option-error
press Enter
expect 1 "Ver.1.11"
same option-error-pager
press -l x
press -l x
both wait_exit 1
run_both -P2 -Z
expect 4 "オプションエラー = -Z"
same addin-option-error
press -l x
both wait_exit 1
run_both -P1 NOSUCH.TEL
expect 1 "ファイルがないよ = NOSUCH.TEL"
same missing-file
press -l x
both wait_exit 1

# Smaller than 80 x 24: the message, until the terminal is large enough again.
WORK=$BASE/24
SOCK="xub-test-$$-24"
start_xub 80 23
wait_for 1 "80×24"
row 1 | grep -qF "80×23" || fail "the message does not name the size"
T resize-window -t 0 -x 80 -y 24
wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
wait_for 2 " 2026.01 "
T resize-window -t 0 -x 79 -y 24
wait_for 1 "79×24"
T resize-window -t 0 -x 80 -y 24
wait_for 2 " 2026.01 "
wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
T send-keys -t 0 Escape
wait_exit 0
echo "PASS tmux_rows24"
