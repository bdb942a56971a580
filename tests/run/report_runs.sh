# Whole runs on the sample logs: the text report, its channels, XUB.DAT, XUB.OUT and the fatal exits.
set -u
# Standard output and standard error carry the Shift-JIS bytes compared below.
export LC_ALL=C
# faketime preloads a library, which the sanitizer build would otherwise refuse.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v faketime >/dev/null || fail "faketime is not installed (.ci/run installs it)"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/"
cd "$WORK" || exit 1
. "$SRC/tests/run/fake_clock.inc"
at() { fake_clock '@2026-12-20 12:00:00' "$@"; }
utf8() { iconv -f CP932 -t UTF-8 "$1"; }

# The default run with standard output not a terminal: title, table, summary, forecasts.
at "$XUB" < /dev/null > out.txt 2> err.txt
[ $? = 0 ] || fail "default run: status"
grep -q $'\r' out.txt && fail "standard output has carriage returns"
utf8 out.txt > out.utf8 || fail "standard output is not Shift-JIS"
head -1 out.utf8 | grep -qxF " テレホーダイ損得計算 ピロルチャン Ver.1.11 ぬまぺＸ/Ｚｅｖａ  " || fail "title line"
grep -c '^2026\.' out.utf8 | grep -qx 12 || fail "twelve month rows expected"
# Every month row and the average row are 79 bytes wide, in Shift-JIS bytes.
LC_ALL=C awk '/^2026\./ && length($0) != 79 { bad = 1 } END { exit bad }' out.txt || fail "a month row is not 79 bytes"
grep -q "^月 平均" out.utf8 || fail "average row"
grep -q "今月  のペースだと" out.utf8 || fail "first forecast"
grep -q "月からのペースだと" out.utf8 || fail "second forecast"
utf8 err.txt | grep -qF "計算中です" && fail "progress text in a file"
[ -e XUB.OUT ] && fail "XUB.OUT created by a text-only run"

# XUB.DAT: version, figure frame and the current month's units, DOS line ends.
printf '1.11\r\n' > want.dat
[ "$(head -c 6 XUB.DAT | od -An -c | tr -s ' ')" = "$(od -An -c want.dat | tr -s ' ')" ] || fail "XUB.DAT first line"
LC_ALL=C grep -qE $'^[0-9]{4},[0-9]{4}\r$' XUB.DAT || fail "XUB.DAT second line: $(od -c XUB.DAT | head -3)"

# The same report through the command line's directory argument and -P0, and byte-identical again.
mkdir sub && cd sub || exit 1
at "$XUB" -P0 .. < /dev/null > out.txt 2>/dev/null || fail "-P0 with a directory"
cmp -s out.txt ../out.txt || fail "-P0 .. differs from the default run"
cd .. || exit 1

# -I into standard output: the settings listing comes before the table.
at "$XUB" -P0 -I < /dev/null > listing.txt 2>/dev/null || fail "-I run"
utf8 listing.txt | grep -n -e "-- オプション設定状況一覧 --" -e "-- 計算結果表示 --" | cut -d: -f1 | tr '\n' ' ' |
  awk '{ exit !($1 < $2) }' || fail "-I listing order"
utf8 listing.txt | grep -qF -e "-- 計算対象外料金データ一覧 --" || fail "excluded-line list missing"

# The narrow layout with the viewer in a file: XUB.OUT gets the report with DOS line ends.
rm -f XUB.DAT
at "$XUB" -P0 -P3 < /dev/null > /dev/null 2>&1  # no terminal: fatal, and nothing kept
[ -e XUB.DAT ] && fail "a run that failed wrote XUB.DAT"

# A failing write of the text output is a fatal error on standard error, status 1, no XUB.DAT.
at "$XUB" -P0 < /dev/null > /dev/full 2> err.txt
[ $? = 1 ] || fail "write to a full disk: status"
utf8 err.txt | grep -qF "【XUB】 ファイルアクセスエラー(2)" || fail "write failure line: $(utf8 err.txt)"
[ -e XUB.DAT ] && fail "XUB.DAT written after a failed write"

# No log file at all: the missing-file screen, status 1.
mkdir empty && cd empty || exit 1
at "$XUB" -P0 < /dev/null > out.txt 2>/dev/null
[ $? = 1 ] || fail "no log file: status"
utf8 out.txt | grep -qF "ファイルがないよ = " || fail "no log file: missing-file screen"
echo "PASS report_runs"
