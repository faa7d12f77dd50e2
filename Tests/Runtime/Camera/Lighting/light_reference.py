#!/usr/bin/python3
"""Reference values for the lighting tests, computed apart from the engine's code with numpy and scipy.

  light_reference.py probes <seed> <out>   a random probe cloud, its Delaunay cells and interpolations
  light_reference.py outer <out>           one outer cell: the cubic's coefficients, its largest real root
                                           (numpy.roots) and the weights there
  light_reference.py screen <in> <out>     screen rectangles of light volumes clipped at a plane
  light_reference.py cull <in> <out>       which lights touch which boxes, by brute force
  light_reference.py casters <in> <out>    caster volume planes of a frustum slice for a light
  light_reference.py sh <seed> <out>       irradiance of a random radiance made of the nine SH basis functions

All output is text, whitespace separated, one record per line.
"""
import sys

import numpy as np
from numpy.polynomial import polynomial as P


def probes(seed, out):
    from scipy.spatial import Delaunay
    rng = np.random.default_rng(seed)
    points = rng.uniform(-5.0, 5.0, (40, 3))
    coefficients = rng.uniform(-1.0, 1.0, (40, 27))
    tri = Delaunay(points)
    lines = ["probes %d" % len(points)]
    lines += ["%.9g %.9g %.9g" % tuple(p) for p in points]
    lines += [" ".join("%.9g" % c for c in row) for row in coefficients]
    lines.append("cells %d" % len(tri.simplices))
    for s, simplex in enumerate(tri.simplices):
        m = tri.transform[s, :3, :]
        rows = [list(m[r]) + [0.0] for r in range(3)]
        lines.append(" ".join(str(int(v)) for v in list(simplex) + list(tri.neighbors[s])) + " " +
                     " ".join("%.9g" % v for row in rows for v in row))
    queries = []
    while len(queries) < 40:
        x = rng.uniform(-3.0, 3.0, 3)
        s = int(tri.find_simplex(x))
        if s < 0:
            continue
        b = tri.transform[s, :3, :].dot(x - tri.transform[s, 3, :])
        w = np.append(b, 1.0 - b.sum())
        if w.min() < 1e-3:
            continue  # too close to a face: either cell is right
        sh = sum(w[i] * coefficients[tri.simplices[s, i]] for i in range(4))
        queries.append("%.9g %.9g %.9g %d " % (x[0], x[1], x[2], s) + " ".join("%.9g" % v for v in w) + " " +
                       " ".join("%.9g" % v for v in sh))
    lines.append("queries %d" % len(queries))
    lines += queries
    open(out, "w").write("\n".join(lines) + "\n")


