# The layers check on small trees of its own: a circle of calls between two files fails it as a
# circle of includes does, in objects of machine code and of link-time bytecode alike; a one-way
# chain passes; every circle is named, and only the files in it.
set -u
SRC=$2
CHECK=$SRC/tests/run/include_layers.sh
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# put FILE TEXT: one file of the tree.
put() { mkdir -p "$WORK/src/$(dirname "$1")"; printf '%s\n' "$2" > "$WORK/src/$1"; }
# compile FLAGS...: the tree's sources into objects where CMake puts them.
compile() {
  local cpp room object
  rm -rf "$WORK/build"
  for cpp in "$WORK"/src/*/*.cpp; do
    room=$(basename "$(dirname "$cpp")")
    object=$WORK/build/CMakeFiles/xub_$room.dir/$room/$(basename "$cpp").o
    mkdir -p "$(dirname "$object")"
    g++ -std=c++20 "$@" -I "$WORK/src" -c "$cpp" -o "$object" || fail "compiling $cpp"
  done
}
# check [BUILD]: the check's output in $out, its status in $status.
check() { out=$(bash "$CHECK" xub "$WORK/src" "$@" 2>&1); status=$?; }
expect_circle() {  # expect_circle WHAT FILES...
  local what=$1
  shift
  [ "$status" = 1 ] || fail "$what: status $status, expected 1: $out"
  grep -qx "FAIL: $# files call or include each other in a circle: $*" <<< "$out" || fail "$what: circle of $* not named: $out"
}

# a calls b, b calls c, c calls a (declared in c.cpp itself: no include shows it); d calls a.
put core/a.h 'int a_value();'
put core/a.cpp '#include "core/a.h"
#include "core/b.h"
int a_value() { return b_value() + 1; }'
put core/b.h 'int b_value();'
put core/b.cpp '#include "core/b.h"
#include "core/c.h"
int b_value() { return c_value() * 2; }'
put core/c.h 'int c_value();'
put core/c.cpp '#include "core/c.h"
int a_value();
int c_value() { static int depth = 0; return ++depth > 3 ? 0 : a_value(); }'
put core/d.cpp '#include "core/a.h"
int d_value() { return a_value(); }'
# A second circle, of data: e reads f's table, f calls e.
put console/e.h 'int e_pick(int);'
put console/e.cpp '#include "console/e.h"
extern const int f_table[4];
int e_pick(int i) { return f_table[i & 3]; }'
put console/f.cpp '#include "console/e.h"
extern const int f_table[4] = {1, 2, 3, 4};
int f_first() { return e_pick(0); }'

check
[ "$status" = 0 ] || fail "the includes alone are one-way, yet: $out"
for flags in "-O2" "-O2 -flto" "-O0 -g"; do
  # shellcheck disable=SC2086
  compile $flags
  check "$WORK/build"
  expect_circle "calls ($flags)" core/a core/b core/c
  expect_circle "data ($flags)" console/e console/f
  grep -q "core/c -> core/a: uses a_value()" <<< "$out" || fail "the call that closes the circle is not shown: $out"
  grep -q "core/d" <<< "$out" && fail "core/d is outside the circle, yet named: $out"
done

# c no longer calls back: a one-way chain. An object of a file since renamed is left out.
put core/c.cpp '#include "core/c.h"
int c_value() { return 7; }'
put console/f.cpp 'extern const int f_table[4] = {1, 2, 3, 4};'
compile -O2 -flto
cp "$WORK/build/CMakeFiles/xub_core.dir/core/d.cpp.o" "$WORK/build/CMakeFiles/xub_core.dir/core/renamed.cpp.o"
check "$WORK/build"
[ "$status" = 0 ] || fail "a one-way chain: status $status: $out"
grep -q "6 object files" <<< "$out" || fail "the objects counted: $out"

# A header and its source are one node: b.cpp including a.h closes a circle with a.cpp's include.
put core/b.cpp '#include "core/b.h"
#include "core/a.h"
int b_value() { return 2; }'
check
expect_circle "includes" core/a core/b
grep -q "core/b -> core/a: includes core/a.h" <<< "$out" || fail "the include that closes the circle: $out"

# No objects where they were promised, or one that no nm can read: the check fails, never passes.
put core/b.cpp '#include "core/b.h"
int b_value() { return 2; }'
check "$WORK/nothing"
[ "$status" = 1 ] && grep -q "no object files" <<< "$out" || fail "a build directory without objects: $status: $out"
compile -O2
echo "not an object" > "$WORK/build/CMakeFiles/xub_core.dir/core/b.cpp.o"
check "$WORK/build"
[ "$status" = 1 ] && grep -q "lists the symbols of .*core/b.cpp.o" <<< "$out" || fail "an unreadable object: $status: $out"
echo "PASS include_layers_circles"
