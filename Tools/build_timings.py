#!/usr/bin/env python3
"""Where the time of a build and its test run went.

Reads <build>/.ninja_log (the last ninja run in it) and ctest's <build>/Testing/Temporary/LastTest.log, and
prints the time per kind of step and per target, the slowest build steps, the slowest ctest entries and the
slowest test cases inside them (from Google Test's "[       OK ] Suite.Case (N ms)" lines).

  python3 Tools/build_timings.py [build folder, default build/test] [-n COUNT]

Step times are wall times of single steps; with parallel jobs their sum is the CPU time the build kept busy,
and "busy / wall" says how well the jobs were used.
"""

import argparse
import collections
import os
import re
import signal
import sys


def ReadNinjaLog(path):
    """The steps of the last ninja run recorded in a .ninja_log, as (start ms, end ms, [outputs]), and
    whether older runs were left out.

    The log keeps the latest entry of every output (ninja rewrites it now and then, in no particular
    order), each with its output's modification time. A step of the run that started at R wrote its
    output between R + start and R + end, so mtime - end is at most R and at least R - duration: the
    latest such estimate is the last run's start, and a step belongs to that run when its estimate lies
    within its duration (and a little slack) of it. Steps with several outputs appear once per output,
    with the same times and command hash."""
    entries = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        header = f.readline()
        if not header.startswith("# ninja log"):
            raise SystemExit(f"{path}: not a ninja log")
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, mtime, output, cmdHash = int(fields[0]), int(fields[1]), int(fields[2]), fields[3], fields[4]
            entries[output] = (start, end, mtime, cmdHash)
    estimates = [mtime / 1e6 - end for start, end, mtime, _ in entries.values() if mtime > 0]
    runStart = max(estimates) if estimates else 0
    slackMs = 2000
    steps = collections.OrderedDict()
    olderLeftOut = False
    for output, (start, end, mtime, cmdHash) in entries.items():
        if mtime > 0 and mtime / 1e6 - end < runStart - (end - start) - slackMs:
            olderLeftOut = True
            continue
        steps.setdefault((start, end, cmdHash), []).append(output)
    return [(k[0], k[1], outs) for k, outs in steps.items()], olderLeftOut


TARGET_DIR = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")
BUILD_LINE = re.compile(r"^build (.*?)(?<!\$): (\S+)")
RULE_KINDS = (("_COMPILER__", "compile"), ("_PRECOMPILE", "compile"), ("_EXECUTABLE_LINKER__", "link"),
              ("_SHARED_LIBRARY_LINKER__", "link"), ("_MODULE_LIBRARY_LINKER__", "link"),
              ("_STATIC_LIBRARY_LINKER__", "archive"), ("CUSTOM_COMMAND", "custom command"),
              ("RERUN_CMAKE", "configure"), ("VERIFY_GLOBS", "configure"))


def ReadRules(buildDir):
    """Maps each output in build.ninja to the kind of its rule."""
    kinds = {}
    path = os.path.join(buildDir, "build.ninja")
    if not os.path.exists(path):
        return kinds
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = BUILD_LINE.match(line)
            if not m:
                continue
            kind = next((k for key, k in RULE_KINDS if key in m.group(2)), m.group(2))
            outputs = m.group(1).replace("$ ", "\0").replace("$:", ":").split("|")[0].split()
            for o in outputs:
                kinds[o.replace("\0", " ")] = kind
    return kinds


def Classify(outputs, rules):
    """(kind, target) of a step from its outputs and their rules."""
    out = min(outputs, key=len)
    kind = next((rules[o] for o in outputs if o in rules), None)
    if kind is None:
        kind = "compile" if out.endswith(".o") else "archive" if out.endswith(".a") else "other"
    m = TARGET_DIR.search(out)
    if kind == "compile":
        target = m.group(1) if m else "?"
        if out.endswith((".gch", ".pch")):
            kind = "precompiled header"
    elif kind == "custom command" and out.endswith((".dll", ".exe")):
        kind, target = "C# assembly", os.path.basename(out)
    else:
        target = os.path.basename(out)
    if kind == "link" and any(o.endswith("_tests.cmake") for o in outputs):
        kind = "link + test listing"
    return kind, target


