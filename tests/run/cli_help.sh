# The help pages through streams: -H0 and -?0 without waiting, the pager fed with keys
# through a pipe, and XUB.HLP.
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
pad() { printf '%-*s' "$2" "$1"; }  # ASCII padding only
expect_rc() { [ "$1" = "$2" ] || fail "$3: exit status $1, expected $2"; }

# Standard input that stays open: a screen that waited for a key would hang on it.
exec 3< <(sleep 60)
OPEN_INPUT=$!
trap 'kill $OPEN_INPUT 2> /dev/null; rm -rf "$WORK"' EXIT

# -H0: the ten tables one after the other, without waiting.
timeout 3 "$XUB" -H0 <&3 > h0.out 2> h0.err
expect_rc $? 0 "-H0"
[ "$(count h0.out)" = 200 ] || fail "-H0 wrote $(count h0.out) lines, not 200"
[ -s h0.err ] && fail "-H0 wrote key lines to standard error"
line h0.out 1 | grep -qF "          テレホーダイ損得計算 ピロルチャン Ver.1.11 ぬまぺＸ/Ｚｅｖａ" || fail "index title: $(line h0.out 1)"
[ "$(line h0.out 18)" = "$(pad '' 70)" ] || fail "index slot 17 is not a blank line of 70 spaces"
[ "$(line h0.out 20)" = "" ] || fail "index slot 19 is not an empty line"
line h0.out 21 | grep -qF "《テレホーダイの種別等の指定例》      Page 1/" || fail "page 1 title: $(line h0.out 21)"
[ "$(line h0.out 181)" = "                              《オプション一覧》               Page 9/" ] || fail "page 9 title: $(line h0.out 181)"
LC_ALL=C grep -q $'\r' h0.out && fail "standard output got carriage returns"

# -?0: the wide summary under its title.
timeout 3 "$XUB" -?0 <&3 > q0.out 2> q0.err
expect_rc $? 0 "-?0"
[ "$(count q0.out)" = 20 ] || fail "-?0 wrote $(count q0.out) lines"
[ -s q0.err ] && fail "-?0 wrote to standard error"
[ "$(line q0.out 1)" = "テレホーダイ損得計算プログラム ピロルチャン Ver.1.11 ぬまぺＸ/Ｚｅｖａ '96/07  " ] || fail "summary title: $(line q0.out 1)"
[ "$(LC_ALL=C awk 'NR==3 { print length($0) }' q0.out)" = 79 ] || fail "summary lines are not padded to 79 bytes"
[ "$(line q0.out 20)" = "" ] || fail "summary key line not blank"

# The pager: "5" shows page 5, "F" writes it, the end of input returns to the index and leaves.
printf '5F' | timeout 5 "$XUB" -H > p.out 2> p.err
expect_rc $? 0 "pager"
[ "$(count p.out)" = 53 ] || fail "pager wrote $(count p.out) lines (index, page 5, index)"
[ "$(count p.err)" = 7 ] || fail "pager wrote $(count p.err) key lines"
line p.err 4 | grep -qF "[↑]=前へ,[↓]=次へ,[1]～[7]=頁へ,[F]=ﾌｧｲﾙへ出力,その他=戻り" || fail "page key line: $(line p.err 4)"
[ "$(count XUB.HLP)" = 20 ] || fail "XUB.HLP of page 5 has $(count XUB.HLP) lines"
utf8 XUB.HLP | head -1 | grep -qF "《起動方法、表示方法、その他に関する指定例》Page 5/" || fail "XUB.HLP page 5 title"
[ "$(LC_ALL=C grep -c $'\r$' XUB.HLP)" = 20 ] || fail "XUB.HLP lines do not end in CR LF"

# "F" on the index writes the whole help: 200 lines; a second F on page 5 appends it.
rm -f XUB.HLP
printf 'F5F' | timeout 5 "$XUB" -H > /dev/null 2>&1
expect_rc $? 0 "F on the index"
[ "$(count XUB.HLP)" = 220 ] || fail "XUB.HLP has $(count XUB.HLP) lines, not 200 + 20"
utf8 XUB.HLP | head -1 | grep -qxF "テレホーダイ損得計算 ピロルチャン Ver.1.11 ぬまぺＸ/Ｚｅｖａ" || fail "XUB.HLP index title"
[ "$(sed -n 18p XUB.HLP)" = "$(pad '' 60)"$'\r' ] || fail "XUB.HLP index slot 17 is not 60 spaces"
[ "$(sed -n 20p XUB.HLP)" = $'\r' ] || fail "XUB.HLP index key line is not empty"
short=$(LC_ALL=C awk '{ sub(/\r$/, "") } length($0) < 60 && (NR % 20) != 0' XUB.HLP | wc -l)
[ "$short" = 0 ] || fail "$short lines of XUB.HLP are shorter than 60 bytes"

# Key sequences: each case is the keys and the pages shown, named by their titles' "Page n/".
pages_shown() { utf8 "$1" | grep -oE 'Ver\.1\.11|Page [0-9]/' | sed 's/Ver.1.11/0/; s/Page \([0-9]\)\//\1/' | tr -d '\n'; }
while read -r keys shown; do
  printf "$keys" | timeout 5 "$XUB" -H > k.out 2> /dev/null
  expect_rc $? 0 "keys $keys"
  [ "$(pages_shown k.out)" = "$shown" ] || fail "keys '$keys' showed pages $(pages_shown k.out), expected $shown"
done <<'CASES'
9\n 090
9P 090
\x0b 090
\xffH 090
\xffP\xffP 0120
3xx5 030
12 0120
1\x00M\x0d 01230
1q 010
CASES

# Help that cannot be written is no success: status 1 and the write failure's line on standard error,
# into a full disk and with standard output closed.
while read -r args redirect; do
  case $redirect in
    full) timeout 5 "$XUB" $args < /dev/null > /dev/full 2> lost.err ;;
    closed) timeout 5 "$XUB" $args < /dev/null >&- 2> lost.err ;;
  esac
  expect_rc $? 1 "$args into $redirect"
  utf8 lost.err | grep -qF "【XUB】 ファイルアクセスエラー(2)" || fail "$args into $redirect: no error line ($(utf8 lost.err))"
done <<'CASES'
-H0 full
-?0 full
-Q full
-H0 closed
-X full
CASES
printf '' | timeout 5 "$XUB" -H > /dev/full 2> lost.err
expect_rc $? 1 "-H with keys at the end of input into a full disk"
exit 0
