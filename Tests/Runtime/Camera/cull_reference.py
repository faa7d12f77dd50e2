#!/usr/bin/python3
"""Brute-force cull of a scene dump, written apart from the engine's culling code.

Input (text, one record per line):
  planes <n>, then n lines "nx ny nz d"
  mask <culling mask>
  layercull <0 none | 1 planar | 2 spherical>
  distances <32 floats>
  position <x y z>
  lodmasks <count> <mask>...
  nodes <n>, then n lines "cx cy cz ex ey ez layer lodgroup lodmask hasrenderer disable"
Output: "visible <handles...>" and "ambiguous <handles...>": the nodes a cull draws, in handle order, and
the nodes so close to a plane or a distance limit that float rounding may decide them.
"""
import sys

import numpy as np

EPSILON = 1e-3


def main(source, target):
    lines = [line.split() for line in open(source) if line.strip()]
    it = iter(lines)
    n = int(next(it)[1])
    planes = np.array([[float(v) for v in next(it)] for _ in range(n)], dtype=np.float64).reshape(n, 4)
    mask = int(next(it)[1])
    layer_cull = int(next(it)[1])
    distances = np.array([float(v) for v in next(it)[1:]], dtype=np.float64)
    position = np.array([float(v) for v in next(it)[1:]], dtype=np.float64)
    record = next(it)
    lod_masks = np.array([int(v) for v in record[2:]], dtype=np.int64)
    count = int(next(it)[1])
    nodes = np.array([[float(v) for v in next(it)] for _ in range(count)], dtype=np.float64).reshape(count, 11)

    centre, extent = nodes[:, 0:3], nodes[:, 3:6]
    layer = nodes[:, 6].astype(np.int64)
    group = nodes[:, 7].astype(np.int64)
    lod_mask = nodes[:, 8].astype(np.int64)
    has_renderer = nodes[:, 9] != 0
    disabled = nodes[:, 10] != 0

    # Signed distance of the farthest corner along each plane normal: (nodes, planes).
    reach = centre @ planes[:, 0:3].T + planes[:, 3] + extent @ np.abs(planes[:, 0:3]).T
    inside = np.all(reach >= 0, axis=1)
    ambiguous = np.any(np.abs(reach) < EPSILON, axis=1)

    in_mask = ((mask >> layer) & 1) == 1
    active = np.where(group < len(lod_masks), lod_masks[np.minimum(group, len(lod_masks) - 1)], 0)
    lod_ok = (lod_mask == 0) | ((lod_mask & active) != 0)

    limit = distances[layer]
    if layer_cull == 1:
        far_normal = planes[5, 0:3]
        margin = centre @ far_normal + limit + extent @ np.abs(far_normal)
        distance_ok = margin >= 0
        ambiguous |= np.abs(margin) < EPSILON
    elif layer_cull == 2:
        squared = np.sum((centre - position) ** 2, axis=1)
        distance_ok = (limit == 0) | (squared <= limit * limit)
        ambiguous |= (limit != 0) & (np.abs(squared - limit * limit) < EPSILON)
    else:
        distance_ok = np.ones(count, dtype=bool)

    visible = inside & in_mask & has_renderer & ~disabled & lod_ok & distance_ok
    with open(target, "w") as out:
        out.write("visible " + " ".join(str(i) for i in np.nonzero(visible)[0]) + "\n")
        out.write("ambiguous " + " ".join(str(i) for i in np.nonzero(ambiguous)[0]) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
