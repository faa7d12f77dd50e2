#!/usr/bin/python3
# What camera-facing strips drawn with a world-to-camera and a projection matrix cover in a 64 x 64
# target, computed with numpy, independently of the engine: each strip is built by build_strip (the
# builder's reference) and its triangles projected. Input on stdin, little-endian: the world-to-camera
# and projection matrices (16 floats each, column-major), the strip count k, then per strip: start and
# end widths (2 floats), the colour count (int32, 2 or 5), the colours (r, g, b, a bytes each), the
# point count n and n points (3 floats each).
# Output: 64 x 64 bytes, bottom row first: 0 where the pixel centre lies more than a pixel outside every
# strip, s + 1 where it lies more than a pixel inside a triangle of strip s and more than a pixel
# outside the others, 255 elsewhere.
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Misc'))
from line_strip_reference import build_strip  # noqa: E402

SIZE = 64
data = sys.stdin.buffer.read()
offset = 0


def take(fmt):
    global offset
    values = struct.unpack_from('<' + fmt, data, offset)
    offset += struct.calcsize('<' + fmt)
    return values


view = take('16f')
projection = np.array(take('16f'), dtype=np.float64).reshape(4, 4).T
(k,) = take('i')
strips = []
for _ in range(k):
    start_width, end_width = take('2f')
    (count,) = take('i')
    colors = [take('4B') for _ in range(count)]
    (n,) = take('i')
    points = np.array(take('%df' % (3 * n)), dtype=np.float32).reshape(n, 3)
    vertices = build_strip(view, start_width, end_width, colors, False, points)
    pixels = []
    for x, y, z, _, _, _ in vertices:
        clip = projection @ np.array([x, y, z, 1.0])
        pixels.append((clip[:2] / clip[3] + 1.0) * 0.5 * SIZE)
    triangles = []
    for j in range(len(pixels) - 2):
        a, b, c = pixels[j], pixels[j + 1], pixels[j + 2]
        area = np.cross(b - a, c - a)
        if abs(area) < 1e-6:
            continue
        if area < 0:
            b, c = c, b
        triangles.append((a, b, c))
    strips.append(triangles)


def inside(triangle, p):
    # The smallest signed distance to the three counter-clockwise edges: positive inside.
    distances = []
    for i in range(3):
        a, b = triangle[i], triangle[(i + 1) % 3]
        edge = b - a
        distances.append(np.cross(edge, p - a) / np.linalg.norm(edge))
    return min(distances)


out = bytearray()
for y in range(SIZE):
    for x in range(SIZE):
        p = np.array([x + 0.5, y + 0.5])
        depth = [max([inside(t, p) for t in triangles], default=-1e9) for triangles in strips]
        inner = [s for s, d in enumerate(depth) if d > 1.0]
        outer = [s for s, d in enumerate(depth) if d < -1.0]
        if len(outer) == len(strips):
            out.append(0)
        elif len(inner) == 1 and len(outer) == len(strips) - 1:
            out.append(inner[0] + 1)
        else:
            out.append(255)
sys.stdout.buffer.write(bytes(out))
