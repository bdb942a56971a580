# Without a terminal: the default viewer gives way to the text report on standard output;
# an asked-for viewer mode ends with an error line and status 1.
set -u
# Standard output and standard error carry the Shift-JIS bytes compared below.
export LC_ALL=C
XUB=$(realpath "$1")
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cp "$SRC/examples/WTERM.TEL" "$WORK/"
cd "$WORK" || exit 1

setsid -w "$XUB" < /dev/null > out.txt 2> err.txt
status=$?
[ "$status" = 0 ] || fail "default run without a terminal: status $status"
iconv -f CP932 -t UTF-8 out.txt | grep -qF -- "-- 計算結果表示 --" || fail "no text report on standard output"

rm -f XUB.DAT
for mode in -P1 -P2 -P3; do
  setsid -w "$XUB" "$mode" < /dev/null > out.txt 2>&1
  status=$?
  [ "$status" = 1 ] || fail "$mode without a terminal: status $status"
  iconv -f CP932 -t UTF-8 out.txt | grep -q "^【XUB】" || fail "$mode without a terminal: no error line"
  [ ! -e XUB.DAT ] || fail "$mode without a terminal wrote XUB.DAT"
done
echo "PASS viewer_no_terminal"
