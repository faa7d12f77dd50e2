#!/usr/bin/env python3
"""The cost of a particle burst with each motion module on, beside the same burst without one.

Two measurements, each printed beside its target (a burst with a module at most twice the burst
without):
  - the benchmarks of a Release build with benchmarks (-DNERIN_BUILD_BENCHMARKS=ON): BM_EmitMotion/<module>
    (a burst of 100,000 started at once) against BM_Emit/no_shape, and BM_EmitRate/<module> (a rate that
    starts 100,000 particles in one step, each from its own birth) against BM_EmitRate/bare;
  - the player doing the same work: a level (ParticleBursts/Bursts.scene) played in batch mode, whose
    script (ParticleBursts/BurstTimes.cs) times Emit(50000) on one system per module and on a bare one.
With --before-benchmarks and --before-player (programs of another build, for instance copies made before
a change) each round runs the two builds one after the other, so that both see the same load. Every
program is pinned to one processor (--cpu); the load average is printed before and after. Times on a
busy machine are noisy: --callgrind adds the benchmarks' instruction counts of the start path
(ParticleSystem::StartModules and what it calls, one burst or step each, under valgrind's callgrind),
which the load does not change.

    python3 Tools/particle_burst_figures.py [--build build/release] [--rounds 5] [--cpu N] [--callgrind]
        [--before-benchmarks PROGRAM] [--before-player PROGRAM] [--no-benchmarks] [--no-player]
"""
import re
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

TARGET = 2.0
HERE = os.path.dirname(os.path.abspath(__file__))
# The writer's standard managers.
MANAGERS = "standard"


def load():
    one, five, fifteen = os.getloadavg()
    return "load average %.1f %.1f %.1f on %d processors" % (one, five, fifteen, os.cpu_count())


def pinned(cpu, command):
    return ["taskset", "-c", str(cpu)] + command


def run_benchmarks(program, cpu):
    out = subprocess.run(pinned(cpu, [program, "--benchmark_filter=^BM_Emit(Motion|Rate)?/", "--benchmark_format=json",
                                      "--benchmark_min_time=0.2"]),
                         check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["name"]: b["real_time"] * scale[b["time_unit"]] for b in json.loads(out)["benchmarks"]}


def count_instructions(program, name, scratch):
    """Instructions per particle in the start path of one benchmark entry's single iteration."""
    out = os.path.join(scratch, "callgrind.out")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--toggle-collect=ParticleSystem::StartModules*",
                             program, "--benchmark_filter=^%s$" % re.escape(name), "--benchmark_min_time=0.000001"],
                            check=True, capture_output=True, text=True)
    collected = re.search(r"Collected : (\d+)", result.stderr)
    return int(collected.group(1)) / 100000.0 if collected else float("nan")


def callgrind(args):
    program = os.path.join(args.build, "Tests/Benchmarks/Particles/ParticleModuleBenchmarks")
    listed = subprocess.run([program, "--benchmark_filter=^BM_Emit(Motion|Rate)?/", "--benchmark_list_tests"], check=True,
                            capture_output=True, text=True).stdout.split()
    counts = {"after": {}, "before": {}}
    with tempfile.TemporaryDirectory(prefix="nerin-bursts-") as scratch:
        for name in listed:
            counts["after"][name] = count_instructions(program, name, scratch)
            if args.before_benchmarks:
                counts["before"][name] = count_instructions(args.before_benchmarks, name, scratch)
    return print_table("Benchmarks under callgrind (instructions per particle in the start path):", "Ir", counts["after"],
                       counts["before"] or None, base_of)


def base_of(name):
    if name.startswith("BM_EmitMotion/"):
        return "BM_Emit/no_shape"
    if name.startswith("BM_EmitRate/") and name != "BM_EmitRate/bare":
        return "BM_EmitRate/bare"
    return None


def print_table(title, unit, after, before, base_of_name):
    print(title)
    header = "  %-34s %10s" % ("", "after " + unit)
    if before:
        header += " %10s %8s" % ("before " + unit, "before")
    print(header + " %8s %8s" % ("after", "target"))
    misses = 0
    for name in after:
        row = "  %-34s %10.3f" % (name, after[name])
        base = base_of_name(name)
        if before:
            row += " %10.3f" % before.get(name, float("nan"))
            row += " %7.2fx" % (before[name] / before[base]) if base and name in before and base in before else " %8s" % ""
        if base:
            ratio = after[name] / after[base]
            ok = ratio <= TARGET
            misses += 0 if ok else 1
            row += " %7.2fx %s %.2fx %s" % (ratio, "<=", TARGET, "meets" if ok else "MISSES")
        else:
            row += "    (base)"
        print(row)
    return misses


