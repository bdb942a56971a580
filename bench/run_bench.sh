#!/bin/bash
# Times whole runs of xub on a large mixed log against `wc -l` on the same file.
# Usage: [ROUNDS=7] bench/run_bench.sh [LINES] [RESULT_FILE] [MIXED_SHARE] [IDLE_SECONDS]
# MIXED_SHARE: share of the log's blocks whose lines change layout line by line (0.15).
# Also times a log of as many lines spanning 30 years on one processor, the floors of the
# reading on one processor and on two (FLOORS=0 leaves them out), and measures the idle viewer for
# IDLE_SECONDS per case (60; 0 leaves it out, as does a machine without tmux).
# The peak memory is tabled on 1, 2, 4, 8 and all processors, for LINES and for each count in
# MEMORY_LINES (20000000; empty leaves the larger logs out).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build="$src/build-bench"
lines=${1:-5000000}
result=${2:-$build/bench_result.txt}
mixed=${3:-0.15}
idle_secs=${4:-60}

if [ ! -x "$build/xub" ]; then
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
make -C "$build" -j4 xub >/dev/null
xub="$build/xub"

work=$(mktemp -d /tmp/xub_bench_XXXXXX)
trap 'rm -rf "$work"' EXIT
# Named as a default log, so the run also works with no command-line options at all.
log="$work/WTERM.TEL"
python3 "$here/gen_logs.py" "$log" "$lines" "$mixed"
size=$(stat -c %s "$log")
# The same number of lines over 30 years: a line must cost no more than over one.
mkdir "$work/y30"
log30="$work/y30/WTERM.TEL"
python3 "$here/gen_logs.py" "$log30" "$lines" "$mixed" 30
cat "$log" "$log30" >/dev/null  # into the page cache for both contenders

now() { date +%s.%N; }
# The best of ROUNDS runs (7; the environment may set it): on a shared machine the best run is
# the one least held up by others.
rounds=${ROUNDS:-7}
best_of() {
    local best="" t0 t1 t
    for _ in $(seq "$rounds"); do
        t0=$(now)
        "$@"
        t1=$(now)
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    printf '%.3f' "$best"
}
run_xub() { (cd "$work" && "$xub" -P0 WTERM.TEL >"$work/out.txt" 2>/dev/null); }
run_wc() { wc -l "$log" >/dev/null; }
# xub reads a large file with one thread per processor it may use (at most 8): also timed
# on two processors and on one (the line-by-line loop), where taskset can pin it.
run_xub_on() { (cd "$work" && taskset -c "$1" "$xub" -P0 WTERM.TEL >"$work/out_$2.txt" 2>/dev/null); }
run_xub30_on() { (cd "$work/y30" && taskset -c "$1" "$xub" -P0 WTERM.TEL >"$work/out30_$2.txt" 2>/dev/null); }

processors=$(nproc)
t_xub=$(best_of run_xub)
t_wc=$(best_of run_wc)
ratio=$(awk -v x="$t_xub" -v w="$t_wc" 'BEGIN { printf "%.4f", (w > 0 ? x / w : 0) }')
pinned=""
if command -v taskset >/dev/null && [ "$processors" -ge 2 ]; then
    t_two=$(best_of run_xub_on 0,1 two)
    t_one=$(best_of run_xub_on 0 one)
    cmp -s "$work/out.txt" "$work/out_two.txt" && cmp -s "$work/out.txt" "$work/out_one.txt" || {
        echo "reports differ between thread counts" >&2
        exit 1
    }
    t_one30=$(best_of run_xub30_on 0 one)
    # Processor time of one pinned run: on a shared machine it varies less than the wall time.
    cpu_one=$( (cd "$work" && /usr/bin/time -f '%U %S' taskset -c 0 "$xub" -P0 WTERM.TEL >/dev/null 2>"$work/cpu.txt"); \
        tail -1 "$work/cpu.txt")
    pinned=$(awk -v a="$t_two" -v b="$t_one" -v c="$t_one30" -v w="$t_wc" -v cpu="$cpu_one" -v lines="$lines" 'BEGIN {
        printf "xub, 2 processors: %s s, ratio %.2f (target <= 1.5)\nxub, 1 processor:  %s s, ratio %.2f (target <= 2)\n", a, (w > 0 ? a / w : 0), b, (w > 0 ? b / w : 0)
        split(cpu, u, " "); printf "1 processor, CPU: %.3f s user, %.3f s system (%.1f + %.1f ns a line)\n", u[1], u[2], u[1] * 1e9 / lines, u[2] * 1e9 / lines
        printf "30-year log, 1 processor: %s s, %.2f x the 1-year log (target: within noise of 1)\n", c, (b > 0 ? c / b : 0) }')
