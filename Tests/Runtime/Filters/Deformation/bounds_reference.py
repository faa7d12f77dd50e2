#!/usr/bin/python3
# Reference bounds of a skinned renderer computed with numpy, independently of the engine. Input on
# stdin, little-endian: mode (int32: 0 the bounds follow the bones in world space, 1 the stored
# root-local bounds placed by the root), root transform type (int32, 0 or other), the root's world
# matrix (16 float32, column-major), its world position (3 float32) and rotation (x, y, z, w float32),
# vertex count, positions (3 float32 each), per vertex four weights (float32) and four bone indices
# (int32), bone count, bind poses (16 float32 each), the bones' world matrices (16 float32 each).
# Output: world minimum, world maximum, local minimum, local maximum (3 float32 each).
# A box is transformed as the engine's TransformAABB: centre as a point, extent through the absolute
# values of the 3x3 part.
import sys
import numpy as np

data = sys.stdin.buffer.read()
pos = 0


def take(dtype, count):
    global pos
    values = np.frombuffer(data, dtype=dtype, count=count, offset=pos)
    pos += values.nbytes
    return values


def matrix():
    return take('<f4', 16).astype(np.float64).reshape(4, 4).T


mode, root_type = take('<i4', 2)
root_matrix = matrix()
root_position = take('<f4', 3).astype(np.float64)
x, y, z, w = take('<f4', 4).astype(np.float64)
rotation = np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])
tr = np.eye(4)
tr[:3, :3] = rotation
tr[:3, 3] = root_position
n = int(take('<i4', 1)[0])
positions = take('<f4', 3 * n).astype(np.float64).reshape(n, 3)
skin = np.frombuffer(data, dtype=np.dtype([('w', '<f4', 4), ('i', '<i4', 4)]), count=n, offset=pos)
pos += skin.nbytes
bones = int(take('<i4', 1)[0])
bind = [matrix() for _ in range(bones)]
world = [matrix() for _ in range(bones)]


def transform_box(lo, hi, m):
    centre = (lo + hi) / 2
    extent = (hi - lo) / 2
    c = m[:3, :3] @ centre + m[:3, 3]
    e = np.abs(m[:3, :3]) @ extent
    return c - e, c + e


# Each bone's box around the bind-pose-transformed positions it weighs above 0.
boxes = []
for b in range(bones):
    points = [(bind[b] @ np.append(positions[v], 1))[:3] for v in range(n)
              for k in range(4) if skin['i'][v][k] == b and skin['w'][v][k] > 0]
    boxes.append((np.min(points, axis=0), np.max(points, axis=0)) if points else None)


def bone_bounds(poses):
    lo = np.full(3, np.inf)
    hi = np.full(3, -np.inf)
    for b in range(bones):
        if boxes[b] is None:
            continue
        a, c = transform_box(boxes[b][0], boxes[b][1], poses[b])
        lo = np.minimum(lo, a)
        hi = np.maximum(hi, c)
    return lo, hi


if mode == 0:
    world_lo, world_hi = bone_bounds(world)
    local_lo, local_hi = transform_box(world_lo, world_hi, np.linalg.inv(tr))
else:
    to_root = np.linalg.inv(root_matrix)
    stored_lo, stored_hi = bone_bounds([to_root @ m for m in world])
    if root_type == 0:
        local_lo, local_hi = stored_lo, stored_hi
        world_lo, world_hi = transform_box(stored_lo, stored_hi, tr)
    else:
        world_lo, world_hi = transform_box(stored_lo, stored_hi, root_matrix)
        local_lo, local_hi = transform_box(stored_lo, stored_hi, np.linalg.inv(tr) @ root_matrix)
sys.stdout.buffer.write(np.concatenate([world_lo, world_hi, local_lo, local_hi]).astype('<f4').tobytes())
