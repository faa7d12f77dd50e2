#!/usr/bin/python3
"""Writes a streamed clip the way the clip builder lays one out, and what sampling it must give, in
float32 with numpy. Usage: streamed_clip_reference.py <seed> <curves> <stream out> <queries out>.

The stream: a first frame at the lowest float keying every curve with a constant segment (its first
value), then one frame per distinct key time holding the keys of the curves whose segment starts there,
then the terminal frame (+infinity, no keys); each key is curve index and four cubic coefficients.
Sampling at time t evaluates, for each curve, the segment of its last key whose frame time is strictly
below t. The queries file holds one line per query: the time, then every curve's value."""
import struct
import sys

import numpy as np

F = np.float32
LOWEST = F(-3.4028235e38)


def main():
    seed, curves = int(sys.argv[1]), int(sys.argv[2])
    rng = np.random.default_rng(seed)
    grid = [F(i) / F(30) for i in range(0, 61)]
    keys = {}  # frame time -> list of (curve, c0, c1, c2, c3)
    segments = [[] for _ in range(curves)]  # per curve: (time, coefficients)
    for c in range(curves):
        times = sorted(rng.choice(len(grid), size=int(rng.integers(2, 12)), replace=False))
        first = F(rng.uniform(-2, 2))
        segments[c].append((LOWEST, (F(0), F(0), F(0), first)))
        keys.setdefault(LOWEST, []).append((c, F(0), F(0), F(0), first))
        for i, g in enumerate(times):
            t = grid[g]
            if i + 1 < len(times):
                coeff = tuple(F(x) for x in rng.uniform(-3, 3, size=4))
            else:
                coeff = (F(0), F(0), F(0), F(rng.uniform(-2, 2)))
            segments[c].append((t, coeff))
            keys.setdefault(t, []).append((c,) + coeff)
    stream = bytearray()
    for t in sorted(keys):
        frame = keys[t]
        rng.shuffle(frame)
        stream += struct.pack("<fi", t, len(frame))
        for key in frame:
            stream += struct.pack("<iffff", *key)
    stream += struct.pack("<fi", float("inf"), 0)
    with open(sys.argv[3], "wb") as f:
        f.write(stream)

    queries = [F(0), F(0.5), F(0.5), F(0.25)]
    queries += [grid[i] for i in range(0, 61, 3)]
    queries += [F(x) for x in rng.uniform(-0.5, 2.5, size=20)]
    queries += [F(1.7), F(0.9), F(0.9), F(3), F(100), F(-1)]
    with open(sys.argv[4], "w") as out:
        for t in queries:
            values = []
            for c in range(curves):
                start, (c0, c1, c2, c3) = [s for s in segments[c] if s[0] < t][-1]
                d = F(t - start)
                values.append(F(F(F(F(c0 * d) + c1) * d + c2) * d) + c3)
            out.write(" ".join("%.9g" % v for v in [t] + values) + "\n")


main()
