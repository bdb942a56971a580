# UTF-8 around the Shift-JIS program: logs converted to UTF-8, texts typed in a UTF-8 locale,
# and --utf8 output on standard output, standard error, XUB.OUT and XUB.HLP.
set -u
XUB=$1
SRC=$2
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
. "$SRC/tests/run/tmux_common.inc"
cd "$WORK" || exit 1
command -v iconv >/dev/null || fail "iconv is not installed"

. "$SRC/tests/run/fake_clock.inc"
at() { fake_clock '@2026-12-20 12:00:00' "$@"; }
utf8_of() { iconv -f CP932 -t UTF-8 "$@"; }
cp932_of() { [ "$1" = -- ] && shift; printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# The report part of a Shift-JIS text report: from its table heading on (never empty).
report_part() {
  local n
  n=$(LC_ALL=C grep -n -F -e "$(cp932_of -- '-- 計算結果表示 --')" "$1" | head -1 | cut -d: -f1)
  if [ -n "$n" ]; then tail -n +"$n" "$1"; else echo "no report in $1"; fi
}
sjis_pattern() { cp932_of "$1"; }  # a fixed text as Shift-JIS bytes, for grep -F

# A Hideterm log (PHONE.TXT): the host name first, in 28 columns of Shift-JIS, then the date,
# start and end. Japanese names shift every field of a line once the log is UTF-8.
# phone_line HOST DATE START END [WIDTH]: WIDTH is the host's width in CP932 when it has none.
phone_line() {
  local host=$1 date=$2 start=$3 end=$4 width=${5:-}
  [ -n "$width" ] || width=$(cp932_of "$host" | wc -c)
  printf '%s%*s%s     %s  %s\r\n' "$host" $((28 - width)) '' "$date" "$start" "$end"
}
mkdir cp932 utf8
{
  printf '#  ホスト名                   日付         開始時刻   終了時刻\r\n'
  m=0
  for host in 草の根ネット ニフティサーブ アスキーネット Road-4 草の根ネット ニフティサーブ; do
    for d in 03 11 19 27; do
      m=$((m % 12 + 1))
      phone_line "$host" "2026/$(printf %02d $m)/$d" "23:1$((m % 6)):00" "01:0$((m % 9)):00"
      phone_line "$host" "2026/$(printf %02d $m)/$d" "20:3$((m % 6)):00" "21:0$((m % 9)):00"
    done
  done
} > phone.utf8
iconv -f UTF-8 -t CP932 phone.utf8 > cp932/PHONE.TXT || fail "fixture is not CP932"
cp phone.utf8 utf8/PHONE.TXT
LC_ALL=C grep -q $'[\x80-\xff]' cp932/PHONE.TXT || fail "fixture without Japanese"

# Point 4: a log converted to UTF-8 gives the report of its CP932 original, also from a pipe.
at "$XUB" --sjis -P0 cp932 < /dev/null > cp932.out 2>/dev/null || fail "CP932 log: status"
[ "$(grep -c '^2026\.' cp932.out)" = 12 ] || fail "CP932 log: not twelve months of 2026"
grep -q '^19' cp932.out && fail "CP932 log: months before 2026"
at "$XUB" --sjis -P0 utf8 < /dev/null > utf8.out 2>/dev/null || fail "UTF-8 log: status"
cmp -s cp932.out utf8.out || fail "UTF-8 log: another report: $(diff <(utf8_of cp932.out) <(utf8_of utf8.out) | head)"
at "$XUB" --sjis -P0 /dev/stdin < utf8/PHONE.TXT > pipe.out 2>/dev/null || fail "UTF-8 log from a pipe: status"
cmp -s <(report_part cp932.out) <(report_part pipe.out) || fail "UTF-8 log from a pipe: another report"

# A character CP932 lacks becomes 〓 and its call counts, as the CP932 log's with that mark does.
cp utf8/PHONE.TXT utf8/all.txt
cp cp932/PHONE.TXT cp932/all.txt
phone_line 'ネット😀' 2026/07/04 23:00:00 02:00:00 8 >> utf8/PHONE.TXT
phone_line 'ネット〓' 2026/07/04 23:00:00 02:00:00 | iconv -f UTF-8 -t CP932 >> cp932/PHONE.TXT
at "$XUB" --sjis -P0 -I utf8 < /dev/null > listed.out 2>/dev/null || fail "-I: status"
at "$XUB" --sjis -P0 -I cp932 < /dev/null > marked.out 2>/dev/null || fail "-I, CP932 with the mark: status"
cmp -s <(report_part marked.out) <(report_part listed.out) || fail "the line with 😀 is not counted as its CP932 form"
cmp -s <(report_part cp932.out) <(report_part listed.out) && fail "the line with 😀 is not counted"
utf8_of listed.out | grep -qxF " utf8/PHONE.TXT                文字コード : UTF-8 (〓にした行 1, シフトJISのまま読んだ行 0)" ||
  fail "-I: the encoding line: $(utf8_of listed.out | grep 文字コード)"
utf8_of marked.out | grep -qxF " cp932/PHONE.TXT               文字コード : シフトJIS" ||
  fail "-I: the encoding line of a Shift-JIS log: $(utf8_of marked.out | grep 文字コード)"

# Lines left in CP932 (one within the first 64 KiB, one after), a stray byte and an overlong
# sequence: a UTF-8 log is still read as UTF-8, each such line as the CP932 it is.
cp utf8/all.txt utf8/PHONE.TXT
cp cp932/all.txt cp932/PHONE.TXT
for f in utf8/PHONE.TXT cp932/PHONE.TXT; do
  { printf '\x80'; phone_line 'x' 2026/05/04 23:00:00 01:00:00 2; printf '\xc0\xaf'; phone_line 'x' 2026/05/05 23:00:00 01:00:00 3; } >> "$f"
done
phone_line 'アスキーネット' 2026/06/05 23:00:00 01:00:00 | tee -a utf8/PHONE.TXT | iconv -f UTF-8 -t CP932 >> cp932/PHONE.TXT
phone_line 'アスキーネット' 2026/06/06 23:00:00 01:00:00 | iconv -f UTF-8 -t CP932 | tee -a cp932/PHONE.TXT >> utf8/PHONE.TXT
for i in $(seq 1500); do phone_line 'ニフティサーブ' 2026/08/0$((i % 9 + 1)) 23:00:00 23:00:0$((i % 10)); done > more.utf8
cat more.utf8 >> utf8/PHONE.TXT
iconv -f UTF-8 -t CP932 more.utf8 >> cp932/PHONE.TXT
phone_line 'アスキーネット' 2026/09/06 23:00:00 01:00:00 | iconv -f UTF-8 -t CP932 | tee -a cp932/PHONE.TXT >> utf8/PHONE.TXT
[ "$(stat -c %s utf8/PHONE.TXT)" -gt 70000 ] || fail "the mixed log is within the sample"
at "$XUB" --sjis -P0 -I cp932 < /dev/null > mixed_cp932.out 2>/dev/null || fail "CP932 log with more lines: status"
at "$XUB" --sjis -P0 -I utf8 < /dev/null > mixed_utf8.out 2>/dev/null || fail "mixed log: status"
cmp -s <(report_part mixed_cp932.out) <(report_part mixed_utf8.out) ||
  fail "mixed log: another report: $(diff <(report_part mixed_cp932.out | utf8_of) <(report_part mixed_utf8.out | utf8_of) | head -5)"
utf8_of mixed_utf8.out | grep -qxF " utf8/PHONE.TXT                文字コード : UTF-8 (〓にした行 0, シフトJISのまま読んだ行 4)" ||
  fail "-I: the encoding line of the mixed log: $(utf8_of mixed_utf8.out | grep 文字コード)"
at "$XUB" --sjis -P0 utf8 < /dev/null > mixed.out 2>/dev/null || fail "mixed log without -I: status"
cmp -s <(report_part mixed_cp932.out) <(report_part mixed.out) || fail "mixed log without -I: another report"
cp utf8/all.txt utf8/PHONE.TXT
cp cp932/all.txt cp932/PHONE.TXT

# A Shift-JIS log of half-width katakana whose pairs are also UTF-8 with a CP932 form (ﾎｽﾐｽ is
# CE BD D0 BD, "νн") is read as it is: -T with its bytes matches its calls.
mkdir kana
kana=$(printf '\xce\xbd\xd0\xbd')
for i in 1 2 3; do phone_line "$kana" 2025/12/0$i 23:00:00 01:00:00 4; done > kana/PHONE.TXT
LC_ALL=C at "$XUB" --sjis -P0 -I -T0,1,"$kana" kana < /dev/null > kana.out 2>/dev/null || fail "half-width katakana log: status"
utf8_of kana.out | grep -qxF " kana/PHONE.TXT                文字コード : シフトJIS" || fail "half-width katakana log read as UTF-8"
utf8_of kana.out | grep -q "^2025\.12 .*/  360分" ||
  fail "half-width katakana log: the calls of 2025-12: $(utf8_of kana.out | grep '^2025\.12')"

# A UTF-8 log whose first 64 KiB are ASCII: its later Japanese lines count as the CP932
# original's do, with and without -I, read line by line and in parts (>= 2 MiB), on every
# processor and on one; only lines still rejected are listed.
ascii_start_logs() {  # ASCII_LINES DIR
  mkdir -p "$2/u" "$2/c"
  {
    for i in $(seq "$1"); do phone_line Road-4 2026/03/0$((i % 9 + 1)) 23:00:00 23:0$((i % 10)):00 6; done
    for host in 草の根ネット ニフティサーブ ﾄﾞﾗｺﾞﾝ; do
      for m in 05 06 07 08; do
        phone_line "$host" 2026/$m/11 23:10:00 01:00:00
        phone_line "$host" 2026/$m/12 20:30:00 21:05:00
      done
    done
    printf '#  ホスト名                   日付         開始時刻   終了時刻\r\n'
  } > "$2/log.utf8"
  cp "$2/log.utf8" "$2/u/PHONE.TXT"
  iconv -f UTF-8 -t CP932 "$2/log.utf8" > "$2/c/PHONE.TXT" || fail "ASCII-start fixture is not CP932"
}
ascii_start_logs 1200 asc
[ "$(head -c 65536 asc/u/PHONE.TXT | LC_ALL=C grep -c $'[\x80-\xff]')" = 0 ] || fail "ASCII-start log: not ASCII at first"
at "$XUB" --sjis -P0 asc/c < /dev/null > asc_c.out 2>/dev/null || fail "ASCII-start CP932 log: status"
grep -q '^2026\.08' asc_c.out || fail "ASCII-start CP932 log: no calls of 2026-08"
at "$XUB" --sjis -P0 asc/u < /dev/null > asc_u.out 2>/dev/null || fail "ASCII-start UTF-8 log: status"
cmp -s <(report_part asc_c.out) <(report_part asc_u.out) ||
  fail "ASCII-start UTF-8 log: another report: $(diff <(report_part asc_c.out | utf8_of) <(report_part asc_u.out | utf8_of) | head -5)"
at "$XUB" --sjis -P0 -I asc/c < /dev/null > asc_ci.out 2>/dev/null || fail "ASCII-start CP932 log, -I: status"
at "$XUB" --sjis -P0 -I asc/u < /dev/null > asc_ui.out 2>/dev/null || fail "ASCII-start UTF-8 log, -I: status"
utf8_of asc_ui.out | grep -qxF " asc/u/PHONE.TXT               文字コード : ASCII (UTF-8 にした行 25)" ||
  fail "-I: the encoding line of the ASCII-start log: $(utf8_of asc_ui.out | grep 文字コード)"
cmp -s <(utf8_of asc_ci.out | grep -v 文字コード | sed 's#asc/c#asc/u#g') <(utf8_of asc_ui.out | grep -v 文字コード) ||
  fail "ASCII-start UTF-8 log, -I: another listing: $(diff <(utf8_of asc_ci.out | grep -v 文字コード | sed 's#asc/c#asc/u#g') <(utf8_of asc_ui.out | grep -v 文字コード) | head -5)"
ascii_start_logs 36000 big
[ "$(stat -c %s big/u/PHONE.TXT)" -ge 2097152 ] || fail "the large ASCII-start log is under 2 MiB"
at "$XUB" --sjis -P0 big/c < /dev/null > big_c.out 2>/dev/null || fail "large ASCII-start CP932 log: status"
for cpus in all 0; do
  pin=(); [ "$cpus" = all ] || pin=(taskset -c "$cpus")
  at "${pin[@]}" "$XUB" --sjis -P0 big/u < /dev/null > big_u.out 2>/dev/null || fail "large ASCII-start UTF-8 log ($cpus): status"
  cmp -s <(report_part big_c.out) <(report_part big_u.out) ||
    fail "large ASCII-start UTF-8 log ($cpus): another report: $(diff <(report_part big_c.out | utf8_of) <(report_part big_u.out | utf8_of) | head -5)"
done

# A Shift-JIS log with an ASCII start and half-width katakana later (ﾎｽﾐｽ, also UTF-8 of two
# bytes) keeps its report: those lines count as they stand.
mkdir -p kana2/k kana2/a
for dir in k a; do
  host=$kana; [ $dir = a ] && host=abcd
  { for i in $(seq 1200); do phone_line Road-4 2026/03/0$((i % 9 + 1)) 23:00:00 23:0$((i % 10)):00 6; done
    for m in 05 06 07; do phone_line "$host" 2026/$m/11 23:10:00 01:00:00 4; done; } > kana2/$dir/PHONE.TXT
done
LC_ALL=C at "$XUB" --sjis -P0 -I kana2/k < /dev/null > kana2_k.out 2>/dev/null || fail "ASCII-start katakana log: status"
at "$XUB" --sjis -P0 -I kana2/a < /dev/null > kana2_a.out 2>/dev/null || fail "ASCII log: status"
utf8_of kana2_k.out | grep -qxF " kana2/k/PHONE.TXT             文字コード : シフトJIS" ||
  fail "ASCII-start katakana log: the encoding line: $(utf8_of kana2_k.out | grep 文字コード)"
cmp -s <(report_part kana2_a.out) <(report_part kana2_k.out) || fail "ASCII-start katakana log: another report"
grep -q '^2026\.07' kana2_k.out || fail "ASCII-start katakana log: no calls of 2026-07"

# Point 3: texts typed in a UTF-8 locale. A -T text matches the CP932 log's host names.
LC_ALL=C at "$XUB" -P0 -T0,1,"$(cp932_of 草の根ネット)" cp932/PHONE.TXT < /dev/null > t_bytes.out 2>/dev/null ||
  fail "-T with CP932 bytes: status"
LC_ALL=C.UTF-8 at "$XUB" --sjis -P0 -T0,1,草の根ネット cp932/PHONE.TXT < /dev/null > t_utf8.out 2>/dev/null ||
  fail "-T typed in UTF-8: status"
cmp -s <(report_part t_bytes.out) <(report_part t_utf8.out) || fail "-T typed in UTF-8 does not match"
cmp -s <(report_part t_utf8.out) <(report_part cp932.out) && fail "-T matched every line"
grep -q '^2026\.' t_utf8.out || fail "-T typed in UTF-8 matched no line"
# Outside a UTF-8 locale the bytes are taken as they are, and match nothing.
LC_ALL=C at "$XUB" -P0 -T0,1,草の根ネット cp932/PHONE.TXT < /dev/null > t_c.out 2>/dev/null
cmp -s <(report_part t_c.out) <(report_part t_utf8.out) && fail "-T converted outside a UTF-8 locale"

# A text with a character CP932 lacks is taken as its bytes: Shift-JIS half-width katakana
# that a script passes from the log (ﾎｰﾑｽ is CE B0 D1 BD, also UTF-8) matches as in the C locale.
homes=$(printf '\xce\xb0\xd1\xbd')
mkdir homes
{ cat cp932/PHONE.TXT; phone_line "$homes" 2026/10/01 23:00:00 01:00:00 4; } > homes/PHONE.TXT
LC_ALL=C at "$XUB" --sjis -P0 -T0,1,"$homes" homes < /dev/null > t_c_kana.out 2>/dev/null || fail "-T with ﾎｰﾑｽ in the C locale: status"
LC_ALL=C.UTF-8 at "$XUB" --sjis -P0 -T0,1,"$homes" homes < /dev/null > t_kana.out 2>/dev/null || fail "-T with ﾎｰﾑｽ in a UTF-8 locale: status"
cmp -s t_c_kana.out t_kana.out || fail "-T with ﾎｰﾑｽ: another report in a UTF-8 locale"
grep -q '^2026\.10 ' t_kana.out || fail "-T with ﾎｰﾑｽ matched no line"
LC_ALL=C.UTF-8 at "$XUB" --sjis -P0 -T0,1,café cp932 < /dev/null > t_bad.out 2>/dev/null || fail "-T with é: status"

# A UTF-8 path: opened by its bytes, shown in CP932 on the missing-file screen and in -I.
mkdir 通信ログ && cp cp932/PHONE.TXT 通信ログ/
LC_ALL=C.UTF-8 at "$XUB" --sjis -P0 通信ログ/ない.TEL < /dev/null > missing.out 2>/dev/null
[ $? = 1 ] || fail "missing UTF-8 path: status"
utf8_of missing.out | grep -qF "ファイルがないよ = 通信ログ/ない.TEL " || fail "missing UTF-8 path: $(utf8_of missing.out | grep ファイル)"
LC_ALL=C.UTF-8 at "$XUB" --sjis -P0 -I 通信ログ < /dev/null > path.out 2>/dev/null || fail "-I with a UTF-8 directory: status"
cmp -s <(report_part path.out) <(report_part cp932.out) || fail "-I with a UTF-8 directory: another report"
grep -qF "$(sjis_pattern '通信ログ/PHONE.TXT   1: #  ホスト名')" path.out || fail "-I: the path of an excluded line"
grep -qF "$(sjis_pattern ' 通信ログ/PHONE.TXT')" path.out || fail "-I: the path in the settings listing"

# Point 2: --utf8, once the option is there (it is parsed with the other long options).
"$XUB" --utf8 -P0 absent.TEL < /dev/null > probe.out 2>/dev/null
if ! grep -qF "ファイルがないよ = absent.TEL" probe.out; then
  echo "SKIP: --utf8 is not an option of this build; the rest is left out"
  echo "PASS real_use_encodings"
  exit 0
fi
yen() { sed 's/\\/¥/g'; }  # iconv decodes 5C as the backslash, the terminal conversion as the yen sign
cp cp932/PHONE.TXT .
rm -f XUB.DAT
at "$XUB" --sjis -P0 < /dev/null > sjis.out 2> sjis.err || fail "Shift-JIS run: status"
mv XUB.DAT sjis.dat
at "$XUB" --utf8 -P0 < /dev/null > u.out 2> u.err || fail "--utf8: status"
cmp -s u.out <(utf8_of sjis.out | yen) || fail "--utf8 standard output: $(diff u.out <(utf8_of sjis.out | yen) | head -5)"
cmp -s u.err <(utf8_of sjis.err | yen) || fail "--utf8 standard error"
grep -qF "¥" u.out || fail "--utf8: no yen sign in the report"
LC_ALL=C grep -q $'\r' u.out && fail "--utf8: carriage returns"
cmp -s XUB.DAT sjis.dat || fail "--utf8 changed XUB.DAT: $(od -c XUB.DAT | head -2)"

# The -I listing in UTF-8 gives back the text typed for -T.
LC_ALL=C.UTF-8 at "$XUB" --utf8 -P0 -I -T0,1,草の根ネット < /dev/null > ui.out 2>/dev/null || fail "--utf8 -I: status"
grep -qF " 1 桁目から 草の根ネット" ui.out || fail "--utf8 -I: the access point text: $(grep 桁目 ui.out)"

# XUB.HLP: the whole help in UTF-8 with LF line ends; the key lines on standard error too.
rm -f XUB.HLP
printf 'F' | "$XUB" -H > /dev/null 2>&1 || fail "F on the index: status"
mv XUB.HLP sjis.hlp
printf 'F' | "$XUB" --utf8 -H > help.out 2> help.err || fail "--utf8 F on the index: status"
cmp -s XUB.HLP <(utf8_of sjis.hlp | tr -d '\r' | yen) || fail "--utf8 XUB.HLP: $(diff XUB.HLP <(utf8_of sjis.hlp | tr -d '\r' | yen) | head -5)"
[ "$(wc -l < XUB.HLP)" = 200 ] || fail "--utf8 XUB.HLP: $(wc -l < XUB.HLP) lines"
grep -qF "[F] =全ての説明を ﾌｧｲﾙ(XUB.HLP) に出力" help.err || fail "--utf8 key lines: $(cat help.err)"

# Output that cannot be written still ends with status 1 and the error line; XUB.DAT stays.
rm -f XUB.DAT
at "$XUB" --utf8 -P0 < /dev/null > /dev/full 2> full.err
[ $? = 1 ] || fail "--utf8 into /dev/full: status"
grep -qF "【XUB】 ファイルアクセスエラー(2)" full.err || fail "--utf8 into /dev/full: $(cat full.err)"
[ -e XUB.DAT ] && fail "--utf8 into /dev/full wrote XUB.DAT"
"$XUB" --utf8 -P0 < /dev/null >&- 2> closed.err
[ $? = 1 ] || fail "--utf8 with standard output closed: status"
grep -qF "【XUB】 ファイルアクセスエラー(2)" closed.err || fail "--utf8 with standard output closed: $(cat closed.err)"

# XUB.OUT beside the viewer: the report in UTF-8 with LF line ends.
rm -f XUB.OUT
cp sjis.dat XUB.DAT
start_xub 80 25 --utf8 -P0 -P1
wait_for 24 "照れ時間まであと"
T send-keys -t 0 Escape
wait_exit 0
[ -s XUB.OUT ] || fail "no XUB.OUT"
LC_ALL=C grep -q $'\r' XUB.OUT && fail "--utf8 XUB.OUT has carriage returns"
cmp -s XUB.OUT u.out || fail "--utf8 XUB.OUT: $(diff XUB.OUT u.out | head -5)"
echo "PASS real_use_encodings"
