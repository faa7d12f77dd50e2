#!/usr/bin/env python3
"""End-to-end figures of the release player on four games written by the data-folder writer.

  empty     a level with only the timer
  objects   the timer and 10,000 game objects (a transform each)
  counters  the same objects, each with a script whose Update counts
  movers    the same objects, each with a script whose Update moves its transform

Every game's timer logs the milliseconds from exec to its first Update, times 1,000 frames and quits.
Each game is played --runs times in batch mode; the medians are printed with the figures derived
from them: the level load (objects minus empty, to the first frame), game objects loaded per second,
nanoseconds per script call (frame time with scripts minus without, per object) and the peak memory
of the player process (its largest resident set, as the kernel counts it for the child).

With --frames, five more games, in the same rounds:

  animations  1,000 legacy Animation components, each playing a looping clip of its own that turns
              the 20 bones below it (batch mode, unpaced: the frame is the animation step and the loop,
              at least the 1 ms of the highest target frame rate)
  cubes       2,000 cubes, each turned about y, on a ground under the sun, 1,024 x 768 in a window
  shadows     the same with the sun's hard shadows
  gui         200 labels and 50 buttons of the default skin, in a window
  gui-unpaced the same without vertical sync, at the highest target frame rate: the frame is the GUI's
              work, not the 60 Hz tick that the game's quality level (vSyncCount 1) otherwise holds it to

The windowed games need $DISPLAY (an Xvfb server of 1,024 x 768 will do) and time --window-frames
frames (60 by default) after their first.

With --callgrind the counter and mover games are also played under valgrind's callgrind, counting
only the instructions of the behaviours' update step, twice each: for --callgrind-frames frames (40 by
default) and for a quarter of them. The difference over the extra frames times the objects is the steady
cost of one script call, without the first frame's one-time work (compiling the methods, Start).
Instruction counts do not depend on the machine's load.

With --windowed the empty game is also played in a window on $DISPLAY (an Xvfb server will do) each run,
for one timed frame, which gives the windowed start-up: exec to the first presented frame and the close.

  python3 Tests/Benchmarks/EndToEnd/run_end_to_end.py [--build build/release]... [--runs 5] [--callgrind]

Each --build folder must be a Release build of this project (Tools/run_sample_game.sh makes one); the
needed targets are built first, unless --no-build is given (a folder that holds only the player with its
"Contents", the data-folder writer and NerinEngine.dll in the build's places is enough then, and a
Diffuse.shader at its top stands for this tree's default Diffuse in the lit games). With two or
more builds, every game is played by every build in turn, run after run, so that the figures of the
builds come from the same stretch of the machine's load (before and after a change).
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "Tests", "EndToEnd"))
import lighting_check as lc  # noqa: E402
OBJECTS = 10000
ANIMATIONS = 1000
BONES = 20
DIFFUSE = os.path.join(ROOT, "Runtime", "Shaders", "DefaultShaders", "Diffuse.shader")
BATCH_GAMES = ["empty", "objects", "counters", "movers"]
FRAME_BATCH_GAMES = ["animations"]
WINDOWED_GAMES = ["cubes", "shadows", "gui", "gui-unpaced"]
# The global managers the sample game stores (class ID @ slot); the rest are made with defaults.
MANAGERS = "129@1,13@2,78@3,116@6,30@7,5@8,141@12,47@13"


def cubes_text(shadows):
    """lighting_check.py's 2,000 turned cubes on the ground under its sun, seen by its camera."""
    lines = ["gameobject Timer", "  script EndToEndBench.dll BenchTimer",
             "gameobject Main Camera", "  position %g %g %g" % tuple(lc.CAMERA_POSITION), "  rotation %g 0 0" % lc.CAMERA_PITCH,
             "  camera fov %g near 0.3 far 100 clear 2 background %g %g %g 1" % ((lc.FOV,) + lc.BACKGROUND)]
    lines += lc.sun_lines(1 if shadows else 0)
    for k, box in enumerate(lc.cubes_layout()):
        yaw = math.degrees(math.atan2(box.rotation[0, 2], box.rotation[0, 0]))
        lines += lc.box_lines("Cube%d" % k, box, yaw)
    lines += lc.materials(ground_scale=8.0)
    return "\n".join(lines) + "\n"


