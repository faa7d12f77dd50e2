#!/usr/bin/env python3
"""The polygon adjacency of a tile-set description (the JSON Tools/NavTileBaker.py reads), computed from
world coordinates alone: shared edges inside a tile, portal edges against the edges of the tiles in the
neighbouring cell (or other layers of the same cell) that lie on the same line, overlap and are within
twice the agent climb in height, and the landing polygons of off-mesh connections. One line per link:
  g T P edge side T2 P2            ground polygon to ground polygon
  o T k end side T2 P2 x y z       off-mesh connection k's end (0 start, 1 end) lands on P2 at (x, y, z)
  b T2 P2 side T k                 ground polygon onto off-mesh connection k
T is "x,y,layer"; side 255 inside a tile (or cell)."""
import json
import sys

OFFSETS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]


def bounds(params, t):
    ys = [v[1] for v in t["verts"]] or [0.0]
    tw, th, o = params["tileWidth"], params["tileHeight"], params["orig"]
    bmin = t.get("bmin", [o[0] + t["x"] * tw, min(ys), o[2] + t["y"] * th])
    bmax = t.get("bmax", [o[0] + (t["x"] + 1) * tw, max(ys), o[2] + (t["y"] + 1) * th])
    return bmin, bmax


def edge_dir(a, b, bmin, bmax):
    if a[0] == b[0] == bmax[0]:
        return 0
    if a[0] == b[0] == bmin[0]:
        return 4
    if a[2] == b[2] == bmax[2]:
        return 2
    if a[2] == b[2] == bmin[2]:
        return 6
    return None


def name(t):
    return "%d,%d,%d" % (t["x"], t["y"], t.get("layer", 0))


def classify(p, bmin, bmax):
    dx = 1 if p[0] >= bmax[0] else (-1 if p[0] < bmin[0] else 0)
    dz = 1 if p[2] >= bmax[2] else (-1 if p[2] < bmin[2] else 0)
    return OFFSETS.index((dx, dz)) if (dx, dz) != (0, 0) else 255


def closest_on_rect(p, corners):
    xs = [c[0] for c in corners]
    zs = [c[2] for c in corners]
    x = min(max(p[0], min(xs)), max(xs))
    z = min(max(p[2], min(zs)), max(zs))
    return [x, corners[0][1], z]


def main():
    desc = json.load(sys.stdin)
    params = desc["params"]
    tiles = [t for t in desc["tiles"] if not t.get("empty")]
    for t in tiles:
        t["_b"] = bounds(params, t)
        t.setdefault("agent", [2.0, 0.5, 0.4])
    lines = []

    def edges(t, p):
        v = p["v"]
        return [(j, t["verts"][v[j]], t["verts"][v[(j + 1) % len(v)]], frozenset((v[j], v[(j + 1) % len(v)])))
                for j in range(len(v))]

    for t in tiles:
        bmin, bmax = t["_b"]
        for pi, p in enumerate(t["polys"]):
            for j, a, b, key in edges(t, p):
                shared = [qi for qi, q in enumerate(t["polys"]) if qi != pi and key in [e[3] for e in edges(t, q)]]
                if shared:
                    lines.append("g %s %d %d 255 %s %d" % (name(t), pi, j, name(t), shared[0]))
                    continue
                d = edge_dir(a, b, bmin, bmax)
                if d is None:
                    continue
                cx, cz = t["x"] + OFFSETS[d][0], t["y"] + OFFSETS[d][1]
                for t2 in tiles:
                    same_cell = (t2["x"], t2["y"]) == (t["x"], t["y"]) and t2 is not t
                    if not same_cell and (t2["x"], t2["y"]) != (cx, cz):
                        continue
                    run = 2 if d in (0, 4) else 0
                    slab = 0 if d in (0, 4) else 2
                    for qi, q in enumerate(t2["polys"]):
                        for j2, c, e, _ in edges(t2, q):
                            if edge_dir(c, e, *t2["_b"]) != (d + 4) % 8 or abs(c[slab] - a[slab]) > 0.01:
                                continue
                            lo = max(min(a[run], b[run]), min(c[run], e[run]))
                            hi = min(max(a[run], b[run]), max(c[run], e[run]))
                            if hi - lo < 0.02 or abs(a[1] - c[1]) > 2 * t2["agent"][2]:
                                continue
                            lines.append("g %s %d %d %d %s %d" % (name(t), pi, j, d, name(t2), qi))
                            break

    def land(t2, point, rad, climb):
        best = None
        for qi, q in enumerate(t2["polys"]):
            corners = [t2["verts"][i] for i in q["v"]]
            c = closest_on_rect(point, corners)
            dist = sum((c[i] - point[i]) ** 2 for i in range(3))
            if best is None or dist < best[0]:
                best = (dist, qi, c)
        if best is None:
            return None
        c = best[2]
        if (c[0] - point[0]) ** 2 + (c[2] - point[2]) ** 2 > rad * rad or abs(c[1] - point[1]) > climb + 1e-6:
            return None
        return best[1], c

    for t in tiles:
        bmin, bmax = t["_b"]
        climb = t["agent"][2]
        for k, con in enumerate(t.get("offmesh", [])):
            side = classify(con["end"], bmin, bmax)
            bidir = con.get("bidir", 1)
            hit = land(t, con["start"], con["rad"], climb)
            if hit:
                lines.append("o %s %d 0 255 %s %d %.2f %.2f %.2f" % (name(t), k, name(t), hit[0], *hit[1]))
                lines.append("b %s %d 255 %s %d" % (name(t), hit[0], name(t), k))
            if side == 255:
                targets = [t2 for t2 in tiles if (t2["x"], t2["y"]) == (t["x"], t["y"])]
            else:
                targets = [t2 for t2 in tiles if (t2["x"], t2["y"]) == (t["x"] + OFFSETS[side][0], t["y"] + OFFSETS[side][1])]
            for t2 in targets:
                hit = land(t2, con["end"], con["rad"], climb)
                if not hit:
                    continue
                lines.append("o %s %d 1 %d %s %d %.2f %.2f %.2f" % (name(t), k, side, name(t2), hit[0], *hit[1]))
                if bidir:
                    back = 255 if side == 255 else (side + 4) % 8
                    lines.append("b %s %d %d %s %d" % (name(t2), hit[0], back, name(t), k))
    for line in sorted(lines):
        print(line)


main()
