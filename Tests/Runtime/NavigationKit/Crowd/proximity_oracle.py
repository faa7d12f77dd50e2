#!/usr/bin/env python3
"""Brute-force neighbours for the proximity grid: reads "cell CX CZ", "item ID MINX MINZ MAXX MAXZ" and
"query MINX MINZ MAXX MAXZ" lines and prints, per query, the sorted ids of the items whose covered cells
(numpy floor of the box corners over the cell size) meet the query's."""
import sys

import numpy as np


def cells(box, inv):
    lo = np.floor(np.array(box[:2], dtype=np.float32) * inv).astype(int)
    hi = np.floor(np.array(box[2:], dtype=np.float32) * inv).astype(int)
    return lo, hi


def main():
    inv = np.array([1.0, 1.0], dtype=np.float32)
    items = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        if f[0] == "cell":
            inv = np.float32(1.0) / np.array([float(f[1]), float(f[2])], dtype=np.float32)
        elif f[0] == "item":
            items.append((int(f[1]), cells(list(map(float, f[2:6])), inv)))
        elif f[0] == "query":
            qlo, qhi = cells(list(map(float, f[1:5])), inv)
            ids = sorted({i for i, (lo, hi) in items if np.all(lo <= qhi) and np.all(qlo <= hi)})
            print(" ".join(map(str, ids)))


main()
