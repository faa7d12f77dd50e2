#!/usr/bin/python3
"""Reference answers of the kit's query tests, from plain geometry with numpy.

The scene: boxes and spheres given on standard input ("box name cx cy cz hx hy hz", "sphere name cx cy cz r"),
then queries, one answer line each on standard output:
  ray ox oy oz dx dy dz maxdist     -> "name distance px py pz" of the nearest hit, or "miss"
  overlap cx cy cz r                -> the names of the shapes the sphere touches, sorted, or "none"
  sweep cx cy cz r dx dy dz dist    -> "name distance" of the first shape the moving sphere touches, or "miss"
"""
import sys

import numpy as np


def ray_box(o, d, c, h):
    lo, hi = c - h, c + h
    t0, t1 = 0.0, np.inf
    for a in range(3):
        if abs(d[a]) < 1e-30:
            if o[a] < lo[a] or o[a] > hi[a]:
                return None
            continue
        ta, tb = sorted(((lo[a] - o[a]) / d[a], (hi[a] - o[a]) / d[a]))
        t0, t1 = max(t0, ta), min(t1, tb)
        if t0 > t1:
            return None
    return t0


def ray_sphere(o, d, c, r):
    oc = o - c
    b = np.dot(oc, d)
    disc = b * b - (np.dot(oc, oc) - r * r)
    if disc < 0:
        return None
    t = -b - np.sqrt(disc)
    return t if t >= 0 else None


def distance_to(p, shape):
    kind, c, size = shape
    if kind == "box":
        q = np.abs(p - c) - size
        return np.linalg.norm(np.maximum(q, 0.0))
    return max(np.linalg.norm(p - c) - size, 0.0)


def main():
    shapes = {}
    out = []
    for line in sys.stdin.read().splitlines():
        w = line.split()
        if not w:
            continue
        if w[0] == "box":
            shapes[w[1]] = ("box", np.array(w[2:5], float), np.array(w[5:8], float))
        elif w[0] == "sphere":
            shapes[w[1]] = ("sphere", np.array(w[2:5], float), float(w[5]))
        elif w[0] == "ray":
            o, d, maxdist = np.array(w[1:4], float), np.array(w[4:7], float), float(w[7])
            d = d / np.linalg.norm(d)
            best = None
            for name, (kind, c, size) in shapes.items():
                t = ray_box(o, d, c, size) if kind == "box" else ray_sphere(o, d, c, size)
                if t is not None and t <= maxdist and (best is None or t < best[1]):
                    best = (name, t)
            if best is None:
                out.append("miss")
            else:
                p = o + d * best[1]
                out.append("%s %.6f %.6f %.6f %.6f" % (best[0], best[1], p[0], p[1], p[2]))
        elif w[0] == "overlap":
            c, r = np.array(w[1:4], float), float(w[4])
            names = sorted(n for n, s in shapes.items() if distance_to(c, s) <= r)
            out.append(" ".join(names) if names else "none")
        elif w[0] == "sweep":
            c, r, d, dist = np.array(w[1:4], float), float(w[4]), np.array(w[5:8], float), float(w[8])
            d = d / np.linalg.norm(d)
            best = None
            for name, s in shapes.items():
                ts = np.linspace(0.0, dist, 20001)
                touching = [t for t in ts if distance_to(c + d * t, s) <= r]
                if not touching:
                    continue
                lo, hi = max(touching[0] - dist / 20000, 0.0), touching[0]
                for _ in range(60):
                    mid = 0.5 * (lo + hi)
                    lo, hi = (lo, mid) if distance_to(c + d * mid, s) <= r else (mid, hi)
                if best is None or hi < best[1]:
                    best = (name, hi)
            out.append("miss" if best is None else "%s %.6f" % best)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
