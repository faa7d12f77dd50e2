#!/usr/bin/env python3
"""Closed-form times to impact for the obstacle avoidance: each input line is
  circle H px pz r vx vz vcx vcz cx cz cr cvx cvz w      (agent, candidate, current velocity, circle)
  segment H px pz vx vz ax az bx bz                      (agent, candidate, wall a-b)
  scene H px pz r vx vz n (cx cz cr cvx cvz)*n           (the chosen velocity against static-or-moving circles)
and the output line is the time to impact within the horizon H: for a circle the first root of
|s - v t| = R (np.roots), half the exit time when the two already overlap; for a wall twice the ray's
time to the segment (np.linalg.solve), 0 into a touched wall; for a scene the smallest distance between
the agent moving at v and every circle over the horizon minus the radii, and the first time they touch (the horizon when
never), by numpy over 2001 instants."""
import sys

import numpy as np


def circle_toi(h, p, r, v, vc, c, cr, cv, w):
    vab = v - (vc + (cv - vc) * w)
    if vab @ vab < 1e-4:
        return h
    s = c - p
    R = r + cr
    roots = np.roots([vab @ vab, -2 * (vab @ s), s @ s - R * R])
    roots = roots[np.abs(roots.imag) < 1e-9].real if np.iscomplexobj(roots) else roots
    if len(roots) < 2:
        return h
    t1, t2 = sorted(roots)
    if t1 < 0 < t2:
        t1 = -0.5 * t1
    return t1 if 0 <= t1 < h else h


def segment_toi(h, p, v, a, b):
    e = b - a
    t = np.clip((p - a) @ e / (e @ e), 0, 1)
    if np.sum((a + e * t - p) ** 2) < 1e-4:
        # Touched: moving to the wall's open side is free, anything else hits at once.
        return h if e[1] * v[0] - e[0] * v[1] > 0 else 0.0
    m = np.array([[v[0], -e[0]], [v[1], -e[1]]])
    if abs(np.linalg.det(m)) < 1e-9:
        return h
    tt, u = np.linalg.solve(m, a - p)
    if tt < 0 or u < 0 or u > 1:
        return h
    return min(h, 2 * tt)


def main():
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        x = list(map(float, f[1:]))
        if f[0] == "circle":
            h, px, pz, r, vx, vz, vcx, vcz, cx, cz, cr, cvx, cvz, w = x
            print("%.9g" % circle_toi(h, np.array([px, pz]), r, np.array([vx, vz]), np.array([vcx, vcz]), np.array([cx, cz]), cr,
                                      np.array([cvx, cvz]), w))
        elif f[0] == "segment":
            h, px, pz, vx, vz, ax, az, bx, bz = x
            print("%.9g" % segment_toi(h, np.array([px, pz]), np.array([vx, vz]), np.array([ax, az]), np.array([bx, bz])))
        elif f[0] == "scene":
            h, px, pz, r, vx, vz, n = x[:7]
            ts = np.linspace(0, h, 2001)
            gap, first = np.inf, h
            for k in range(int(n)):
                cx, cz, cr, cvx, cvz = x[7 + 5 * k:12 + 5 * k]
                d = np.hypot((px + vx * ts) - (cx + cvx * ts), (pz + vz * ts) - (cz + cvz * ts)) - r - cr
                gap = min(gap, float(np.min(d)))
                hit = np.nonzero(d < 0)[0]
                if len(hit):
                    first = min(first, float(ts[hit[0]]))
            print("%.9g %.9g" % (gap, first))


main()