def animations_text():
    """1,000 rigs of 20 bones in a chain, each rig's clip (its own) turning every bone to and fro."""
    lines = ["gameobject Timer", "  script EndToEndBench.dll BenchTimer", "  script EndToEndBench.dll BenchUnpaced"]
    for r in range(ANIMATIONS):
        rig = "Rig%d" % r
        lines += ["gameobject " + rig, "  position %d 0 %d" % (r % 40, r // 40), "  animation Wave%d wrap 2" % r]
        for b in range(BONES):
            lines += ["  animationcurve rotation of %s_%d" % (rig, b), "  key 0 0 0 0",
                      "  key 0.5 %g %g 0" % (10 + b, 5 + (r % 7)), "  key 1 0 0 0"]
        parent = rig
        for b in range(BONES):
            lines += ["gameobject %s_%d" % (rig, b), "  parent " + parent, "  position 0 0.25 0"]
            parent = "%s_%d" % (rig, b)
    return "\n".join(lines) + "\n"


def scene_text(kind):
    if kind in ("cubes", "shadows"):
        return cubes_text(kind == "shadows")
    if kind == "animations":
        return animations_text()
    if kind in ("gui", "gui-unpaced"):
        unpaced = "  script EndToEndBench.dll BenchUnpaced\n" if kind == "gui-unpaced" else ""
        return "gameobject Timer\n  script EndToEndBench.dll BenchTimer\n  script EndToEndBench.dll BenchGUI\n" + unpaced
    lines = ["gameobject Timer", "  script EndToEndBench.dll BenchTimer"]
    if kind != "empty":
        script = {"objects": None, "counters": "BenchCounter", "movers": "BenchMover"}[kind]
        for i in range(OBJECTS):
            lines.append("gameobject Object%d" % i)
            lines.append("  position %d 0 %d" % (i % 100, i // 100))
            if script:
                lines.append("  script EndToEndBench.dll " + script)
    return "\n".join(lines) + "\n"


def find_file(build, name):
    for folder, _, files in os.walk(build):
        if name in files:
            return os.path.join(folder, name)
    sys.exit("%s not found under %s" % (name, build))


def run(command, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)
    if result.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), result.stdout))
    return result.stdout


def prepare_game(kind, scratch, build, player, writer, engine_dll, bench_dll, text=None):
    """The game's folder under scratch with the player beside its data; the scene is that of kind, or text."""
    app = os.path.join(scratch, kind)
    os.makedirs(app)
    scene = os.path.join(scratch, kind + ".scene")
    with open(scene, "w") as f:
        f.write(text if text is not None else scene_text(kind))
    # The lit games' materials name the default Diffuse beside the scene: the build folder's own copy when
    # it has one (a kept build of an earlier tree, with that tree's shader), else this tree's.
    own = os.path.join(build, "Diffuse.shader")
    shutil.copy(own if os.path.exists(own) else DIFFUSE, scratch)
    data = os.path.join(app, "Data")
    run([writer, data, "mainData=" + MANAGERS, "--player-names", "Nerin", "Bench " + kind, "--resolution-dialog", "0",
         "--scene", "mainData=" + scene, "sharedassets0.assets="])
    os.makedirs(os.path.join(data, "Managed"), exist_ok=True)
    shutil.copy(engine_dll, os.path.join(data, "Managed"))
    shutil.copy(bench_dll, os.path.join(data, "Managed"))
    program = os.path.join(app, "NerinPlayer")
    try:
        os.link(player, program)
    except OSError:
        shutil.copy2(player, program)
    os.makedirs(os.path.join(app, "Contents"))
    os.symlink(os.path.join(os.path.dirname(player), "Contents", "Resources"), os.path.join(app, "Contents", "Resources"))
    return program


def play(program, scratch, kind, index, windowed=False, cpus=None, frames=None):
    """Plays the game once (on the given CPUs when cpus is a set, for the given frames when set) and
    returns its figures."""
    home = os.path.join(scratch, "home")
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_CACHE_HOME": home + "/.cache",
                "XDG_DATA_HOME": home + "/.local/share", "XDG_STATE_HOME": home + "/.local/state"})
    mode = []
    if frames is not None:
        env["NERIN_BENCH_FRAMES"] = str(frames)
    if windowed:
        # One timed frame unless told: exec, the window and its context, the first presented frame, the close.
        # The game opens full screen: the X server's size (1,024 x 768 for the figures).
        env.setdefault("NERIN_BENCH_FRAMES", "1")
    else:
        env.pop("DISPLAY", None)
        mode = ["-batchmode"]
    log = os.path.join(scratch, "%s-%d%s.log" % (kind, index, "-windowed" if windowed else ""))
    t0 = time.time()
    env["NERIN_BENCH_T0"] = repr(t0)
    pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
    child = subprocess.Popen([program] + mode + ["-logfile", log], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=pin)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    wall = (time.time() - t0) * 1000.0
    # The child's largest resident set, in KiB on Linux.
    figures = {"wall-ms": wall, "peak-MiB": usage.ru_maxrss / 1024.0}
    with open(log, errors="replace") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[0] == "bench":
                figures[parts[1]] = float(parts[2])
    if child.returncode != 0 or "frame-us" not in figures:
        sys.exit("%s run %d: exit %d, figures %s; log %s" % (kind, index, child.returncode, figures, log))
    return figures


