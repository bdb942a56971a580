#!/usr/bin/env bash
# Regenerates the pictures of docs/pictures/ from the bundled examples with `xub --png`:
# the viewer in both layouts, each window, the analog clock, the figure's dance and the
# celebration; the chart of the whole history with `xub --chart`.
# Usage: bash docs/pictures.sh [path/to/xub]   (default: build/xub)
# The fixed times need libfaketime (Debian: faketime).
set -euo pipefail
cd "$(dirname "$0")/.."
XUB=$(realpath "${1:-build/xub}")
OUT=$PWD/docs/pictures
. tests/run/fake_clock.inc
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
TIME="2026-12-20 22:34:56"   # a Sunday evening, 25 minutes before the flat rate begins
HOST=xxxxxxxx7xxxxxxxx01xxxx  # an add-in host's argument: the host's window frames
mkdir -p "$OUT"

# shot NAME CLOCK ARGS...: a fresh copy of the examples, xub --png at the fake CLOCK
# ("@TIME" runs on from TIME, a plain TIME stands still).
shot() {
  local name=$1 clock=$2
  shift 2
  rm -rf "$WORK/logs"
  mkdir "$WORK/logs"
  cp examples/*.TEL examples/*.TXT "$WORK/logs/"
  [ -n "${HISTORY:-}" ] && printf "$HISTORY" > "$WORK/logs/XUB.DAT"
  (cd "$WORK/logs" && fake_run "$clock" "$XUB" --png="$OUT/$name.png" "$@" . </dev/null)
  echo "docs/pictures/$name.png"
}

shot viewer "$TIME"                                 # the wide layout
shot narrow "$TIME" -P2                             # the add-in layout, analog and digital clock
shot settings "$TIME" --keys=I                      # I: the settings window (plain frame)
shot settings_narrow "$TIME" -P2 --keys=I           # the same in the add-in frame
shot settings_host "$TIME" "$HOST" --keys=I         # the same in the host's frame
shot keys "$TIME" --keys=end                        # HELP (End): every key
shot columns "$TIME" --keys=P                       # P: the columns explained
shot portrait "$TIME" --keys=Q                      # Q: the author's portrait
shot name "@$TIME" --keys=?,wait:1500ms             # ?: the author's name
shot dazera "$TIME" --keys=return                   # RETURN without a DAZERA program
shot dance "@$TIME" --keys=T,wait:3200ms            # T: the figure dances
shot minutes "$TIME" --keys=space                   # SPACE: the minutes display
# The celebration: the month has paid off since the last run (XUB.DAT of a run that counted no
# window units; October 2026 paid off).
HISTORY='1.11\r\n0018,0000\r\n' shot celebration "@$TIME" --as-of=2026-10-31 --keys=wait:2200ms
# The chart of the whole history, beside the text report.
rm -rf "$WORK/logs"
mkdir "$WORK/logs"
cp examples/*.TEL examples/*.TXT "$WORK/logs/"
(cd "$WORK/logs" && fake_run "$TIME" "$XUB" -P0 --chart="$OUT/chart.png" . </dev/null >/dev/null)
echo "docs/pictures/chart.png"
