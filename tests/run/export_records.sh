# Whole runs of --csv, --json and --compare: their records against the text report of the same
# run (the sample logs and a hand-worked log), --compare against a -K run of each class, the
# files written beside the report, and the refusals.
set -u
XUB=$(realpath "$1")
SRC=$(realpath "$2")
WORK=$(mktemp -d)
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v python3 >/dev/null || fail "python3 is not installed"
CHECK="python3 $SRC/tests/run/export_records.py"
export LC_ALL=C
mkdir "$WORK/samples" "$WORK/fixture"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK/samples/"

# October 2026: 23:30-23:50, 22:50-23:10 and 07:00-09:00 (1800 class: 90 of 160 minutes in the
# window, 5 + 2 + 14 saved units, 40 in all); November: 12:00-12:30 (none in the window, 8).
# At the adjacent-area rates October saves 10 + 5 + 29 units.
printf '%s\r\n' '; WTERM' '' \
  '2026/10/03  23:30:00   00:20:00    5  : Road-4 BBS' \
  '2026/10/10  22:50:00   00:20:00    5  : NIFTY-Serve' \
  '2026/10/17  07:00:00   02:00:00   30  : Road-4 BBS' \
  '2026/11/05  12:00:00   00:30:00    8  : PC-VAN' > "$WORK/fixture/WTERM.TEL"
POINTS=(-T1,41,Road-4 -T0,41,NIFTY -T0,41,PC-VAN)

cd "$WORK/samples" || exit 1
# The records equal the report's rows and summary, figure for figure.
for args in "--as-of=2026-12-20" "-K3 --as-of=2026-12-20 -M20" "-K2 --as-of=2026-12-20 -S260301" \
  "-K4 --as-of=2026-03-10 -S260301" "--as-of=2027-08-31"; do
  # shellcheck disable=SC2086
  $CHECK report "$XUB" $args || exit 1
done
$CHECK compare "$XUB" --as-of=2026-12-20 || exit 1
$CHECK compare "$XUB" --as-of=2026-12-20 -T1,41,Road-4 -T0,41,NIFTY -T1,36,Road-4 -T0,36,NIFTY || exit 1

cd "$WORK/fixture" || exit 1
$CHECK report "$XUB" --as-of=2026-11-15 || exit 1
$CHECK report "$XUB" -K3 "${POINTS[@]}" --as-of=2026-11-15 || exit 1
$CHECK compare "$XUB" "${POINTS[@]}" --as-of=2026-11-15 || exit 1
# The hand-worked figures themselves.
"$XUB" --as-of=2026-11-15 --csv < /dev/null > out.csv 2>/dev/null || fail "fixture --csv: status"
printf '%s\r\n' \
  'record,year,month,last_year,last_month,months,window_minutes,total_minutes,share,window_units,gain,best,verdict,breakeven_minutes,charge,gain_months,loss_months,grand_total' \
  'month,2026,10,,,,90,160,56,21,-1590,-1400,loss,636,,,,' \
  'month,2026,11,,,,0,30,0,0,-1800,-1720,loss,720,,,,' \
  'average,2026,10,2026,11,2,45,95,47,10,-1700,-1560,loss,680,,,,' \
  'total,2026,10,2026,11,2,,,,,,,,,,0,2,-3390' \
  'block,2026,10,2026,11,2,15,,,,-1765,,,,,,,' \
  'recent,2026,10,2026,10,1,90,,,,-1590,,,,,,,' \
  'forecast_this_month,2026,11,2026,11,1,0,,,,-1800,,loss,,0,,,' \
  'forecast_recent_pace,2026,10,2026,11,2,58,,,,-1664,,loss,,136,,,' > want.csv
