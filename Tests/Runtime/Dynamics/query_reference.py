#!/usr/bin/python3
"""Reference answers of the physics manager's scene queries, from numpy's geometry alone.

Standard input: shape lines, then query lines; one answer line per query on standard output.
  box NAME LAYER cx cy cz hx hy hz      an axis-aligned box (centre, half extents) on a layer
  sphere NAME LAYER cx cy cz r
  ray ox oy oz dx dy dz maxdist mask    -> "NAME:distance:px:py:pz:nx:ny:nz ..." every hit, nearest first
  overlap cx cy cz r mask               -> "NAME ..." the shapes the sphere really overlaps, sorted
  capsule ax ay az bx by bz r dx dy dz maxdist mask
                                        -> "NAME:distance" of the first shape the swept capsule touches
"""
import sys

import numpy as np

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from collider_reference import ray_box, ray_sphere  # noqa: E402


def shape_distances(shape, points):
    """Distances of an array of points (n x 3) from the shape."""
    kind, _, _, c, size = shape
    if kind == "box":
        q = np.clip(points, c - size, c + size)
        return np.linalg.norm(points - q, axis=1)
    return np.maximum(np.linalg.norm(points - c, axis=1) - size, 0.0)


def shape_distance(shape, p):
    return shape_distances(shape, np.asarray(p, dtype=float).reshape(1, 3))[0]


SEGMENT_STEPS = np.linspace(0.0, 1.0, 401)


def segment_distance(shape, a, b):
    return shape_distances(shape, a + np.outer(SEGMENT_STEPS, b - a)).min()


def in_mask(shape, mask):
    return (mask >> shape[2]) & 1


def main():
    shapes = []
    for line in sys.stdin:
        w = line.split()
        if not w:
            continue
        f = lambda i, n: np.array([float(x) for x in w[i:i + n]])
        if w[0] == "box":
            shapes.append(("box", w[1], int(w[2]), f(3, 3), f(6, 3)))
        elif w[0] == "sphere":
            shapes.append(("sphere", w[1], int(w[2]), f(3, 3), float(w[6])))
        elif w[0] == "ray":
            o, d, maxdist, mask = f(1, 3), f(4, 3), float(w[7]), int(w[8])
            d = d / np.linalg.norm(d)
            hits = []
            for s in shapes:
                if not in_mask(s, mask):
                    continue
                hit = ray_box(o, d, s[3], s[4], maxdist) if s[0] == "box" else ray_sphere(o, d, s[3], s[4], maxdist)
                if hit is not None:
                    hits.append((hit[0], s[1], hit[1], hit[2]))
            hits.sort(key=lambda x: x[0])
            print(" ".join(":".join([name, repr(t)] + [repr(x) for x in p] + [repr(x) for x in n]) for t, name, p, n in hits) or "none")
        elif w[0] == "overlap":
            c, r, mask = f(1, 3), float(w[4]), int(w[5])
            names = sorted(s[1] for s in shapes if in_mask(s, mask) and shape_distance(s, c) <= r)
            print(" ".join(names) or "none")
        elif w[0] == "capsule":
            a, b, r, d, maxdist, mask = f(1, 3), f(4, 3), float(w[7]), f(8, 3), float(w[11]), int(w[12])
            best = None
            for s in shapes:
                if not in_mask(s, mask):
                    continue
                touches = lambda t: segment_distance(s, a + d * t, b + d * t) <= r
                if not touches(maxdist):
                    # Passed through: the first touch lies before the end; march to find a touching span.
                    ts = [t for t in np.linspace(0.0, maxdist, 4001) if touches(t)]
                    if not ts:
                        continue
                    hi = ts[0]
                else:
                    hi = maxdist
                lo = 0.0
                if touches(lo):
                    continue
                for _ in range(60):
                    mid = 0.5 * (lo + hi)
                    lo, hi = (lo, mid) if touches(mid) else (mid, hi)
                if best is None or hi < best[0]:
                    best = (hi, s[1])
            print("none" if best is None else "%s:%r" % (best[1], best[0]))


if __name__ == "__main__":
    main()
