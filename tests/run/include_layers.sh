# The include graph of the program's folders: every include points to the file's own folder or
# to one below it, and no files include each other in a circle.
#   core/  <  console/, logs/, report/  <  viewer/ (console/, report/)  <  cli/  <  app/
set -u
SRC=$2
cd "$SRC" || exit 1
fail=0
declare -A allowed=(
  [core]="core"
  [console]="console core"
  [logs]="logs core"
  [report]="report core"
  [viewer]="viewer console report core"
  [cli]="cli viewer console logs report core"
  [app]="app cli viewer console logs report core"
)
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for dir in "${!allowed[@]}"; do
  for file in "$dir"/*.cpp "$dir"/*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r target; do
      room=${target%%/*}
      [ -n "${allowed[$room]+set}" ] || continue
      case " ${allowed[$dir]} " in
        *" $room "*) ;;
        *) echo "FAIL: $file includes $target: $dir/ may use only ${allowed[$dir]}"; fail=1 ;;
      esac
      echo "$file $target" >> "$edges"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
done
# tsort names the files of any circle on standard error.
if ! tsort "$edges" > /dev/null 2> "$edges.cycle"; then
  echo "FAIL: files include each other in a circle:"
  sed 's/^/  /' "$edges.cycle"
  fail=1
fi
rm -f "$edges.cycle"
[ "$fail" = 0 ] && echo "include layers: $(wc -l < "$edges") includes, none upward, no circle"
exit "$fail"