def outer(out):
    p = np.array([[0.0, 0.0, 0.0], [2.0, 0.0, 0.0], [0.0, 2.0, 0.0]])
    r = np.array([[-0.5, -0.4, -1.0], [0.7, -0.3, -1.0], [-0.2, 0.6, -1.0]])

    def cubic(x):
        # det[(V1 - V0), (V2 - V0), (x - V0)] with Vi = Pi + t Ri, as polynomials in t (low order first).
        col = lambda a, b: [np.array([a[k], b[k]]) for k in range(3)]
        c1 = col(p[1] - p[0], r[1] - r[0])
        c2 = col(p[2] - p[0], r[2] - r[0])
        c3 = col(x - p[0], -r[0])
        det = P.polysub(P.polymul(c2[1], c3[2]), P.polymul(c2[2], c3[1]))
        t0 = P.polymul(c1[0], det)
        det = P.polysub(P.polymul(c2[0], c3[2]), P.polymul(c2[2], c3[0]))
        t1 = P.polymul(c1[1], det)
        det = P.polysub(P.polymul(c2[0], c3[1]), P.polymul(c2[1], c3[0]))
        t2 = P.polymul(c1[2], det)
        poly = P.polyadd(P.polysub(t0, t1), t2)
        poly = np.pad(poly, (0, 4 - len(poly)))
        return poly[:3] / poly[3]  # c, b, a of the monic cubic

    base = cubic(np.zeros(3))
    rows = np.zeros((3, 4))  # rows a, b, c
    for k in range(3):
        e = np.zeros(3)
        e[k] = 1.0
        d = cubic(e) - base
        rows[0, k], rows[1, k], rows[2, k] = d[2], d[1], d[0]
    rows[0, 3], rows[1, 3], rows[2, 3] = base[2], base[1], base[0]
    lines = ["triangle " + " ".join("%.9g" % v for v in p.flatten()),
             "rays " + " ".join("%.9g" % v for v in r.flatten()),
             "matrix " + " ".join("%.9g" % v for v in rows.flatten())]
    rng = np.random.default_rng(5)
    queries = []
    while len(queries) < 30:
        x = rng.uniform([-1.0, -1.0, -4.0], [3.0, 3.0, -0.2])
        c, b, a = cubic(x)
        roots = np.roots([1.0, a, b, c])
        real = roots[np.abs(roots.imag) < 1e-9].real
        # With three real roots the trigonometric form of the solution gives the largest.
        t = real.max()
        v = p + t * r
        # Barycentric coordinates of x in the triangle v (x lies in its plane).
        m = np.column_stack([v[0] - v[2], v[1] - v[2]])
        w01, *_ = np.linalg.lstsq(m, x - v[2], rcond=None)
        queries.append("%.9g %.9g %.9g %.9g %.9g %.9g %.9g" % (x[0], x[1], x[2], t, w01[0], w01[1], 1.0 - w01.sum()))
    lines.append("queries %d" % len(queries))
    lines += queries
    open(out, "w").write("\n".join(lines) + "\n")


def screen(source, out):
    """Input: "matrix" with 16 floats (world to clip, column by column), "plane nx ny nz d", then one
    "volume" line per light with its corner points. The clipped volume's vertices are the corners in
    front of the plane and the crossings of every segment between corners (all within the hull)."""
    lines = [line.split() for line in open(source) if line.strip()]
    m = np.array([float(v) for v in lines[0][1:]]).reshape(4, 4).T
    plane = np.array([float(v) for v in lines[1][1:]])
    results = []
    for record in lines[2:]:
        pts = np.array([float(v) for v in record[1:]]).reshape(-1, 3)
        side = pts @ plane[:3] + plane[3]
        keep = [p for p, s in zip(pts, side) if s > 0]
        for i in range(len(pts)):
            for j in range(i + 1, len(pts)):
                if (side[i] > 0) != (side[j] > 0):
                    f = side[i] / (side[i] - side[j])
                    keep.append(pts[i] + f * (pts[j] - pts[i]))
        if not keep:
            results.append("empty")
            continue
        h = np.array([m @ np.append(p, 1.0) for p in keep])
        xy = np.clip(h[:, :2] / h[:, 3:4], -1.0, 1.0)
        lo, hi = xy.min(axis=0), xy.max(axis=0)
        results.append("rect %.9g %.9g %.9g %.9g" % ((lo[0] + 1) / 2, (lo[1] + 1) / 2, (hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2))
    open(out, "w").write("\n".join(results) + "\n")


def cull(source, out):
    """Input: "point px py pz range" and "spot <worldToLight, 16 floats column by column> range cotangent"
    lines, then "object <objectToWorld, 16 floats column by column> ex ey ez" lines (boxes centred on
    their origin). Output per object: "touch <lights>" (certainly lit) and "miss <lights>" (certainly
    not); lights within 1e-3 of the decision are in neither."""
    lines = [line.split() for line in open(source) if line.strip()]
    lights = [l for l in lines if l[0] in ("point", "spot")]
    objects = [l for l in lines if l[0] == "object"]
    rng = np.random.default_rng(11)
    unit = rng.uniform(-1.0, 1.0, (20000, 3))
    unit = np.vstack([unit, np.array([[x, y, z] for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)])])
    results = []
    for o in objects:
        m = np.array([float(v) for v in o[1:17]]).reshape(4, 4).T
        e = np.array([float(v) for v in o[17:20]])
        touch, miss = [], []
        for i, l in enumerate(lights):
            if l[0] == "point":
                p = np.array([float(v) for v in l[1:4]])
                r = float(l[4])
                # Closest point of the oriented box to the light: clamp in the box's frame.
                scale = np.linalg.norm(m[:3, 0])
                axes = m[:3, :3] / scale
                local = axes.T @ (p - m[:3, 3]) / scale
                closest = np.clip(local, -e, e)
                d = np.linalg.norm((closest - local) * scale)
                if d < r - 1e-3:
                    touch.append(i)
                elif d > r + 1e-3:
                    miss.append(i)
            else:
                w2l = np.array([float(v) for v in l[1:17]]).reshape(4, 4).T
                r, cot = float(l[17]), float(l[18])
                pts = (m[:3, :3] @ (unit * e).T).T + m[:3, 3]
                lp = (w2l[:3, :3] @ pts.T).T + w2l[:3, 3]
                z = lp[:, 2]
                inside = (z > 1e-3) & (z < r - 1e-3) & (np.abs(lp[:, 0]) * cot < z - 1e-3) & (np.abs(lp[:, 1]) * cot < z - 1e-3)
                if inside.any():
                    touch.append(i)
                else:
                    # Entirely beyond the sphere around the apex that holds the cone: certainly not lit.
                    apex = -w2l[:3, :3].T @ w2l[:3, 3]
                    scale = np.linalg.norm(m[:3, 0])
                    local = (m[:3, :3] / scale).T @ (apex - m[:3, 3]) / scale
                    d = np.linalg.norm((np.clip(local, -e, e) - local) * scale)
                    if d > r * np.sqrt(1.0 + 2.0 / (cot * cot)) + 1e-3:
                        miss.append(i)
        results.append("touch " + " ".join(map(str, touch)))
        results.append("miss " + " ".join(map(str, miss)))
    open(out, "w").write("\n".join(results) + "\n")


