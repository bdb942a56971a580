# Whole runs: what reaches standard output and standard error in each locale, the progress
# text, the line for logs without a call, file errors with their reasons, the host string.
set -u
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v faketime >/dev/null || fail "faketime is not installed (.ci/run installs it)"
locale -a 2>/dev/null | grep -qix 'c.utf-\?8' || fail "no C.UTF-8 locale"
cp "$SRC"/examples/WTERM.TEL "$WORK/"
cd "$WORK" || exit 1
. "$SRC/tests/run/fake_clock.inc"
at() { fake_clock '@2026-12-20 12:00:00' "$@"; }
sjis_to_utf8() { iconv -f CP932 -t UTF-8 "$1" | sed 's/\\/¥/g'; }
TITLE="テレホーダイ損得計算"

# Standard output and standard error in each locale. The report and the write error after
# --help: UTF-8 in a UTF-8 locale, the Shift-JIS bytes in the C locale and with --sjis.
# name          | locale  | options
while IFS='|' read -r name loc opts; do
  name=${name// /} loc=${loc// /}
  # shellcheck disable=SC2086
  LC_ALL=$loc at "$XUB" $opts -P0 WTERM.TEL < /dev/null > "$name.out" 2> "$name.err" || fail "$name: status"
  # shellcheck disable=SC2086
  LC_ALL=$loc "$XUB" $opts --help > /dev/full 2> "$name.full"
  [ $? = 1 ] || fail "$name: --help on a full disk: status"
done <<'EOF'
utf8   | C.UTF-8 |
c      | C       |
sjis   | C.UTF-8 | --sjis
EOF
grep -qF "$TITLE" utf8.out || fail "UTF-8 locale: the report is not UTF-8: $(head -c 40 utf8.out | od -c | head -2)"
iconv -f UTF-8 -t UTF-8 utf8.out > /dev/null || fail "UTF-8 locale: bytes that are no UTF-8"
grep -qF "¥" utf8.out || fail "UTF-8 locale: 5C not shown as the yen sign"
grep -qF "【XUB】 ファイルアクセスエラー(2)" utf8.full || fail "UTF-8 locale: the write error: $(od -c utf8.full | head -2)"
cmp -s c.out sjis.out || fail "--sjis in a UTF-8 locale differs from the C locale"
cmp -s c.full sjis.full || fail "--sjis: the write error differs from the C locale"
sjis_to_utf8 c.full | grep -qF "【XUB】 ファイルアクセスエラー(2)" || fail "C locale: the write error is not Shift-JIS"
cmp -s utf8.out <(sjis_to_utf8 sjis.out) || fail "the UTF-8 report is not the Shift-JIS one converted"
LC_ALL=C.UTF-8 "$XUB" --sjis --utf8 -P0 WTERM.TEL < /dev/null > both.out 2> both.err
[ $? = 1 ] && [ ! -s both.out ] && grep -qF -- "--utf8: cannot be used with --sjis" both.err ||
  fail "--sjis with --utf8: $(cat both.err)"

# The progress text reaches a terminal only: none in a file, and under script on the terminal.
for f in utf8 c sjis; do grep -qaF "$(printf '\x8cv\x8eZ')" "$f.err" && fail "$f: progress text in a file"; done
grep -qF "計算中です" utf8.err && fail "progress text in a file"
LC_ALL=C.UTF-8 script -qec "'$XUB' -P0 WTERM.TEL > tty.out" /dev/null < /dev/null > tty.txt 2>&1 || fail "run under script: status"
grep -qF "計算中です" tty.txt || fail "no progress text on a terminal: $(head -c 200 tty.txt)"

# Logs without a call: the report and status 0 as always, and one line on standard error.
: > EMPTY.TEL
awk 'BEGIN { srand(7); for (i = 0; i < 3000; i++) printf "%c", int(rand() * 256) }' > RANDOM.TEL
printf 'Jun  1 23:10:05 host pppd[123]: Connect time 20.5 minutes.\nJun  2 01:02:03 host pppd[124]: Sent 1024 bytes.\n' > OTHER.LOG
# log                  | lines in the message
while IFS='|' read -r log lines; do
  log=${log// /} lines=${lines// /}
  LC_ALL=C.UTF-8 at "$XUB" -P0 "$log" < /dev/null > none.out 2> none.err || fail "$log: status"
  grep -qF "$TITLE" none.out || fail "$log: no report"
  [ "$(grep -c . none.err)" = 1 ] || fail "$log: not one line: $(cat none.err)"
  grep -q "^xub: no call counted: .*$log.*-I lists.*-F and -C.*help page 4" none.err || fail "$log: $(cat none.err)"
  [ -z "$lines" ] || grep -qF "none of the $lines lines" none.err || fail "$log: line count: $(cat none.err)"
done <<'EOF'
/dev/null     |
EMPTY.TEL     |
RANDOM.TEL    |
OTHER.LOG     | 2
EOF
grep -qF "no call" utf8.err && fail "a log with calls got the no-call line"
# A UTF-8 log's line with a character Shift-JIS lacks is read with a mark: its call counts, and
# the no-call line names such lines when none was a call.
iconv -f CP932 -t UTF-8 "$SRC/examples/PHONE.TXT" > U.TXT && printf 'ネット😀 x\n' >> U.TXT
printf 'ネット😀 x\n' > U1.TEL
LC_ALL=C.UTF-8 at "$XUB" -P0 -F9 U.TXT < /dev/null > /dev/null 2> u.err || fail "UTF-8 log: status"
[ -s u.err ] && fail "UTF-8 log with calls: $(cat u.err)"
LC_ALL=C.UTF-8 at "$XUB" -P0 U1.TEL < /dev/null > /dev/null 2> u.err || fail "UTF-8 log: status"
grep -q "^xub: no call counted: the one line read from U1.TEL was not recognised as a call (1 of UTF-8 with a character Shift-JIS lacks); -I" u.err ||
  fail "UTF-8 log without calls: $(cat u.err)"

# File errors: the screen as before, the reason on standard error in GNU style.
mkdir empty
LC_ALL=C.UTF-8 "$XUB" -P0 empty < /dev/null > dir.out 2> dir.err
[ $? = 1 ] || fail "a directory without logs: status"
grep -qF "ファイルがないよ = empty " dir.out || fail "the screen does not name the directory: $(head -1 dir.out)"
grep -qxF "xub: empty: none of the default log names (TELFEE.TEL, WTERM.TEL, TFTEL.TEL, KT.TEL, KTX.LOG, ACCESS.LOG, MYLOG.DAT, PTERM.TEL, PHONE.TXT) is in this directory" dir.err ||
  fail "directory: $(cat dir.err)"
if setpriv --reuid=65534 --regid=65534 --clear-groups true 2> /dev/null; then
  mkdir locked && cp WTERM.TEL locked/ && chmod 000 locked/WTERM.TEL && chmod 755 "$WORK" locked
  cp "$XUB" "$WORK/xub" && chmod 755 "$WORK/xub"
  # named on the command line | as a default name in its directory
  for args in "locked/WTERM.TEL" "locked"; do
    (cd "$WORK" && LC_ALL=C.UTF-8 setpriv --reuid=65534 --regid=65534 --clear-groups ./xub -P0 $args < /dev/null > lock.out 2> lock.err)
    [ $? = 1 ] || fail "$args unreadable: status"
    grep -qxF "xub: locked/WTERM.TEL: Permission denied" lock.err || fail "$args unreadable: $(cat lock.err)"
    grep -qF "ファイルがないよ = locked" lock.out || fail "$args unreadable: no screen"
  done
else
  echo "SKIP: setpriv cannot change to an unprivileged user: the unreadable log is not tried"
fi
# The XUB.OUT open error: on standard error with its reason, standard output untouched.
mkdir -p xo/XUB.OUT && cp WTERM.TEL xo/
(cd xo && LC_ALL=C.UTF-8 TERM=xterm script -qec "'$XUB' -P3 WTERM.TEL 2> err.txt" /dev/null < /dev/null > /dev/null 2>&1)
grep -qxF "【XUB】 ファイルオープンエラー(1) : XUB.OUT: Is a directory" xo/err.txt || fail "XUB.OUT: $(cat xo/err.txt)"

# 23 bytes: a host string only with its digit and switches; any other name is a file.
cp WTERM.TEL ABCDEFGH2JKLMNOPQ11TUVZ
# argument                | status | the missing-file screen
while IFS='|' read -r arg status screen; do
  arg=${arg// /} status=${status// /} screen=${screen// /}
  LC_ALL=C.UTF-8 at "$XUB" -P0 "$arg" < /dev/null > host.out 2> /dev/null
  [ $? = "$status" ] || fail "$arg: status"
  if [ "$screen" = yes ]; then
    grep -qF "ファイルがないよ = $arg" host.out || fail "$arg: no missing-file screen"
  else
    grep -qF "$TITLE" host.out || fail "$arg: no report"
  fi
done <<'EOF'
WTERM-backup-1997-06.TE  | 1 | yes
ABCDEFGH2JKLMNOPQ11TUVW  | 0 | no
ABCDEFGH2JKLMNOPQ11TUVZ  | 0 | no
EOF

# A run that ends with an error before its report writes nothing to standard output.
LC_ALL=C.UTF-8 at "$XUB" -P0 --as-of=1980-01-01 WTERM.TEL < /dev/null > asof.out 2> asof.err
[ $? = 1 ] || fail "--as-of before the calls: status"
[ ! -s asof.out ] || fail "--as-of before the calls: $(wc -c < asof.out) bytes on standard output"
grep -q "^xub: --as-of=1980-01-01: before the first call" asof.err || fail "--as-of: $(cat asof.err)"

echo "PASS streams"
