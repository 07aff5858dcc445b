#!/usr/bin/env python3
"""Runs the benchmarks the ratio table needs, each in its own process, and prints the table.

Usage: bench_table.py PATH/TO/varnhold_bench
Exit code 1 when a ratio is over its limit or a benchmark failed.
"""
import json
import os
import subprocess
import sys

BENCH = sys.argv[1]

# name -> (ms per iteration, counters, peak MB of its process)
results = {}


def run(name):
    if name in results:
        return results[name]
    # A benchmark with a fixed iteration count is named NAME/iterations:N.
    args = [BENCH, "--benchmark_format=json", "--benchmark_filter=^" + name + "(/iterations:[0-9]+)?$"]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss / 1024.0
    row = None
    try:
        for b in json.loads(out)["benchmarks"]:
            if b["name"].split("/iterations:")[0] == name and not b.get("error_occurred"):
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                row = (b["real_time"] * scale, b, peak)
    except (ValueError, KeyError):
        pass
    results[name] = row
    return row


def ms(name):
    r = run(name)
    return r[0] if r else None


rows = []


def check(what, value, yardstick, limit, unit="x"):
    """A ratio (unit "x") of value to yardstick, or value itself in unit against the limit."""
    ratio = None
    if unit != "x":
        ratio = value
    elif value is not None and yardstick:
        ratio = value / yardstick
    ok = ratio is not None and ratio <= limit
    rows.append((what, ratio, limit, unit, ok))


impulse = ms("BM_EndImpulse")
check("end of an impulse (ms)", impulse, None, 20, "ms")
check("end of an impulse / the same with the log off", impulse, ms("BM_EndImpulseLogOff"), 2)
read, load = ms("BM_ReadScenarioBytes"), ms("BM_LoadGeneratedScenario")
check("loading / (reading the bytes + an end of an impulse)", load,
      (read + impulse) if read is not None and impulse is not None else None, 5)
check("movement range / one breadth-first search of its window", ms("BM_MovementRangeOfEveryUnit"),
      ms("BM_OneBfsPerWindow"), 3)
for pixels in (1, 16):
    scroll = run("BM_MapFrame/zoom%%:50/scrolling:%d" % pixels)
    check("scrolling %d px a frame at the middle zoom (full-screen blits)" % pixels,
          scroll[1]["blits"] if scroll else None, None, 8, "blits")
check("start-up to the main menu / the empty SDL program", ms("BM_StartupToMainMenu"),
      ms("BM_EmptyWindowProgram"), 2)

print()
print("%-58s %10s %8s  %s" % ("measure", "value", "limit", ""))
failed = False
for what, ratio, limit, unit, ok in rows:
    shown = "failed" if ratio is None else ("%.2f%s" % (ratio, "" if unit == "x" else " " + unit))
    if unit == "x" and ratio is not None:
        shown = "%.2fx" % ratio
    print("%-58s %10s %8s  %s" % (what, shown, ("%g" % limit) + ("x" if unit == "x" else " " + unit),
                                   "ok" if ok else "OVER"))
    failed |= not ok
print()
print("%-58s %10s %10s" % ("benchmark", "ms", "peak MB"))
for name, r in results.items():
    print("%-58s %10s %10s" % (name, "-" if r is None else "%.3f" % r[0], "-" if r is None else "%.0f" % r[2]))
sys.exit(1 if failed else 0)