def update_step_instructions(program, scratch, kind, frames):
    """Plays the game once under callgrind for the given frames, collecting only inside the behaviours'
    update step; the step's instruction count."""
    home = os.path.join(scratch, "home")
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_CACHE_HOME": home + "/.cache",
                "XDG_DATA_HOME": home + "/.local/share", "XDG_STATE_HOME": home + "/.local/state",
                "NERIN_BENCH_FRAMES": str(frames)})
    env.pop("DISPLAY", None)
    out = os.path.join(scratch, "%s-%d.callgrind" % (kind, frames))
    log = os.path.join(scratch, "%s-%d-callgrind.log" % (kind, frames))
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
               "--toggle-collect=BehaviourManager::Update()", program, "-batchmode", "-logfile", log]
    result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            timeout=3600)
    if result.returncode != 0:
        sys.exit("%s under callgrind: exit %d\n%s" % (kind, result.returncode, result.stderr[-2000:]))
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("%s: no instruction total in %s" % (kind, out))


def instructions_per_call(program, scratch, kind, frames):
    short = max(1, frames // 4)
    extra = update_step_instructions(program, scratch, kind, frames) - update_step_instructions(program, scratch, kind, short)
    return extra / float((frames - short) * OBJECTS)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a Release build folder (repeat to compare builds)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-build", action="store_true", help="use the build folders as they are")
    parser.add_argument("--callgrind", action="store_true", help="also count instructions per script call")
    parser.add_argument("--callgrind-frames", type=int, default=40)
    parser.add_argument("--windowed", action="store_true",
                        help="also play the empty game in a window (DISPLAY, for example an Xvfb server) for one frame")
    parser.add_argument("--frames", action="store_true",
                        help="also play the animation game in batch mode and the cube, shadow and GUI games in a window")
    parser.add_argument("--window-frames", type=int, default=60)
    parser.add_argument("--games", help="only these games (comma-separated)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in (args.build or [os.path.join(ROOT, "build", "release")])]

    scratch = tempfile.mkdtemp(prefix="nerin-e2e-")
    try:
        kinds = BATCH_GAMES + (FRAME_BATCH_GAMES + WINDOWED_GAMES if args.frames else [])
        if args.games:
            kinds = [k for k in args.games.split(",") if k in BATCH_GAMES + FRAME_BATCH_GAMES + WINDOWED_GAMES]
        if any(k in WINDOWED_GAMES for k in kinds) and not os.environ.get("DISPLAY"):
            sys.exit("the windowed games need DISPLAY")
        programs = {}
        for number, build in enumerate(builds):
            if not args.no_build:
                run(["cmake", "--build", build, "--target", "NerinPlayer", "SerializedFileWriter",
                     "BuiltinResourcesFile", "NerinEngineAssembly"])
            player = os.path.join(build, "Player", "NerinPlayer")
            writer = find_file(os.path.join(build, "Tools"), "SerializedFileWriter")
            engine_dll = find_file(os.path.join(build, "Managed"), "NerinEngine.dll")
            folder = os.path.join(scratch, "build%d" % number)
            os.makedirs(folder)
            bench_dll = os.path.join(folder, "EndToEndBench.dll")
            run(["mcs", "-nologo", "-target:library", "-r:" + engine_dll, "-out:" + bench_dll,
                 os.path.join(HERE, "BenchScripts.cs")])
            programs[build] = {k: prepare_game(k, folder, build, player, writer, engine_dll, bench_dll) for k in kinds}
        results = {b: {k: [] for k in kinds} for b in builds}
        # Interleaved, so that a change in the machine's load touches every game and every build alike.
        windowed = {b: [] for b in builds}
        load_before = os.getloadavg()[0]
        for index in range(args.runs):
            for k in kinds:
                for b in builds:
                    if k in WINDOWED_GAMES:
                        results[b][k].append(play(programs[b][k], scratch, k, index, windowed=True, frames=args.window_frames))
                    elif k in FRAME_BATCH_GAMES:
                        results[b][k].append(play(programs[b][k], scratch, k, index, frames=args.window_frames * 5))
                    else:
                        results[b][k].append(play(programs[b][k], scratch, k, index))
            if args.windowed:
                for b in builds:
                    windowed[b].append(play(programs[b]["empty"], scratch, "empty", index, windowed=True)["wall-ms"])

        for b in builds:
            med = {k: {name: statistics.median(r[name] for r in results[b][k]) for name in results[b][k][0]} for k in kinds}
            print("== %s" % b)
            print("%-10s %16s %12s %14s %10s" % ("game", "first frame ms", "frame us", "exec-exit ms", "peak MiB"))
            for k in kinds:
                print("%-10s %16.1f %12.2f %14.1f %10.1f" % (k, med[k]["first-frame-ms"], med[k]["frame-us"], med[k]["wall-ms"],
                                                       med[k]["peak-MiB"]))
            if "objects" in med and "empty" in med:
                load = med["objects"]["first-frame-ms"] - med["empty"]["first-frame-ms"]
                print("level of %d game objects: %.1f ms to load (%.0f game objects/s)" % (OBJECTS, load, OBJECTS / (load / 1000.0) if load > 0 else float("inf")))
            for k in ("counters", "movers"):
                if k in med and "objects" in med:
                    ns = (med[k]["frame-us"] - med["objects"]["frame-us"]) * 1000.0 / OBJECTS
                    print("%s: %.1f ns per script call" % (k, ns))
            if "animations" in med:
                print("animations: %.0f us per unpaced frame" % med["animations"]["frame-us"])
            if args.windowed:
                print("empty, windowed, one frame: %.1f ms from exec to exit" % statistics.median(windowed[b]))
            if args.callgrind:
                for k in ("counters", "movers"):
                    if k not in programs[b]:
                        continue
                    ir = instructions_per_call(programs[b][k], scratch, k, args.callgrind_frames)
                    print("%s: %.0f instructions per script call (callgrind)" % (k, ir))
        # Times move with the machine's load, instruction counts do not: the load stands beside them.
        print("(medians of %d runs; %s; load average %.1f before the runs, %.1f after)"
              % (args.runs, os.uname().nodename, load_before, os.getloadavg()[0]))
    finally:
        if args.keep:
            print("scratch folder kept: " + scratch)
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
