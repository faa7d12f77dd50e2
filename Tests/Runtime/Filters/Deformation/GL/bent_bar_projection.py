#!/usr/bin/python3
# What a skinned bar drawn flat white shows in a 64 x 64 target, computed with numpy, independently of
# the engine: numpy skins the bar itself (four weighted bones per vertex, the poses from the bones' world
# matrices, the bind poses and the root's unscaled world-to-local matrix), places it with the renderer's
# world matrix and projects it. Input on stdin, little-endian: world-to-clip matrix, renderer world
# matrix, root world-to-local matrix (16 float32 each, column-major), vertex count n, n positions
# (3 float32), n influences (four float32 weights, four int32 bone indices), bone count b, b bind poses
# and b bone world matrices (16 float32 each), index count t, t triangle indices (uint16).
# Output: 64 x 64 bytes, bottom row first: 1 where the pixel centre lies inside a triangle by more than
# a pixel, 0 where it lies more than a pixel away from every triangle, 2 near an edge.
import sys

import numpy as np

SIZE = 64
data = sys.stdin.buffer.read()
pos = 0


def take(dtype, count):
    global pos
    values = np.frombuffer(data, dtype=dtype, count=count, offset=pos)
    pos += values.nbytes
    return values


def matrix():
    return take('<f4', 16).astype(np.float64).reshape(4, 4).T


to_clip, world, root_inverse = matrix(), matrix(), matrix()
n = int(take('<i4', 1)[0])
positions = np.hstack([take('<f4', 3 * n).astype(np.float64).reshape(n, 3), np.ones((n, 1))])
skin = np.frombuffer(data, dtype=np.dtype([('w', '<f4', 4), ('i', '<i4', 4)]), count=n, offset=pos)
pos += skin.nbytes
b = int(take('<i4', 1)[0])
bind = [matrix() for _ in range(b)]
bones = [matrix() for _ in range(b)]
t = int(take('<i4', 1)[0])
triangles = take('<u2', t).astype(np.int64).reshape(t // 3, 3)

poses = [root_inverse @ bones[k] @ bind[k] for k in range(b)]
skinned = np.zeros((n, 4))
for v in range(n):
    m = sum(float(skin['w'][v][k]) * poses[skin['i'][v][k]] for k in range(4))
    skinned[v] = m @ positions[v]
clip = (to_clip @ world @ skinned.T).T
pixels = (clip[:, :2] / clip[:, 3:4] + 1.0) * 0.5 * SIZE

ys, xs = np.mgrid[0:SIZE, 0:SIZE]
centres = np.stack([xs.ravel() + 0.5, ys.ravel() + 0.5], axis=1)
best = np.full(len(centres), -np.inf)
for a, c, d in triangles:
    corners = [pixels[a], pixels[c], pixels[d]]
    area = np.cross(corners[1] - corners[0], corners[2] - corners[0])
    if abs(area) < 1e-9:
        continue
    sign = 1.0 if area > 0 else -1.0
    inside = np.full(len(centres), np.inf)
    for i in range(3):
        p, q = corners[i], corners[(i + 1) % 3]
        edge = q - p
        distance = sign * (edge[0] * (centres[:, 1] - p[1]) - edge[1] * (centres[:, 0] - p[0])) / np.linalg.norm(edge)
        inside = np.minimum(inside, distance)
    best = np.maximum(best, inside)
mask = np.where(best > 1.0, 1, np.where(best < -1.0, 0, 2)).astype(np.uint8)
sys.stdout.buffer.write(mask.tobytes())
