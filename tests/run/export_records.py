"""Checks of the --csv, --json and --compare records against the text report of the same run.

  export_records.py report XUB ARGS...   the CSV and JSON records equal the -P0 report's rows
                                         and summary figure for figure
  export_records.py compare XUB ARGS...  --compare's classes (text, CSV, JSON) equal the totals
                                         of a -Kn report run of each class (ARGS hold no -K)

The runs are made in the current directory under LC_ALL=C, so the report is Shift-JIS bytes."""
import csv
import io
import json
import os
import re
import subprocess
import sys

ENV = dict(os.environ, LC_ALL="C")


def run(xub, args):
    done = subprocess.run([xub] + args, stdin=subprocess.DEVNULL, capture_output=True, env=ENV)
    if done.returncode != 0:
        sys.exit(f"FAIL: xub {' '.join(args)}: status {done.returncode}: {done.stderr!r}")
    return done.stdout


def fail(what, got, want):
    sys.exit(f"FAIL: {what}: got {got!r}, want {want!r}")


def same(what, got, want):
    if got != want:
        fail(what, got, want)


VERDICTS = {"(^^)": "gain", "(--)": "even", "(__;": "loss"}
ROW = re.compile(r"(?P<label>\d{4}\.\d{2}|月 平均) +(?P<w>\d+)分\([^)]*\)/ *(?P<t>\d+)分\([^)]*\) "
                 r"\((?P<share>[ \d]\d%|100|---)\) *(?P<units>-?\d+) \\ *(?P<gain>-?\d+)/ *(?P<best>-?\d+) "
                 r"(?P<face>\(\^\^\)|\(--\)|\(__;) *(?:ｱﾄ *(?P<need>\d+|---)分)? *$")


def money(text):
    """A gain_text or forecast verdict as a signed amount."""
    m = re.search(r"\\ *(\d+) (お得|ｿﾝ\.\.|もお得|ｿﾝするよ)", text)
    if m:
        return int(m.group(1)) * (1 if "お得" in m.group(2) else -1)
    if "損得 なし" in text or "ｵﾝﾅｼﾞ" in text:
        return 0
    sys.exit(f"FAIL: no amount in {text!r}")


def row_figures(m):
    share = m["share"].strip()
    return {"window_minutes": int(m["w"]), "total_minutes": int(m["t"]),
            "share": None if share == "---" else int(share.rstrip("%")),
            "window_units": int(m["units"]), "gain": int(m["gain"]), "best": int(m["best"]),
            "verdict": VERDICTS[m["face"]],
            "breakeven_minutes": int(m["need"]) if m["need"] not in (None, "---") else 0}


def parse_report(text):
    r = {"months": [], "blocks": [], "recent": None}
    for line in text.splitlines():
        m = ROW.match(line)
        if m and m["label"] == "月 平均":
            r["average"] = row_figures(m)
        elif m:
            year, month = map(int, m["label"].split("."))
            r["months"].append(dict(year=year, month=month, **row_figures(m)))
        elif m := re.search(r"得した月数 +(\d+)ヶ月、損した月数 +(\d+)ヶ月、総計 \\ *(-?\d+)", line):
            r["gain_months"], r["loss_months"], r["grand_total"] = map(int, m.groups())
        elif m := re.match(r" (\d\d)年(\d\d)月～(\d\d)年(\d\d)月の月平均は +(\d+) 分\([^)]*\) (.*)$", line):
            r["blocks"].append({"year2": int(m[1]), "month": int(m[2]), "last_year2": int(m[3]),
                                "last_month": int(m[4]), "window_minutes": int(m[5]), "gain": money(m[6])})
        elif m := re.match(r" 最近 *(\d+)ヶ月平均\( *(\d+)月～ *(\d+)月\)は +(\d+) 分\([^)]*\) (.*)$", line):
            r["recent"] = {"months": int(m[1]), "month": int(m[2]), "last_month": int(m[3]),
                           "window_minutes": int(m[4]), "gain": money(m[5])}
        elif m := re.match(r"   今月  のペースだと、 *(\d+) 分使って、(.*)$", line):
            r["this_month"] = {"window_minutes": int(m[1]), "gain": money(m[2])}
        elif m := re.match(r" *(\d+)月からのペースだと、 *(\d+) 分使って、(.*)$", line):
            r["recent_pace"] = {"month": int(m[1]), "window_minutes": int(m[2]), "gain": money(m[3])}
    for key in ("average", "grand_total", "this_month", "recent_pace"):
        if key not in r:
            sys.exit(f"FAIL: the report has no {key}:\n{text}")
    return r


def number_or_none(text):
    return None if text == "" else int(text) if re.fullmatch(r"-?\d+", text) else text


def csv_records(data):
    if not data.endswith(b"\r\n") or b"\n" in data.replace(b"\r\n", b""):
        sys.exit("FAIL: CSV lines do not all end in CR LF")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    header = rows[0]
    if any(len(row) != len(header) for row in rows):
        sys.exit("FAIL: CSV records of differing lengths")
    return [{k: number_or_none(v) for k, v in zip(header, row)} for row in rows[1:]]


