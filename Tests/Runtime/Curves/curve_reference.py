#!/usr/bin/python3
"""Reference values of keyframe curves from scipy's CubicHermiteSpline.

Standard input, one case after another:
    case <components> <keys> <pre> <post> <clamped>
    <keys lines>: time, then value, in-slope and out-slope, each <components> numbers ("inf" for +infinity)
    queries <n> t1 ... tn
Standard output: one line per query with the components of the value. Each segment is its own
two-point spline over [t0, t0 + max(0.0001, t1 - t0)] with the left key's out-slope and the right key's
in-slope. Before and after the keys the internal infinity codes apply (0 ping-pong, 1 repeat, 2 clamp);
<clamped> 1 ignores them and holds the end keys. A stepped component (+infinity out-slope of the left
key or in-slope of the right one; any of the eight for quaternions, four components) keeps the left value.
"""
import math
import sys

import numpy as np
from scipy.interpolate import CubicHermiteSpline


SPLINES = {}


def segment_value(keys, n, l, r, t, floor_span):
    L, R = keys[l], keys[r]
    comps = len(L[1])
    stepped = [L[3][c] == math.inf or R[2][c] == math.inf for c in range(comps)]
    if comps == 4 and any(stepped):
        stepped = [True] * 4
    out = []
    for c in range(comps):
        if stepped[c]:
            out.append(L[1][c])
            continue
        span = R[0] - L[0]
        if floor_span:
            span = max(0.0001, span)
        if span <= 0.0:
            out.append(L[1][c])
            continue
        key = (id(keys), l, r, c, floor_span)
        spline = SPLINES.get(key)
        if spline is None:
            spline = CubicHermiteSpline([L[0], L[0] + span], [L[1][c], R[1][c]], [L[3][c], R[2][c]])
            SPLINES[key] = spline
        out.append(float(spline(t)))
    return out


def find_segment(keys, t):
    times = np.array([k[0] for k in keys])
    position = int(np.searchsorted(times, t, side="right"))
    l = max(0, position - 1)
    return l, min(l + 1, len(keys) - 1)


def evaluate(keys, pre, post, clamped, t):
    n = len(keys)
    if n == 0:
        return None
    if n == 1:
        return keys[0][1]
    first, last = keys[0][0], keys[-1][0]
    rng = last - first
    if clamped:
        if t > last:
            return keys[-1][1]
        if t < first:
            return keys[0][1]
    elif t >= last or t < first:
        mode = post if t >= last else pre
        if mode == 2:
            return keys[-1][1] if t >= last else keys[0][1]
        u = t - first
        if mode == 1:
            wrapped = u - rng * math.floor(u / rng) + first
            l, r = find_segment(keys, wrapped)
            return segment_value(keys, n, l, r, wrapped, True)
        # Ping-pong maps the time back into the keys; the segment's real span applies there.
        if t == last:
            w = last
        else:
            p = 2.0 * rng
            v = u - p * math.floor(u / p) - rng
            w = rng - abs(v) + first
        l, r = find_segment(keys, w)
        return segment_value(keys, n, l, r, w, False)
    l, r = find_segment(keys, t)
    return segment_value(keys, n, l, r, t, True)


def number(text):
    return math.inf if text == "inf" else float(text)


lines = [line.split() for line in sys.stdin.read().splitlines() if line.strip()]
i = 0
out = []
while i < len(lines):
    head = lines[i]
    assert head[0] == "case", head
    comps, count, pre, post, clamped = (int(v) for v in head[1:6])
    keys = []
    SPLINES.clear()
    for k in range(count):
        v = [number(x) for x in lines[i + 1 + k]]
        keys.append((v[0], v[1:1 + comps], v[1 + comps:1 + 2 * comps], v[1 + 2 * comps:1 + 3 * comps]))
    i += 1 + count
    q = lines[i]
    assert q[0] == "queries"
    for t in q[2:]:
        value = evaluate(keys, pre, post, clamped, float(t))
        out.append(" ".join("%.9g" % x for x in value))
    i += 1
sys.stdout.write("\n".join(out) + "\n")
