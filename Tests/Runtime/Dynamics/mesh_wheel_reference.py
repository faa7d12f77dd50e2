#!/usr/bin/python3
"""Reference answers of the mesh and wheel collider tests, written without the engine's code.

  mesh_wheel_reference.py layouts  -> one line per stored collider, "name order hexbytes", from struct
  mesh_wheel_reference.py tire     -> for each line "es ev as av k s1 s2 ..." on standard input, the tire
                                      function at each slip: rising as v*u*(2-u) (u = s/es) to the
                                      extremum, a smoothstep to the asymptote, flat beyond, times k, odd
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


if __name__ == "__main__":
    {"layouts": layouts, "tire": tire}[sys.argv[1]]()
