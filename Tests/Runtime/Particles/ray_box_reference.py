#!/usr/bin/python3
"""Where segments first enter axis-aligned boxes, by the slab method in numpy.

Reads lines "ax ay az bx by bz" (a segment from a to b) after a first line listing the boxes as
"cx cy cz hx hy hz ..." (centre and half-extents of each), and prints for each segment
"hit px py pz nx ny nz" at the nearest entry point with the outward normal of the face entered, or "miss".
"""
import sys

import numpy as np


def main():
    lines = [l for l in sys.stdin.read().splitlines() if l.strip()]
    values = np.array([float(v) for v in lines[0].split()]).reshape(-1, 6)
    for line in lines[1:]:
        a, b = np.array([float(v) for v in line.split()]).reshape(2, 3)
        d = b - a
        best = None
        for box in values:
            lo, hi = box[:3] - box[3:], box[:3] + box[3:]
            with np.errstate(divide="ignore", invalid="ignore"):
                t1, t2 = (lo - a) / d, (hi - a) / d
            near, far = np.minimum(t1, t2), np.maximum(t1, t2)
            t_enter, axis = np.max(near), int(np.argmax(near))
            if t_enter <= np.min(far) and 0.0 <= t_enter <= 1.0:
                if best is None or t_enter < best[0]:
                    n = np.zeros(3)
                    n[axis] = -np.sign(d[axis])
                    best = (t_enter, a + d * t_enter, n)
        if best is None:
            print("miss")
        else:
            print("hit %.7f %.7f %.7f %g %g %g" % (tuple(best[1]) + tuple(best[2])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
