#!/usr/bin/env bash
# Fuzzes the program for SECONDS per target, all targets at once: builds a CP932 copy of the
# sources (fuzz/cp932_copy.py), checks that GCC compiles it to the same objects as the sources
# (fuzz/check_copy.sh), builds the targets with clang, libFuzzer, ASan and UBSan (fuzz/Makefile)
# and runs each on its saved corpus and the inputs that once failed.
#
# usage: fuzz/run.sh SECONDS [TARGET...]      targets: log_scan command_line history (default all)
# environment:
#   FUZZ_BUILD=DIR    build and working directory (default build-fuzz in the source tree)
#   FUZZ_WORKERS=N    fuzzing processes per target, sharing the working corpus (default 1)
#   FUZZ_SAVE=1       afterwards, minimise the saved corpus and what the run found into fuzz/corpus/
#                     (the fewest inputs that reach every edge they reach)
#   FUZZ_COVERAGE=1   afterwards, build with coverage and report the lines of logs/, cli/, core/
#                     and report/ that the working corpus reaches (llvm-cov-14)
# Exit status 1 when an input failed (kept in FUZZ_BUILD/artifacts/TARGET/; copy it to
# fuzz/crashes/TARGET/ once the fault is mended, so that ctest replays it from then on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(log_scan command_line history)
build=$(mkdir -p "${FUZZ_BUILD:-$root/build-fuzz}" && cd "${FUZZ_BUILD:-$root/build-fuzz}" && pwd)
workers=${FUZZ_WORKERS:-1}
jobs=$(nproc)

for tool in clang++-14 python3 make setsid; do
  command -v "$tool" > /dev/null || { echo "fuzz: $tool is missing (.ci/run installs clang-14 and libclang-rt-14-dev)"; exit 1; }
done

python3 "$root/fuzz/cp932_copy.py" "$root" "$build/copy"
bash "$root/fuzz/check_copy.sh" "$root" "$build/copy" "$build/check"
make -s -C "$build" -f "$root/fuzz/Makefile" COPY="$build/copy" FUZZ="$root/fuzz" OUT="$build/obj" BIN="$build" \
  TARGETS="${targets[*]}" -j"$jobs"

# Per target: the longest input, libFuzzer's own options.
declare -A max_len=([log_scan]=8192 [command_line]=1024 [history]=256)
declare -A extra=([command_line]="-close_fd_mask=1")

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t" "$build/run/$t"
  seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/crashes/$t" ] && seeds+=("$root/fuzz/crashes/$t")
  dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  jobs_options=()
  [ "$workers" -gt 1 ] && jobs_options=(-jobs="$workers" -workers="$workers")
  rm -f "$build/run/$t"/fuzz-*.log
  (
    cd "$build/run/$t"
    # shellcheck disable=SC2086
    setsid -w "$build/$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=20 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" "${dict[@]}" "${jobs_options[@]}" ${extra[$t]:-} \
      "$build/corpus/$t" "${seeds[@]}" < /dev/null > "$build/$t.log" 2>&1
  ) &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || failed=1
done

for t in "${targets[@]}"; do
  logs=("$build/$t.log")
  [ "$workers" -gt 1 ] && logs=("$build/run/$t"/fuzz-*.log)
  runs=$(cat "${logs[@]}" | grep -ao 'stat::number_of_executed_units: [0-9]*' | awk '{ s += $2 } END { print s + 0 }')
  # The best coverage any process reached.
  cov=$(for log in "${logs[@]}"; do grep -aE '^#[0-9]+' "$log" | tail -1; done | grep -oE 'cov: [0-9]+ ft: [0-9]+' |
    sort -t' ' -k2,2n -k4,4n | tail -1 || true)
  corpus=$(find "$build/corpus/$t" -type f | wc -l)
  found=$(find "$build/artifacts/$t" -type f | wc -l)
  echo "fuzz $t: ${runs} executions in ${seconds} s by ${workers} process(es), ${cov:-cov ?}, ${corpus} inputs in the working corpus, ${found} failing inputs"
  if [ "$found" -gt 0 ]; then
    failed=1
    find "$build/artifacts/$t" -type f | sed 's/^/  failing input: /'
    cat "${logs[@]}" | grep -aE -m 5 'ERROR|FUZZ CHECK FAILED|SUMMARY' | sed 's/^/  /' || true
  fi
done

if [ "${FUZZ_SAVE:-0}" = 1 ]; then
  for t in "${targets[@]}"; do
    fresh=$(mktemp -d "$build/merge.XXXXXX")
    # Edges only (no hit counts): the fewest inputs that reach every edge reached.
    (cd "$build/run/$t" && setsid -w "$build/$t" -merge=1 -use_counters=0 -max_len="${max_len[$t]}" ${extra[$t]:-} "$fresh" \
      "$root/fuzz/corpus/$t" "$build/corpus/$t" < /dev/null > "$build/$t.merge.log" 2>&1)
    rm -f "$root/fuzz/corpus/$t"/*
    cp "$fresh"/* "$root/fuzz/corpus/$t/"
    rm -rf "$fresh"
    echo "fuzz $t: saved corpus of $(find "$root/fuzz/corpus/$t" -type f | wc -l) inputs"
  done
fi

if [ "${FUZZ_COVERAGE:-0}" = 1 ]; then
  command -v llvm-cov-14 > /dev/null || { echo "fuzz: llvm-cov-14 is missing"; exit 1; }
  make -s -C "$build" -f "$root/fuzz/Makefile" COPY="$build/copy" FUZZ="$root/fuzz" OUT="$build/cov-obj" \
    BIN="$build/cov" TARGETS="${targets[*]}" MODE=coverage -j"$jobs"
  rm -rf "$build/profiles"
  for t in "${targets[@]}"; do
    # %m: the children of command_line merge their counts into the same file.
    (cd "$build/run/$t" && LLVM_PROFILE_FILE="$build/profiles/$t-%m.profraw" setsid -w "$build/cov/$t" \
      "$build/corpus/$t" "$root/fuzz/corpus/$t" < /dev/null > /dev/null 2>&1) || true
  done
  llvm-profdata-14 merge -o "$build/cov.profdata" "$build"/profiles/*.profraw
  objects=("$build/cov/${targets[0]}")
  for t in "${targets[@]:1}"; do objects+=(-object "$build/cov/$t"); done
  llvm-cov-14 report --instr-profile="$build/cov.profdata" "${objects[@]}" \
    "$build/copy/logs" "$build/copy/cli" "$build/copy/core" "$build/copy/report" | tee "$build/coverage.txt"
fi
exit "$failed"
