#!/usr/bin/env python3
"""The mixer's CPU per second of sound for 32 voices, beside its target (about 3 ms per second of sound).

Two measurements:
  - the benchmarks of a Release build with benchmarks (-DNERIN_BUILD_BENCHMARKS=ON): AudioMixBenchmarks'
    32 3D stereo voices at 44.1 kHz (BM_KitMixOf3DVoices/32), the same beside a busy main thread on a
    second processor (--busy-cpu) and from cold caches, 32 mono ones and 32 2D voices at the output rate,
    beside the plain loop of 32 stereo voices in the same run (BM_PlainMixOfStereoVoicesAtTheOutputRate,
    warm or from cold caches), medians of --rounds repetitions on one processor (--cpu);
  - the player doing the same work: a level of 32 looping 3D sources (each its own one-second stereo clip
    at 44.1 kHz, on a circle of radius 10 around the listener) played in batch mode on SDL's dummy audio
    driver, pinned to --player-cpus; the CPU each of its threads ran is read from
    /proc/<pid>/task/*/schedstat (to the nanosecond; stat's times are whole 10 ms ticks) while the audio
    clock runs 12 seconds, and the audio threads' (SDL's "SDLAudio...", the kit's "AudioKit...") is
    printed in ms per second of sound, after the first two seconds. The main thread is "main"; threads
    without a name of their own carry the program's ("NerinPlayer").
With --before-benchmarks and --before-player (programs of another build, for instance copies made before a
change) each round runs the two builds one after the other, so that both see the same load. The load
average is printed before and after.

    python3 Tools/audio_mix_figures.py [--build build/release] [--rounds 5] [--cpu N] [--busy-cpu M] [--player-cpus 7,8]
        [--before-benchmarks PROGRAM] [--before-player PROGRAM] [--no-benchmarks] [--no-player]
"""
import argparse
import json
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave

TARGET_MS = 3.0
TARGET_FLOOR_RATIO = 1.5
VOICES = 32
HERE = os.path.dirname(os.path.abspath(__file__))
# The writer's standard managers.
MANAGERS = "standard"
# Each benchmark beside the floor it is compared with. The cold-cache ones evict the caches between blocks
# (as a player's audio thread finds them after 21 ms of other work); the busy main thread's runs on a
# second processor (--busy-cpu) and takes the kit's lock over and over as a player's main thread does
# in batch mode.
FLOOR = "BM_PlainMixOfStereoVoicesAtTheOutputRate/32"
COLD_FLOOR = "BM_PlainMixOfStereoVoicesAtTheOutputRateFromColdCaches/32/iterations:1000"
BENCHMARKS = [("BM_KitMixOf3DVoices/32", FLOOR), ("BM_KitMixOf3DVoicesFromColdCaches/32/iterations:1000", COLD_FLOOR),
              ("BM_KitMixOf3DMonoVoices/32", FLOOR), ("BM_KitMixOf2DVoicesAtTheOutputRate/32", FLOOR), (FLOOR, None), (COLD_FLOOR, None)]
BUSY = "BM_KitMixOf3DVoicesBesideABusyMainThread/32/iterations:1000"


def load():
    one, five, fifteen = os.getloadavg()
    return "load average %.1f %.1f %.1f on %d processors" % (one, five, fifteen, os.cpu_count())


