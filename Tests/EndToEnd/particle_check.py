#!/usr/bin/env python3
"""Checks the frame of the particle rest level (ParticleLevelTests.cpp) against the particles its script logged.

  particle_check.py <png> <log> <frame>

The level's camera is orthographic (size 3) at x 0, y 1, looking along +z over a black background; its drops
are flat squares of their vertex colour, of start size 0.4 and white, coloured by a gradient from red at
birth to blue at death and sized by a line from 0.5 to 1.5 of the start size over their life. For each
particle the script logged in that frame ("ParticleRest: frame F particle i at x y z life l of s") the
screenshot must show, at its place, a square of the size its age gives, filled with the colour its age
gives, and around it the background (where no other square is near); no pixel away from every square may
be lit. Prints what does not match and exits 1.
"""

import os
import re
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_check import read_png  # noqa: E402

ORTHO_SIZE = 3.0
CAMERA = (0.0, 1.0)
START_SIZE = 0.4
BIRTH = np.array([255.0, 0.0, 0.0])
DEATH = np.array([0.0, 0.0, 255.0])
# A square's edge pixels may be partly covered, and the drawn colour is the gradient's 8-bit blend.
EDGE = 1.5
COLOR_TOLERANCE = 3.0


def main():
    png, log, frame = sys.argv[1], sys.argv[2], int(sys.argv[3])
    image = read_png(png)[:, :, :3] * 255.0
    height, width = image.shape[:2]
    scale = height / (2.0 * ORTHO_SIZE)
    line = re.compile(r"ParticleRest: frame %d particle (\d+) at (\S+) (\S+) (\S+) life (\S+) of (\S+)" % frame)
    squares = []
    for match in line.finditer(open(log, errors="replace").read()):
        x, y, life, start = float(match.group(2)), float(match.group(3)), float(match.group(5)), float(match.group(6))
        age = (start - life) / start
        squares.append({
            "index": int(match.group(1)),
            "centre": (width / 2.0 + (x - CAMERA[0]) * scale, height / 2.0 - (y - CAMERA[1]) * scale),
            "half": START_SIZE * (0.5 + age) * scale / 2.0,
            "color": BIRTH * (1.0 - age) + DEATH * age,
        })
    if not squares:
        print("the log holds no particles of frame %d" % frame)
        return 1
    ys, xs = np.mgrid[0:height, 0:width]
    xs = xs + 0.5
    ys = ys + 0.5
    failures = []
    near_any = np.zeros((height, width), dtype=bool)
    for s in squares:
        distance = np.maximum(np.abs(xs - s["centre"][0]), np.abs(ys - s["centre"][1]))
        s["distance"] = distance
        near_any |= distance < s["half"] + EDGE
    for s in squares:
        inside = s["distance"] < s["half"] - EDGE
        if not inside.any():
            failures.append("particle %d: its square is not on the screen" % s["index"])
            continue
        wrong = inside & np.any(np.abs(image - s["color"]) > COLOR_TOLERANCE, axis=-1)
        if wrong.any():
            y, x = np.argwhere(wrong)[0]
            failures.append("particle %d: pixel (%d, %d) inside its square is %s, not %s (%d pixels wrong)"
                            % (s["index"], x, y, image[y, x].round(), s["color"].round(), wrong.sum()))
        others = np.zeros((height, width), dtype=bool)
        for o in squares:
            if o is not s:
                others |= o["distance"] < o["half"] + 2 * EDGE
        ring = (s["distance"] >= s["half"] + EDGE) & (s["distance"] < s["half"] + 3 * EDGE) & ~others
        lit = ring & np.any(image > COLOR_TOLERANCE, axis=-1)
        if lit.any():
            y, x = np.argwhere(lit)[0]
            failures.append("particle %d: pixel (%d, %d) just outside its square is lit (%s): the square is larger than its age gives"
                            % (s["index"], x, y, image[y, x].round()))
    stray = ~near_any & np.any(image > COLOR_TOLERANCE, axis=-1)
    if stray.any():
        y, x = np.argwhere(stray)[0]
        failures.append("pixel (%d, %d) is lit (%s) away from every particle (%d such pixels)" % (x, y, image[y, x].round(), stray.sum()))
    for failure in failures:
        print(failure)
    print("%d particles checked" % len(squares))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
