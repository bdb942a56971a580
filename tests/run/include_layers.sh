# The graph of the program's folders and files: every include points to the file's own folder or
# to one below it, and no files include or call each other in a circle.
#   core/  <  console/, logs/, report/  <  viewer/ (console/, report/)  <  cli/  <  app/
# A header and its source are one node; its edges are the node's includes and, given the build
# directory (the third argument), the calls and uses of data read off its object file.
set -u
SRC=$2
BUILD=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/file_graph.inc"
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
graph=$(mktemp)
trap 'rm -f "$graph"' EXIT
includes=0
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
      echo "include $file $target" >> "$graph"
      includes=$((includes + 1))
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
done

objects=0
if [ -n "$BUILD" ]; then
  for dir in "${!allowed[@]}"; do
    for object in "$BUILD"/CMakeFiles/*.dir/"$dir"/*.cpp.o; do
      [ -e "$object" ] || continue
      node=$dir/$(basename "$object" .cpp.o)
      [ -e "$node.cpp" ] || continue  # left behind by a file since renamed
      if ! object_symbols "$node" "$object" >> "$graph"; then
        echo "FAIL: no nm here lists the symbols of $object"
        fail=1
      fi
      objects=$((objects + 1))
    done
  done
  if [ "$objects" = 0 ]; then
    echo "FAIL: no object files of the program under $BUILD/CMakeFiles"
    fail=1
  fi
fi

python3 "$HERE/file_circles.py" "$graph" || fail=1
if [ "$fail" = 0 ]; then
  echo "include layers: $includes includes, none upward; $objects object files; no circle"
fi
exit "$fail"
