"""Reference values of the particle value-curve tests, from scipy and numpy.

Reads one JSON request on standard input and prints numbers, one per line ("%.9g"). Requests:
  {"cmd": "hermite", "curves": [keys...], "times": [...]}
      each curve's key-frame value at each time (curve-major): one cubic Hermite spline per key pair
      (scipy's CubicHermiteSpline on the pair's out and in slopes), clamped to the end keys outside them.
  {"cmd": "range", "curves": [keys...]}
      per curve the minimum and maximum of its values between the first and the last key.
  {"cmd": "integrals", "form": "general"|"optimized", "curves": [keys...], "scales": [...], "times": [...]}
      per curve and time: the integral and the double integral from 0 of scale times the curve extended
      as the polynomial form extends it (scipy.integrate.quad); then per curve the (min, max) of the
      integral over [0, end] (end 1.01 for the general form, 1 for the optimized) including 0, and the
      (min, max) of the double integral at the 20 float32 sample times 0.05, 0.10, ... including 0.
  {"cmd": "roots", "cubics": [[a, b, c, d], ...]}
      per cubic the count of real roots numpy.roots finds, then those roots.
A key is [time, value, inSlope, outSlope].
"""
import bisect
import json
import sys

import numpy as np
from scipy.integrate import quad
from scipy.interpolate import CubicHermiteSpline


def segment(k0, k1):
    if not np.isfinite(k0[3]) or not np.isfinite(k1[2]):
        return lambda x, v=k0[1]: v + 0.0 * x
    return CubicHermiteSpline([k0[0], k1[0]], [k0[1], k1[1]], [k0[3], k1[2]], extrapolate=True)


class Curve:
    """A key-frame curve with one spline per key pair, built once."""

    def __init__(self, keys):
        self.keys = keys
        self.times = [k[0] for k in keys]
        self.segments = [segment(keys[i], keys[i + 1]) for i in range(len(keys) - 1)]

    def value(self, t):
        keys = self.keys
        if len(keys) == 1:
            return keys[0][1]
        if t <= keys[0][0]:
            return keys[0][1]
        if t >= keys[-1][0]:
            return keys[-1][1]
        i = bisect.bisect_right(self.times, t) - 1
        return float(self.segments[i](t))

    def extended(self, t, form):
        """The curve as its polynomial form covers t: constants before the first key and after a last
        key that is not at 1; a last key at 1 (or the optimized form's last segment) is extrapolated."""
        keys = self.keys
        if len(keys) == 1:
            return keys[0][1]
        last_at_one = keys[-1][0] == 1.0 or form == "optimized"
        if t > keys[-1][0] and last_at_one:
            return float(self.segments[-1](t))
        return self.value(t)


def breakpoints(keys, end):
    return sorted({k[0] for k in keys if 0.0 < k[0] < end})


def integral(f, t, points):
    pts = [p for p in points if 0.0 < p < t]
    return quad(f, 0.0, t, points=pts or None, limit=200, epsabs=1e-12, epsrel=1e-12)[0]


def main():
    request = json.load(sys.stdin)
    out = []
    cmd = request["cmd"]
    if cmd == "hermite":
        for keys in request["curves"]:
            curve = Curve(keys)
            out.extend(curve.value(t) for t in request["times"])
    elif cmd == "range":
        for keys in request["curves"]:
            curve = Curve(keys)
            grid = np.linspace(keys[0][0], keys[-1][0], 20001)
            values = [curve.value(t) for t in grid]
            out.extend([min(values), max(values)])
    elif cmd == "integrals":
        form = request["form"]
        end = 1.01 if form == "general" else 1.0
        for keys, scale in zip(request["curves"], request["scales"]):
            curve = Curve(keys)
            f = lambda u, curve=curve, scale=scale: scale * curve.extended(u, form)
            points = breakpoints(keys, end)
            for t in request["times"]:
                out.append(integral(f, t, points))
                out.append(integral(lambda u, t=t: (t - u) * f(u), t, points))
            grid = np.unique(np.concatenate([np.linspace(0.0, end, 1001), points, [end]]))
            # Running integral on the grid: piecewise quad between neighbours.
            running = [0.0]
            for a, b in zip(grid[:-1], grid[1:]):
                running.append(running[-1] + quad(f, a, b, epsabs=1e-13, epsrel=1e-12)[0])
            out.extend([min(0.0, min(running)), max(0.0, max(running))])
            samples = []
            t = np.float32(0.05)
            for _ in range(20):
                tt = float(t)
                samples.append(integral(lambda u, tt=tt: (tt - u) * f(u), tt, points))
                t = np.float32(t + np.float32(0.05))
            out.extend([min(0.0, min(samples)), max(0.0, max(samples))])
    elif cmd == "roots":
        for a, b, c, d in request["cubics"]:
            coefficients = np.trim_zeros(np.array([a, b, c, d], dtype=float), "f")
            roots = np.roots(coefficients) if len(coefficients) > 1 else np.array([])
            real = [r.real for r in roots if abs(r.imag) < 1e-6]
            out.append(len(real))
            out.extend(real)
    else:
        raise SystemExit("unknown request " + cmd)
    for v in out:
        print("%.9g" % v)


if __name__ == "__main__":
    main()
