# An archived log of 1995-1998 run years later: --as-of=last, --as-of=DATE and their errors;
# --help and --version.
set -u
# Standard output and standard error carry the Shift-JIS bytes compared below.
export LC_ALL=C
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v faketime >/dev/null || fail "faketime is not installed (.ci/run installs it)"
cd "$WORK" || exit 1
. "$SRC/tests/run/fake_clock.inc"
at_time() {
    local t=$1
    shift
    fake_clock "@$t" "$@"
}
at() { at_time '2026-12-20 12:00:00' "$@"; }
utf8() { iconv -f CP932 -t UTF-8 "$1"; }
rows() { utf8 "$1" | grep -cE '^(19|20)[0-9]{2}\.[0-9]{2} '; }
last_row() { utf8 "$1" | grep -E '^(19|20)[0-9]{2}\.[0-9]{2} ' | tail -1 | cut -c1-7; }
forecast() { utf8 "$1" | sed -n 's/^   今月  のペースだと、 *\([0-9]*\) 分.*/\1/p'; }

# One 61-minute call on the 12th of each month from 1995-01 to 1998-09, and one more of 30
# minutes on 1998-09-17, the last.
{
    printf '; WTERM\r\n\r\n'
    for y in 1995 1996 1997 1998; do
        for m in 01 02 03 04 05 06 07 08 09 10 11 12; do
            [ "$y$m" -gt 199809 ] && continue
            printf '%s/%s/12  23:10:00   01:01:00     1  : NIFTY-Serve\r\n' "$y" "$m"
        done
    done
    printf '1998/09/17  23:10:00   00:30:00     1  : NIFTY-Serve\r\n'
} > WTERM.TEL

# Today: 384 month rows up to 2026.12; no hint when standard error is no terminal.
at "$XUB" -P0 < /dev/null > today.txt 2> today.err || fail "run to today: status"
[ "$(rows today.txt)" = 384 ] || fail "run to today: $(rows today.txt) rows"
[ "$(last_row today.txt)" = 2026.12 ] || fail "run to today ends at $(last_row today.txt)"
grep -q 'as-of' today.err && fail "hint written to a file: $(cat today.err)"

# --as-of=last: the rows end at the last call's month, whose day (17 of 30) is today's for
# the forecast: 91 minutes so far give 91 * 100 / 17 * 30 / 100 = 160.
at "$XUB" -P0 --as-of=last < /dev/null > last.txt 2> /dev/null || fail "--as-of=last: status"
[ "$(rows last.txt)" = 45 ] || fail "--as-of=last: $(rows last.txt) rows"
[ "$(last_row last.txt)" = 1998.09 ] || fail "--as-of=last ends at $(last_row last.txt)"
[ "$(forecast last.txt)" = 160 ] || fail "--as-of=last forecast: $(forecast last.txt)"
# XUB.DAT keeps the as-of month: 16 + 8 units in the window.
LC_ALL=C grep -qE $'^[0-9]{4},0024\r$' XUB.DAT || fail "XUB.DAT after --as-of=last: $(cat XUB.DAT)"

# The same wherever the option stands, and through a pipe (read once, as one part).
at "$XUB" --as-of last -P0 . < /dev/null > moved.txt 2> /dev/null || fail "--as-of last: status"
cmp -s last.txt moved.txt || fail "--as-of last before -P0 differs"
cat WTERM.TEL | at "$XUB" -P0 /dev/stdin --as-of=last > piped.txt 2> /dev/null || fail "piped log: status"
cmp -s last.txt piped.txt || fail "a piped log gives another report"

