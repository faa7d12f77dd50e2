#!/usr/bin/python3
# What a textured mesh drawn with a world, view and projection matrix shows in a 64 x 64 target,
# computed with numpy, independently of the engine. Input on stdin, little-endian: world, view and
# projection matrices (16 floats each, column-major), vertex count n, n positions (3 floats), n UVs
# (2 floats), index count t, t triangle indices (uint16), then a 2 x 2 RGBA texture (16 bytes, bottom
# row first) drawn with point sampling.
# Output: 64 x 64 bytes, bottom row first: 1 where the pixel centre lies inside the silhouette by more
# than a pixel, 0 where it lies outside by more than a pixel, 2 near the edge; then k (int32) and k
# samples (x, y int32, then the expected RGBA bytes): the pixel of the centroid of every triangle
# facing the eye.
import struct
import sys

import numpy as np

SIZE = 64
data = sys.stdin.buffer.read()
offset = 0


def take(fmt):
    global offset
    values = struct.unpack_from('<' + fmt, data, offset)
    offset += struct.calcsize('<' + fmt)
    return values


world, view, projection = (np.array(take('16f'), dtype=np.float64).reshape(4, 4).T for _ in range(3))
(n,) = take('i')
positions = np.array(take('%df' % (3 * n)), dtype=np.float64).reshape(n, 3)
uvs = np.array(take('%df' % (2 * n)), dtype=np.float64).reshape(n, 2)
(t,) = take('i')
triangles = np.array(take('%dH' % t), dtype=np.int64).reshape(t // 3, 3)
texels = np.array(take('16B'), dtype=np.uint8).reshape(2, 2, 4)

homogeneous = np.hstack([positions, np.ones((n, 1))])
world_points = (world @ homogeneous.T).T
eye = np.linalg.inv(view) @ np.array([0.0, 0.0, 0.0, 1.0])
clip = (projection @ view @ world_points.T).T
pixels = (clip[:, :2] / clip[:, 3:4] + 1.0) * 0.5 * SIZE


def hull(points):
    points = sorted(set(map(tuple, points)))
    lower, upper = [], []
    for p in points:
        while len(lower) >= 2 and np.cross(np.subtract(lower[-1], lower[-2]), np.subtract(p, lower[-2])) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(points):
        while len(upper) >= 2 and np.cross(np.subtract(upper[-1], upper[-2]), np.subtract(p, upper[-2])) <= 0:
            upper.pop()
        upper.append(p)
    return np.array(lower[:-1] + upper[:-1])


outline = hull(np.round(pixels, 6))
mask = bytearray()
for y in range(SIZE):
    for x in range(SIZE):
        p = np.array([x + 0.5, y + 0.5])
        # Signed distance to each counter-clockwise edge: positive inside.
        distances = []
        for i in range(len(outline)):
            a, b = outline[i], outline[(i + 1) % len(outline)]
            edge = b - a
            distances.append(np.cross(edge, p - a) / np.linalg.norm(edge))
        inside = min(distances)
        mask.append(1 if inside > 1.0 else 0 if inside < -1.0 else 2)

samples = bytearray()
count = 0
for a, b, c in triangles:
    pa, pb, pc = world_points[a, :3], world_points[b, :3], world_points[c, :3]
    normal = np.cross(pb - pa, pc - pa)
    centre = (pa + pb + pc) / 3.0
    if np.dot(normal, eye[:3] - centre) <= 0.0:
        continue
    uv = (uvs[a] + uvs[b] + uvs[c]) / 3.0
    texel = texels[min(int(uv[1] * 2), 1), min(int(uv[0] * 2), 1)]
    # The world centroid's pixel, where perspective-correct interpolation gives exactly the mean UV.
    centre_clip = projection @ view @ np.append(centre, 1.0)
    x, y = (centre_clip[:2] / centre_clip[3] + 1.0) * 0.5 * SIZE
    samples += struct.pack('<ii', int(x), int(y)) + bytes(texel)
    count += 1

sys.stdout.buffer.write(bytes(mask) + struct.pack('<i', count) + bytes(samples))
