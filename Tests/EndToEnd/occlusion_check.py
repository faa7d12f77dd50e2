#!/usr/bin/env python3
"""A level of rooms baked for occlusion culling, and the checks of its pictures and counts.

  occlusion_check.py rooms <folder>       writes <folder>/rooms.scene: three rooms in a row along x, each
                                          10 x 3 x 10 inside walls of cubes 0.2 thick (all static: baked
                                          objects and occluders) on a floor, with doorways between rooms 0
                                          and 1 (z 4 to 6) and rooms 1 and 2 (z 7 to 9, its portal
                                          "Doorway"), 25 static crates in each room ("Crate<room>_<k>"), a
                                          door (a cube, not static) waiting outside, the sun, and the camera
                                          in room 0 looking through both doorways, with OcclusionTour on it
  occlusion_check.py check <log> <folder> the four pictures OcclusionTour took: the level with occlusion
                                          culling on equals it with occlusion culling off, with the door open
                                          and shut, pixel for pixel; and the crates visible to the camera:
                                          with culling on fewer than with it off (most of rooms 1 and 2 are
                                          behind walls, while all of room 0 in view shows), some of room 2 through the open doorways, none of
                                          room 2 once the door and its portal are shut (the frustum alone
                                          still takes some)
"""

import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_check as rc  # noqa: E402

CAMERA = (2.0, 1.6, 2.5)
# Looking at the middle of the second doorway (20, 8) past the first (x 10, z 4 to 6), slightly down.
CAMERA_ROTATION = (4.0, 73.0, 0.0)
DOORS = ((4.0, 6.0), (7.0, 9.0))


def box(name, center, size, material, extra=()):
    return ["gameobject " + name, "  position %g %g %g" % tuple(center), "  scale %g %g %g" % tuple(size), "  meshfilter cube",
            "  meshrenderer " + material] + list(extra)


