#!/usr/bin/env python3
"""The physics benchmarks' work played by the release player, on games written by the data-folder writer.

  ground  a 100 m static ground box and the step timer: the frame without physics work
  boxes   the same, and 1,000 rigid 1 m boxes in a 10 x 10 x 10 grid 1.5 m apart, its lowest layer at 2 m
          (PhysicsStepBenchmarks.cpp's scene), stepped at 1/60 s, one fixed step a frame, for 600 frames
  rays    1,000 static 1 m boxes (RaycastBenchmarks.cpp's field) and a script casting that benchmark's
          10,000 rays with Physics.Raycast once a frame; the fastest of 50 batches

Each game is played --runs times in batch mode and the medians are printed: the frame time of the step
games (boxes minus ground is the physics step with its pose writes, against BM_PhysicsFixedUpdate1000Boxes)
and a batch of rays (against BM_ManagerRaycast10000Rays1000StaticBoxes; the difference is the script's
share, the calls into the engine and the hit records). With two or more --build folders, every game is
played by every build in turn, run after run, so that the figures of the builds come from the same
stretch of the machine's load (before and after a change).

  python3 Tests/Benchmarks/Dynamics/run_physics_games.py [--build build/release]... [--runs 5] [--cpu 7]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
# The global managers the sample game stores (class ID @ slot); the rest are made with defaults.
MANAGERS = "129@1,13@2,78@3,116@6,30@7,5@8,141@12,47@13"


def scene_text(kind):
    if kind == "rays":
        lines = ["gameobject Timer", "  script PhysicsGames.dll BenchRays"]
        for i in range(1000):
            lines += ["gameobject Field%d" % i, "  position %g %g %g" % ((i % 40) * 2.5, 0.5 + (i * 7 % 5) * 0.5, (i // 40) * 2.5),
                      "  boxcollider"]
        return "\n".join(lines) + "\n"
    lines = ["gameobject Timer", "  script PhysicsGames.dll BenchPhysicsSteps",
             "gameobject Ground", "  position 7 -0.5 7", "  boxcollider size 100 1 100"]
    if kind == "boxes":
        for i in range(1000):
            lines += ["gameobject Box%d" % i, "  position %g %g %g" % ((i % 10) * 1.5, 2.0 + (i // 100) * 1.5, (i // 10 % 10) * 1.5),
                      "  rigidbody", "  boxcollider"]
    return "\n".join(lines) + "\n"


def find_file(build, name):
    for folder, _, files in os.walk(build):
        if name in files:
            return os.path.join(folder, name)
    sys.exit("%s not found under %s" % (name, build))


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stdout))
    return result.stdout


def prepare_game(kind, folder, player, writer, engine_dll, games_dll):
    app = os.path.join(folder, kind)
    os.makedirs(app)
    scene = os.path.join(folder, kind + ".scene")
    with open(scene, "w") as f:
        f.write(scene_text(kind))
    data = os.path.join(app, "Data")
    run([writer, data, "mainData=" + MANAGERS, "--player-names", "Nerin", "Bench " + kind, "--resolution-dialog", "0",
         "--scene", "mainData=" + scene, "sharedassets0.assets="])
    os.makedirs(os.path.join(data, "Managed"), exist_ok=True)
    shutil.copy(engine_dll, os.path.join(data, "Managed"))
    shutil.copy(games_dll, os.path.join(data, "Managed"))
    program = os.path.join(app, "NerinPlayer")
    shutil.copy2(player, program)
    os.makedirs(os.path.join(app, "Contents"))
    os.symlink(os.path.join(os.path.dirname(player), "Contents", "Resources"), os.path.join(app, "Contents", "Resources"))
    return program


def play(program, scratch, kind, index, cpu):
    home = os.path.join(scratch, "home")
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_CACHE_HOME": home + "/.cache",
                "XDG_DATA_HOME": home + "/.local/share", "XDG_STATE_HOME": home + "/.local/state"})
    env.pop("DISPLAY", None)
    log = os.path.join(scratch, "%s-%d.log" % (kind, index))
    command = ([] if cpu is None else ["taskset", "-c", str(cpu)]) + [program, "-batchmode", "-logfile", log]
    result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    figures = {}
    with open(log, errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "bench":
                figures[parts[1]] = float(parts[2])
    if result.returncode != 0 or not figures:
        sys.exit("%s run %d: exit %d, figures %s; log %s" % (kind, index, result.returncode, figures, log))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a Release build folder (repeat to compare builds)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, help="pin the player to this processor")
    parser.add_argument("--no-build", action="store_true", help="use the build folders as they are")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in (args.build or [os.path.join(ROOT, "build", "release")])]
    scratch = tempfile.mkdtemp(prefix="nerin-physics-games-")
    try:
        kinds = ["ground", "boxes", "rays"]
        programs = {}
        for number, build in enumerate(builds):
            if not args.no_build:
                run(["cmake", "--build", build, "--target", "NerinPlayer", "SerializedFileWriter", "BuiltinResourcesFile",
                     "NerinEngineAssembly"])
            player = os.path.join(build, "Player", "NerinPlayer")
            writer = find_file(os.path.join(build, "Tools"), "SerializedFileWriter")
            engine_dll = find_file(os.path.join(build, "Managed"), "NerinEngine.dll")
            folder = os.path.join(scratch, "build%d" % number)
            os.makedirs(folder)
            games_dll = os.path.join(folder, "PhysicsGames.dll")
            run(["mcs", "-nologo", "-target:library", "-r:" + engine_dll, "-out:" + games_dll, os.path.join(HERE, "PhysicsGames.cs")])
            programs[build] = {k: prepare_game(k, folder, player, writer, engine_dll, games_dll) for k in kinds}
        results = {b: {k: [] for k in kinds} for b in builds}
        # Interleaved, so that a change in the machine's load touches every game and every build alike.
        load = os.getloadavg()[0]
        for index in range(args.runs):
            for k in kinds:
                for b in builds:
                    results[b][k].append(play(programs[b][k], scratch, k, index, args.cpu))
        for b in builds:
            med = {k: {n: statistics.median(r[n] for r in results[b][k]) for n in results[b][k][0]} for k in kinds}
            print("== %s" % b)
            print("ground frame         %9.1f us" % med["ground"]["frame-us"])
            print("boxes frame          %9.1f us  (last box at %.3f m)" % (med["boxes"]["frame-us"], med["boxes"]["last-box-height"]))
            print("physics step         %9.1f us  (boxes minus ground)" % (med["boxes"]["frame-us"] - med["ground"]["frame-us"]))
            print("10,000 rays          %9.3f ms  (%d hits)" % (med["rays"]["rays-ms"], med["rays"]["ray-hits"]))
        print("load average %.1f before, %.1f after (%d processors)" % (load, os.getloadavg()[0], os.cpu_count()))
    finally:
        if args.keep:
            print("scratch folder: " + scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
