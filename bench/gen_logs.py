#!/usr/bin/env python3
"""Writes a large call-charge log mixing several terminal programs' line layouts.

Usage: gen_logs.py OUTPUT LINES [MIXED_SHARE] [YEARS]

Dates lie in the last YEARS years before today (default 1), start times over the whole day.
Blocks of one layout (dates ascending, as a terminal program writes them) alternate
with blocks where every line picks its own layout and date; MIXED_SHARE (default 0.15)
is the share of such blocks. A heading stands before each block. Lines end in CR LF.
"""
import datetime
import random
import sys


def hms(sec):
    return "%02d:%02d:%02d" % (sec // 3600, sec // 60 % 60, sec % 60)


def telfee(d, st, dur, host):  # date, end, duration
    return "%04d/%02d/%02d %s %s   : 06-123-4567  %s" % (d.year, d.month, d.day, hms((st + dur) % 86400), hms(dur), host)


def wterm(d, st, dur, host):  # date, start, duration
    return "%04d/%02d/%02d  %s   %s  %4d  : %s" % (d.year, d.month, d.day, hms(st), hms(dur), (dur + 179) // 180, host)


def kmterm(d, st, dur, host):
    wd = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"][d.weekday()]
    return "%02d/%02d/%02d %s  %s   %s  %s" % (d.year % 100, d.month, d.day, wd, hms(st), hms(dur), host)


def kmtermx(d, st, dur, host):
    wd = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"][d.weekday()]
    return "%02d/%02d/%02d %s %s %s  %s" % (d.year % 100, d.month, d.day, wd, hms(st), hms(dur), host)


def cct(d, st, dur, host):  # date at 22, start at 31, duration at 60
    head = ("%-20s: " % host)[:22]
    mid = "%02d/%02d/%02d %s" % (d.year % 100, d.month, d.day, hms(st))
    return (head + mid).ljust(60) + hms(dur)


def pterm(d, st, dur, host):  # date 2, start 11, duration 22
    return "%04d/%02d/%02d %s   %s  %s" % (d.year, d.month, d.day, hms(st), hms(dur), host)


def hideterm(d, st, dur, host):  # date 30, start 43, end 53
    return "%-28s%04d/%02d/%02d     %s  %s" % (host, d.year, d.month, d.day, hms(st), hms((st + dur) % 86400))


LAYOUTS = [telfee, wterm, kmterm, kmtermx, cct, pterm, hideterm]
HOSTS = ["NIFTY-Serve", "PC-VAN", "ASCII-NET", "Road-4 BBS", "Peoplenet"]


def main():
    out_path, total = sys.argv[1], int(sys.argv[2])
    mixed_share = float(sys.argv[3]) if len(sys.argv) > 3 else 0.15
    years = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    rnd = random.Random(1996)
    today = datetime.date.today()
    span = 365 * years
    days = [today - datetime.timedelta(days=k) for k in range(span - 1, -1, -1)]
    # Precomputed pieces keep the generator quick.
    starts = [rnd.randrange(86400) for _ in range(4096)]
    durs = [rnd.choice([rnd.randrange(60, 1800), rnd.randrange(600, 4 * 3600)]) for _ in range(4096)]
    written = 0
    with open(out_path, "w", encoding="cp932", newline="") as f:
        buf = []
        while written < total:
            n = min(rnd.randrange(200, 3000), total - written)
            fixed = None if rnd.random() < mixed_share else rnd.choice(LAYOUTS)
            first_day = rnd.randrange(span)
            buf.append("---- 通信記録 ----\r\n")
            for i in range(n):
                k = (written + i) & 4095
                if fixed:
                    layout, d = fixed, days[min(span - 1, first_day + i * 40 // n)]
                else:
                    layout, d = LAYOUTS[rnd.randrange(len(LAYOUTS))], days[(written + i) * 7919 % span]
                buf.append(layout(d, starts[k], durs[(k * 31) & 4095], HOSTS[k % 5]))
                buf.append("\r\n")
            written += n
            if len(buf) > 20000:
                f.write("".join(buf))
                buf = []
        f.write("".join(buf))


if __name__ == "__main__":
    main()
