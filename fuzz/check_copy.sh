#!/usr/bin/env bash
# Checks that the CP932 copy of the sources is the same program: GCC compiles every source
# file of the tree and of the copy, from the same relative path with the same flags, to
# byte-identical object files.
# usage: fuzz/check_copy.sh SOURCE_ROOT COPY_ROOT WORK_DIR
set -euo pipefail
src=$(realpath "$1")
copy=$(realpath "$2")
work=$3
mkdir -p "$work/orig" "$work/copy"
work=$(realpath "$work")
# shellcheck disable=SC2207
flags=(-std=c++20 -fexec-charset=CP932 -O2 -c -I. $(pkg-config --cflags freetype2 libpng))

compile_pair() {  # relative source path
  local f=$1 o=${1//\//_}.o
  (cd "$src" && g++ "${flags[@]}" "$f" -o "$work/orig/$o") &&
    (cd "$copy" && g++ "${flags[@]}" "$f" -o "$work/copy/$o") &&
    if cmp -s "$work/orig/$o" "$work/copy/$o"; then echo same; else echo "DIFFERENT $f"; fi
}
export -f compile_pair
export src copy work
export flags_text="${flags[*]}"

cd "$copy"
mapfile -t files < <(find app core logs report cli viewer console -name '*.cpp' | sort)
results=$(printf '%s\n' "${files[@]}" |
  xargs -P "$(nproc)" -I{} bash -c 'flags=($flags_text); compile_pair "$1"' _ {})
same=$(grep -c '^same$' <<<"$results" || true)
if grep -q '^DIFFERENT' <<<"$results" || [ "$same" != "${#files[@]}" ]; then
  grep -v '^same$' <<<"$results" >&2
  echo "check_copy: the copy does not compile to the same objects ($same of ${#files[@]} identical)" >&2
  exit 1
fi
echo "check_copy: $same of ${#files[@]} object files identical (g++ ${flags[*]})"
