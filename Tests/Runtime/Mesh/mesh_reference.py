#!/usr/bin/python3
# Reference geometry computed with numpy, independently of the engine. Input on stdin, little-endian:
#   copytransformed: matrix (16 floats, column-major), n, n positions, n normals, n tangents (4 floats)
#                    -> n positions, n normals, n tangents after the mesh's transformed copy
#   normals:         n, n positions, t, 3t indices (uint32) -> n normals
#   area:            matrix, n, n positions, k, k indices -> area (float)
#   batch:           matrix, n, n positions, n normals, n tangents -> positions, normals, tangents of the
#                    batching transform (directions by the 3x3 divided by the first column's length)
import struct
import sys
import numpy as np

data = sys.stdin.buffer.read()
pos = 0


def take(fmt, count):
    global pos
    size = struct.calcsize('<' + fmt) * count
    values = np.frombuffer(data[pos:pos + size], dtype='<' + ('f4' if fmt == 'f' else 'u4'))
    pos += size
    return values


def count():
    return int(take('I', 1)[0])


def matrix():
    return take('f', 16).astype(np.float64).reshape(4, 4).T


mode = sys.argv[1]
out = []
if mode in ('copytransformed', 'batch'):
    m = matrix()
    n = count()
    p = take('f', 3 * n).reshape(n, 3).astype(np.float64)
    nr = take('f', 3 * n).reshape(n, 3).astype(np.float64)
    t = take('f', 4 * n).reshape(n, 4).astype(np.float64)
    out.append((p @ m[:3, :3].T + m[:3, 3]).astype(np.float32))
    if mode == 'copytransformed':
        inv_t = np.linalg.inv(m[:3, :3]).T

        def direction(v):
            d = v @ inv_t.T
            length = np.linalg.norm(d, axis=1, keepdims=True)
            return np.where(length > 1e-5, d / np.where(length > 0, length, 1), 0.0)
        out.append(direction(nr).astype(np.float32))
        out.append(np.hstack([direction(t[:, :3]), t[:, 3:]]).astype(np.float32))
    else:
        d = m[:3, :3] / max(np.linalg.norm(m[:3, 0]), 1e-300) if np.linalg.norm(m[:3, 0]) > 1e-6 else m[:3, :3]
        out.append((nr @ d.T).astype(np.float32))
        out.append(np.hstack([t[:, :3] @ d.T, t[:, 3:]]).astype(np.float32))
elif mode == 'normals':
    n = count()
    p = take('f', 3 * n).reshape(n, 3).astype(np.float64)
    t = count()
    idx = take('I', 3 * t).reshape(t, 3)
    acc = np.zeros((n, 3))
    face = np.cross(p[idx[:, 1]] - p[idx[:, 0]], p[idx[:, 2]] - p[idx[:, 0]])
    for k in range(3):
        np.add.at(acc, idx[:, k], face)
    length = np.linalg.norm(acc, axis=1, keepdims=True)
    out.append(np.where(length > 0, acc / np.where(length > 0, length, 1), 0.0).astype(np.float32))
elif mode == 'area':
    m = matrix()
    n = count()
    p = take('f', 3 * n).reshape(n, 3).astype(np.float64)
    k = count()
    idx = take('I', k)[: (k // 3) * 3].reshape(-1, 3)
    q = p @ m[:3, :3].T + m[:3, 3]
    c = np.cross(q[idx[:, 1]] - q[idx[:, 0]], q[idx[:, 2]] - q[idx[:, 0]])
    out.append(np.array([0.5 * np.linalg.norm(c, axis=1).sum()], dtype=np.float32))
else:
    sys.exit('unknown mode ' + mode)
sys.stdout.buffer.write(b''.join(a.astype('<f4').tobytes() for a in out))
