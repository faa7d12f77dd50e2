#!/usr/bin/env python3
"""Checks answers of the navigation queries against models computed from a tile-set description alone
(the JSON Tools/NavTileBaker.py reads): the polygon graph from nav_adjacency.py, breadth-first
reachability with scipy.sparse.csgraph, the shortest path through a corridor's portals by a visibility
graph and Dijkstra, rays, boundaries, nearest polygons, closest points and heights with numpy.

  nav_query_oracle.py description.json answers.txt
  nav_query_oracle.py --grid W H K SEED HOLES OFFMESH   (prints a W x H set of 10 x 10 tiles of K x K squares,
                                                        a HOLES fraction of them with flags 2, OFFMESH links per tile)
Each answer line is checked; the output holds one line per answer, "ok", "skip <why>" or "FAIL <why>".
Polygons are named "x,y,layer:index" (off-mesh connection k of a tile is index ground count + k).
  path MASK sx sy sz ex ey ez | S E | STATUS | refs...            corridor
  straight sx sz ex ez | refs... | x z x z ...                    corners of a ground corridor
  ray MASK sx sz ex ez | t hx hz                                  from the polygon under the start
  edge MASK cx cz | dist                                          nearest boundary distance
  nearest MASK cx cy cz ex ey ez | ref px py pz                           ref "0" when none
  closest REF px py pz | cx cy cz
  height REF px pz | h                                            h "fail" when not over the polygon
  chain px pz | refs...                                           a corridor: linked neighbours, the point on the first
"""
import json
import os
import subprocess
import sys

import numpy as np
from scipy.sparse import csr_matrix
from scipy.sparse.csgraph import breadth_first_order, dijkstra

HERE = os.path.dirname(os.path.abspath(__file__))
FLT_MAX = 3.4028234663852886e38


class Mesh:
    def __init__(self, desc):
        self.polys = {}  # name -> dict(verts=np.array (n,3), flags, offmesh, detail)
        text = json.dumps(desc)
        out = subprocess.run([sys.executable, os.path.join(HERE, "nav_adjacency.py")], input=text.encode(),
                             stdout=subprocess.PIPE, check=True).stdout.decode()
        for t in desc["tiles"]:
            if t.get("empty"):
                continue
            tn = "%d,%d,%d" % (t["x"], t["y"], t.get("layer", 0))
            g = len(t["polys"])
            for i, p in enumerate(t["polys"]):
                vs = np.array([t["verts"][k] for k in p["v"]], dtype=float)
                tris = None
                if "detail" in p:
                    dv = [np.array(v, dtype=float) for v in p["detail"].get("verts", [])]
                    pts = list(vs) + dv
                    tris = [(pts[a], pts[b], pts[c]) for a, b, c in p["detail"]["tris"]]
                self.polys["%s:%d" % (tn, i)] = dict(verts=vs, flags=p.get("flags", 1), offmesh=False, tris=tris,
                                                     heightmesh=bool(t.get("tileFlags", 0) & 1))
            for k, c in enumerate(t.get("offmesh", [])):
                self.polys["%s:%d" % (tn, g + k)] = dict(verts=np.array([c["start"], c["end"]], dtype=float),
                                                         flags=c.get("flags", 1), offmesh=True, tris=None)
        self.names = sorted(self.polys)
        self.index = {n: i for i, n in enumerate(self.names)}
        self.links = set()
        for line in out.split("\n"):
            f = line.split()
            if not f:
                continue
            if f[0] == "g":
                self.links.add(("%s:%s" % (f[1], f[2]), "%s:%s" % (f[5], f[6])))
            elif f[0] == "o":
                g = self.ground(f[1])
                self.links.add(("%s:%d" % (f[1], g + int(f[2])), "%s:%s" % (f[5], f[6])))
            elif f[0] == "b":
                g = self.ground(f[4])
                self.links.add(("%s:%s" % (f[1], f[2]), "%s:%d" % (f[4], g + int(f[5]))))
        self.desc = desc

    def ground(self, tn):
        return sum(1 for n, p in self.polys.items() if n.startswith(tn + ":") and not p["offmesh"])

    def admitted(self, name, mask, deact=()):
        p = self.polys[name]
        return (p["flags"] & mask) != 0 and name not in deact

    def reachable(self, start, mask, deact=()):
        n = len(self.names)
        rows, cols = [], []
        for a, b in self.links:
            if self.admitted(a, mask, deact) and self.admitted(b, mask, deact):
                rows.append(self.index[a])
                cols.append(self.index[b])
        g = csr_matrix((np.ones(len(rows)), (rows, cols)), shape=(n, n))
        order = breadth_first_order(g, self.index[start], directed=True, return_predecessors=False)
        return {self.names[i] for i in order}