cmp -s out.csv want.csv || fail "fixture CSV: $(diff want.csv out.csv)"
# -T1 makes Road-4 local under the adjacent classes: 5 + 5 + 14 units in October.
"$XUB" "${POINTS[@]}" --as-of=2026-11-15 --compare --csv < /dev/null > compare.csv 2>/dev/null || fail "fixture --compare"
printf '%s\r\n' 'class,area,fee,months,gain_months,loss_months,grand_total,cheapest' \
  '1,local,1800,2,0,2,-3390,true' '2,local,2400,2,0,2,-4590,false' \
  '3,adjacent,3600,2,0,2,-6960,false' '4,adjacent,4800,2,0,2,-9360,false' > want.csv
cmp -s compare.csv want.csv || fail "fixture --compare CSV: $(diff want.csv compare.csv)"

cd "$WORK/samples" || exit 1
AT=--as-of=2026-12-20
# With =FILE the run goes on as without it; the file holds what standard output would.
"$XUB" $AT -P0 < /dev/null > plain.txt 2>/dev/null || fail "plain run"
cp XUB.DAT plain.dat
"$XUB" $AT --csv < /dev/null > records.csv 2>/dev/null || fail "--csv"
"$XUB" $AT --json < /dev/null > records.json 2>/dev/null || fail "--json"
cmp -s XUB.DAT plain.dat || fail "--json changed XUB.DAT"
"$XUB" $AT --compare < /dev/null > /dev/null 2>&1 || fail "--compare"
cmp -s XUB.DAT plain.dat || fail "--compare changed XUB.DAT"
echo old > kept.csv && chmod 640 kept.csv
"$XUB" $AT -P0 --csv=kept.csv --json=out.json < /dev/null > files.txt 2>/dev/null || fail "--csv=FILE: status"
cmp -s files.txt plain.txt || fail "--csv=FILE --json=FILE changed the text report"
cmp -s kept.csv records.csv || fail "--csv=FILE differs from --csv"
cmp -s out.json records.json || fail "--json=FILE differs from --json"
[ "$(stat -c %a kept.csv)" = 640 ] || fail "a replaced file lost its mode"
python3 -m json.tool out.json > /dev/null || fail "json.tool refuses the JSON"
ls kept.csv.* out.json.* 2>/dev/null && fail "a temporary file was left"
# --compare's records into a file, its table on standard output; the records on standard
# output in place of the table.
"$XUB" $AT --compare --json=compare.json < /dev/null > table.txt 2>/dev/null || fail "--compare --json=FILE"
iconv -f CP932 -t UTF-8 table.txt | grep -q '^   -K1  市内  ' || fail "--compare table with --json=FILE"
python3 -m json.tool compare.json > /dev/null || fail "json.tool refuses the --compare JSON"
# UTF-8 bytes whatever the locale.
LC_ALL=C.UTF-8 "$XUB" $AT --json < /dev/null > utf8.json 2>/dev/null || fail "--json under UTF-8"
cmp -s utf8.json records.json || fail "--json depends on the locale"

# Refusals: a clear line, status 1, and a file in the way left as it was.
mkdir adir && mkfifo afifo && mkdir locked && chmod 555 locked
cases=(
  "--csv=adir|--csv: adir "
  "--json=afifo|--json: afifo "
  "--csv=missing/x.csv|missing/x.csv"
  "--csv --json|cannot go to standard output with --csv"
  "--csv=|no file name given"
  "--compare=yes|takes no value"
  "--csv -I|-I listings"
)
[ "$(id -u)" != 0 ] && cases+=("--json=locked/x.json|locked/x.json")
for c in "${cases[@]}"; do
  args=${c%%|*}
  want=${c#*|}
  # shellcheck disable=SC2086
  timeout 20 "$XUB" $AT $args < /dev/null > out.txt 2> err.txt
  status=$?
  [ $status = 1 ] || fail "$args: status $status"
  grep -qF -- "$want" err.txt || fail "$args: $(cat err.txt)"
done
[ -d adir ] && [ -p afifo ] || fail "a directory or FIFO in the way was replaced"
[ -z "$(ls locked)" ] || fail "a file was left in an unwritable directory"
echo "PASS export_records"
