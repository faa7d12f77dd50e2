#!/usr/bin/python3
"""Reference answers of the collision-mesh tests, written without the engine's code. Numbers are read
from standard input as whitespace-separated text and written the same way.

  collision_reference.py weld     n x y z ... m i ...   -> kept count, kept positions, remap, rewritten
                                                           indices (numpy: first occurrence of each
                                                           exactly equal position)
  collision_reference.py buckets  lines "T x y z ..."    -> per line, the welding hash bucket of each
                                                           position in a table of T buckets
  collision_reference.py hull     n x y z ...           -> the volume of the points' convex hull (qhull)
  collision_reference.py rays     n x y z ... t a b c ... r ox oy oz dx dy dz ...
                                                        -> per ray the distance to the nearest triangle
                                                           it crosses (Moller-Trumbore), or -1
"""
import struct
import sys

import numpy as np
from scipy.spatial import ConvexHull


def read_numbers():
    return sys.stdin.read().split()


def take(values, at, count):
    return values[at:at + count], at + count


def weld(values):
    n = int(values[0])
    p = np.array([float(v) for v in values[1:1 + 3 * n]], dtype=np.float32).reshape(n, 3)
    m = int(values[1 + 3 * n])
    idx = np.array([int(v) for v in values[2 + 3 * n:2 + 3 * n + m]], dtype=np.int64)
    # Positions as rows of bit patterns: equal rows are exactly equal floats (no zeros or NaNs here).
    rows = p.view(np.uint32)
    _, first, inverse = np.unique(rows, axis=0, return_index=True, return_inverse=True)
    order = np.argsort(first)          # distinct positions by first occurrence
    rank = np.empty_like(order)
    rank[order] = np.arange(len(order))
    remap = rank[inverse.reshape(-1)]
    kept = p[np.sort(first)]
    out = [str(len(kept))]
    out += ["%.9g" % v for v in kept.reshape(-1)]
    out += [str(v) for v in remap]
    out += [str(v) for v in remap[idx]]
    print(" ".join(out))


def bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def buckets(values):
    for line in sys.stdin.read().splitlines():
        numbers = line.split()
        if not numbers:
            continue
        table = int(numbers[0])
        out = []
        for k in range((len(numbers) - 1) // 3):
            x, y, z = (float(v) for v in numbers[1 + 3 * k:4 + 3 * k])
            h = (bits(x) + 11 * bits(y) - 17 * bits(z)) & 0xFFFFFFFF & 0x7FFFFFFF
            out.append(str((h ^ (h >> 22) ^ (h >> 12)) & (table - 1)))
        print(" ".join(out))


def hull(values):
    n = int(values[0])
    p = np.array([float(v) for v in values[1:1 + 3 * n]]).reshape(n, 3)
    print("%.9g" % ConvexHull(p).volume)


def rays(values):
    at = 0
    n = int(values[at]); at += 1
    p = np.array([float(v) for v in values[at:at + 3 * n]]).reshape(n, 3); at += 3 * n
    t = int(values[at]); at += 1
    tri = np.array([int(v) for v in values[at:at + 3 * t]]).reshape(t, 3); at += 3 * t
    r = int(values[at]); at += 1
    out = []
    a, b, c = p[tri[:, 0]], p[tri[:, 1]], p[tri[:, 2]]
    e1, e2 = b - a, c - a
    for k in range(r):
        o = np.array([float(v) for v in values[at:at + 3]]); at += 3
        d = np.array([float(v) for v in values[at:at + 3]]); at += 3
        d = d / np.linalg.norm(d)
        h = np.cross(d, e2)
        det = np.einsum("ij,ij->i", e1, h)
        ok = np.abs(det) > 1e-12
        inv = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
        s = o - a
        u = np.einsum("ij,ij->i", s, h) * inv
        q = np.cross(s, e1)
        v = (q @ d) * inv
        dist = np.einsum("ij,ij->i", e2, q) * inv
        hit = ok & (u >= 0) & (v >= 0) & (u + v <= 1) & (dist > 0)
        out.append("%.9g" % (dist[hit].min() if hit.any() else -1.0))
    print(" ".join(out))


if __name__ == "__main__":
    if sys.argv[1] == "buckets":
        buckets(None)
    else:
        {"weld": weld, "hull": hull, "rays": rays}[sys.argv[1]](read_numbers())
