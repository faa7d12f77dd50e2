#!/usr/bin/python3
# Reference CPU skinning computed with numpy, independently of the engine. Input on stdin, little-endian:
#   bones per vertex, skin normals, skin tangents, vertex count, stride, normal offset, tangent offset,
#   bone count (int32 each); bone count pose matrices (16 float32, column-major); per vertex four weights
#   (float32) and four bone indices (int32); vertex count * stride source bytes.
# Output: per vertex the skinned position (3 float32), then per vertex the normal (3 float32) and then
# the tangent (4 float32), each normalised exactly (in float64) and the tangent's w copied bit for bit.
# Positions are computed in float32 in the engine's order of operations: the blended matrix summed over
# the influences in order, then m00*x + m01*y + m02*z + m03 for each row.
import sys
import numpy as np

data = sys.stdin.buffer.read()
pos = 0


def take(dtype, count):
    global pos
    values = np.frombuffer(data, dtype=dtype, count=count, offset=pos)
    pos += values.nbytes
    return values


bones, skin_normals, skin_tangents, n, stride, normal_offset, tangent_offset, bone_count = take('<i4', 8)
poses = take('<f4', 16 * bone_count).reshape(bone_count, 16)
skin = np.frombuffer(data, dtype=np.dtype([('w', '<f4', 4), ('i', '<i4', 4)]), count=n, offset=pos)
pos += skin.nbytes
source = np.frombuffer(data, dtype=np.uint8, count=n * stride, offset=pos).reshape(n, stride)


def floats(offset, count):
    return source[:, offset:offset + 4 * count].copy().view('<f4').reshape(n, count)


weights = skin['w'].astype(np.float32)
indices = skin['i']
if bones == 1:
    m = poses[indices[:, 0]]
elif bones == 2:
    total = weights[:, 0] + weights[:, 1]
    w0 = weights[:, 0] / total
    w1 = weights[:, 1] / total
    m = w0[:, None] * poses[indices[:, 0]] + w1[:, None] * poses[indices[:, 1]]
else:
    m = weights[:, 0:1] * poses[indices[:, 0]]
    for k in range(1, 4):
        m = m + weights[:, k:k + 1] * poses[indices[:, k]]
m = m.astype(np.float32)


def row(r, v, translate):
    out = m[:, r] * v[:, 0] + m[:, r + 4] * v[:, 1] + m[:, r + 8] * v[:, 2]
    return out + m[:, r + 12] if translate else out


p = floats(0, 3)
positions = np.stack([row(r, p, True) for r in range(3)], axis=1).astype('<f4')


def direction(v):
    d = np.stack([row(r, v, False) for r in range(3)], axis=1).astype(np.float64)
    length = np.sqrt((d * d).sum(axis=1))
    length[length == 0] = 1
    return (d / length[:, None]).astype('<f4')


normals = direction(floats(normal_offset, 3)) if skin_normals else np.zeros((n, 3), '<f4')
tangent_source = floats(tangent_offset, 4) if skin_tangents else np.zeros((n, 4), '<f4')
tangents = np.zeros((n, 4), '<f4')
if skin_tangents:
    tangents[:, :3] = direction(tangent_source)
    tangents.view('<u4')[:, 3] = tangent_source.view('<u4')[:, 3]
sys.stdout.buffer.write(positions.tobytes() + normals.tobytes() + tangents.tobytes())
