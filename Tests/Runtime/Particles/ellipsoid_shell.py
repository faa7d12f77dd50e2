#!/usr/bin/python3
"""Reads lines "x y z" of particle offsets from an ellipsoid emitter with half-extents (ax, ay, az) and
inner range m, and checks with scipy's Kolmogorov-Smirnov test that the cube of the relative radius is
uniform on [m, 1] and the direction uniform on the sphere (z of the unit offset uniform on [-1, 1]).

Usage: ellipsoid_shell.py <points file> ax ay az m
Prints "ok" and exits 0, or prints the failing statistic and exits 1."""
import sys

import numpy as np
from scipy import stats


def main():
    points = np.loadtxt(sys.argv[1], ndmin=2)
    ax, ay, az, m = (float(v) for v in sys.argv[2:6])
    unit = points / np.array([ax, ay, az])
    r = np.linalg.norm(unit, axis=1)
    if m >= 1.0:
        if np.max(np.abs(r - 1.0)) > 1e-4:
            print("not on the surface: %g" % np.max(np.abs(r - 1.0)))
            return 1
    else:
        p = stats.kstest(r ** 3, stats.uniform(loc=m, scale=1.0 - m).cdf).pvalue
        if p < 0.001:
            print("r^3 not uniform on [%g, 1]: p=%g" % (m, p))
            return 1
    z = unit[:, 2] / r
    p = stats.kstest(z, stats.uniform(loc=-1.0, scale=2.0).cdf).pvalue
    if p < 0.001:
        print("direction not uniform: p=%g" % p)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
