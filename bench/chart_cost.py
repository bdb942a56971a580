#!/usr/bin/env python3
# What --chart costs, and that the run without it costs what it did: every round runs each case
# once, in turn (a busy spell of a shared machine falls on all of them); medians and minima.
# Usage: bench/chart_cost.py ROUNDS LOGDIR BASE_XUB XUB   (LOGDIR holds WTERM.TEL, e.g. from
# bench/gen_logs.py; BASE_XUB is a build from before the change, XUB the one to measure)
import os, statistics, subprocess, sys, tempfile, time
rounds = int(sys.argv[1]); logdir = sys.argv[2]; base = os.path.abspath(sys.argv[3]); xub = os.path.abspath(sys.argv[4])
chart = os.path.join(tempfile.mkdtemp(), "chart.png")
cases = []
for cpus in ("all", os.environ.get("CPU1", "0")):
    cases += [("before", base, [], cpus), ("without --chart", xub, [], cpus), ("with --chart", xub, ["--chart=" + chart], cpus)]
def run(c):
    _, b, extra, cpus = c
    cmd = ([] if cpus == "all" else ["taskset", "-c", cpus]) + [b, "-P0", "WTERM.TEL"] + extra
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=logdir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    if status != 0: sys.exit("%s: status %d" % (" ".join(cmd), status))
    return time.perf_counter() - t0, ru.ru_utime + ru.ru_stime
for c in cases: run(c)
res = {id(c): [] for c in cases}
for _ in range(rounds):
    for c in cases: res[id(c)].append(run(c))
for c in cases:
    r = res[id(c)]
    print("%-16s cpus %-4s wall median %.4f s  min %.4f s  cpu median %.4f s" % (
        c[0], c[3], statistics.median(x[0] for x in r), min(x[0] for x in r), statistics.median(x[1] for x in r)))
