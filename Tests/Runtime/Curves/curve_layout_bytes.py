#!/usr/bin/python3
"""Stored bytes of the test curves, written with struct: <curve> <little|big> on the command line,
the bytes on standard output. A curve is the key count (int32), each key's 32-bit floats (time; value;
in-slope; out-slope; components x, y, z, w), then the pre- and post-infinity codes (int32)."""
import struct
import sys

INF = float("inf")
CURVES = {
    "quaternion": ([(0.5, (0.1, 0.2, 0.3, 0.9), (1, 2, 3, 4), (-1, -2, -3, INF)),
                    (1.5, (0, 0, 0, 1), (0, 0, 0, 0), (0, 0, 0, 0))], 0, 1),
    "float": ([(-1.0, (2.0,), (3.0,), (4.0,))], 2, 2),
    "empty": ([], 2, 2),
}

keys, pre, post = CURVES[sys.argv[1]]
order = "<" if sys.argv[2] == "little" else ">"
out = struct.pack(order + "i", len(keys))
for time, value, in_slope, out_slope in keys:
    floats = (time,) + tuple(value) + tuple(in_slope) + tuple(out_slope)
    out += struct.pack(order + "%df" % len(floats), *floats)
out += struct.pack(order + "ii", pre, post)
sys.stdout.buffer.write(out)
