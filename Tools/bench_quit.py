#!/usr/bin/env python3
"""Signal to exit: how long the release player takes to end after SIGTERM, batch and windowed.

The game is the end-to-end benchmark's empty game (Tests/Benchmarks/EndToEnd) with a behaviour that logs
the runner's clock in OnApplicationQuit. Each run starts the player, waits until its first frame has run
and a further --settle seconds have passed, sends SIGTERM and waits for the process to end. Printed per
mode, as medians of --runs runs:

  quit message   signal to OnApplicationQuit (ms)
  exit           OnApplicationQuit to the end of the process (ms)
  total          signal to the end of the process (ms)

Windowed runs use SDL's offscreen video driver unless --display names an X display (an Xvfb server).
--busy N keeps N busy loops running on every CPU during the runs, for the figures of a loaded machine.

  python3 Tools/bench_quit.py [--build build/release] [--runs 9] [--busy 1] [--no-build]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "Tests", "Benchmarks", "EndToEnd"))
import run_end_to_end as e2e  # noqa: E402

SCENE = "gameobject Timer\n  script EndToEndBench.dll BenchTimer\n  script EndToEndBench.dll BenchQuitClock\n"


def quit_once(program, scratch, index, windowed, display, settle):
    home = os.path.join(scratch, "home")
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_CACHE_HOME": home + "/.cache",
                "XDG_DATA_HOME": home + "/.local/share", "XDG_STATE_HOME": home + "/.local/state",
                "NERIN_BENCH_FRAMES": "2000000000", "NERIN_BENCH_T0": repr(time.time())})
    mode = []
    if windowed:
        if display:
            env["DISPLAY"] = display
            env["SDL_VIDEODRIVER"] = "x11"
        else:
            env.pop("DISPLAY", None)
            env["SDL_VIDEODRIVER"] = "offscreen"
    else:
        env.pop("DISPLAY", None)
        mode = ["-batchmode"]
    log = os.path.join(scratch, "quit-%d%s.log" % (index, "-windowed" if windowed else ""))
    player = subprocess.Popen([program] + mode + ["-logfile", log], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 120
        while time.time() < deadline:
            if os.path.exists(log) and "bench first-frame-ms" in open(log, errors="replace").read():
                break
            if player.poll() is not None:
                sys.exit("the player ended before its first frame (exit %s); log %s" % (player.returncode, log))
            time.sleep(0.02)
        else:
            sys.exit("no first frame within 120 s; log %s" % log)
        time.sleep(settle)
        signalled = time.time()
        player.send_signal(signal.SIGTERM)
        status = player.wait(timeout=120)
        ended = time.time()
    finally:
        if player.poll() is None:
            player.kill()
            player.wait()
    quit_ms = None
    with open(log, errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "bench" and parts[1] == "quit-unix-ms":
                quit_ms = float(parts[2])
    if status != 0 or quit_ms is None:
        sys.exit("run %d: exit %d, OnApplicationQuit %s; log %s" % (index, status, "logged" if quit_ms else "not logged", log))
    return {"quit message": quit_ms - signalled * 1000.0, "exit": ended * 1000.0 - quit_ms, "total": (ended - signalled) * 1000.0}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a Release build folder (repeat to compare builds)")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--settle", type=float, default=0.5, help="seconds of play between the first frame and the signal")
    parser.add_argument("--display", help="an X display for the windowed runs (else SDL's offscreen driver)")
    parser.add_argument("--busy", type=int, default=0, help="busy loops on every CPU during the runs")
    parser.add_argument("--no-build", action="store_true", help="use the build folders as they are")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in (args.build or [os.path.join(ROOT, "build", "release")])]

    scratch = tempfile.mkdtemp(prefix="nerin-quit-")
    loops = []
    try:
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
            programs[build] = e2e.prepare_game("quit", folder, build, player, writer, engine_dll, bench_dll, SCENE)

        for cpu in sorted(os.sched_getaffinity(0)):
            for _ in range(args.busy):
                loops.append(subprocess.Popen([sys.executable, "-c", "while True: pass"],
                                              preexec_fn=lambda c=cpu: os.sched_setaffinity(0, {c})))
        modes = {"batch": False, "windowed": True}
        results = {(b, m): [] for b in builds for m in modes}
        for index in range(args.runs):
            for m, windowed in modes.items():
                for b in builds:
                    results[(b, m)].append(quit_once(programs[b], scratch, index, windowed, args.display, args.settle))
        load = os.getloadavg()[0]

        for b in builds:
            print("== %s" % b)
            print("%-9s %14s %10s %10s %10s" % ("mode", "quit message", "exit", "total", "worst"))
            for m in modes:
                runs = results[(b, m)]
                med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
                print("%-9s %11.1f ms %7.1f ms %7.1f ms %7.1f ms" % (m, med["quit message"], med["exit"], med["total"],
                                                                 max(r["total"] for r in runs)))
        print("(medians of %d runs; windowed on %s; %d busy loop(s) a CPU; %s; load average %.1f during the runs)"
              % (args.runs, args.display or "SDL's offscreen driver", args.busy, os.uname().nodename, load))
    finally:
        for loop in loops:
            loop.kill()
        for loop in loops:
            loop.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
