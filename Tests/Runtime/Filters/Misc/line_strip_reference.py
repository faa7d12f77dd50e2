#!/usr/bin/python3
# The camera-facing strip of a polyline, computed with numpy in 32-bit floats, independently of the
# engine. Input on stdin, little-endian: the world-to-camera matrix (16 floats, column-major), the start
# and end widths (2 floats), the colour mode (int32: 0 two colours, 1 five gradient stops), the colours
# (2 or 5 times r, g, b, a bytes), the swap flag (int32: 1 exchanges red and blue), the point count n
# and n points (3 floats each).
# Output: 2n vertices of 24 bytes (x, y, z floats in camera space, r, g, b, a bytes, u, v floats), then
# the box of the points (minimum x, y, z, maximum x, y, z floats).
# build_strip is also used by the projection script of the drawing tests.
import struct
import sys

import numpy as np

f32 = np.float32


def to_camera(m, p):
    # Row r: m[r] x + m[r + 4] y + m[r + 8] z + m[r + 12], summed left to right.
    return [((m[r] * p[0] + m[r + 4] * p[1]) + m[r + 8] * p[2]) + m[r + 12] for r in range(3)]


def two_colors(colors, t):
    out = []
    for s, e in zip(colors[0], colors[1]):
        v = (f32(s) / f32(255)) * (f32(1) - t) + (f32(e) / f32(255)) * t
        if v < 0:
            out.append(0)
        elif v > 1:
            out.append(255)
        else:
            out.append(int(v * f32(255) + f32(0.5)))
    return out


def gradient(colors, t):
    g = int(float(t) * 262143.0)
    k = min(g >> 16, 3)
    f = (g >> 8) & 0xFF
    # Floor division is the arithmetic shift.
    return [c0 + ((c1 - c0) * f) // 256 for c0, c1 in zip(colors[k], colors[k + 1])]


def build_strip(m, start_width, end_width, colors, swap, points):
    """(x, y, z, [r, g, b, a], u, v) for the 2n vertices; m is the 16-float column-major matrix."""
    m = np.asarray(m, dtype=np.float32)
    start_width, end_width = f32(start_width), f32(end_width)
    points = np.asarray(points, dtype=np.float32)
    n = len(points)
    out = []
    d = [f32(0)] * 3
    for i in range(n):
        p = to_camera(m, points[i])
        if i + 1 < n:
            q = to_camera(m, points[i + 1])
            d = [p[0] - q[0], p[1] - q[1], p[2] - q[2]]
        sx = p[1] * d[2] - p[2] * d[1]
        sy = p[2] * d[0] - p[0] * d[2]
        length_squared = sx * sx + sy * sy
        if length_squared != 0:
            inverse = f32(1) / np.sqrt(length_squared)
            sx, sy = sx * inverse, sy * inverse
        t = f32(i) / f32(n - 1)
        h = (start_width * (f32(1) - t) + end_width * t) * f32(0.5)
        sx, sy = sx * h, sy * h
        c = gradient(colors, t) if len(colors) == 5 else two_colors(colors, t)
        if swap:
            c = [c[2], c[1], c[0], c[3]]
        out.append((p[0] - sx, p[1] - sy, p[2], c, t, f32(1)))
        out.append((p[0] + sx, p[1] + sy, p[2], c, t, f32(0)))
    return out


def main():
    data = sys.stdin.buffer.read()
    offset = 0

    def take(fmt):
        nonlocal offset
        values = struct.unpack_from('<' + fmt, data, offset)
        offset += struct.calcsize('<' + fmt)
        return values

    m = take('16f')
    start_width, end_width = take('2f')
    (mode,) = take('i')
    colors = [take('4B') for _ in range(5 if mode == 1 else 2)]
    (swap,) = take('i')
    (n,) = take('i')
    points = np.array(take('%df' % (3 * n)), dtype=np.float32).reshape(n, 3)
    out = bytearray()
    for x, y, z, c, u, v in build_strip(m, start_width, end_width, colors, swap, points):
        out += struct.pack('<3f4B2f', x, y, z, *c, u, v)
    out += struct.pack('<6f', *points.min(axis=0), *points.max(axis=0))
    sys.stdout.buffer.write(bytes(out))


if __name__ == '__main__':
    main()