def sh_basis(d):
    x, y, z = d[..., 0], d[..., 1], d[..., 2]
    return np.stack([0.2820948 * np.ones_like(x), -0.48860252 * y, 0.48860252 * z, -0.48860252 * x, 1.0925485 * x * y,
                     -1.0925485 * y * z, 0.9461747 * (z * z - 1.0 / 3.0), -1.0925485 * x * z, 0.54627424 * (x * x - y * y)], -1)


def sh(seed, out):
    from scipy.special import roots_legendre
    rng = np.random.default_rng(seed)
    # Radiance L(w) = sum_j c[j, ch] Y_j(w); the irradiance at normal n is the integral of
    # L(w) max(0, n.w) / pi over the sphere, taken over the hemisphere around n (Gauss-Legendre in
    # cos(theta), a uniform rule in phi; the integrand is a polynomial there).
    c = rng.uniform(-0.3, 0.3, (9, 3))
    c[0] = rng.uniform(1.0, 2.0, 3)
    normals = rng.normal(size=(6, 3))
    normals /= np.linalg.norm(normals, axis=1, keepdims=True)
    mu, mu_w = roots_legendre(24)
    mu = 0.5 * (mu + 1.0)  # cos(theta) in 0..1
    mu_w = 0.5 * mu_w
    phi = np.arange(48) * (2.0 * np.pi / 48)
    lines = ["coefficients " + " ".join("%.9g" % v for v in c.flatten())]
    for n in normals:
        helper = np.array([1.0, 0.0, 0.0]) if abs(n[0]) < 0.9 else np.array([0.0, 1.0, 0.0])
        u = np.cross(n, helper)
        u /= np.linalg.norm(u)
        v = np.cross(n, u)
        sin_t = np.sqrt(1.0 - mu * mu)
        w = (mu[:, None, None] * n + sin_t[:, None, None] * (np.cos(phi)[None, :, None] * u + np.sin(phi)[None, :, None] * v))
        radiance = sh_basis(w) @ c  # (mu, phi, channel)
        weights = (mu_w * mu)[:, None, None] * (2.0 * np.pi / 48)
        values = (radiance * weights).sum(axis=(0, 1)) / np.pi
        lines.append("normal %.9g %.9g %.9g %.9g %.9g %.9g" % (n[0], n[1], n[2], values[0], values[1], values[2]))
    open(out, "w").write("\n".join(lines) + "\n")