def inside2d(p, vs, eps=0.0):
    n = len(vs)
    for i in range(n):
        a, b = vs[i - 1], vs[i]
        # Corners wind so that the interior lies where (b - a) x (p - a) is not positive in x-z.
        if (b[0] - a[0]) * (p[2] - a[2]) - (b[2] - a[2]) * (p[0] - a[0]) > eps:
            return False
    return True


def seg_closest(p, a, b):
    d = b - a
    l2 = d[0] ** 2 + d[2] ** 2
    t = 0.0 if l2 == 0 else ((p[0] - a[0]) * d[0] + (p[2] - a[2]) * d[2]) / l2
    t = min(max(t, 0.0), 1.0)
    q = a + d * t
    return (q[0] - p[0]) ** 2 + (q[2] - p[2]) ** 2, q


def tri_height(p, a, b, c):
    """Height of triangle abc at p's x-z, or None when p is not over it (numpy barycentric solve)."""
    m = np.array([[b[0] - a[0], c[0] - a[0]], [b[2] - a[2], c[2] - a[2]]])
    if abs(np.linalg.det(m)) < 1e-12:
        return None
    u, v = np.linalg.solve(m, [p[0] - a[0], p[2] - a[2]])
    if u < -1e-4 or v < -1e-4 or u + v > 1 + 1e-4:
        return None
    return a[1] + u * (b[1] - a[1]) + v * (c[1] - a[1])


def tris_of(poly):
    if poly["tris"] is not None:
        return poly["tris"]
    vs = poly["verts"]
    return [(vs[0], vs[i], vs[i + 1]) for i in range(1, len(vs) - 1)]


def poly_height(poly, p):
    hs = [h for h in (tri_height(p, *t) for t in tris_of(poly)) if h is not None]
    if not hs:
        return None
    return max(hs) if poly.get("heightmesh") else hs[0]


def closest_on_poly(poly, p):
    p = np.asarray(p, dtype=float)
    vs = poly["verts"]
    if poly["offmesh"]:
        d0, d1 = np.sum((vs[0] - p) ** 2), np.sum((vs[1] - p) ** 2)
        return vs[0].copy() if d0 < d1 else vs[1].copy()
    if inside2d(p, vs):
        q = p.copy()
    else:
        best = None
        for j in range(len(vs)):
            d, q2 = seg_closest(p, vs[j], vs[(j + 1) % len(vs)])
            if best is None or d < best[0] - 1e-12:
                best = (d, q2)
        q = best[1]
    h = poly_height(poly, q)
    if h is not None:
        q[1] = h
    return q


def clip(p0, p1, vs):
    """Parameter interval of segment p0-p1 inside the convex polygon in x-z, or None."""
    t0, t1 = 0.0, 1.0
    d = p1 - p0
    n = len(vs)
    for i in range(n):
        a, b = vs[i - 1], vs[i]
        # inside: (b - a) x (p - a) <= 0
        e = b - a
        f0 = e[0] * (p0[2] - a[2]) - e[2] * (p0[0] - a[0])
        fd = e[0] * d[2] - e[2] * d[0]
        if abs(fd) < 1e-12:
            if f0 > 1e-9:
                return None
            continue
        t = -f0 / fd
        if fd > 0:
            t1 = min(t1, t)
        else:
            t0 = max(t0, t)
        if t0 > t1:
            return None
    return t0, t1


