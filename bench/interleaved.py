#!/usr/bin/env python3
# Interleaved timings of xub against `wc -l` on the same log: every round runs each case once,
# in turn, so that a busy spell of a shared machine falls on all of them; medians are printed.
# Usage: bench/interleaved.py ROUNDS LOGDIR XUB...   (LOGDIR holds WTERM.TEL; each XUB is run
# on all processors, on CPU2 (0,1) and on CPU1 (0), which the environment may set)
import subprocess, sys, time, statistics, os
rounds = int(sys.argv[1]); logdir = sys.argv[2]; bins = sys.argv[3:]
cases = [("wc", None, None)]
for b in bins:
    for cpus in ("all", os.environ.get("CPU2", "0,1"), os.environ.get("CPU1", "0")):
        cases.append((b, cpus, None))
res = {c: [] for c in cases}
log = os.path.join(logdir, "WTERM.TEL")
def run(c):
    b, cpus, _ = c
    if b == "wc":
        cmd = ["wc", "-l", log]
    else:
        cmd = ([] if cpus == "all" else ["taskset", "-c", cpus]) + [os.path.abspath(b), "-P0", "WTERM.TEL"]
    t0 = time.perf_counter()
    pr = subprocess.Popen(cmd, cwd=logdir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    _, _, ru = os.wait4(pr.pid, 0)
    return (time.perf_counter() - t0, ru.ru_utime, ru.ru_stime)
for c in cases: run(c)
for r in range(rounds):
    for c in cases: res[c].append(run(c))
med = lambda c, k: statistics.median(r[k] for r in res[c])
wc = med(cases[0], 0)
print("wc -l median %.4f s (user %.4f sys %.4f)" % (wc, med(cases[0], 1), med(cases[0], 2)))
for c in cases[1:]:
    m = med(c, 0)
    mn = min(r[0] for r in res[c]); wmn = min(r[0] for r in res[cases[0]])
    print("%-16s %-4s wall %.4f s  %.2f x wc (min %.4f, %.2f x wc min)  user %.4f sys %.4f" % (os.path.basename(c[0]), c[1], m, m / wc, mn, mn / wmn, med(c, 1), med(c, 2)))
