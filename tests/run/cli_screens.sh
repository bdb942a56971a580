# The option-error and missing-file screens, -Q and the -I listings of a whole run.
set -u
# Standard output and standard error carry the Shift-JIS bytes compared below.
export LC_ALL=C
XUB=$(realpath "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

fail() { echo "FAIL: $*"; exit 1; }
utf8() { iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'; }
line() { utf8 "$1" | sed -n "${2}p"; }
count() { wc -l < "$1" | tr -d ' '; }
expect_rc() { [ "$1" = "$2" ] || fail "$3: exit status $1, expected $2"; }

# Faults are listed on the summary screen, which waits for a key and ends with status 1.
"$XUB" -Z -Y < /dev/null > e.out 2> e.err
expect_rc $? 1 "option error"
[ "$(line e.out 1)" = "オプションエラー = $(printf '%-43s' '-Z,-Y')$(printf '%17s' '')" ] || fail "error line: '$(line e.out 1)'"
[ "$(count e.out)" = 19 ] || fail "error screen has $(count e.out) lines on standard output"
line e.err 1 | grep -qF "【[RET]=ｵﾌﾟｼｮﾝの使用説明, [F]=ﾌｧｲﾙ(XUB.HLP)に出力, その他=終了】" || fail "summary key line: $(line e.err 1)"

# A help request wins over faults.
"$XUB" -Z -H0 > /dev/null 2>&1
expect_rc $? 0 "-Z -H0"

# RETURN opens the pager; leaving it still ends with status 1.
printf '\r' | "$XUB" -Z > r.out 2> /dev/null
expect_rc $? 1 "pager from the error screen"
[ "$(count r.out)" = 36 ] || fail "error screen then index: $(count r.out) lines"

# F writes the wide summary with its own title and an empty key line.
printf 'F' | "$XUB" -Z > /dev/null 2>&1
expect_rc $? 1 "F on the error screen"
[ "$(count XUB.HLP)" = 20 ] || fail "XUB.HLP of the summary has $(count XUB.HLP) lines"
utf8 XUB.HLP | head -1 | grep -qF "                           《オプション一覧》" || fail "XUB.HLP summary title: $(line XUB.HLP 1)"
[ "$(LC_ALL=C awk 'NR==1 { sub(/\r$/, ""); print length($0) }' XUB.HLP)" = 79 ] || fail "summary title not cut to 79 bytes"
[ "$(sed -n 20p XUB.HLP)" = $'\r' ] || fail "summary key line not empty in XUB.HLP"
rm -f XUB.HLP

# XUB.HLP that cannot be created, or not written, ends with the error line and status 1.
mkdir XUB.HLP
printf 'F' | "$XUB" -H > f.out 2> f.err
expect_rc $? 1 "XUB.HLP a directory"
utf8 f.err | grep -qxF "【XUB】 ファイルオープンエラー(2) : XUB.HLP: Is a directory" || fail "no open error line: $(utf8 f.err | tail -2)"
rmdir XUB.HLP
ln -s /dev/full XUB.HLP
printf 'F' | "$XUB" -H > f.out 2> f.err
expect_rc $? 1 "XUB.HLP on a full disk"
utf8 f.err | grep -qF "【XUB】 ファイルアクセスエラー(2): No space left on device" || fail "no write error line: $(utf8 f.err | tail -2)"
rm -f XUB.HLP

# No log file at all, and a named one that is missing (its key line is the page's own).
"$XUB" -P0 < /dev/null > m.out 2> m.err
expect_rc $? 1 "no log file"
utf8 m.out | grep -qxF "ファイルがないよ = .$(printf '%59s' '')" || fail "missing-file line: $(utf8 m.out | head -3)"
"$XUB" -P0 nofile.tel < /dev/null > m.out 2> m.err
expect_rc $? 1 "missing named file"
utf8 m.out | grep -qF "ファイルがないよ = nofile.tel " || fail "missing-file name: $(utf8 m.out | head -3)"
grep -q 'ﾌｧｲﾙへ出力' <(utf8 m.err) || fail "missing-file key line: $(utf8 m.err)"

# -Q: the portrait, one key, status 0; later arguments are never looked at.
printf 'x' | "$XUB" -Q -Z > q.out 2> /dev/null
expect_rc $? 0 "-Q"
[ "$(count q.out)" = 13 ] || fail "-Q wrote $(count q.out) lines"
[ "$(sed -n 1p q.out)" = "" ] || fail "-Q does not start with an empty line"
line q.out 2 | grep -qxF "                  《 作者 近影 》             " || fail "-Q title: '$(line q.out 2)'"
[ "$(LC_ALL=C awk 'NR > 1 && (length($0) != 46 || substr($0, 1, 4) != "    ")' q.out | wc -l)" = 0 ] || fail "-Q lines are not 4 spaces and 42 bytes"
"$XUB" -Q < /dev/null > /dev/null 2>&1
expect_rc $? 0 "-Q at the end of input"

# -I with text output: title, excluded lines, settings listing, then the report.
printf '; WTERM\r\n2020/07/10  23:10:00   00:10:00     1  : NIFTY\r\nnot a call\r\n' > WTERM.TEL
"$XUB" -P0 -I -S200701 > i.out 2> /dev/null
expect_rc $? 0 "-P0 -I"
utf8 i.out > i.txt
grep -nF -- "-- 計算対象外料金データ一覧 --" i.txt | grep -q '^3:' || fail "excluded list does not follow the title: $(head -5 i.txt)"
grep -qxF "WTERM.TEL      3: not a call" i.txt || fail "excluded line missing: $(cat i.txt)"
settings=$(grep -nF -- "-- オプション設定状況一覧 --" i.txt | cut -d: -f1)
[ -n "$settings" ] || fail "no settings listing"
grep -qF " [ ﾃﾚﾎｰﾀﾞｲ 1800 ] 《 オプション設定状況 》" i.txt || fail "settings heading missing"
grep -qE "^ WTERM.TEL +TELFEE.TEL" i.txt && fail "default files in the wrong order"
grep -qF " 《対象料金ファイル》" i.txt || fail "file part missing"
table=$(grep -nF "2020.07" i.txt | head -1 | cut -d: -f1)
[ -n "$table" ] && [ "$table" -gt "$settings" ] || fail "the report does not follow the settings listing"
exit 0
