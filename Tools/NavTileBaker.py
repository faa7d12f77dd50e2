#!/usr/bin/env python3
"""Writes navigation tile sets from polygon descriptions, in either byte order, for test fixtures and the
sample game. The player never bakes; this is the offline side of the stored format.

A description (JSON) holds the set parameters and the tiles:
  {"params": {"orig": [x, y, z], "tileWidth": w, "tileHeight": h, "maxTiles": n, "maxPolys": n},
   "tiles": [{"x": 0, "y": 0, "layer": 0, "agent": [height, radius, climb], "cellSize": 0.1,
              "verts": [[x, y, z], ...], "polys": [{"v": [i, ...], "area": 0, "flags": 1}, ...],
              (a polygon may bring "detail": {"verts": [[x, y, z], ...], "tris": [[a, b, c], ...]})
              "offmesh": [{"start": [x, y, z], "end": [x, y, z], "rad": r, "bidir": 1, "type": 0}, ...]}]}
Ground polygons are convex, of 3 to 6 corners. Edges shared inside a tile become neighbour codes, edges
on the tile's x-z bounds portal codes. Each polygon gets a fan of detail triangles over its own corners,
the tree covers the ground polygons (stored with its one trailing zero node; "tree": false leaves it out), and the link room covers
every edge, two per portal edge and two per off-mesh end point inside the tile.

  NavTileBaker.py description.json out.bin [--big-endian]
  NavTileBaker.py --grid W H K out.json      (a W x H set of 10 x 10 tiles, K x K squares each)
"""
import json
import struct
import sys

SET_MAGIC = 0x4D534554
TILE_MAGIC = 0x444E4156


def next_pow2(v):
    v &= 0xFFFFFFFF
    if v == 0:
        return 0
    p = 1
    while p < v:
        p <<= 1
    return p & 0xFFFFFFFF


def ilog2(v):
    r = 0
    while v > 1:
        v >>= 1
        r += 1
    return r


def classify(pt, bmin, bmax):
    xo = pt[0] >= bmax[0]
    xn = pt[0] < bmin[0]
    zo = pt[2] >= bmax[2]
    zn = pt[2] < bmin[2]
    table = {(1, 0, 0, 0): 0, (1, 1, 0, 0): 1, (0, 1, 0, 0): 2, (0, 1, 1, 0): 3,
             (0, 0, 1, 0): 4, (0, 0, 1, 1): 5, (0, 0, 0, 1): 6, (1, 0, 0, 1): 7}
    return table.get((int(xo), int(zo), int(xn), int(zn)), 0xFF)


def build_tree(items):
    """items: (quantised min, quantised max, polygon index); depth-first nodes (bmin, bmax, i)."""
    nodes = []

    def sub(part):
        if len(part) == 1:
            nodes.append(part[0])
            return
        lo = [min(it[0][a] for it in part) for a in range(3)]
        hi = [max(it[1][a] for it in part) for a in range(3)]
        at = len(nodes)
        nodes.append(None)
        axis = max(range(3), key=lambda a: hi[a] - lo[a])
        part = sorted(part, key=lambda it: (it[0][axis] + it[1][axis], it[2]))
        half = len(part) // 2
        sub(part[:half])
        sub(part[half:])
        nodes[at] = (lo, hi, -(len(nodes) - at))

    if items:
        sub(items)
    return nodes