def Seconds(ms):
    return f"{ms / 1000:8.1f}s"


def ReportBuild(buildDir, count):
    path = os.path.join(buildDir, ".ninja_log")
    if not os.path.exists(path):
        print(f"no {path}")
        return
    steps, olderLeftOut = ReadNinjaLog(path)
    if not steps:
        print(f"{path}: empty")
        return
    wall = max(e for _, e, _ in steps) - min(s for s, _, _ in steps)
    busy = sum(e - s for s, e, _ in steps)
    older = " (steps of earlier runs left out)" if olderLeftOut else ""
    print(f"== Build: the last ninja run in {path}{older}")
    print(f"{len(steps)} steps, wall {wall / 1000:.1f}s, busy {busy / 1000:.1f}s, busy / wall {busy / max(wall, 1):.1f}")

    rules = ReadRules(buildDir)
    kinds = collections.defaultdict(lambda: [0, 0])
    targets = collections.defaultdict(lambda: [0, 0])
    for s, e, outs in steps:
        kind, target = Classify(outs, rules)
        kinds[kind][0] += e - s
        kinds[kind][1] += 1
        if kind in ("compile", "precompiled header"):
            targets[target][0] += e - s
            targets[target][1] += 1

    print("\n-- Time per kind of step")
    for kind, (ms, n) in sorted(kinds.items(), key=lambda x: -x[1][0]):
        print(f"{Seconds(ms)} {n:5d}  {kind}")

    print(f"\n-- Compile time per target (top {count})")
    for target, (ms, n) in sorted(targets.items(), key=lambda x: -x[1][0])[:count]:
        print(f"{Seconds(ms)} {n:5d}  {target}")

    print(f"\n-- Slowest steps (top {count})")
    for s, e, outs in sorted(steps, key=lambda x: x[0] - x[1])[:count]:
        print(f"{Seconds(e - s)}  {min(outs, key=len)}")


CTEST_START = re.compile(r"^\d+/\d+ Testing: (.*)$")
CTEST_TIME = re.compile(r"^Test time =\s*([\d.]+) sec")
GTEST_CASE = re.compile(r"^\[\s+(?:OK|FAILED)\s+\] (\S+) \((\d+) ms\)$")


def ReportTests(buildDir, count):
    path = os.path.join(buildDir, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        print(f"\nno {path}")
        return
    entries = {}
    cases = {}
    current = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = CTEST_START.match(line)
            if m:
                current = m.group(1)
                continue
            m = CTEST_TIME.match(line)
            if m and current is not None:
                entries[current] = float(m.group(1))
                current = None
                continue
            m = GTEST_CASE.match(line)
            if m:
                cases[m.group(1)] = int(m.group(2)) / 1000.0
    total = sum(entries.values())
    print(f"\n== Tests: {path}")
    print(f"{len(entries)} ctest entries, {total:.1f}s summed; {len(cases)} test cases inside them, "
          f"{sum(cases.values()):.1f}s summed (the rest is process start-up and set-up)")
    print(f"\n-- Slowest ctest entries (top {count})")
    for name, t in sorted(entries.items(), key=lambda x: -x[1])[:count]:
        print(f"{t:8.2f}s  {name}")
    print(f"\n-- Slowest test cases (top {count})")
    for name, t in sorted(cases.items(), key=lambda x: -x[1])[:count]:
        print(f"{t:8.2f}s  {name}")


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build/test", help="build folder (default build/test)")
    parser.add_argument("-n", type=int, default=25, help="lines per list (default 25)")
    args = parser.parse_args()
    if not os.path.isdir(args.build):
        raise SystemExit(f"{args.build}: no such build folder")
    ReportBuild(args.build, args.n)
    ReportTests(args.build, args.n)


if __name__ == "__main__":
    sys.exit(main())
