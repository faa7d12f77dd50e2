#!/usr/bin/python3
"""Where a repaint's GUI projection must put points of a clip, written apart from the engine's code.

Input (text, one case per line):
  <corner x> <corner y> <scroll x> <scroll y> <target width> <target height> <16 matrix values row by row> <n> <x y> * n
The corner is the clip's screen position minus its render offset, already whole pixels. A local point p
of the clip lands on the target pixel matrix * (p + corner + scroll) with y growing downwards.
Output: one line per case with the normalized device x and y of every point.
"""
import sys

import numpy as np


def main(source, target):
    out = []
    for line in open(source):
        v = [float(x) for x in line.split()]
        if not v:
            continue
        corner = np.array(v[0:2])
        scroll = np.array(v[2:4])
        width, height = v[4], v[5]
        m = np.array(v[6:22]).reshape(4, 4)
        n = int(v[22])
        values = []
        for i in range(n):
            p = np.array(v[23 + 2 * i:25 + 2 * i])
            q = p + corner + scroll
            h = m @ np.array([q[0], q[1], 0.0, 1.0])
            x, y = h[0] / h[3], h[1] / h[3]
            values += [2.0 * x / width - 1.0, 1.0 - 2.0 * y / height]
        out.append(" ".join("%.9g" % x for x in values))
    open(target, "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
