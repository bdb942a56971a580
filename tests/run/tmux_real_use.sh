# In a terminal: the hint towards --as-of=last, the viewer as of the last call with the real
# clock, and screens written to a file that do not wait for a key typed blind.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"

# The clock by the library itself where it can be found (FAKELIB, from tmux_common.inc).
if [ -n "$FAKELIB" ]; then
    printf '#!/bin/sh\nLD_PRELOAD=%s FAKETIME="@2026-12-20 12:34:56" exec %s "$@"\n' "$FAKELIB" "$XUB" > "$WORK/xub-at"
    chmod +x "$WORK/xub-at"
    XUB=$WORK/xub-at
    FAKE_TIME=none
fi

# A log of 1995-01 to 1998-09, the last call on 1998-09-17.
{
    printf '; WTERM\r\n\r\n'
    for y in 1995 1996 1997 1998; do
        for m in 01 02 03 04 05 06 07 08 09 10 11 12; do
            [ "$y$m" -gt 199809 ] && continue
            printf '%s/%s/12  23:10:00   01:01:00     1  : NIFTY-Serve\r\n' "$y" "$m"
        done
    done
    printf '1998/09/17  23:10:00   00:30:00     1  : NIFTY-Serve\r\n'
} > "$WORK/WTERM.TEL"
HINT="xub: the last call counted is in 1998-09; --as-of=last ends the report there"

# The report run to 2026 ends with 27 years of empty months: one hint line on the terminal.
start_xub 80 25 -P0 '>' out.txt
wait_exit 0
[ "$(screen | grep -cxF "$HINT")" = 1 ] || fail "no hint on the terminal"
iconv -f CP932 -t UTF-8 "$WORK/out.txt" | grep -q 'as-of' && fail "hint in the report"

# Standard error to a file: no hint; with --as-of=last nothing to hint at.
start_xub 80 25 -P0 '>' out.txt '2>' err.txt
wait_exit 0
grep -q 'as-of' "$WORK/err.txt" && fail "hint written to a file"
start_xub 80 25 -P0 --as-of=last '>' out.txt
wait_exit 0
screen | grep -qF 'as-of' && fail "hint after --as-of=last"

# The viewer as of the last call: the rows end in 1998.09, the status row has its date, and the
# countdown runs on the clock (12:34:56, so 10:25 to 23:00).
start_xub 80 25 --as-of=last
wait_for 24 "'98/ 9/17現在"
wait_for 24 "あと 10:25:"
wait_for 13 " 1998.09 "
T send-keys -t 0 Escape
wait_exit 0
[ "$(grep -c . "$WORK/XUB.DAT")" = 2 ] || fail "XUB.DAT not written"

# The option-error screen sent to a file, with the keyboard a terminal: no wait, status 1.
start_xub 80 25 --sjis -Z '>' out.txt
wait_exit 1
iconv -f CP932 -t UTF-8 "$WORK/out.txt" | head -1 | grep -qF "オプションエラー = -Z" || fail "error screen not in the file"
start_xub 80 25 --sjis -P0 nofile.tel '>' '>(cat' '>' 'out.txt)'
wait_exit 1
for ((i = 0; i < 20; i++)); do [ -s "$WORK/out.txt" ] && break; sleep 0.1; done
iconv -f CP932 -t UTF-8 "$WORK/out.txt" | grep -qF "ファイルがないよ = nofile.tel" || fail "missing-file screen not in the pipe"
# The same for -Q and the help pages: -H writes its index page (the key lines on the
# terminal) and ends.
start_xub 80 25 -Q '>' q.txt
wait_exit 0
[ "$(wc -l < "$WORK/q.txt")" = 13 ] || fail "-Q wrote $(wc -l < "$WORK/q.txt") lines"
start_xub 80 25 -H '>' h.txt
wait_exit 0
[ "$(wc -l < "$WORK/h.txt")" = 17 ] || fail "-H wrote $(wc -l < "$WORK/h.txt") lines"

# A screen drawn on the terminal still waits, though standard output is a file.
start_xub 80 25 -P1 -Z '>' out.txt
wait_for 1 "オプションエラー = -Z"
sleep 1
[ -s "$WORK/exit.txt" ] && fail "the console's error screen did not wait"
T send-keys -t 0 -l x
wait_exit 1
exit 0