def rooms_text():
    lines = ["gameobject Main Camera", "  position %g %g %g" % CAMERA, "  rotation %g %g %g" % CAMERA_ROTATION,
             "  camera fov 60 near 0.3 far 100 clear 2 background 0.3 0.4 0.6 1", "  script EndToEndScripts.dll OcclusionTour",
             "gameobject Sun", "  rotation 50 -30 0", "  light directional color 1 1 1 1 intensity 0.6",
             "rendersettings", "  ambient 0.35 0.35 0.35 1",
             "texture White", "  size 1 1", "  color 255 255 255 255"]
    for name, color in (("Wall", (0.8, 0.78, 0.72)), ("Floor", (0.45, 0.42, 0.4)), ("Door", (0.5, 0.25, 0.1)),
                        ("Crate0", (0.85, 0.3, 0.2)), ("Crate1", (0.2, 0.7, 0.3)), ("Crate2", (0.25, 0.35, 0.9))):
        lines += ["material " + name, "  shader Diffuse.shader", "  color _Color %g %g %g 1" % color, "  texture _MainTex White"]
    static = ["  static"]
    lines += box("Floor", (15.0, -0.1, 5.0), (30.4, 0.2, 10.4), "Floor", static)
    lines += box("WallWest", (-0.1, 1.5, 5.0), (0.2, 3.0, 10.4), "Wall", static)
    lines += box("WallEast", (30.1, 1.5, 5.0), (0.2, 3.0, 10.4), "Wall", static)
    lines += box("WallSouth", (15.0, 1.5, -0.1), (30.0, 3.0, 0.2), "Wall", static)
    lines += box("WallNorth", (15.0, 1.5, 10.1), (30.0, 3.0, 0.2), "Wall", static)
    for w, (z0, z1) in enumerate(DOORS):
        x = 10.0 * (w + 1)
        lines += box("Inner%dLow" % w, (x, 1.5, z0 / 2), (0.2, 3.0, z0), "Wall", static)
        lines += box("Inner%dHigh" % w, (x, 1.5, (z1 + 10.0) / 2), (0.2, 3.0, 10.0 - z1), "Wall", static)
        lines += box("Inner%dLintel" % w, (x, 2.6, (z0 + z1) / 2), (0.2, 0.8, z1 - z0), "Wall", static)
    for room in range(3):
        for k in range(25):
            x = 10.0 * room + 1.4 + 1.8 * (k % 5)
            z = 1.4 + 1.8 * (k // 5)
            lines += box("Crate%d_%d" % (room, k), (x, 0.4, z), (0.8, 0.8, 0.8), "Crate%d" % room, ["  static occludee"])
        x0 = 0.0 if room == 0 else 10.0 * room + 0.1
        x1 = 30.0 if room == 2 else 10.0 * (room + 1) - 0.1
        lines += ["gameobject Room%d" % room, "  position %g 1.5 5" % ((x0 + x1) / 2),
                  "  occlusionarea size %g 2.8 10" % (x1 - x0)]
    z0, z1 = DOORS[1]
    lines += ["gameobject Doorway", "  position 20 1.1 %g" % ((z0 + z1) / 2), "  occlusionportal size 0.2 2.2 %g" % (z1 - z0)]
    lines += box("Door", (20.0, 1.1, 14.0), (0.2, 2.2, z1 - z0), "Door")
    lines += ["occlusion cellsize 2"]
    return "\n".join(lines) + "\n"


def counts(log):
    found = {}
    for m in re.finditer(r"OcclusionTour: (\w+ \w+) seen (\d+) room0 (\d+) room1 (\d+) room2 (\d+)", log):
        found[m.group(1)] = tuple(int(v) for v in m.group(2, 3, 4, 5))
    return found


def check(log_path, folder):
    failures = []
    seen = counts(open(log_path, errors="replace").read())
    for what in ("open on", "open off", "closed on", "closed off"):
        if what not in seen:
            failures.append("the log has no count for " + what)
    pictures = {}
    for name in ("open_on", "open_off", "closed_on", "closed_off"):
        path = os.path.join(folder, name + ".png")
        if not os.path.exists(path):
            failures.append("no picture " + name)
        else:
            pictures[name] = np.rint(rc.read_png(path)[..., :3] * 255).astype(int)
    for state in ("open", "closed"):
        on, off = pictures.get(state + "_on"), pictures.get(state + "_off")
        if on is not None and off is not None:
            if on.shape != off.shape:
                failures.append("%s: the pictures differ in size" % state)
            else:
                differing = int(np.any(on != off, axis=2).sum())
                if differing:
                    failures.append("%s: %d pixels differ with occlusion culling on and off" % (state, differing))
    if "open_on" in pictures and "closed_on" in pictures and pictures["open_on"].shape == pictures["closed_on"].shape:
        if not np.any(pictures["open_on"] != pictures["closed_on"]):
            failures.append("the shut door does not show")
    if not failures:
        open_on, open_off, closed_on, closed_off = (seen[w] for w in ("open on", "open off", "closed on", "closed off"))
        print("visible crates (all, room 0, 1, 2): open on %s off %s, closed on %s off %s" % (open_on, open_off, closed_on, closed_off))
        if not open_on[0] < open_off[0]:
            failures.append("occlusion culling hides no crate: %d on, %d off" % (open_on[0], open_off[0]))
        if open_on[1] != open_off[1]:
            failures.append("the camera's own room shows %d crates with occlusion culling, %d without" % (open_on[1], open_off[1]))
        if open_on[3] == 0:
            failures.append("no crate of room 2 shows through the open doorways")
        if closed_on[3] != 0:
            failures.append("%d crates of room 2 are drawn behind the shut door" % closed_on[3])
        if closed_off[3] == 0:
            failures.append("the frustum alone takes no crate of room 2: the door test shows nothing")
        if not closed_on[0] < open_on[0]:
            failures.append("shutting the door hides nothing more")
    for f in failures:
        print(f)
    return 1 if failures else 0


def main():
    if sys.argv[1] == "rooms":
        with open(os.path.join(sys.argv[2], "rooms.scene"), "w") as f:
            f.write(rooms_text())
        return 0
    if sys.argv[1] == "check":
        return check(sys.argv[2], sys.argv[3])
    sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