def portal(pa, pb):
    """The shared part of the edges of two adjacent ground polygons."""
    best = None
    for i in range(len(pa)):
        a, b = pa[i], pa[(i + 1) % len(pa)]
        for j in range(len(pb)):
            c, e = pb[j], pb[(j + 1) % len(pb)]
            da = b - a
            l2 = da[0] ** 2 + da[2] ** 2
            cross = lambda q: da[0] * (q[2] - a[2]) - da[2] * (q[0] - a[0])
            if abs(cross(c)) > 1e-6 * np.sqrt(l2) or abs(cross(e)) > 1e-6 * np.sqrt(l2):
                continue
            tc = ((c[0] - a[0]) * da[0] + (c[2] - a[2]) * da[2]) / l2
            te = ((e[0] - a[0]) * da[0] + (e[2] - a[2]) * da[2]) / l2
            lo, hi = max(0.0, min(tc, te)), min(1.0, max(tc, te))
            if hi - lo > 1e-6:
                best = (a + da * lo, a + da * hi)
    return best


def crosses(p, q, a, b, eps=1e-6):
    r = q - p
    s = b - a
    den = r[0] * s[2] - r[2] * s[0]
    if abs(den) < 1e-12:
        return False
    w = a - p
    t = (w[0] * s[2] - w[2] * s[0]) / den
    u = (w[0] * r[2] - w[2] * r[0]) / den
    return -eps <= t <= 1 + eps and -eps <= u <= 1 + eps


def sleeve_path(start, end, polys):
    """Euclidean shortest path from start to end that crosses the corridor's portals in order."""
    portals = [portal(polys[i], polys[i + 1]) for i in range(len(polys) - 1)]
    pts = [(start, -1)]
    for k, pr in enumerate(portals):
        pts.append((pr[0], k))
        pts.append((pr[1], k))
    pts.append((end, len(portals)))
    n = len(pts)
    w = np.zeros((n, n))
    for i in range(n):
        for j in range(n):
            (p, ki), (q, kj) = pts[i], pts[j]
            if kj <= ki and not (i == 0 and j == n - 1 and not portals):
                continue
            if all(crosses(p, q, *portals[k]) for k in range(ki + 1, kj)):
                w[i, j] = max(np.hypot(q[0] - p[0], q[2] - p[2]), 1e-9)
    _, pred = dijkstra(csr_matrix(w), indices=0, return_predecessors=True)
    path, at = [], n - 1
    while at >= 0:
        path.append(pts[at][0])
        at = pred[at]
    return path[::-1]


def simplify(points):
    out = []
    for p in points:
        if out and np.hypot(p[0] - out[-1][0], p[1] - out[-1][1]) < 1e-5:
            continue
        out.append(p)
    changed = True
    while changed and len(out) > 2:
        changed = False
        for i in range(1, len(out) - 1):
            a, b, c = out[i - 1], out[i], out[i + 1]
            cr = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            if abs(cr) < 1e-5:
                del out[i]
                changed = True
                break
    return out