fi
# Floors on one processor and on two: the same program built to stop the settled loop after
# finding each line (stage 1), or after checking it (stage 2), timed like the whole.
floors=""
if [ -n "$pinned" ] && [ "${FLOORS:-1}" != 0 ]; then
    for stage in 1 2; do
        sb="$src/build-bench-stage$stage"
        if [ ! -f "$sb/CMakeCache.txt" ]; then
            cmake -S "$src" -B "$sb" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
                -DCMAKE_CXX_FLAGS="-DXUB_SCAN_STAGE=$stage" >/dev/null
        fi
        make -C "$sb" -j4 xub >/dev/null
    done
    run_stage_on() { (cd "$work" && taskset -c "$1" "$src/build-bench-stage$2/xub" -P0 WTERM.TEL >/dev/null 2>&1); }
    t_find=$(best_of run_stage_on 0 1)
    t_check=$(best_of run_stage_on 0 2)
    t_find2=$(best_of run_stage_on 0,1 1)
    t_check2=$(best_of run_stage_on 0,1 2)
    floors=$(awk -v a="$t_find" -v b="$t_check" -v c="$t_find2" -v d="$t_check2" -v w="$t_wc" 'BEGIN {
        r = w > 0 ? 1 / w : 0
        printf "floor, 1 processor: finding the lines %s s, ratio %.2f; finding and checking them %s s, ratio %.2f\n", a, a * r, b, b * r
        printf "floor, 2 processors: finding the lines %s s, ratio %.2f; finding and checking them %s s, ratio %.2f", c, c * r, d, d * r }')
fi
peak_kb=$( (cd "$work" && /usr/bin/time -v "$xub" -P0 WTERM.TEL >/dev/null 2>"$work/time.txt") ; \
    awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")

# Peak memory by processors and log size: the most of three runs, each pinned with taskset.
peak_of() {  # DIR CPUS
    local most=0 kb pin=()
    if [ "$2" != all ]; then pin=(taskset -c "$2"); fi
    for _ in 1 2 3; do
        (cd "$1" && /usr/bin/time -v "${pin[@]}" "$xub" -P0 WTERM.TEL >/dev/null 2>"$work/time.txt") || true
        kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
        if [ "${kb:-0}" -gt "$most" ]; then most=$kb; fi
    done
    echo "$most"
}
memory_table() {
    local cpus=() heading="" row n dir
    if command -v taskset >/dev/null; then
        for n in 1 2 4 8; do
            if [ "$n" -le "$processors" ]; then
                cpus+=("0-$((n - 1))")
                heading+=$(printf '%10s' "$n")
            fi
        done
    fi
    cpus+=(all)
    heading+=$(printf '%10s' "all ($processors)")
    echo "peak memory in KB by processors (most of 3 runs; target <= 8192 KB everywhere):"
    printf '  %-10s%s\n' "log lines" "$heading"
    for n in "$lines" ${MEMORY_LINES-20000000}; do
        dir="$work"
        if [ "$n" != "$lines" ]; then
            dir="$work/m$n"
            mkdir -p "$dir"
            python3 "$here/gen_logs.py" "$dir/WTERM.TEL" "$n" "$mixed"
        fi
        row=""
        for c in "${cpus[@]}"; do row+=$(printf '%10s' "$(peak_of "$dir" "$c")"); done
        printf '  %-10s%s\n' "$n" "$row"
        if [ "$dir" != "$work" ]; then rm -rf "$dir"; fi
    done
}
memory=$(memory_table)

{
    echo "log lines:        $lines ($size bytes, mixed share $mixed)"
    echo "processors:       $processors"
    echo "xub -P0 (best/$rounds): ${t_xub} s"
    echo "wc -l (best/$rounds):   ${t_wc} s"
    printf 'ratio:            %.2f (target <= 1.0)\n' "$ratio"
    [ -n "$pinned" ] && printf '%s\n' "$pinned"
    [ -n "$floors" ] && printf '%s\n' "$floors"
    echo "peak memory:      ${peak_kb} KB (target < 8192 KB)"
    printf '%s\n' "$memory"
    echo "report lines:     $(wc -l <"$work/out.txt")"
} | tee "$result"

if [ "$idle_secs" != 0 ] && command -v tmux >/dev/null && command -v faketime >/dev/null; then
    echo "idle viewer over $idle_secs s (target: at most 2 wakeups/s, under 0.05 % of a core):" | tee -a "$result"
    bash "$here/viewer_idle.sh" "$xub" "$idle_secs" | tee -a "$result"
fi
