#!/usr/bin/env python3
"""Checks the frame of the particle lanes level (ParticleLevelTests.cpp) against the particles its script logged.

  particle_lanes_check.py <png> <log> <frame>

The level's camera is orthographic (size 3) at x 0, y 1, looking along +z over a black background. Each lane
is a particle system with one particle of start size 0.3 moving up, drawn in its vertex colour (white unless
a module colours it); for each lane the script logged in that frame ("ParticleLaneLog: frame F <lane> at x y
z velocity ... rotation r size s") the screenshot must show, at its place, the shape its renderer mode and
modules give, filled with its colour, and around it the background; no pixel away from every shape may be
lit. The shapes:

- a billboard (Plain and the motion lanes): a square of side 0.3 centred on the particle;
- stretched, length scale 2: a strip 0.3 wide from the particle back (down) along its velocity for 0.3 x 2;
- horizontal: a square lying in the world's x-z plane, seen edge-on: nothing;
- vertical: a square facing the camera whose corners lie half the size from the particle (side 0.3 x 0.707);
- by speed at 2 m/s, colour from red to blue and size from 1 to 3 over 0 to 4 m/s: a purple square of side
  0.6;
- the rotation module: a square of side 0.3 turned clockwise on the screen by the logged rotation;
- the texture sheet of two tiles (red, then green), frames 0.25 and 0.75: the first and the second tile.
  The texture is filtered towards the neighbouring texel away from the tile's middle, so over the middle
  40% of the square the tile's channel must be at least 80% lit and the others at most 20%.

Prints what does not match and exits 1.
"""

import math
import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_check import read_png  # noqa: E402

ORTHO_SIZE = 3.0
CAMERA = (0.0, 1.0)
SIZE = 0.3
WHITE = (255.0, 255.0, 255.0)
# A shape's edge pixels may be partly covered; colours are 8-bit blends.
EDGE = 1.5
COLOR_TOLERANCE = 3.0

# Lane: half width and half height in metres, the centre's offset from the particle along y, the colour, the
# share of the shape (around its middle) that must show that colour; a sheet's tile is its one lit channel.
LANES = {
    "Plain": (SIZE / 2, SIZE / 2, 0.0, WHITE, 1.0),
    "Stretched": (SIZE / 2, SIZE, -SIZE, WHITE, 1.0),
    "Flat": None,
    "Upright": (SIZE * math.sqrt(0.5) / 2, SIZE * math.sqrt(0.5) / 2, 0.0, WHITE, 1.0),
    "BySpeed": (SIZE, SIZE, 0.0, (127.5, 0.0, 127.5), 1.0),
    "Spun": (SIZE / 2, SIZE / 2, 0.0, WHITE, 1.0),
    "SheetFirst": (SIZE / 2, SIZE / 2, 0.0, (255.0, 0.0, 0.0), 0.4),
    "SheetSecond": (SIZE / 2, SIZE / 2, 0.0, (0.0, 255.0, 0.0), 0.4),
    "Limited": (SIZE / 2, SIZE / 2, 0.0, WHITE, 1.0),
    "Pushed": (SIZE / 2, SIZE / 2, 0.0, WHITE, 1.0),
    "Carried": (SIZE / 2, SIZE / 2, 0.0, WHITE, 1.0),
}


def main():
    png, log, frame = sys.argv[1], sys.argv[2], int(sys.argv[3])
    image = read_png(png)[:, :, :3] * 255.0
    height, width = image.shape[:2]
    scale = height / (2.0 * ORTHO_SIZE)
    lit = np.any(image > COLOR_TOLERANCE, axis=-1)
    ys, xs = np.mgrid[0:height, 0:width]
    xs = xs + 0.5
    ys = ys + 0.5
    line = re.compile(r"ParticleLaneLog: frame %d (\w+) at (\S+) (\S+) \S+ velocity \S+ \S+ \S+ rotation (\S+)" % frame)
    failures = []
    seen = set()
    near_any = np.zeros((height, width), dtype=bool)
    for match in line.finditer(open(log, errors="replace").read()):
        lane, x, y, rotation = match.group(1), float(match.group(2)), float(match.group(3)), float(match.group(4))
        seen.add(lane)
        if lane not in LANES:
            failures.append("unknown lane %s" % lane)
            continue
        if LANES[lane] is None:
            continue
        half_x, half_y, offset, color, core = LANES[lane]
        cx = width / 2.0 + (x - CAMERA[0]) * scale
        cy = height / 2.0 - (y + offset - CAMERA[1]) * scale
        # Into the shape's own axes: screen y grows downwards, so a clockwise turn on the screen is a turn by
        # +rotation in these coordinates.
        c, s = math.cos(rotation), math.sin(rotation)
        dx, dy = xs - cx, ys - cy
        u = c * dx + s * dy
        v = -s * dx + c * dy
        distance = np.maximum(np.abs(u) - half_x * scale, np.abs(v) - half_y * scale)
        near_any |= distance < EDGE
        inside = distance < -EDGE
        if not inside.any():
            failures.append("%s: its shape is not on the screen" % lane)
            continue
        unlit = inside & ~lit
        if unlit.any():
            py, px = np.argwhere(unlit)[0]
            failures.append("%s: pixel (%d, %d) inside its shape is not drawn (%d such pixels)" % (lane, px, py, unlit.sum()))
        middle = np.maximum(np.abs(u) - core * half_x * scale, np.abs(v) - core * half_y * scale) < -EDGE
        if core < 1.0:
            channel = int(np.argmax(color))
            others = [k for k in range(3) if k != channel]
            wrong = middle & ((image[:, :, channel] < 0.8 * 255) | np.any(image[:, :, others] > 0.2 * 255, axis=-1))
        else:
            wrong = middle & np.any(np.abs(image - np.array(color)) > COLOR_TOLERANCE, axis=-1)
        if wrong.any():
            py, px = np.argwhere(wrong)[0]
            failures.append("%s: pixel (%d, %d) is %s, not %s (%d pixels wrong)" % (lane, px, py, image[py, px].round(), color, wrong.sum()))
    missing = sorted(set(LANES) - seen)
    if missing:
        failures.append("the log holds no particle of %s in frame %d" % (", ".join(missing), frame))
    stray = ~near_any & lit
    if stray.any():
        py, px = np.argwhere(stray)[0]
        failures.append("pixel (%d, %d) is lit (%s) away from every shape (%d such pixels)" % (px, py, image[py, px].round(), stray.sum()))
    for failure in failures:
        print(failure)
    print("%d lanes checked" % len(seen))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