def run_benchmarks(program, cpus, names):
    """ms of CPU per second of sound of each of `names` the program has, one run each."""
    out = subprocess.run(["taskset", "-c", cpus, program, "--benchmark_filter=^(" + "|".join(names) + ")$", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    if not out.strip():
        return {}  # an older build without them
    return {b["name"]: b["ms/s"] for b in json.loads(out)["benchmarks"] if "ms/s" in b}


def benchmarks(args):
    program = os.path.join(args.build, "Tests/Benchmarks/Audio/AudioMixBenchmarks")
    single = [n for n, _ in BENCHMARKS]
    runs = {"after": [], "before": []}
    for _ in range(args.rounds):
        for which, path in (("before", args.before_benchmarks), ("after", program)):
            if path:
                r = run_benchmarks(path, str(args.cpu), single)
                r.update(run_benchmarks(path, "%d,%d" % (args.cpu, args.busy_cpu), [BUSY]))
                runs[which].append(r)
    print("Benchmarks (median of %d rounds, ms of CPU per second of sound, processor %d; the busy main thread on %d):" %
          (args.rounds, args.cpu, args.busy_cpu))
    misses = 0
    rows = BENCHMARKS[:1] + [(BUSY, FLOOR)] + BENCHMARKS[1:]
    for which in ("before", "after"):
        if not runs[which]:
            continue
        medians = {}
        for name, _ in rows:
            values = [r[name] for r in runs[which] if name in r]
            if values:
                medians[name] = statistics.median(values)
        for name, floor in rows:
            if name not in medians:
                continue
            row = "  %-6s %-66s %6.2f ms/s" % (which, name, medians[name])
            if floor is None:
                row += "   (a floor)"
            elif floor in medians:
                row += "   %.2f x %s" % (medians[name] / medians[floor], "the cold floor" if floor == COLD_FLOOR else "the floor")
            if name == BENCHMARKS[0][0] and floor in medians:
                ok = medians[name] <= TARGET_MS or medians[name] / medians[floor] <= TARGET_FLOOR_RATIO
                row += "; target %.1f ms/s or %.1f x the floor: %s" % (TARGET_MS, TARGET_FLOOR_RATIO, "meets" if ok else "MISSES")
                misses += 0 if ok or which == "before" else 1
            print(row)
    return misses


def write_clip(path, frequency):
    rate = 44100
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(rate):
            left = 0.3 * math.sin(2.0 * math.pi * frequency * i / rate)
            right = 0.3 * math.sin(2.0 * math.pi * 1.5 * frequency * i / rate)
            frames += struct.pack("<hh", int(left * 32767), int(right * 32767))
        w.writeframes(bytes(frames))


def make_app(player, build, scratch):
    app = os.path.join(scratch, "app")
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)
    shutil.copy(player, os.path.join(app, "NerinPlayer"))
    shutil.copytree(os.path.join(build, "Player/Contents"), os.path.join(app, "Contents"))
    level = ["# 32 looping 3D sources around the listener, and the script that ends the run.",
             "gameobject Main Camera", "  camera fov 60 near 0.3 far 100 clear 2 background 0 0 0 1", "  audiolistener",
             "gameobject Timer", "  script AudioMix.dll MixTime"]
    for v in range(VOICES):
        clip = os.path.join(scratch, "tone%02d.wav" % v)
        if not os.path.exists(clip):
            write_clip(clip, 220.0 + 20.0 * v)
        angle = 2.0 * math.pi * v / VOICES
        level += ["gameobject Source%d" % v, "  position %.4f 0 %.4f" % (10.0 * math.sin(angle), 10.0 * math.cos(angle)),
                  "  audiosource %s loop" % clip]
    scene = os.path.join(scratch, "sources.scene")
    with open(scene, "w") as f:
        f.write("\n".join(level) + "\n")
    data = os.path.join(app, "Data")
    writer = os.path.join(build, "Tools/SerializedFileWriter/SerializedFileWriter")
    subprocess.run([writer, data, "mainData=" + MANAGERS, "--scene", "mainData=" + scene, "sharedassets0.assets="], check=True,
                   capture_output=True, text=True)
    managed = os.path.join(data, "Managed")
    os.makedirs(managed, exist_ok=True)
    engine = os.path.join(build, "Managed/NerinEngine.dll")
    shutil.copy(engine, managed)
    subprocess.run(["mcs", "-nologo", "-target:library", "-r:" + engine, "-out:" + os.path.join(managed, "AudioMix.dll"),
                    os.path.join(HERE, "AudioMix/MixTime.cs")], check=True)
    return app


def thread_times(pid):
    """By thread id: its name ("main" for the main thread), the CPU seconds it ran (from
    /proc/<pid>/task/<tid>/schedstat, to the nanosecond) and its user and system clock ticks (from stat, whose
    times are whole ticks of 10 ms: only their ratio is used, for the kernel's share)."""
    times = {}
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return times
    for tid in tasks:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                stat = f.read()
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                ran = int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            continue
        name = "main" if tid == str(pid) else stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        times[tid] = (name, ran, int(fields[11]), int(fields[12]))
    return times


def play(player, args, scratch):
    """ms of CPU per second of sound of the player's threads, by thread name, over the run after its first two seconds."""
    app = make_app(player, args.build, scratch)
    home = os.path.join(scratch, "home")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_CACHE_HOME=home + "/.cache",
               XDG_DATA_HOME=home + "/.local/share", XDG_STATE_HOME=home + "/.local/state", SDL_AUDIODRIVER="dummy")
    log = os.path.join(scratch, "player.log")
    process = subprocess.Popen(["taskset", "-c", args.player_cpus, os.path.join(app, "NerinPlayer"), "-batchmode", "-logfile", log], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started = time.monotonic()
    # By thread: its first and last sample after the first two seconds (time, user, system seconds).
    first, last = {}, {}
    while process.poll() is None:
        now = time.monotonic()
        if now - started > 120:
            process.kill()
            process.wait()
            sys.exit("the level did not finish in two minutes; see " + log)
        if now - started >= 2.0:
            for tid, (name, ran, user, system) in thread_times(process.pid).items():
                first.setdefault(tid, (name, now, ran, user, system))
                last[tid] = (name, now, ran, user, system)
        time.sleep(0.1)
    playing = done = None
    with open(log, errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) >= 3 and words[0] == "AudioMixFigures:":
                if words[1] == "playing":
                    playing = int(words[2])
                elif words[1] == "done":
                    done = float(words[2])
    if done is None or not last:
        sys.exit("the level did not finish; see " + log)
    if playing != VOICES:
        print("  %s sources of %d played" % (playing, VOICES))
    # ms per second of the thread's own span (threads that ran less than a second are left out), and
    # of those the kernel's.
    by_name = {}
    for tid, (name, now, ran, user, system) in last.items():
        _, then, ran0, user0, system0 = first[tid]
        if now - then < 1.0:
            continue
        ms = 1000.0 * (ran - ran0) / (now - then)
        ticks = user + system - user0 - system0
        total, kernel = by_name.get(name, (0.0, 0.0))
        by_name[name] = (total + ms, kernel + (ms * (system - system0) / ticks if ticks > 0 else 0.0))
    return by_name


PROGRAM = "NerinPlayer"


def is_audio(name):
    return name.startswith("SDLAudio") or name.startswith("AudioKit") or name.lower().startswith("audio")


def player(args):
    runs = {"after": [], "before": []}
    with tempfile.TemporaryDirectory(prefix="nerin-audio-mix-") as scratch:
        for _ in range(args.rounds):
            if args.before_player:
                runs["before"].append(play(args.before_player, args, scratch))
            runs["after"].append(play(os.path.join(args.build, "Player/NerinPlayer"), args, scratch))
    print("The player (median of %d runs of 12 s of sound, 32 looping 3D sources, SDL's dummy driver, processors %s):" %
          (args.rounds, args.player_cpus))
    misses = 0
    for which in ("before", "after"):
        if not runs[which]:
            continue
        names = sorted({n for r in runs[which] for n in r})
        medians = {n: statistics.median(r.get(n, (0.0, 0.0))[0] for r in runs[which]) for n in names}
        kernel = {n: statistics.median(r.get(n, (0.0, 0.0))[1] for r in runs[which]) for n in names}
        audio = statistics.median(sum(v[0] for n, v in r.items() if is_audio(n)) for r in runs[which])
        for name in names:
            if is_audio(name) or medians[name] >= 1.0:
                print("  %-6s thread %-16s %7.2f ms/s (kernel %.2f)%s" % (which, name, medians[name], kernel[name],
                                                                    "  (audio)" if is_audio(name) else ""))
        unnamed = statistics.median(sum(v[0] for n, v in r.items() if is_audio(n) or n == PROGRAM) for r in runs[which])
        ok = audio <= TARGET_MS
        print("  %-6s audio threads           %7.2f ms/s   target %.1f ms/s: %s" % (which, audio, TARGET_MS, "meets" if ok else "MISSES"))
        # Builds before the kit named its stream thread count it here only.
        print("  %-6s audio and unnamed ones  %7.2f ms/s" % (which, unnamed))
        misses += 0 if ok or which == "before" else 1
    return misses


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--busy-cpu", type=int, default=None, help="the busy main thread's processor (default: the next one)")
    parser.add_argument("--player-cpus", default=None)
    parser.add_argument("--before-benchmarks")
    parser.add_argument("--before-player")
    parser.add_argument("--no-benchmarks", action="store_true")
    parser.add_argument("--no-player", action="store_true")
    args = parser.parse_args()
    if args.busy_cpu is None:
        allowed = sorted(os.sched_getaffinity(0))
        above = [c for c in allowed if c > args.cpu]
        below = [c for c in allowed if c < args.cpu]
        args.busy_cpu = above[0] if above else (below[-1] if below else args.cpu)
    if args.player_cpus is None:
        cpus = sorted(os.sched_getaffinity(0))
        args.player_cpus = ",".join(str(c) for c in cpus[-2:])
    print(load())
    misses = 0
    if not args.no_benchmarks:
        misses += benchmarks(args)
    if not args.no_player:
        misses += player(args)
    print(load())
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