def check(mesh, line):
    parts = [p.split() for p in line.split("|")]
    kind = parts[0][0]
    if kind == "path":
        mask = int(parts[0][1])
        endpos = np.array(list(map(float, parts[0][5:8])))
        start, end = parts[1][0], parts[1][1]
        status = int(parts[2][0])
        refs = parts[3]
        deact = set(parts[4]) if len(parts) > 4 else set()
        if not refs or refs[0] != start:
            return "FAIL corridor does not start at the start polygon"
        for a, b in zip(refs, refs[1:]):
            if (a, b) not in mesh.links:
                return "FAIL %s -> %s is not a link" % (a, b)
        for r in refs:
            if not mesh.admitted(r, mask, deact):
                return "FAIL %s is not admitted" % r
        reach = mesh.reachable(start, mask, deact)
        partial = bool(status & 0x40)
        if end in reach and mesh.admitted(end, mask, deact):
            if partial or refs[-1] != end:
                return "FAIL reachable end not reached (status %x)" % status
            return "ok"
        if not partial or refs[-1] == end:
            return "FAIL unreachable end without a partial result"
        dist = lambda n: np.linalg.norm(closest_on_poly(mesh.polys[n], endpos) - endpos)
        best = min(dist(n) for n in reach)
        if dist(refs[-1]) > best + 1e-3:
            return "FAIL partial corridor ends %.4f from the end, nearest reachable polygon %.4f" % (dist(refs[-1]), best)
        return "ok"
    if kind == "straight":
        s = np.array([float(parts[0][1]), 0, float(parts[0][2])])
        e = np.array([float(parts[0][3]), 0, float(parts[0][4])])
        polys = [mesh.polys[r]["verts"] for r in parts[1]]
        ours = [(float(parts[2][i]), float(parts[2][i + 1])) for i in range(0, len(parts[2]), 2)]
        expect = [(p[0], p[2]) for p in sleeve_path(s, e, polys)]
        a, b = simplify(ours), simplify(expect)
        if len(a) != len(b) or any(np.hypot(p[0] - q[0], p[1] - q[1]) > 1e-4 for p, q in zip(a, b)):
            return "FAIL corners %s, shortest path %s" % (a, b)
        return "ok"
    if kind == "ray":
        mask = int(parts[0][1])
        s = np.array([float(parts[0][2]), 0, float(parts[0][3])])
        e = np.array([float(parts[0][4]), 0, float(parts[0][5])])
        t = float(parts[1][0])
        ivals = []
        for n, p in mesh.polys.items():
            if p["offmesh"] or not mesh.admitted(n, mask):
                continue
            for v in p["verts"]:
                d, _ = seg_closest(v, s, e)
                if d < 1e-6:
                    return "skip passes a corner"
            iv = clip(s, e, p["verts"])
            if iv and iv[1] - iv[0] > 1e-9:
                ivals.append(iv)
        reach = 0.0
        for lo, hi in sorted(ivals):
            if lo <= reach + 1e-7:
                reach = max(reach, hi)
        if reach >= 1 - 1e-6:
            return "ok" if t > 3.4e38 else "FAIL t %g, the end lies on the mesh" % t
        if abs(t - reach) > 1e-4:
            return "FAIL t %g, the ray leaves the mesh at %g" % (t, reach)
        hit = s + (e - s) * reach
        if np.hypot(hit[0] - float(parts[1][1]), hit[2] - float(parts[1][2])) > 1e-3:
            return "FAIL hit position"
        return "ok"
    if kind == "edge":
        mask = int(parts[0][1])
        c = np.array([float(parts[0][2]), 0, float(parts[0][3])])
        start = parts[0][4]
        reach = mesh.reachable(start, mask)
        edges = {}
        for n in mesh.polys:
            p = mesh.polys[n]
            if p["offmesh"]:
                continue
            vs = p["verts"]
            for j in range(len(vs)):
                key = frozenset([tuple(np.round(vs[j][[0, 2]], 4)), tuple(np.round(vs[(j + 1) % len(vs)][[0, 2]], 4))])
                edges.setdefault(key, []).append((n, vs[j], vs[(j + 1) % len(vs)]))
        best = None
        for key, owners in edges.items():
            inside = [o for o in owners if o[0] in reach and mesh.admitted(o[0], mask)]
            if len(inside) != 1 or len(owners) > 2 and False:
                continue
            d, _ = seg_closest(c, inside[0][1], inside[0][2])
            best = d if best is None else min(best, d)
        dist = float(parts[1][0])
        if abs(dist - np.sqrt(best)) > 1e-4:
            return "FAIL distance %g, the nearest boundary lies at %g" % (dist, np.sqrt(best))
        return "ok"
    if kind == "nearest":
        mask = int(parts[0][1])
        c = np.array(list(map(float, parts[0][2:5])))
        ext = np.array(list(map(float, parts[0][5:8])))
        ref = parts[1][0]
        cands = []
        for n, p in mesh.polys.items():
            if p["offmesh"] or not mesh.admitted(n, mask):
                continue
            q = closest_on_poly(p, c)
            if np.all(np.abs(q - c) <= ext + 1e-4):
                cands.append((float(np.sum((q - c) ** 2)), n, q, bool(np.all(np.abs(q - c) < ext - 0.05))))
        cands.sort(key=lambda x: x[0])
        if ref == "0":
            return "FAIL nothing found, %s is in the box" % cands[0][1] if any(x[3] for x in cands) else "ok"
        if not cands:
            return "FAIL %s found, nothing in the box" % ref
        q = np.array(list(map(float, parts[1][1:4])))
        if abs(np.sum((q - c) ** 2) - cands[0][0]) > 1e-4:
            return "FAIL distance %g, nearest %g (%s)" % (np.sum((q - c) ** 2), cands[0][0], cands[0][1])
        if len(cands) > 1 and cands[1][0] - cands[0][0] > 1e-4 and ref != cands[0][1]:
            return "FAIL polygon %s, nearest %s" % (ref, cands[0][1])
        return "ok"
    if kind == "closest":
        p = np.array(list(map(float, parts[0][2:5])))
        q = closest_on_poly(mesh.polys[parts[0][1]], p)
        ours = np.array(list(map(float, parts[1][0:3])))
        if np.max(np.abs(q - ours)) > 1e-4:
            return "FAIL closest %s, expected %s" % (ours, q)
        return "ok"
    if kind == "height":
        p = np.array([float(parts[0][2]), 0, float(parts[0][3])])
        h = poly_height(mesh.polys[parts[0][1]], p)
        if parts[1][0] == "fail":
            return "ok" if h is None else "FAIL no height, expected %g" % h
        if h is None or abs(h - float(parts[1][0])) > 1e-4:
            return "FAIL height %s, expected %s" % (parts[1][0], h)
        return "ok"
    if kind == "chain":
        p = np.array([float(parts[0][1]), 0, float(parts[0][2])])
        refs = parts[1]
        for a, b in zip(refs, refs[1:]):
            if (a, b) not in mesh.links and (b, a) not in mesh.links:
                return "FAIL %s and %s are not neighbours" % (a, b)
        if not inside2d(p, mesh.polys[refs[0]]["verts"], 1e-3 * 10):
            return "FAIL the position is not on the first polygon %s" % refs[0]
        return "ok"
    return "FAIL unknown answer " + kind