def bake_tile(params, tile, order):
    tw, th = params["tileWidth"], params["tileHeight"]
    orig = params["orig"]
    verts = [list(map(float, v)) for v in tile["verts"]]
    polys = tile["polys"]
    offmesh = tile.get("offmesh", [])
    ys = [v[1] for v in verts] or [0.0]
    bmin = tile.get("bmin", [orig[0] + tile["x"] * tw, min(ys), orig[2] + tile["y"] * th])
    bmax = tile.get("bmax", [orig[0] + (tile["x"] + 1) * tw, max(ys), orig[2] + (tile["y"] + 1) * th])
    height, radius, climb = tile.get("agent", [2.0, 0.5, 0.4])
    cs = tile.get("cellSize", 0.1)
    qfac = 1.0 / cs

    edges = {}
    for pi, p in enumerate(polys):
        v = p["v"]
        for j in range(len(v)):
            edges.setdefault(frozenset((v[j], v[(j + 1) % len(v)])), []).append(pi)
    ground = len(polys)
    poly_records = []
    links = 0
    for pi, p in enumerate(polys):
        v = p["v"]
        assert 3 <= len(v) <= 6
        neis = []
        for j in range(len(v)):
            a, b = verts[v[j]], verts[v[(j + 1) % len(v)]]
            others = [q for q in edges[frozenset((v[j], v[(j + 1) % len(v)]))] if q != pi]
            if others:
                neis.append(others[0] + 1)
            elif a[0] == b[0] == bmax[0]:
                neis.append(0x8000 | 0)
            elif a[0] == b[0] == bmin[0]:
                neis.append(0x8000 | 4)
            elif a[2] == b[2] == bmax[2]:
                neis.append(0x8000 | 2)
            elif a[2] == b[2] == bmin[2]:
                neis.append(0x8000 | 6)
            else:
                neis.append(0)
        links += len(v) + 2 * sum(1 for n in neis if n & 0x8000)
        poly_records.append((list(v) + [0] * (6 - len(v)), neis + [0] * (6 - len(neis)),
                             p.get("flags", 1), len(v), p.get("area", 0) & 0x3F))
    cons = []
    for k, c in enumerate(offmesh):
        vi = len(verts)
        verts.append(list(map(float, c["start"])))
        verts.append(list(map(float, c["end"])))
        side = classify(c["end"], bmin, bmax)
        links += 2 + (2 if side == 0xFF else 0)
        poly_records.append(([vi, vi + 1, 0, 0, 1, c.get("type", 0)], [0] * 6, c.get("flags", 1), 2,
                             (c.get("area", 0) & 0x3F) | 0x40))
        cons.append((c["start"] + c["end"], c["rad"], ground + k, 1 if c.get("bidir", 1) else 0, side))

    details, tris, dverts = [], [], []
    for pi, p in enumerate(polys):
        nv = len(p["v"])
        if "detail" in p:
            # Own detail triangles: indices below nv name the polygon's corners, others its detail vertices.
            dv = p["detail"].get("verts", [])
            details.append((len(dverts), len(tris), len(dv), len(p["detail"]["tris"])))
            dverts += [list(map(float, v)) for v in dv]
            tris += [(a, b, c, 0) for a, b, c in p["detail"]["tris"]]
            continue
        details.append((0, len(tris), 0, nv - 2))
        for i in range(1, nv - 1):
            fl = (1 if i == 1 else 0) | (1 << 2) | ((1 << 4) if i + 1 == nv - 1 else 0)
            tris.append((0, i, i + 1, fl))

    items = []
    for pi, p in enumerate(polys):
        cs_ = [verts[i] for i in p["v"]]
        lo = [max(0, min(0xFFFF, int((min(c[a] for c in cs_) - bmin[a]) * qfac))) for a in range(3)]
        hi = [max(0, min(0xFFFF, int((max(c[a] for c in cs_) - bmin[a]) * qfac + 0.999999))) for a in range(3)]
        items.append((lo, hi, pi))
    tree = build_tree(items)
    node_count = 2 * ground if ground and tile.get("tree", True) else 0
    if not node_count:
        tree = []
    tree += [([0, 0, 0], [0, 0, 0], 0)] * (node_count - len(tree))

    out = bytearray()
    out += struct.pack(order + "16i3f3f3ff", TILE_MAGIC, 13, tile["x"], tile["y"], tile.get("layer", 0),
                       tile.get("userId", 0), len(poly_records), len(verts), links, len(details), len(dverts), len(tris),
                       node_count, len(cons), ground, tile.get("tileFlags", 0), height, radius, climb,
                       *bmin, *bmax, qfac)
    for v in verts:
        out += struct.pack(order + "3f", *v)
    for vs, ns, flags, nv, at in poly_records:
        out += struct.pack(order + "I6H6HIBB2x", 0, *vs, *ns, flags, nv, at)
    out += bytes(12 * links)
    for d in details:
        out += struct.pack(order + "IIHH", *d)
    for v in dverts:
        out += struct.pack(order + "3f", *v)
    for t in tris:
        out += struct.pack(order + "4H", *t)
    for lo, hi, i in tree:
        out += struct.pack(order + "6Hi", *lo, *hi, i)
    for pos, rad, poly, flags, side in cons:
        out += struct.pack(order + "8fHBBi", *pos, rad, 0.0, poly, flags, side, 0)
    return bytes(out)


def bake_set(desc, order="<"):
    params = desc["params"]
    tiles = desc["tiles"]
    tile_bits = ilog2(next_pow2(params["maxTiles"]))
    poly_bits = ilog2(next_pow2(params["maxPolys"]))
    out = bytearray(struct.pack(order + "3i3f2f2i", SET_MAGIC, 1, len(tiles), *params["orig"],
                                params["tileWidth"], params["tileHeight"], params["maxTiles"], params["maxPolys"]))
    for index, tile in enumerate(tiles):
        if tile.get("empty"):
            out += struct.pack(order + "Ii", 0, 0)
            continue
        block = bake_tile(params, tile, order)
        ref = tile.get("ref", (tile.get("salt", 1) << (poly_bits + tile_bits)) | (index << poly_bits))
        out += struct.pack(order + "Ii", ref & 0xFFFFFFFF, len(block)) + block
    return bytes(out)


def grid_description(w, h, k, size=10.0):
    tiles = []
    step = size / k
    for ty in range(h):
        for tx in range(w):
            verts, index = [], {}
            for r in range(k + 1):
                for c in range(k + 1):
                    index[(c, r)] = len(verts)
                    verts.append([tx * size + c * step, 0.0, ty * size + r * step])
            polys = [{"v": [index[(c, r)], index[(c, r + 1)], index[(c + 1, r + 1)], index[(c + 1, r)]]}
                     for r in range(k) for c in range(k)]
            tiles.append({"x": tx, "y": ty, "verts": verts, "polys": polys})
    return {"params": {"orig": [0.0, 0.0, 0.0], "tileWidth": size, "tileHeight": size,
                       "maxTiles": w * h, "maxPolys": max(k * k, 1)}, "tiles": tiles}


def main(argv):
    if len(argv) == 6 and argv[1] == "--grid":
        with open(argv[5], "w") as f:
            json.dump(grid_description(int(argv[2]), int(argv[3]), int(argv[4])), f)
        return 0
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1]) as f:
        desc = json.load(f)
    order = ">" if len(argv) == 4 and argv[3] == "--big-endian" else "<"
    with open(argv[2], "wb") as f:
        f.write(bake_set(desc, order))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
