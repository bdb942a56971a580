# Fault injection: the Nth write, fsync, close, rename, open or link of a run fails (the preload
# library built beside xub), for N = 1, 2, ... until the run completes, over the text report to
# standard output, the report to XUB.OUT (the viewer on a terminal made by script(1)), XUB.HLP,
# the picture of --png and XUB.DAT, the last two also on a file system without unnamed files
# (text_named, png_named). Every run either succeeds with complete output or ends with status 1
# and its error line (or the missing-file screen, when a named log cannot be opened); XUB.DAT and
# the picture are always the old or the new content; no temporary file is left. The rewrite of
# XUB.DAT syncs the file before it is linked into place and the directory after it.
# usage: fault_injection.sh XUB SRC [CASE...]
#   cases: text listing viewer help pages png text_named png_named
# (FAULT_VERBOSE=1 lists every run)
set -u
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$(realpath "$2")
shift 2
CASES=("$@")
[ ${#CASES[@]} -gt 0 ] || CASES=(text listing viewer help pages png text_named png_named)
LIB=$(realpath "${XUB_FAULT_LIB:-$(dirname "$XUB")/libxub_fault.so}")
TOOL=$(dirname "$XUB")/xub_pixel_tool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$LIB" ] || fail "no preload library at $LIB"
[ -x "$TOOL" ] || fail "xub_pixel_tool is not built beside xub"
command -v script > /dev/null || fail "script (util-linux) is not installed"
# The clock is held by libfaketime itself: the faketime wrapper would run under the library too.
FAKELIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2> /dev/null | head -1)
[ -n "$FAKELIB" ] || fail "libfaketime is not installed (.ci/run installs faketime)"
PRELOAD="$FAKELIB:$LIB"
OLD_DAT=$'1.11\r\n0000,0100\r\n'  # frame 0: a history that cannot be read gives the same new one
LOGS=(WTERM.TEL KT.TEL PHONE.TXT)
MARK=$'\x81\x79XUB\x81\x7a '          # 【XUB】 in Shift-JIS
MARK_UTF8='【XUB】 '
MISSING=$'\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xc8\x82\xa2\x82\xe6 = '  # ファイルがないよ =
MISSING_UTF8='ファイルがないよ = '

# A fresh directory for one run: the sample logs and the old XUB.DAT.
fresh() {
  rm -rf "$WORK/run"
  mkdir "$WORK/run"
  cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/run/"
  printf '%s' "$OLD_DAT" > "$WORK/run/XUB.DAT"
  printf older > "$WORK/run/shot.png"
  rm -f "$WORK/fault.log"
}

# run_case CASE CALL N: runs the case in $WORK/run with the Nth CALL failing (CALL none: no
# failure); sets STATUS. Standard output goes to out.txt, standard error to err.txt.
run_case() {
  local env=(LD_PRELOAD="$PRELOAD" FAKETIME="2026-12-20 12:00:00" XUB_FAULT_CALL="$2" XUB_FAULT_AT="$3"
             XUB_FAULT_LOG="$WORK/fault.log")
  case $1 in *_named) env+=(XUB_FAULT_NO_TMPFILE=1) ;; esac
  cd "$WORK/run" || exit 1
  case $1 in
    png | png_named) env "${env[@]}" "$XUB" --png=shot.png "${LOGS[@]}" < /dev/null > out.txt 2> err.txt ;;
    text | text_named) env "${env[@]}" "$XUB" -P0 "${LOGS[@]}" < /dev/null > out.txt 2> err.txt ;;
    listing) env "${env[@]}" "$XUB" -P0 -I "${LOGS[@]}" < /dev/null > out.txt 2> err.txt ;;
    help) printf 'F' | env "${env[@]}" "$XUB" -H > out.txt 2> err.txt ;;
    pages) env "${env[@]}" "$XUB" -H0 < /dev/null > out.txt 2> err.txt ;;
    viewer)
      # The viewer and XUB.OUT, left with ESC (typed again every 0.2 s, for a screen that waits
      # for a key of its own). Only xub runs preloaded.
      while printf '\033'; do sleep 0.2; done 2> /dev/null | TERM=xterm LANG=C.UTF-8 script -qec \
        "$(printf '%q ' "${env[@]}") '$XUB' -P0 -P1 ${LOGS[*]} 2> err.txt; echo \$? > status.txt" /dev/null > out.txt 2>&1
      ;;
  esac
  STATUS=$?
  [ "$1" = viewer ] && STATUS=$(cat status.txt 2> /dev/null || echo none)
  cd "$WORK" || exit 1
}

# What a complete run leaves: the files each case writes, kept from a run without failure.
outputs() {
  case $1 in
    text | text_named | listing | pages) echo out.txt ;;
    png | png_named) echo shot.png ;;
    help) echo out.txt XUB.HLP ;;
    viewer) echo XUB.OUT ;;
  esac
}