ROW_KEYS = ("window_minutes", "total_minutes", "share", "window_units", "gain", "best", "verdict",
            "breakeven_minutes")


def pick(record, keys):
    return {k: record[k] for k in keys}


def check_report(xub, args):
    report = parse_report(run(xub, args + ["-P0"]).decode("cp932"))
    records = csv_records(run(xub, args + ["--csv"]))
    document = json.loads(run(xub, args + ["--json"]).decode("utf-8"))
    fee = document["fee"]
    summary = document["summary"]

    # Month rows.
    csv_months = [r for r in records if r["record"] == "month"]
    same("CSV month count", len(csv_months), len(report["months"]))
    same("JSON month count", len(document["months"]), len(report["months"]))
    for want, c, j in zip(report["months"], csv_months, document["months"]):
        keys = ("year", "month") + ROW_KEYS
        same(f"CSV month {want['year']}.{want['month']}", pick(c, keys), want)
        same(f"JSON month {want['year']}.{want['month']}", pick(j, keys), want)

    # Average row, counts and grand total.
    by_kind = {}
    for r in records:
        by_kind.setdefault(r["record"], []).append(r)
    same("CSV average", pick(by_kind["average"][0], ROW_KEYS), report["average"])
    same("JSON average", pick(summary["average"], ROW_KEYS), report["average"])
    first, last = report["months"][0], report["months"][-1]
    span = {"year": first["year"], "month": first["month"], "last_year": last["year"],
            "last_month": last["month"], "months": len(report["months"])}
    same("JSON range", pick(summary, span.keys()), span)
    totals = pick(report, ("gain_months", "loss_months", "grand_total"))
    same("CSV total", pick(by_kind["total"][0], totals.keys()), totals)
    same("JSON total", pick(summary, totals.keys()), totals)

    # Block averages, the recent average and the forecasts.
    def block_text(b):
        return {"year2": b["year"] % 100, "month": b["month"], "last_year2": b["last_year"] % 100,
                "last_month": b["last_month"], "window_minutes": b["window_minutes"], "gain": b["gain"]}
    same("CSV blocks", [block_text(b) for b in by_kind["block"]], report["blocks"])
    same("JSON blocks", [block_text(b) for b in summary["blocks"]], report["blocks"])
    recent_keys = ("months", "month", "last_month", "window_minutes", "gain")
    csv_recent = by_kind.get("recent", [None])[0]
    same("CSV recent", csv_recent and pick(csv_recent, recent_keys), report["recent"])
    same("JSON recent", summary["recent"] and pick(summary["recent"], recent_keys), report["recent"])
    for kind, keys in (("this_month", ("window_minutes", "gain")),
                       ("recent_pace", ("month", "window_minutes", "gain"))):
        want = report[kind]
        for name, got in (("CSV", by_kind["forecast_" + kind][0]), ("JSON", summary["forecast_" + kind])):
            same(f"{name} forecast {kind}", pick(got, keys), want)
            same(f"{name} forecast {kind} charge", got["charge"], got["gain"] + fee)
    print(f"records equal the report: {len(report['months'])} months, {' '.join(args)}")


def check_compare(xub, args):
    totals = []
    for k in range(1, 5):
        r = parse_report(run(xub, [f"-K{k}"] + args + ["-P0"]).decode("cp932"))
        totals.append({"class": k, "gain_months": r["gain_months"], "loss_months": r["loss_months"],
                       "grand_total": r["grand_total"]})
    best = max(range(4), key=lambda i: (totals[i]["grand_total"], -i))
    keys = ("class", "gain_months", "loss_months", "grand_total")
    # From a run of each area's class: the other area comes from the second month table.
    for own in ("-K1", "-K3"):
        records = csv_records(run(xub, [own] + args + ["--compare", "--csv"]))
        same(f"{own} --compare CSV", [pick(r, keys) for r in records], totals)
        same(f"{own} --compare CSV cheapest", [r["cheapest"] == "true" for r in records], [i == best for i in range(4)])
        document = json.loads(run(xub, [own] + args + ["--compare", "--json"]).decode("utf-8"))
        same(f"{own} --compare JSON", [pick(r, keys) for r in document["classes"]], totals)
        same(f"{own} --compare JSON cheapest", [r["cheapest"] for r in document["classes"]],
             [i == best for i in range(4)])
        table = run(xub, [own] + args + ["--compare"]).decode("cp932")
        rows = re.findall(r"^   -K(\d)  (?:市内|隣接)  \\(\d+) +(\d+)ヶ月 +(\d+)ヶ月  \\ *(-?\d+)(  ← 最安)?$",
                          table, re.M)
        same(f"{own} --compare table", [{"class": int(r[0]), "gain_months": int(r[2]), "loss_months": int(r[3]),
                                        "grand_total": int(r[4])} for r in rows], totals)
        same(f"{own} --compare table mark", [bool(r[5]) for r in rows], [i == best for i in range(4)])
    print(f"--compare equals the -K runs: {[t['grand_total'] for t in totals]}, {' '.join(args)}")


if __name__ == "__main__":
    mode, xub, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    {"report": check_report, "compare": check_compare}[mode](xub, args)
