#!/usr/bin/python3
"""Reference answers of the mesh and wheel collider tests, written without the engine's code.

  mesh_wheel_reference.py layouts  -> one line per stored collider, "name order hexbytes", from struct
  mesh_wheel_reference.py tire     -> for each line "es ev as av k s1 s2 ..." on standard input, the tire
                                      function at each slip: rising as v*u*(2-u) (u = s/es) to the
                                      extremum, a smoothstep to the asymptote, flat beyond, times k, odd
  mesh_wheel_reference.py texcoord -> small UV-mapped meshes under a position and scale, and rays at
                                      random points of them: the nearest triangle each ray crosses
                                      (Moller-Trumbore over the mesh as given, no welding), its (u, v) and
                                      the texture coordinates interpolated from both UV channels
"""
import struct
import sys

import numpy as np


def layouts():
    for order, name in (("<", "little"), (">", "big")):
        # Component part (m_GameObject file 0, path 0); collider part (m_Material file 7, m_IsTrigger 1,
        # m_Enabled 0, two bytes of alignment); m_SmoothSphereCollisions 1, m_Convex 0, alignment,
        # m_Mesh (file 9, path 0).
        mesh = struct.pack(order + "iiii??xx??xxii", 0, 0, 7, 0, True, False, True, False, 9, 0)
        # Component part; m_Center, m_Radius, m_SuspensionDistance, m_SuspensionSpring (spring, damper,
        # targetPosition), m_Mass, the forward and sideways curves (five floats each), m_Enabled,
        # alignment. No material, no trigger flag.
        wheel = struct.pack(order + "ii3fff3ff5f5f?xxx", 0, 0, 0.5, -0.25, 1.0, 0.4, 0.3, 35000.0, 4500.0, 0.5, 20.0,
                            0.4, 1.0, 0.8, 0.5, 2.0, 1.0, 20000.0, 2.0, 10000.0, 0.5, False)
        print("mesh", name, mesh.hex())
        print("wheel", name, wheel.hex())


def tire_function(es, ev, as_, av, k, s):
    s = np.asarray(s, dtype=np.float64)
    a = np.abs(s)
    with np.errstate(divide="ignore", invalid="ignore"):
        u = a / es
        rising = ev * u * (2.0 - u)
        v = (a - es) / (as_ - es)
        easing = ev + (av - ev) * v * v * (3.0 - 2.0 * v)
    value = np.where(a < es, rising, np.where(a < as_, easing, av))
    return np.sign(s) * value * k


def tire():
    for line in sys.stdin:
        numbers = [float(x) for x in line.split()]
        if not numbers:
            continue
        es, ev, as_, av, k = numbers[:5]
        print(" ".join("%.9g" % v for v in tire_function(es, ev, as_, av, k, numbers[5:])))


def ray_triangle(origin, direction, a, b, c):
    """Distance and (u, v) of the ray's crossing of triangle (a, b, c), both sides; None when it misses."""
    e1, e2 = b - a, c - a
    p = np.cross(direction, e2)
    det = e1.dot(p)
    if abs(det) < 1e-12:
        return None
    s = origin - a
    u = s.dot(p) / det
    q = np.cross(s, e1)
    v = direction.dot(q) / det
    t = e2.dot(q) / det
    if u < 0 or v < 0 or u + v > 1 or t < 0:
        return None
    return t, u, v


def texcoord_cases():
    # A quad of two triangles with both channels.
    quad = dict(v=[(-1, 0, -1), (1, 0, -1), (-1, 0, 1), (1, 0, 1)], t=[(0, 2, 1), (1, 2, 3)],
                uv0=[(0, 0), (1, 0), (0, 1), (1, 1)], uv1=[(0.5, 0.5), (0.75, 0.5), (0.5, 0.25), (0.75, 0.25)])
    # Three triangles at different heights whose corners repeat positions with other UVs (seams the
    # collider welds away), and only the first channel.
    seams = dict(v=[(0, 0, 0), (2, 0.5, 0), (0, 0, 2), (2, 0.5, 0), (0, 0, 2), (2, 1, 2), (2, 0.5, 0), (2, 1, 2), (4, 0, 1)],
                 t=[(0, 2, 1), (3, 4, 5), (6, 7, 8)],
                 uv0=[(0, 0), (1, 0), (0, 1), (0.2, 0.3), (0.9, 0.1), (0.4, 0.8), (0.6, 0.6), (0.1, 0.9), (0.3, 0.2)])
    single = dict(v=[(0, 0, 0), (0, 0, 1), (1, 0.2, 0)], t=[(0, 1, 2)], uv0=[(0.1, 0.2), (0.9, 0.3), (0.4, 0.7)],
                  uv1=[(1, 1), (0, 1), (1, 0)])
    nouv = dict(v=quad["v"], t=quad["t"])
    # name, mesh, position, scale
    return [("quad", quad, (0, 0, 0), (1, 1, 1)),
            ("seams", seams, (3, 1, -2), (1, 1, 1)),
            ("flipped", seams, (0, 0, 0), (-1, 1, 1)),
            ("flipped-quad", quad, (1, 2, 3), (2, -1, 1.5)),
            ("single", single, (0, 0, 0), (2, 1, 0.5)),
            ("nouv", nouv, (0, 0, 0), (1, 1, 1))]


def texcoord():
    rng = np.random.default_rng(1234)
    for name, mesh, position, scale in texcoord_cases():
        position, scale = np.array(position, float), np.array(scale, float)
        local = np.array(mesh["v"], float)
        world = local * scale + position
        uv0 = np.array(mesh.get("uv0", []), float)
        uv1 = np.array(mesh.get("uv1", []), float)
        print("case", name, *position, *scale)
        for p in local:
            print("v", *p)
        for channel, uv in (("uv0", uv0), ("uv1", uv1)):
            for p in uv:
                print(channel, *p)
        for tri in mesh["t"]:
            print("t", *tri)
        for _ in range(24):
            # A point well inside a random triangle, looked at from above, tilted.
            tri = mesh["t"][rng.integers(len(mesh["t"]))]
            while True:
                bu, bv = rng.uniform(0.05, 0.9, 2)
                if bu + bv < 0.9:
                    break
            target = world[tri[0]] * (1 - bu - bv) + world[tri[1]] * bu + world[tri[2]] * bv
            direction = np.array([rng.uniform(-0.3, 0.3), -1.0, rng.uniform(-0.3, 0.3)])
            direction /= np.linalg.norm(direction)
            origin = target - direction * 6.0
            best = None
            for index, (a, b, c) in enumerate(mesh["t"]):
                found = ray_triangle(origin, direction, world[a], world[b], world[c])
                if found and (best is None or found[0] < best[1]):
                    best = (index, *found)
            index, _, u, v = best
            a, b, c = mesh["t"][index]

            def interpolate(uv):
                return uv[a] * (1 - u - v) + uv[b] * u + uv[c] * v if len(uv) else np.zeros(2)
            first = interpolate(uv0)
            second = interpolate(uv1) if len(uv1) else first
            print("ray", *origin, *direction, index, u, v, *first, *second)
        print("end")


if __name__ == "__main__":
    {"layouts": layouts, "tire": tire, "texcoord": texcoord}[sys.argv[1]]()