# --as-of=last over a day its month lacks: such a call stands for the first day of the month it
# is counted in, and a valid date of the month before or after it in the log still counts.
mkdir odd
report_of() { utf8 "$1" | sed -n '/-- 計算結果表示 --/,$p'; }
as_of_shown() { utf8 "$1" | sed -n 's/.*計算対象日付 : [0-9/]* ～ \([0-9/]*\).*/\1/p'; }
odd_log() { for d in "$@"; do printf '1998/%s  23:10:00   00:30:00     1  : NIFTY-Serve\r\n' "$d"; done > odd/WTERM.TEL; }
for case in '02/05 03/00=1998/03/01' '02/05 03/32=1998/04/01' '02/30 02/15=1998/02/15' '02/15 02/30=1998/02/15'; do
    odd_log ${case%=*}
    at "$XUB" -P0 -I --as-of=last odd < /dev/null > odd.txt 2> /dev/null || fail "--as-of=last over $case: status"
    [ "$(as_of_shown odd.txt)" = "${case#*=}" ] || fail "--as-of=last over ${case%=*}: today $(as_of_shown odd.txt)"
    # Read whole (no -I) the report is that of the listing.
    at "$XUB" -P0 --as-of=last odd < /dev/null > odd_whole.txt 2> /dev/null || fail "--as-of=last over $case: status"
    cmp -s <(report_of odd_whole.txt) <(report_of odd.txt) ||
        fail "--as-of=last over ${case%=*}: the whole-file scan differs: $(diff <(report_of odd_whole.txt) <(report_of odd.txt) | head -5)"
done

# --as-of=DATE: calls after the date do not count, even within its month; both forms agree.
at "$XUB" -P0 --as-of=1998-09-15 < /dev/null > date.txt 2> /dev/null || fail "--as-of=DATE: status"
[ "$(last_row date.txt)" = 1998.09 ] || fail "--as-of=DATE ends at $(last_row date.txt)"
utf8 date.txt | grep -qE '^1998\.09 +61分' || fail "the call after the date counted: $(utf8 date.txt | grep '^1998.09')"
[ "$(forecast date.txt)" = 121 ] || fail "--as-of=DATE forecast: $(forecast date.txt)"
at "$XUB" -P0 --as-of=980915 < /dev/null > short.txt 2> /dev/null
cmp -s date.txt short.txt || fail "YYMMDD differs from YYYY-MM-DD"
# The settings of -S and -M are taken against the as-of date.
at "$XUB" -P0 -S980901 --as-of=1998-08-31 < /dev/null > s.txt 2> /dev/null
[ $? = 1 ] || fail "-S after the as-of date accepted"
utf8 s.txt | grep -qF "オプションエラー = -S980901" || fail "-S after the as-of date: $(utf8 s.txt | head -1)"
at "$XUB" -P0 -M10 --as-of=1998-09-15 < /dev/null > m.txt 2> /dev/null || fail "-M10 with --as-of: status"
[ "$(last_row m.txt)" = 1998.10 ] || fail "the 15th after closing day 10 is October's: $(last_row m.txt)"

# Refused dates: status 1, one clear line on standard error, nothing on standard output, no
# XUB.DAT (a fresh directory each time).
check_refused() {  # ARGUMENT EXPECTED-TEXT
    rm -rf r && mkdir r && cp WTERM.TEL r/ && cd r || exit 1
    at "$XUB" -P0 "$1" < /dev/null > out.txt 2> err.txt
    local rc=$?
    cd .. || exit 1
    [ $rc = 1 ] || fail "$1: status $rc"
    grep -qF -- "$2" r/err.txt || fail "$1: message $(cat r/err.txt)"
    [ -e r/XUB.DAT ] && fail "$1: XUB.DAT written"
    LC_ALL=C grep -q '[^ -~]' <(grep 'xub:' r/err.txt) && fail "$1: message holds raw bytes"
    return 0
}
check_refused --as-of=1998-02-30 "xub: --as-of=1998-02-30: no such day"
check_refused --as-of=2-30 "xub: --as-of=2-30: not a date (YYYY-MM-DD, YYMMDD or last)"
check_refused --as-of= "xub: --as-of=: no date given"
check_refused --as-of=yesterday "not a date"
check_refused --as-of=1979-12-31 "outside 1980-01-01 to 2079-12-31"
check_refused "--as-of=$(printf '19\033[2J\377')" 'xub: --as-of=19\x1B[2J\xFF: not a date'
check_refused "--as-of=$(printf '%0300d' 0)" "--as-of=0000000000000000000000000000000000000000...: not a date"
check_refused --as-of "xub: --as-of: needs a value"
check_refused --utf8=on "xub: --utf8=on: takes no value"
check_refused --version=2 "xub: --version=2: takes no value"
check_refused --as-of=1994-12-31 "xub: --as-of=1994-12-31: before the first call in the logs (1995-01-12)"
check_refused --as-of=950111 "xub: --as-of=1995-01-11: before the first call in the logs (1995-01-12)"
# An unknown --word stays an option error of the summary screen.
at "$XUB" -P0 --as-ofs=last < /dev/null > u.txt 2> /dev/null
[ $? = 1 ] || fail "--as-ofs accepted"
utf8 u.txt | grep -qF "オプションエラー = --as-ofs=last" || fail "--as-ofs: $(utf8 u.txt | head -1)"

