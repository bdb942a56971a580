#!/usr/bin/env bash
# Runs two builds of xub over the same cases and compares everything each run leaves: status,
# standard output and error, and the files written (XUB.DAT, XUB.OUT, XUB.HLP, pictures, records).
# For changes that must not change behaviour:  bash tests/tools/same_runs.sh OLD_XUB NEW_XUB [SRC]
set -u
OLD=$(realpath "$1")
NEW=$(realpath "$2")
SRC=${3:-$(cd "$(dirname "$0")/../.." && pwd)}
TOOL=$(dirname "$NEW")/xub_pixel_tool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
command -v faketime > /dev/null || { echo "faketime is not installed"; exit 1; }

# One case a line: the keys typed on standard input (- for none), then the arguments.
cases=$(cat <<'CASES'
-|-P0 examples
-|-P0 -I examples
-|-K3 -M20 -P0 examples
-|-S260301 -P0 examples
-|-K3 -T1,42,Road-4 -T0,42,NIFTY-Serve -P0 examples/WTERM.TEL
-|-F2 -P0 examples/WTERM.TEL
-|-C3,13,,24 -P0 examples/WTERM.TEL
-|-P0 -_ examples
-|--as-of=last -P0 examples
-|--as-of=2026-06-30 -P0 -I examples
-|--as-of=1998-02-30 -P0 examples
-|-P3 examples
-|-H0
-|-?0
-|-Z
-|-P0 NOSUCH.TEL
-|-P0 /etc
-|--help
-|--version
F|-H
5F|-H
-|--csv examples
-|--json --as-of=last examples
-|--compare examples
-|--compare --csv -K3 examples
-|-P0 --csv=r.csv --json=r.json examples
-|-P0 --chart=chart.png examples
-|--png=s.png examples
-|--png=s.png --keys=pgup,I -P2 examples
-|--png=s.png --keys=end examples
-|--png=s.png --keys=P examples
-|--png=s.png --keys=q examples
-|--png=s.png --keys=shift+up,down*3,return examples
-|--png=s.png -H
-|--png=s.png -P2 -Z
-|--png=s.png -Q
CASES
)

run_one() {  # run_one XUB DIR KEYS ARGS...
  local xub=$1 dir=$2 keys=$3
  shift 3
  rm -rf "$dir" && mkdir -p "$dir" && cp -r "$SRC/examples" "$dir/"
  (
    cd "$dir" || exit 1
    if [ "$keys" = - ]; then
      faketime '2026-12-20 12:00:00' "$xub" "$@" < /dev/null > stdout 2> stderr
    else
      printf '%s' "$keys" | faketime '2026-12-20 12:00:00' "$xub" "$@" > stdout 2> stderr
    fi
    echo $? > status
  )
}

differ=0
total=0
for locale in C C.UTF-8; do
  while IFS='|' read -r keys args; do
    [ -n "$args" ] || continue
    total=$((total + 1))
    bad=""
    # The clock runs from the fixed start, so a run that passes a whole second shows another
    # time: a case differs only when it differs twice.
    for try in 1 2; do
      [ $try = 1 ] || [ -n "$bad" ] || break
      bad=""
      # shellcheck disable=SC2086
      LC_ALL=$locale run_one "$OLD" "$WORK/old" "$keys" $args
      # shellcheck disable=SC2086
      LC_ALL=$locale run_one "$NEW" "$WORK/new" "$keys" $args
      for f in $(cd "$WORK/old" && find . -type f ! -path './examples/WTERM.TEL' ! -path './examples/KT.TEL' ! -path './examples/PHONE.TXT' | sort) \
               $(cd "$WORK/new" && find . -type f -newer "$WORK/new/examples/PHONE.TXT" | sort); do
        [ -e "$WORK/new/$f" ] && [ -e "$WORK/old/$f" ] || { bad="$bad $f(missing)"; continue; }
        cmp -s "$WORK/old/$f" "$WORK/new/$f" && continue
        case $f in
          *.png) [ -x "$TOOL" ] && "$TOOL" compare "$WORK/old/$f" "$WORK/new/$f" > /dev/null 2>&1 && continue ;;
        esac
        bad="$bad $f"
      done
    done
    if [ -n "$bad" ]; then
      echo "DIFFERS ($locale) $args:$bad"
      differ=$((differ + 1))
    fi
  done <<< "$cases"
done
echo "same_runs: $((total - differ)) of $total runs the same"
[ "$differ" = 0 ]
