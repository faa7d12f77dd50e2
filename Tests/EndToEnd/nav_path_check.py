#!/usr/bin/env python3
"""How far logged agent positions stray from where an agent may stand: the ground polygons of a tile
description (as Tools/NavTileBaker.py reads it), seen from above, and the straight segments of its
off-mesh connections, which agents follow while crossing.

  nav_path_check.py description.json positions.txt
positions.txt holds one "x y z" a line. Prints "points N", then "farthest D" (the largest distance of a
position from the union of the polygons and the segments, in metres) and "at x z" of that position.
"""
import json
import sys

from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union


def main():
    with open(sys.argv[1]) as f:
        description = json.load(f)
    shapes = []
    for tile in description["tiles"]:
        verts = tile["verts"]
        for poly in tile["polys"]:
            shapes.append(Polygon([(verts[i][0], verts[i][2]) for i in poly["v"]]))
        for link in tile.get("offmesh", []):
            shapes.append(LineString([(link["start"][0], link["start"][2]), (link["end"][0], link["end"][2])]))
    walkable = unary_union(shapes)
    points = []
    with open(sys.argv[2]) as f:
        for line in f:
            words = line.split()
            if len(words) == 3:
                points.append((float(words[0]), float(words[2])))
    farthest, where = 0.0, (0.0, 0.0)
    for x, z in points:
        d = walkable.distance(Point(x, z))
        if d > farthest:
            farthest, where = d, (x, z)
    print("points %d" % len(points))
    print("farthest %.6f" % farthest)
    print("at %.3f %.3f" % where)


if __name__ == "__main__":
    main()
