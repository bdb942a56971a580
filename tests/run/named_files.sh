# Files written by name: --png refuses a FIFO, a device and a symbolic link (status 1, the line,
# the thing left as it was) and writes to standard output for "-" (not to a terminal); XUB.OUT
# and XUB.HLP are written into a FIFO; a replaced picture and XUB.DAT keep their mode and owner;
# a signal during --png leaves no temporary file (an unnamed one, and a marked name held against
# signals where the file system has no unnamed files, simulated by the preload library); a FIFO
# among the fonts does not hang the run; the cleanup of XUB.DAT's leftovers takes only its own
# marked names, and none of the user's files beside them.
set -u
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$(realpath "$2")
LIB=$(realpath "${XUB_FAULT_LIB:-$(dirname "$XUB")/libxub_fault.so}")
TOOL=$(dirname "$XUB")/xub_pixel_tool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$LIB" ] || fail "no preload library at $LIB"
[ -x "$TOOL" ] || fail "xub_pixel_tool is not built beside xub"
command -v script > /dev/null || fail "script (util-linux) is not installed"
export LC_ALL=C.UTF-8
umask 022
passed=0
FONTS=/usr/share/fonts/X11/misc
AREA="0 0 640 352"  # the pictures compared above the status line, whose clock runs on

# fresh NAME: a directory with the sample logs.
fresh() { rm -rf "$WORK/$1"; mkdir -p "$WORK/$1"; cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/$1"/; }
# in NAME ARGS...: runs xub in it (no terminal, a minute at most); STATUS, out.txt and err.txt.
in_dir() {
  local name=$1
  shift
  (cd "$WORK/$name" && timeout 60 setsid -w "$XUB" --utf8 "$@" < /dev/null > "$WORK/out.txt" 2> "$WORK/err.txt")
  STATUS=$?
}
kind() { stat -c %F "$1"; }
listing() { (cd "$1" && ls -A | sort | tr '\n' ' '); }

# --png on what is no regular file: refused, and left as it was.
fresh refuse
ln -s shot.png "$WORK/refuse/link.png"
printf older > "$WORK/refuse/shot.png"
ln -s nowhere "$WORK/refuse/dangling.png"
mkfifo "$WORK/refuse/fifo.png"
mkdir "$WORK/refuse/dir.png"
targets=(fifo.png link.png dangling.png dir.png)
kinds=(FIFO シンボリックリンク シンボリックリンク ディレクトリ)
# A device: one of our own where the system lets us make it (the run must not replace even
# that), else the system's null device.
if mknod "$WORK/refuse/null.png" c 1 3 2> /dev/null; then
  targets+=(null.png)
else
  targets+=(/dev/null)
fi
kinds+=(デバイス)
before=$(listing "$WORK/refuse")
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  was=$(cd "$WORK/refuse" && kind "$t")
  in_dir refuse --png="$t" .
  [ "$STATUS" = 1 ] || fail "--png=$t: status $STATUS"
  grep -qF "【XUB】 $t を作れません (${kinds[$i]}です" "$WORK/err.txt" || fail "--png=$t: '$(cat "$WORK/err.txt")'"
  [ "$(cd "$WORK/refuse" && kind "$t")" = "$was" ] || fail "--png=$t: now a $(cd "$WORK/refuse" && kind "$t")"
  passed=$((passed + 1))
done
[ "$(cat "$WORK/refuse/shot.png")" = older ] || fail "the file behind the link was written"
[ "$(listing "$WORK/refuse")" = "$before" ] || fail "left behind: $(listing "$WORK/refuse") (before: $before)"

# --png=-: the picture on standard output, the same as in a file; refused on a terminal.
fresh stdout
in_dir stdout --png="$WORK/file.png" .
[ "$STATUS" = 0 ] || fail "--png=FILE: status $STATUS"
(cd "$WORK/stdout" && timeout 60 setsid -w "$XUB" --png=- . < /dev/null > "$WORK/piped.png" 2> "$WORK/err.txt") || fail "--png=-: status $?"
"$TOOL" compare "$WORK/file.png" "$WORK/piped.png" $AREA || fail "--png=- differs from --png=FILE"
[ ! -e "$WORK/stdout/-" ] || fail "--png=- wrote a file named -"
(cd "$WORK/stdout" && TERM=xterm script -qec "'$XUB' --png=- ." /dev/null < /dev/null > "$WORK/out.txt" 2>&1)
grep -qF "xub: --png=-: standard output is a terminal" "$WORK/out.txt" || fail "--png=- on a terminal: $(cat "$WORK/out.txt")"
passed=$((passed + 2))

# XUB.OUT and XUB.HLP into FIFOs: the reader gets the text and the FIFO stays.
fresh fifo
mkfifo "$WORK/fifo/XUB.OUT" "$WORK/fifo/XUB.HLP"
timeout 60 cat "$WORK/fifo/XUB.OUT" > "$WORK/report.txt" &
reader=$!
in_dir fifo --png="$WORK/fifo.png" -P0 .
wait $reader
[ "$STATUS" = 0 ] || fail "XUB.OUT a FIFO: status $STATUS"
[ "$(kind "$WORK/fifo/XUB.OUT")" = fifo ] || fail "XUB.OUT is no longer a FIFO"
grep -qF "計算結果" "$WORK/report.txt" || fail "the report did not come through the FIFO: $(head -3 "$WORK/report.txt")"
timeout 60 cat "$WORK/fifo/XUB.HLP" > "$WORK/help.txt" &
reader=$!
(cd "$WORK/fifo" && printf F | timeout 60 "$XUB" -H > /dev/null 2>&1) || fail "XUB.HLP a FIFO: status $?"
wait $reader
[ "$(kind "$WORK/fifo/XUB.HLP")" = fifo ] || fail "XUB.HLP is no longer a FIFO"
[ "$(wc -l < "$WORK/help.txt")" -ge 10 ] || fail "the help did not come through the FIFO"
passed=$((passed + 2))

# The mode of a replaced picture and XUB.DAT; their owner where the run may keep it (root).
fresh modes
printf older > "$WORK/modes/shot.png"
printf '1.11\r\n0000,0100\r\n' > "$WORK/modes/XUB.DAT"
chmod 600 "$WORK/modes/shot.png" "$WORK/modes/XUB.DAT"
[ "$(id -u)" = 0 ] && chown 1234:4321 "$WORK/modes/shot.png" "$WORK/modes/XUB.DAT"
owner=$(stat -c %u:%g "$WORK/modes/XUB.DAT")
in_dir modes --png=shot.png .
[ "$STATUS" = 0 ] || fail "modes: status $STATUS"
"$TOOL" compare "$WORK/file.png" "$WORK/modes/shot.png" $AREA || fail "modes: the picture was not written"
for f in shot.png XUB.DAT; do
  [ "$(stat -c %a "$WORK/modes/$f")" = 600 ] || fail "$f 0600 became $(stat -c %a "$WORK/modes/$f")"
  [ "$(stat -c %u:%g "$WORK/modes/$f")" = "$owner" ] || fail "$f of $owner became $(stat -c %u:%g "$WORK/modes/$f")"
done
[ "$(cat "$WORK/modes/XUB.DAT")" != $'1.11\r\n0000,0100\r' ] || fail "modes: XUB.DAT was not rewritten"
in_dir modes --png=new.png .
[ "$(stat -c %a "$WORK/modes/new.png")" = 644 ] || fail "a new picture has mode $(stat -c %a "$WORK/modes/new.png") under umask 022"
passed=$((passed + 3))

# Signals while the picture is written (every write slowed): nothing but the old picture or
# the whole new one. With unnamed files nothing else is ever left; without them a kill -9 may
# leave the marked name, which a later write of that picture removes once it is old.
fresh signals
for unnamed in yes no; do
  for sig in TERM KILL; do
    printf older > "$WORK/signals/shot.png"
    rm -f "$WORK/trace.txt"
    env=(LD_PRELOAD="$LIB" XUB_FAULT_TRACE="$WORK/trace.txt" XUB_FAULT_SLOW=write XUB_FAULT_SLOW_US=400000)
    [ $unnamed = no ] && env+=(XUB_FAULT_NO_TMPFILE=1)
    (cd "$WORK/signals" && exec env "${env[@]}" "$XUB" --png=shot.png . < /dev/null > /dev/null 2>&1) &
    pid=$!
    for ((i = 0; i < 300; i++)); do
      grep -qE '^write [0-9]+ .*(#|shot\.png\.)' "$WORK/trace.txt" 2> /dev/null && break
      sleep 0.02
    done
    [ $i -lt 300 ] || fail "$sig ($unnamed unnamed): the picture was never written"
    sleep 0.1
    kill -$sig $pid
    wait $pid 2> /dev/null
    left=$(cd "$WORK/signals" && ls -A | grep -vE '^(KT\.TEL|WTERM\.TEL|PHONE\.TXT|shot\.png|XUB\.DAT)$')
    if [ $unnamed = no ] && [ $sig = KILL ]; then
      [[ -z "$left" || "$left" =~ ^\.shot\.png\.new-[A-Za-z0-9]{6}$ ]] || fail "kill -9 (marked name) left: $left"
      [ -n "$left" ] && touch -d '-11 minutes' "$WORK/signals/$left"
      in_dir signals --png=shot.png .
      left=$(cd "$WORK/signals" && ls -A | grep -vE '^(KT\.TEL|WTERM\.TEL|PHONE\.TXT|shot\.png|XUB\.DAT)$')
    fi
    [ -z "$left" ] || fail "SIG$sig during --png ($unnamed unnamed) left: $left"
    printf older | cmp -s - "$WORK/signals/shot.png" || "$TOOL" compare "$WORK/file.png" "$WORK/signals/shot.png" $AREA ||
      fail "SIG$sig during --png ($unnamed unnamed): shot.png is neither the old nor the new picture"
    passed=$((passed + 1))
  done
done

# A FIFO among the fonts is passed over as a missing font: the run ends, it does not hang.
mkdir "$WORK/fonts"
ln -s "$FONTS/shnm8x16r.pcf.gz" "$FONTS/shnmk16.pcf.gz" "$WORK/fonts/"
mkfifo "$WORK/fonts/unifont.pcf.gz"
fresh font
XUB_FONT_DIR="$WORK/fonts" in_dir font --png="$WORK/font.png" .
[ "$STATUS" != 124 ] || fail "a FIFO among the fonts hangs --png"
[ "$STATUS" = 1 ] || fail "a FIFO among the fonts: status $STATUS"
grep -qF "【XUB】 フォント unifont がありません" "$WORK/err.txt" || fail "a FIFO among the fonts: '$(cat "$WORK/err.txt")'"
passed=$((passed + 1))

# XUB.DAT's cleanup: its own stale marked leftover goes; a young one and all of the user's
# files stay, however old and whatever their names.
fresh cleanup
cd "$WORK/cleanup" || exit 1
for f in XUB.DAT.backup XUB.DAT.261101 XUB.DAT.aB3xYz .XUB.DAT.new-0ld123 .XUB.DAT.new-Yng123 .XUB.DAT.new-lnk123 mine; do
  : > "$f"
done
ln mine XUB.DAT.hardln
ln .XUB.DAT.new-lnk123 mine2
ln -s mine XUB.DAT.symlnk
ln -s mine .XUB.DAT.new-sym123
mkdir XUB.DAT.dirdir .XUB.DAT.new-dir123
for f in $(ls -A | grep -v Yng); do touch -h -d '-11 minutes' "$f"; done
want=$(ls -A | grep -v 0ld123 | sort; echo XUB.DAT)
"$XUB" -P0 . < /dev/null > /dev/null 2>&1 || fail "cleanup: status $?"
got=$(ls -A | sort)
[ "$got" = "$(sort <<< "$want")" ] || fail "after the cleanup: $(tr '\n' ' ' <<< "$got")"
cd "$WORK" || exit 1
passed=$((passed + 1))

echo "$passed passed, 0 failed"
