#!/usr/bin/python3
"""Prints, for each value on the command line, the value converted from gamma to linear space and that
result converted back, with the curves of the active-colour-space conversion, computed with numpy in
single precision: "value linear gamma" per line.
"""
import sys

import numpy as np

values = np.array([float(v) for v in sys.argv[1:]], dtype=np.float32)
f = np.float32
linear = np.where(values <= f(0.04045), values / f(12.92),
                  np.where(values < f(1), np.power((values + f(0.055)) / f(1.055), f(2.4)), np.power(values, f(2.4)))).astype(np.float32)
with np.errstate(invalid="ignore", divide="ignore"):
    gamma = np.where(linear <= f(0), f(0),
                     np.where(linear <= f(0.0031308), f(12.92) * linear,
                              np.where(linear <= f(1), f(1.055) * np.power(linear, f(0.41666)) - f(0.055),
                                       np.power(linear, f(0.41666))))).astype(np.float32)
for v, l, g in zip(values, linear, gamma):
    print("%.9g %.9g %.9g" % (v, l, g))