runs=0 completed=0 refused=0
for c in "${CASES[@]}"; do
  fresh
  run_case "$c" none 0
  [ "$STATUS" = 0 ] || fail "$c without a failure: status $STATUS"
  rm -rf "$WORK/ref"
  cp -r "$WORK/run" "$WORK/ref"
  for f in $(outputs "$c"); do [ -s "$WORK/ref/$f" ] || fail "$c without a failure wrote no $f"; done

  for call in write fsync close rename open link; do
    for ((n = 1; ; n++)); do
      [ "$n" -le 200 ] || fail "$c: $call never stopped failing"
      fresh
      run_case "$c" "$call" "$n"
      runs=$((runs + 1))
      what="$c, $call #$n ($(cat "$WORK/fault.log" 2> /dev/null | tr -d '\n'))"
      dat=$(cat "$WORK/run/XUB.DAT"; printf x)
      [ "$dat" = "${OLD_DAT}x" ] || [ "$dat" = "$(cat "$WORK/ref/XUB.DAT"; printf x)" ] ||
        fail "$what: XUB.DAT is neither the old nor the new one: $(od -c "$WORK/run/XUB.DAT" | head -3)"
      # The picture: the old one, the new one, or (a log that cannot be opened) that screen's.
      printf older | cmp -s - "$WORK/run/shot.png" || cmp -s "$WORK/run/shot.png" "$WORK/ref/shot.png" ||
        "$TOOL" compare "$WORK/run/shot.png" "$WORK/run/shot.png" ||
        fail "$what: shot.png is neither the old picture nor a whole new one"
      left=$(cd "$WORK/run" && ls -A | grep -E '^\..*\.new-|\.[A-Za-z0-9]{6}$')
      [ -z "$left" ] || fail "$what: temporary file left: $left"
      if [ "$STATUS" = 0 ]; then
        for f in $(outputs "$c"); do
          cmp -s "$WORK/run/$f" "$WORK/ref/$f" || fail "$what: status 0 and $f incomplete"
        done
        completed=$((completed + 1))
      elif [ "$STATUS" = 1 ]; then
        told=$(cat "$WORK/run/out.txt" "$WORK/run/err.txt" 2> /dev/null)
        case $told in
          *"$MARK"* | *"$MARK_UTF8"* | *"$MISSING"* | *"$MISSING_UTF8"* | "xub: "*": "*) ;;
          *) fail "$what: status 1 without an error line" ;;
        esac
        [ "$dat" = "${OLD_DAT}x" ] || fail "$what: a failed run wrote XUB.DAT"
        refused=$((refused + 1))
      else
        fail "$what: status $STATUS"
      fi
      [ -n "${FAULT_VERBOSE:-}" ] && echo "$what: status $STATUS"
      [ -s "$WORK/fault.log" ] || break  # past the last call: the run completed
    done
  done
done

# The rewrite is durable: the file synced, linked into place and closed, then the directory
# synced; without unnamed files it is written under its marked name and renamed.
traced() {
  fresh
  cd "$WORK/run" || exit 1
  rm -f "$WORK/trace.txt"
  env LD_PRELOAD="$PRELOAD" FAKETIME="2026-12-20 12:00:00" XUB_FAULT_TRACE="$WORK/trace.txt" "$@" \
    "$XUB" -P0 "${LOGS[@]}" < /dev/null > /dev/null 2>&1 || fail "traced run: status"
  cd "$WORK" || exit 1
  grep -E "XUB\.DAT|unnamed|^fsync|#" "$WORK/trace.txt" | grep -v '^open XUB.DAT$' |
    sed -E 's/\.XUB\.DAT\.new-[A-Za-z0-9]{6}/TEMP/g; s/#[0-9]+ \(deleted\)/UNNAMED/; s/^(write|fsync|close) [0-9]+ /\1 /; s|/proc/self/fd/[0-9]+|FD|; s|'"$WORK/run"'/?|DIR/|g'
}
order=$(traced)
want=$'open . (unnamed)\nwrite DIR/UNNAMED\nfsync DIR/UNNAMED\nlink FD TEMP\nclose DIR/UNNAMED\nrename TEMP XUB.DAT\nfsync DIR/'
[ "$order" = "$want" ] || fail "the rewrite of XUB.DAT: $order"
order=$(traced XUB_FAULT_NO_TMPFILE=1)
want=$'open TEMP\nwrite DIR/TEMP\nfsync DIR/TEMP\nclose DIR/TEMP\nrename TEMP XUB.DAT\nfsync DIR/'
[ "$order" = "$want" ] || fail "the rewrite of XUB.DAT without unnamed files: $order"
echo "fault injection: $runs runs, $completed complete, $refused ended with status 1 and their error line"
