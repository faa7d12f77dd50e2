#!/usr/bin/env python3
"""The release player on a busy machine: confined to a few free CPUs (pinned) against free to use every
CPU while all the others are busy (unpinned).

Every CPU the runner may use except the last --free ones runs busy loops of its own (--loops each) for
the whole measurement. Two games of the end-to-end benchmark (Tests/Benchmarks/EndToEnd) are played in batch mode,
pinned and unpinned in turn, run after run:

  empty     the empty game's start-up: exec to its first Update (ms)
  counters  a frame of 10,000 scripts whose Update counts (us, the mean of 1,000 frames)

A player whose threads wait for CPUs that are busy runs slower unpinned than pinned; the target is
unpinned within 1.2 x of pinned for both figures. The medians, their ratio and the target are printed,
with the machine's load average (which includes the busy loops).

  python3 Tools/bench_busy_machine.py [--build build/release]... [--runs 5] [--free 3] [--no-build]

Each --build folder is a Release build of this project (see Tests/Benchmarks/EndToEnd/run_end_to_end.py
for what it must hold with --no-build); with several, each is measured in turn within every run.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "Tests", "Benchmarks", "EndToEnd"))
import run_end_to_end as e2e  # noqa: E402

TARGET = 1.2


def start_busy_loops(cpus, per_cpu):
    loops = []
    for cpu in [c for c in cpus for _ in range(per_cpu)]:
        pin = (lambda c=cpu: os.sched_setaffinity(0, {c}))
        loops.append(subprocess.Popen([sys.executable, "-c", "while True: pass"], preexec_fn=pin))
    return loops


def stop_busy_loops(loops):
    for loop in loops:
        loop.kill()
    for loop in loops:
        loop.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a Release build folder (repeat to compare builds)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--free", type=int, default=3, help="CPUs left free for the pinned runs")
    parser.add_argument("--loops", type=int, default=1, help="busy loops on each busy CPU")
    parser.add_argument("--no-build", action="store_true", help="use the build folders as they are")
    parser.add_argument("--all", action="store_true", help="also print every run's figure")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in (args.build or [os.path.join(ROOT, "build", "release")])]

    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) <= args.free:
        sys.exit("%d CPUs: none left to keep busy beside %d free ones" % (len(allowed), args.free))
    # The free CPUs are the last ones: a thread bound to the first CPU of the process must not find it free.
    free = set(allowed[-args.free:])
    busy = allowed[:-args.free]

    scratch = tempfile.mkdtemp(prefix="nerin-busy-")
    loops = []
    try:
        kinds = ["empty", "counters"]
        programs = {}
        for number, build in enumerate(builds):
            if not args.no_build:
                e2e.run(["cmake", "--build", build, "--target", "NerinPlayer", "SerializedFileWriter",
                         "BuiltinResourcesFile", "NerinEngineAssembly"])
            player = os.path.join(build, "Player", "NerinPlayer")
            writer = e2e.find_file(os.path.join(build, "Tools"), "SerializedFileWriter")
            engine_dll = e2e.find_file(os.path.join(build, "Managed"), "NerinEngine.dll")
            folder = os.path.join(scratch, "build%d" % number)
            os.makedirs(folder)
            bench_dll = os.path.join(folder, "EndToEndBench.dll")
            e2e.run(["mcs", "-nologo", "-target:library", "-r:" + engine_dll, "-out:" + bench_dll,
                     os.path.join(e2e.HERE, "BenchScripts.cs")])
            programs[build] = {k: e2e.prepare_game(k, folder, build, player, writer, engine_dll, bench_dll) for k in kinds}

        figure = {"empty": "first-frame-ms", "counters": "frame-us"}
        modes = {"pinned": free, "unpinned": None}
        results = {(b, k, m): [] for b in builds for k in kinds for m in modes}
        loops = start_busy_loops(busy, args.loops)
        for index in range(args.runs):
            for k in kinds:
                for b in builds:
                    for m, cpus in modes.items():
                        label = "%s-%s-%d" % (k, m, builds.index(b))
                        results[(b, k, m)].append(e2e.play(programs[b][k], scratch, label, index, cpus=cpus)[figure[k]])
        load = os.getloadavg()[0]
        stop_busy_loops(loops)
        loops = []

        print("%d CPUs: %d free (%s), %d busy with %d loop(s) each"
          % (len(allowed), len(free), ",".join(map(str, sorted(free))), len(busy), args.loops))
        for b in builds:
            print("== %s" % b)
            print("%-9s %-16s %10s %10s %7s %7s" % ("game", "figure", "pinned", "unpinned", "ratio", "target"))
            for k in kinds:
                pinned = statistics.median(results[(b, k, "pinned")])
                unpinned = statistics.median(results[(b, k, "unpinned")])
                ratio = unpinned / pinned if pinned > 0 else float("inf")
                print("%-9s %-16s %10.1f %10.1f %7.2f %7s%s" % (k, figure[k], pinned, unpinned, ratio, "<= %.1f" % TARGET,
                                                               "" if ratio <= TARGET else "  (missed)"))
                if args.all:
                    for m in modes:
                        print("    %-8s %s" % (m, " ".join("%.0f" % v for v in results[(b, k, m)])))
        print("(medians of %d runs; %s; load average %.1f during the runs, busy loops included)"
              % (args.runs, os.uname().nodename, load))
    finally:
        stop_busy_loops(loops)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
