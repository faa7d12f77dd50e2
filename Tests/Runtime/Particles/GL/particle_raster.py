#!/usr/bin/python3
# What particle quads cover in a 64 x 64 target, with numpy, independently of the engine: the quads'
# camera-space corners come from a numpy reference of the renderer, the particle-system renderer's
# billboard modes (geometry_model.py) or, with the argument "legacy", the older particle renderer's
# shapes (legacy_quad_model.py), and are projected with the projection matrix and rasterised at the
# pixel centres.
# Input on stdin: "projection M0..M15" (column-major), a command, then the cases of that reference.
# Commands and output (one line per pixel, bottom row first, or per particle):
#   additive   "R G B A" the sum of the colours of the quads covering the pixel centre, each channel at
#              most 255, or "-" where the centre lies within a pixel of a quad's edge
#   centres    "X Y R T" per particle: the pixel column and row of its projected quad's centre, the
#              distance in pixels from there to the nearest edge of the quad, and the texture-sheet
#              tile its texture coordinates name (counted along rows from the top left)
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
if sys.argv[1:] == ['legacy']:
    sys.path.insert(0, os.path.join(HERE, '..'))
    from legacy_quad_model import case_vertices  # noqa: E402
else:
    sys.path.insert(0, os.path.join(HERE, '..'))
    from geometry_model import case_vertices  # noqa: E402

SIZE = 64
words = sys.stdin.read().split()
assert words[0] == 'projection'
projection = np.array([float(w) for w in words[1:17]], dtype=np.float64).reshape(4, 4).T
command = words[17]
vertices = case_vertices(words[18:])


def to_pixels(v):
    clip = projection @ np.array([v[0], v[1], v[2], 1.0])
    return (clip[:2] / clip[3] + 1.0) * 0.5 * SIZE


quads = []
for q in range(len(vertices) // 4):
    corners = [to_pixels(vertices[4 * q + k]) for k in range(4)]
    if np.cross(corners[1] - corners[0], corners[2] - corners[0]) < 0:
        corners.reverse()
    uvs = np.array([vertices[4 * q + k][10:12] for k in range(4)])
    quads.append((corners, [int(round(c)) for c in vertices[4 * q][6:10]], uvs))


def signed_distance(corners, p):
    # The smallest distance of the points p (n x 2) to the four counter-clockwise edges: positive inside.
    distances = []
    for i in range(4):
        a, b = corners[i], corners[(i + 1) % 4]
        edge = b - a
        length = np.linalg.norm(edge)
        if length > 0:
            distances.append((edge[0] * (p[:, 1] - a[1]) - edge[1] * (p[:, 0] - a[0])) / length)
        else:
            distances.append(np.full(len(p), -1e9))
    return np.min(distances, axis=0)


out = []
if command == 'additive':
    ys, xs = np.mgrid[0:SIZE, 0:SIZE]
    centres = np.stack([xs.ravel() + 0.5, ys.ravel() + 0.5], axis=1)
    total = np.zeros((len(centres), 4), dtype=np.int64)
    edge = np.zeros(len(centres), dtype=bool)
    for corners, colour, _ in quads:
        d = signed_distance(corners, centres)
        edge |= np.abs(d) <= 1.0
        total[d > 1.0] += np.array(colour)
    total = np.minimum(total, 255)
    for i in range(len(centres)):
        out.append('-' if edge[i] else ' '.join(str(c) for c in total[i]))
elif command == 'centres':
    for corners, _, uvs in quads:
        centre = sum(corners) / 4.0
        du, dv = np.ptp(uvs[:, 0]), np.ptp(uvs[:, 1])
        u, v = uvs.mean(axis=0)
        tiles_x = int(round(1.0 / du))
        tile = int(np.floor((1.0 - v) / dv)) * tiles_x + int(np.floor(u / du))
        inside = signed_distance(corners, centre.reshape(1, 2))[0]
        out.append('%d %d %.3f %d' % (int(centre[0]), int(centre[1]), inside, tile))
sys.stdout.write('\n'.join(out) + '\n')