def benchmarks(args):
    program = os.path.join(args.build, "Tests/Benchmarks/Particles/ParticleModuleBenchmarks")
    runs = {"after": [], "before": []}
    for _ in range(args.rounds):
        if args.before_benchmarks:
            runs["before"].append(run_benchmarks(args.before_benchmarks, args.cpu))
        runs["after"].append(run_benchmarks(program, args.cpu))
    medians = {k: {n: statistics.median(r[n] for r in v) for n in v[0]} for k, v in runs.items() if v}
    return print_table("Benchmarks (median of %d rounds, ms per 100,000 particles):" % args.rounds, "ms", medians["after"],
                       medians.get("before"), base_of)


def play(player, build, cpu, scratch):
    """Plays the burst level with `player`; the medians the script logs, by system."""
    app = os.path.join(scratch, "app")
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)
    shutil.copy(player, os.path.join(app, "NerinPlayer"))
    shutil.copytree(os.path.join(build, "Player/Contents"), os.path.join(app, "Contents"))
    data = os.path.join(app, "Data")
    writer = os.path.join(build, "Tools/SerializedFileWriter/SerializedFileWriter")
    subprocess.run([writer, data, "mainData=" + MANAGERS, "--scene", "mainData=" + os.path.join(HERE, "ParticleBursts/Bursts.scene"),
                    "sharedassets0.assets="], check=True, capture_output=True, text=True)
    managed = os.path.join(data, "Managed")
    os.makedirs(managed, exist_ok=True)
    engine = os.path.join(build, "Managed/NerinEngine.dll")
    shutil.copy(engine, managed)
    subprocess.run(["mcs", "-nologo", "-target:library", "-r:" + engine, "-out:" + os.path.join(managed, "ParticleBursts.dll"),
                    os.path.join(HERE, "ParticleBursts/BurstTimes.cs")], check=True)
    home = os.path.join(scratch, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_CACHE_HOME=home + "/.cache",
               XDG_DATA_HOME=home + "/.local/share", XDG_STATE_HOME=home + "/.local/state", SDL_AUDIODRIVER="dummy")
    log = os.path.join(scratch, "player.log")
    subprocess.run(pinned(cpu, [os.path.join(app, "NerinPlayer"), "-batchmode", "-logfile", log]), env=env, timeout=600,
                   capture_output=True)
    times = {}
    done = False
    with open(log, errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == "BurstTimes:":
                if words[1] == "done":
                    done = True
                elif len(words) >= 4 and words[3] == "ms":
                    times[words[1]] = float(words[2])
                else:
                    print("  " + line.strip())
    if not done:
        sys.exit("the burst level did not finish; see " + log)
    return times


def player(args):
    program = os.path.join(args.build, "Player/NerinPlayer")
    runs = {"after": [], "before": []}
    with tempfile.TemporaryDirectory(prefix="nerin-bursts-") as scratch:
        for _ in range(args.rounds):
            if args.before_player:
                runs["before"].append(play(args.before_player, args.build, args.cpu, scratch))
            runs["after"].append(play(program, args.build, args.cpu, scratch))
    medians = {k: {n: statistics.median(r[n] for r in v) for n in v[0]} for k, v in runs.items() if v}
    return print_table("The player (median of %d runs of 40 frames, ms per script Emit(50000)):" % args.rounds, "ms", medians["after"],
                       medians.get("before"), lambda name: "Bare" if name != "Bare" else None)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--before-benchmarks")
    parser.add_argument("--before-player")
    parser.add_argument("--no-benchmarks", action="store_true")
    parser.add_argument("--no-player", action="store_true")
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    print(load() + "; pinned to processor %d" % args.cpu)
    misses = 0
    if not args.no_benchmarks:
        misses += benchmarks(args)
    if args.callgrind:
        misses += callgrind(args)
    if not args.no_player:
        misses += player(args)
    print(load())
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