def casters(source, out):
    """Input: one "case" line per caster volume: light type (0 spot, 1 directional, 2 point), light
    vector (3), eye (3), near and far fractions, clip-to-world (16 floats column by column), six frustum
    planes (nx ny nz d each; left, right, bottom, top, near, far) and six skip flags. Output per case:
    "planes <count> <parallel edges skipped>" and one "nx ny nz d" line per plane, uncapped, in the order
    they are found (the frustum's own planes, the side edges, then the near and far edges)."""
    directional = 1
    sides, near_far = [0, 2, 1, 3], [4, 5]
    results = []
    for record in (line.split() for line in open(source) if line.strip()):
        v = [float(x) for x in record[1:]]
        kind = int(v[0])
        light, eye = np.array(v[1:4]), np.array(v[4:7])
        fraction = {-1: v[7], 1: v[8]}
        m = np.array(v[9:25]).reshape(4, 4).T
        planes = np.array(v[25:49]).reshape(6, 4)
        skip = [bool(int(x)) for x in v[49:55]]
        axis = lambda i: i // 2
        sign = lambda i: 1 if i % 2 else -1

        def corner(signs):
            clip = np.zeros(3)
            for plane, s in signs:
                clip[axis(plane)] = s
            h = m @ np.append(clip, 1.0)
            world = h[:3] / h[3] if abs(h[3]) > 1e-7 else np.zeros(3)
            return eye + (world - eye) * fraction[-1 if clip[2] < 0 else 1]

        def edge_plane(a, b, c):
            # The corners on planes a and b, from the one away from plane c to the one on it.
            q1 = corner([(a, sign(a)), (b, sign(b)), (c, -sign(c))])
            q2 = corner([(a, sign(a)), (b, sign(b)), (c, sign(c))])
            if kind == directional:
                d = q2 - q1
                n = np.cross(d / np.linalg.norm(d), light)
                if np.linalg.norm(n) < 0.001:
                    return None
            else:
                n = np.cross(q2 - q1, light - q1)
            n = n / np.linalg.norm(n)
            if n @ (planes[a, :3] + planes[b, :3]) < 0:
                n = -n
            return np.append(n, -n @ q1)

        facing, usable, found = [], [], []
        for i in range(6):
            plane = planes[i].copy()
            if kind == directional:
                facing.append(plane[:3] @ light < 0)
                usable.append(True)
                add = facing[-1]
            else:
                s = plane[:3] @ light + plane[3]
                facing.append(s > -0.01)
                usable.append(s <= -0.01 or s >= 0.01)
                if -0.01 < s < 0:
                    plane[3] -= s
                add = facing[-1]
            if add and not skip[i]:
                found.append(plane)
        parallel = 0
        candidates = [(sides[i], sides[(i + 1) % 4], 5, sides[i]) for i in range(4)]
        candidates += [(n, sides[j], sides[(j + 1) % 4], n) for n in near_far for j in range(4)]
        for a, b, c, flag in candidates:
            if skip[flag] or facing[a] == facing[b] or not (usable[a] and usable[b]):
                continue
            plane = edge_plane(a, b, c)
            if plane is None:
                parallel += 1
            else:
                found.append(plane)
        results.append("planes %d %d" % (len(found), parallel))
        results += ["%.9g %.9g %.9g %.9g" % tuple(p) for p in found]
    open(out, "w").write("\n".join(results) + "\n")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "probes":
        probes(int(sys.argv[2]), sys.argv[3])
    elif mode == "outer":
        outer(sys.argv[2])
    elif mode == "screen":
        screen(sys.argv[2], sys.argv[3])
    elif mode == "cull":
        cull(sys.argv[2], sys.argv[3])
    elif mode == "casters":
        casters(sys.argv[2], sys.argv[3])
    elif mode == "sh":
        sh(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit("unknown mode " + mode)
