#!/usr/bin/env python3
"""Checks a mesh export against the fixture it came from: the union of the exported triangles must cover
exactly the union of the description's ground polygons (same area, same outline), with shapely.

  nav_triangulation_oracle.py description.json export.json
export.json: {"vertices": [[x, y, z], ...], "indices": [i, ...]}. Prints "ok" or what differs.
"""
import json
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def main():
    description = json.load(open(sys.argv[1]))
    export = json.load(open(sys.argv[2]))
    ground = []
    for tile in description["tiles"]:
        if tile.get("empty"):
            continue
        verts = tile["verts"]
        for poly in tile["polys"]:
            ground.append(Polygon([(verts[i][0], verts[i][2]) for i in poly["v"]]))
    expected = unary_union(ground)
    vs = export["vertices"]
    idx = export["indices"]
    if len(idx) % 3:
        print("index count %d is not a multiple of 3" % len(idx))
        return
    tris = [Polygon([(vs[idx[k + j]][0], vs[idx[k + j]][2]) for j in range(3)]) for k in range(0, len(idx), 3)]
    got = unary_union(tris)
    area = sum(t.area for t in tris)
    if abs(area - expected.area) > 1e-3:
        print("triangle area %.6f, polygons %.6f" % (area, expected.area))
    elif abs(got.area - expected.area) > 1e-3:
        print("union area %.6f, polygons %.6f" % (got.area, expected.area))
    elif got.symmetric_difference(expected).area > 1e-3 or abs(got.length - expected.length) > 1e-3:
        print("outline differs: %s against %s" % (got.wkt, expected.wkt))
    else:
        print("ok")


if __name__ == "__main__":
    main()
