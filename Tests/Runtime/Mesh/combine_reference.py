#!/usr/bin/python3
# Reference mesh combining computed with numpy, independently of the engine. Input on stdin,
# little-endian: transform flag (uint32), instance count, then per instance
#   matrix (16 floats, column-major), lightmap scale-offset (4 floats), channel mask (uint32: 1 normal,
#   2 tangent, 4 uv0, 8 uv1, 16 colour, 32 skin), n, n positions (3 floats), the channels present in
#   that order (normals 3, tangents 4, uv0 2, uv1 2 floats, colours 4 bytes, skin: n weights 4 floats and
#   n bone indices 4 int32 then the bind-pose count), t, t triangle indices (uint32)
# Output: V, then V positions, normals, tangents, uv0, uv1 (floats), V colours (4 bytes each), V weights
# (4 floats) and bone indices (4 int32), I, I indices (uint32). Missing channels get the combiner's
# defaults; the target has every channel here, so the defaults show.
import struct
import sys
import numpy as np

data = sys.stdin.buffer.read()
pos = 0


def take(dtype, count):
    global pos
    values = np.frombuffer(data, dtype=dtype, count=count, offset=pos)
    pos += values.nbytes
    return values


def u32():
    return int(take('<u4', 1)[0])


transform = u32() != 0
instances = u32()
out = {k: [] for k in ('p', 'n', 't', 'uv0', 'uv1', 'c', 'w', 'b')}
indices = []
base = 0
bind_offset = 0
for _ in range(instances):
    m = take('<f4', 16).astype(np.float64).reshape(4, 4).T
    lso = take('<f4', 4).astype(np.float64)
    mask = u32()
    n = u32()
    p = take('<f4', 3 * n).astype(np.float64).reshape(n, 3)
    nr = take('<f4', 3 * n).astype(np.float64).reshape(n, 3) if mask & 1 else None
    tg = take('<f4', 4 * n).astype(np.float64).reshape(n, 4) if mask & 2 else None
    uv0 = take('<f4', 2 * n).astype(np.float64).reshape(n, 2) if mask & 4 else None
    uv1 = take('<f4', 2 * n).astype(np.float64).reshape(n, 2) if mask & 8 else None
    col = take('u1', 4 * n).reshape(n, 4) if mask & 16 else None
    if mask & 32:
        weights = take('<f4', 4 * n).reshape(n, 4)
        bones = take('<i4', 4 * n).reshape(n, 4)
        poses = u32()
    else:
        weights, bones, poses = np.zeros((n, 4), np.float32), np.zeros((n, 4), np.int32), 0
    t = u32()
    tri = take('<u4', t).astype(np.int64)

    a = m[:3, :3]
    lengths = np.linalg.norm(a, axis=0)
    uniform = lengths.min() != 0 and lengths.max() / lengths.min() < 1 + 1e-5
    if uniform:
        nm, renorm = a / lengths.min(), False
    else:
        nm, renorm = np.linalg.inv(a).T, True

    def direction(v):
        d = v @ nm.T
        return d / np.linalg.norm(d, axis=1, keepdims=True) if renorm else d

    out['p'].append(p @ a.T + m[:3, 3] if transform else p)
    out['n'].append((direction(nr) if transform else nr) if nr is not None else np.tile([0.0, 1.0, 0.0], (n, 1)))
    if tg is not None:
        out['t'].append(np.hstack([direction(tg[:, :3]) if transform else tg[:, :3], tg[:, 3:]]))
    else:
        out['t'].append(np.tile([1.0, 0.0, 0.0, 1.0], (n, 1)))
    out['uv0'].append(uv0 if uv0 is not None else np.zeros((n, 2)))
    lightmap = uv1 if uv1 is not None else uv0
    if lightmap is None:
        out['uv1'].append(np.zeros((n, 2)))
    elif tuple(lso) == (1.0, 1.0, 0.0, 0.0):
        out['uv1'].append(lightmap)
    else:
        out['uv1'].append(lightmap * lso[:2] + lso[2:])
    out['c'].append(col if col is not None else np.full((n, 4), 255, np.uint8))
    out['w'].append(weights)
    out['b'].append(bones + bind_offset if mask & 32 else bones)
    bind_offset += poses

    order = tri[::-1] if np.linalg.det(a) < 0 else tri
    indices.append((order + base) & 0xFFFF)
    base += n

V = sum(len(x) for x in out['p'])
result = [struct.pack('<I', V)]
for key in ('p', 'n', 't', 'uv0', 'uv1'):
    result.append(np.vstack(out[key]).astype('<f4').tobytes() if V else b'')
result.append(np.vstack(out['c']).astype(np.uint8).tobytes() if V else b'')
result.append(np.vstack(out['w']).astype('<f4').tobytes() if V else b'')
result.append(np.vstack(out['b']).astype('<i4').tobytes() if V else b'')
all_indices = np.concatenate(indices) if indices else np.zeros(0, np.int64)
result.append(struct.pack('<I', len(all_indices)))
result.append(all_indices.astype('<u4').tobytes())
sys.stdout.buffer.write(b''.join(result))
