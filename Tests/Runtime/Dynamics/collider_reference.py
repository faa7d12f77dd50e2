#!/usr/bin/python3
"""Reference answers of the collider tests, written without the engine's code.

  collider_reference.py layouts   -> one line per stored collider, "name order hexbytes", from struct
  collider_reference.py queries   -> for each query line on standard input, one answer line:
      box cx cy cz hx hy hz ray ox oy oz dx dy dz maxdist  -> "hit distance px py pz nx ny nz" or "miss"
      sphere cx cy cz r ray ox oy oz dx dy dz maxdist      -> the same
      box cx cy cz hx hy hz closest px py pz               -> "qx qy qz squareddistance"
"""
import struct
import sys

import numpy as np

# Component part: m_GameObject (file 0, path 0); collider part: m_Material (file 7, path 0), m_IsTrigger 1,
# m_Enabled 0, two bytes of alignment.
def collider_part(order):
    return struct.pack(order + "iiii??xx", 0, 0, 7, 0, True, False)


def layouts():
    for order, name in (("<", "little"), (">", "big")):
        box = collider_part(order) + struct.pack(order + "6f", 2.0, 4.0, 6.0, 0.5, -1.0, 1.5)
        sphere = collider_part(order) + struct.pack(order + "4f", 0.75, 1.0, 2.0, 3.0)
        capsule = collider_part(order) + struct.pack(order + "ffi3f", 0.25, 3.0, 2, -1.0, 0.0, 1.0)
        raycast = collider_part(order) + struct.pack(order + "4f", 0.0, 1.0, 0.0, 2.5)
        for label, data in (("box", box), ("sphere", sphere), ("capsule", capsule), ("raycast", raycast)):
            print(label, name, data.hex())


def ray_box(o, d, c, h, maxdist):
    lo, hi = c - h, c + h
    t0, t1 = 0.0, maxdist
    axis_in = None
    for a in range(3):
        if abs(d[a]) < 1e-30:
            if o[a] < lo[a] or o[a] > hi[a]:
                return None
            continue
        ta, tb = sorted(((lo[a] - o[a]) / d[a], (hi[a] - o[a]) / d[a]))
        if ta > t0:
            t0, axis_in = ta, a
        t1 = min(t1, tb)
        if t0 > t1:
            return None
    n = np.zeros(3)
    if axis_in is not None:
        n[axis_in] = -np.sign(d[axis_in])
    return t0, o + d * t0, n


def ray_sphere(o, d, c, r, maxdist):
    oc = o - c
    b = np.dot(oc, d)
    disc = b * b - (np.dot(oc, oc) - r * r)
    if disc < 0:
        return None
    t = -b - np.sqrt(disc)
    if t < 0 or t > maxdist:
        return None
    p = o + d * t
    return t, p, (p - c) / r


def queries():
    for line in sys.stdin:
        w = line.split()
        if not w:
            continue
        v = lambda i, n: np.array([float(x) for x in w[i:i + n]])
        if w[0] == "box" and w[7] == "closest":
            c, h, p = v(1, 3), v(4, 3), v(8, 3)
            q = np.clip(p, c - h, c + h)
            print(*q, np.dot(q - p, q - p))
            continue
        if w[0] == "box":
            c, h, rest = v(1, 3), v(4, 3), 8
            hit = lambda o, d, m: ray_box(o, d, c, h, m)
        else:
            c, r, rest = v(1, 3), float(w[4]), 6
            hit = lambda o, d, m: ray_sphere(o, d, c, r, m)
        o, d, m = v(rest, 3), v(rest + 3, 3), float(w[rest + 6])
        d = d / np.linalg.norm(d)
        result = hit(o, d, m)
        print("miss" if result is None else " ".join(str(x) for x in [result[0], *result[1], *result[2]]))


if __name__ == "__main__":
    layouts() if sys.argv[1] == "layouts" else queries()