# --as-of=last with logs that hold no call.
mkdir none && printf '; WTERM\r\nno call here\r\n' > none/WTERM.TEL
at "$XUB" -P0 --as-of=last none < /dev/null > n.out 2> n.err
[ $? = 1 ] || fail "--as-of=last without calls: status"
grep -qxF "xub: --as-of=last: no call in the logs was counted" n.err || fail "no calls: $(cat n.err)"
[ -e none/XUB.DAT ] && fail "no calls: XUB.DAT written"

# A log read by several threads (over 2 MiB) gives what one processor reading it line by line
# gives, with either form.
for _ in $(seq 1 1000); do cat WTERM.TEL; done > BIG.TEL
[ "$(stat -c %s BIG.TEL)" -gt 2200000 ] || fail "BIG.TEL too small to be shared out"
for opt in --as-of=last --as-of=1997-06-30; do
    at "$XUB" -P0 "$opt" BIG.TEL < /dev/null > threads.txt 2> /dev/null || fail "$opt BIG.TEL: status"
    at taskset -c 0 "$XUB" -P0 "$opt" BIG.TEL < /dev/null > lines.txt 2> /dev/null || fail "$opt one processor: status"
    cmp -s threads.txt lines.txt || fail "$opt: threaded reading differs"
done
[ "$(last_row threads.txt)" = 1997.06 ] || fail "BIG.TEL as of 1997-06-30 ends at $(last_row threads.txt)"

# The README's first command on the sample logs, years from now: a full table of 2026.
mkdir samples && cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT samples/
at_time '2031-06-01 12:00:00' "$XUB" --as-of=last samples < /dev/null > readme.txt 2> /dev/null || fail "README command: status"
[ "$(rows readme.txt)" = 12 ] || fail "README command: $(rows readme.txt) rows"
[ "$(last_row readme.txt)" = 2026.12 ] || fail "README command ends at $(last_row readme.txt)"
utf8 readme.txt | grep -E '^2026\.' | grep -q ' 0分( 00:00.)/ *0分' && fail "README command shows an empty month"

# --help: the usage in the locale's codeset, status 0; --version; output that fails is status 1.
LC_ALL=C.UTF-8 "$XUB" -Z --help -Q < /dev/null > help.txt 2> help.err || fail "--help: status"
grep -qF "テレホーダイ損得計算" help.txt || fail "--help: no UTF-8 title: $(head -2 help.txt)"
grep -qF -- "--as-of=DATE" help.txt || fail "--help: no --as-of"
grep -qF -- "--utf8" help.txt || fail "--help: no --utf8"
[ -s help.err ] && fail "--help wrote to standard error: $(cat help.err)"
LC_ALL=C "$XUB" --help < /dev/null > help.c || fail "--help in the C locale: status"
LC_ALL=C grep -q '[^ -~]' help.c && fail "--help in the C locale holds bytes beyond ASCII"
grep -qF "Telehodai calculator" help.c || fail "--help in the C locale: $(head -2 help.c)"
"$XUB" --version < /dev/null > version.txt || fail "--version: status"
[ "$(head -1 version.txt)" = "xub 1.11" ] || fail "--version: $(head -1 version.txt)"
[ "$(wc -l < version.txt)" -ge 2 ] || fail "--version: no line on what it is"
grep -qxF "Copyright (c) 2026 the xub authors." version.txt || fail "--version: no copyright line"
grep -q "^MIT License" version.txt || fail "--version: no licence line"
for opt in --help --version; do
    "$XUB" "$opt" < /dev/null > /dev/full 2> full.err
    [ $? = 1 ] || fail "$opt to a full disk: status"
    [ -s full.err ] || fail "$opt to a full disk: no message"
done
# -? stays the built-in summary in Shift-JIS.
"$XUB" -?0 < /dev/null > summary.txt 2> /dev/null || fail "-?0: status"
utf8 summary.txt | head -1 | grep -qF "テレホーダイ損得計算プログラム" || fail "-?0 changed"
exit 0
