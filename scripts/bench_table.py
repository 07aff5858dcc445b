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

# name -> (ms per iteration, counters, peak MB of its process, CPU ms per iteration)
results = {}


def run(name, repetitions=1, env=None, key=None, together=None):
    """One benchmark in a process of its own; with repetitions, the median of them. together names
    a second benchmark run in the same process, kept under key with name replaced by it."""
    key = key or name
    if key in results:
        return results[key]
    # A benchmark with a fixed iteration count is named NAME/iterations:N, one timed by the
    # process's CPU time NAME/process_time, one by the wall clock NAME/real_time.
    names = [name] + ([together] if together else [])
    args = [BENCH, "--benchmark_format=json",
            "--benchmark_filter=^(" + "|".join(names) + ")(/iterations:[0-9]+)?(/process_time|/real_time)?$"]
    if repetitions > 1:
        args += ["--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, **(env or {})))
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss / 1024.0
    rows = dict.fromkeys(names)
    try:
        for b in json.loads(out)["benchmarks"]:
            if repetitions > 1 and b.get("aggregate_name") != "median":
                continue
            base = b.get("run_name", b["name"]).split("/iterations:")[0].removesuffix("/process_time")
            base = base.removesuffix("/real_time")
            if base in rows and not b.get("error_occurred"):
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                rows[base] = (b["real_time"] * scale, b, peak, b["cpu_time"] * scale)
    except (ValueError, KeyError):
        pass
    results[key] = rows[name]
    if together:
        results[key.replace(name, together, 1)] = rows[together]
    return rows[name]


def ms(name, repetitions=1):
    r = run(name, repetitions)
    return r[0] if r else None


def counter(row, name):
    return row[1].get(name) if row else None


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


# A pair is compared within one process: a process here runs at one of two speeds (the same
# code took 3.6 or 5.6 ms in different processes, both sides alike), so sides measured in
# processes of their own compare the speeds, not the code. Three processes, the median of their
# ratios; figure gives what is compared of a row.
def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if len(values) == 3 else None


def pair_ratio(name, yardstick, figure, repetitions=1):
    ratios = []
    for turn in range(1, 4):
        a = run(name, repetitions, key="%s (%d)" % (name, turn), together=yardstick)
        b = results.get("%s (%d)" % (yardstick, turn))
        fa, fb = (figure(a) if a else None), (figure(b) if b else None)
        ratios.append(fa / fb if fa is not None and fb else None)
    return median(ratios)


def wall(row):
    return row[0]


def cpu(row):
    return row[3]


# The log pair plays the same impulses of a fresh game on both sides, each the median of three
# repetitions, compared in the CPU time of the whole process, so the kernel's part of the log's
# writes counts and other programs' load does not.
log_ratio = pair_ratio("BM_EndImpulse", "BM_EndImpulseLogOff", cpu, 3)
impulse = median([ms("BM_EndImpulse (%d)" % turn) for turn in range(1, 4)])
check("end of an impulse (ms)", impulse, None, 10, "ms")
check("end of an impulse / the same with the log off (CPU)", log_ratio, 1.0, 1.3)
# A human end of turn as the playing thread runs it (the log kept, the autosave, the computer's
# turn begun), 64 MiB of fresh log beside it: the playing thread's wall clock, the median of three
# repetitions, replacing the autosave and as a game's first one; the same ends waited for until the
# save is on the disk run beside them (listed below).
for first, what in ((0, "replacing the autosave"), (1, "a game's first autosave")):
    stall = run("BM_EndHumanTurn/first:%d" % first, 3, together="BM_EndHumanTurnDurable/first:%d" % first)
    check("end of a human turn, %s (ms)" % what, stall[0] if stall else None, None, 10, "ms")
    # The sample scenario's two countries have rule constants of their own, in every save.
    stall = run("BM_EndHumanTurnSample1939/first:%d" % first, 3,
                together="BM_EndHumanTurnSample1939Durable/first:%d" % first)
    check("the same in the sample, %s (ms)" % what, stall[0] if stall else None, None, 10, "ms")
# Loading swings with other programs' load too: medians of three runs.
read, load = ms("BM_ReadScenarioBytes", 3), ms("BM_LoadGeneratedScenario", 3)
check("loading / (reading the bytes + an end of an impulse)", load,
      (read + impulse) if read is not None and impulse is not None else None, 5)
check("movement range / the leanest BFS of its window",
      pair_ratio("BM_MovementRangeOfEveryUnit", "BM_OneBfsPerWindow", wall), 1.0, 3)
for pixels in (1, 16):
    scroll = run("BM_MapFrame/zoom%%:50/scrolling:%d" % pixels)
    check("scrolling %d px a frame at the middle zoom (full-screen blits)" % pixels,
          scroll[1]["blits"] if scroll else None, None, 8, "blits")
# The computer rows by the turns' own CPU time (the worker thread's, counter turns_cpu_ms), each
# iteration a fresh impulse of a newly made game: the wall clock adds the hand-overs' waits and
# whatever else runs on the machine. The 2,000-unit row is the median of three runs; the 8,000 /
# 1,000 pair is compared within one process, as the pairs above.
def turns_cpu_ms(row):
    return counter(row, "turns_cpu_ms")


check("computer turns of one fresh impulse, 2,000 units (CPU ms)",
      turns_cpu_ms(run("BM_ComputerImpulse/units:2000", 3)), None, 100, "ms")
check("computer turns, 8,000 units / 1,000 units (CPU)",
      pair_ratio("BM_ComputerImpulse/units:8000", "BM_ComputerImpulse/units:1000", turns_cpu_ms), 1.0, 9)
# An event check of a long list, both sizes in one process: the work grows with the events (8x;
# a little more, as the larger list does not stay in the caches), where searches that each started
# again at the first event would grow it with their square (64x).
check("an event check, 8,000 + 8,000 events / 1,000 + 1,000",
      pair_ratio("BM_EventCheck/events:8000", "BM_EventCheck/events:1000", wall), 1.0, 12)
# The media the decoder processes serve, each beside the same work in this process in the same
# iterations: the sound bank's effects (one decoder started in every 32 of them), and a movie
# opened to its first picture (the codec's decoder kept from one movie to the next).
check("the sound bank's load by the decoders / in this process",
      counter(run("BM_SoundBankLoad"), "ratio"), 1.0, 40)
check("a movie's open by its decoder / in this process", counter(run("BM_MovieOpen"), "ratio"), 1.0, 12)
# Start-up: medians of runs interleaved with the empty SDL2 program, headless and under a virtual
# X server (VH_BENCH_X_DISPLAY, set by bench.sh when Xvfb is there).
dummy = run("BM_StartupInterleaved", env={"VH_BENCH_VIDEODRIVER": "dummy"}, key="BM_StartupInterleaved (dummy)")
check("start-up to the main menu / the empty SDL2 program (dummy)", counter(dummy, "ratio"), 1.0, 2)
x_display = os.environ.get("VH_BENCH_X_DISPLAY")
x11 = run("BM_StartupInterleaved", env={"VH_BENCH_VIDEODRIVER": "x11", "DISPLAY": x_display},
          key="BM_StartupInterleaved (x11)") if x_display else None
check("start-up to the main menu / the empty SDL2 program (X)", counter(x11, "ratio"), 1.0, 2)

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
