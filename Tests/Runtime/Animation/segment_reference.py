#!/usr/bin/python3
"""scipy's segment coefficients of keyframe curves: standard input holds one curve per line, keys as
groups of four numbers (time, value, in-slope, out-slope); standard output one line per segment with the
cubic, square, linear and constant coefficient of CubicHermiteSpline(...).c in (t - segment start).
Each segment is its own spline from the left key's out-slope to the right key's in-slope."""
import sys

from scipy.interpolate import CubicHermiteSpline

for line in sys.stdin.read().splitlines():
    numbers = [float(v) for v in line.split()]
    keys = [numbers[i:i + 4] for i in range(0, len(numbers), 4)]
    for left, right in zip(keys, keys[1:]):
        spline = CubicHermiteSpline([left[0], right[0]], [left[1], right[1]], [left[3], right[2]])
        print(" ".join("%.9g" % spline.c[k][0] for k in range(4)))