def grid(w, h, k, seed, holes, offmesh):
    rng = np.random.default_rng(seed)
    step = 10.0 / k
    tiles = []
    for ty in range(h):
        for tx in range(w):
            verts = [[tx * 10 + c * step, 0.0, ty * 10 + r * step] for r in range(k + 1) for c in range(k + 1)]
            polys = []
            for r in range(k):
                for c in range(k):
                    i = r * (k + 1) + c
                    polys.append({"v": [i, i + k + 1, i + k + 2, i + 1], "flags": 2 if rng.random() < holes else 1})
            cons = []
            for _ in range(offmesh):
                a = [tx * 10 + rng.uniform(0.5, 9.5), 0.0, ty * 10 + rng.uniform(0.5, 9.5)]
                b = [min(max(a[0] + rng.uniform(-6, 6), 0.5), w * 10 - 0.5), 0.0, min(max(a[2] + rng.uniform(-6, 6), 0.5), h * 10 - 0.5)]
                bx, by = int(b[0] // 10), int(b[2] // 10)
                if abs(bx - tx) > 1 or abs(by - ty) > 1:
                    continue
                cons.append({"start": a, "end": b, "rad": 0.5, "bidir": int(rng.random() < 0.5)})
            tiles.append({"x": tx, "y": ty, "verts": verts, "polys": polys, "offmesh": cons})
    return {"params": {"orig": [0.0, 0.0, 0.0], "tileWidth": 10.0, "tileHeight": 10.0, "maxTiles": w * h,
                       "maxPolys": k * k + offmesh}, "tiles": tiles}


def main():
    if sys.argv[1] == "--grid":
        a = sys.argv[2:]
        print(json.dumps(grid(int(a[0]), int(a[1]), int(a[2]), int(a[3]), float(a[4]), int(a[5]))))
        return
    with open(sys.argv[1]) as f:
        mesh = Mesh(json.load(f))
    with open(sys.argv[2]) as f:
        for line in f:
            if line.strip():
                print(check(mesh, line.strip()))


if __name__ == "__main__":
    main()
