"""Reference values for the terrain drawing tests, written apart from the engine's code.

    strips                      standard input: for each edge mask 0..15 a uint32 length and that many
                                uint16 strip indices; prints one line per mask: triangles (degenerates
                                dropped), the area of their union, the sum of their areas, the number
                                facing down, the odd border vertices used on stitched sides
    patch <side> <sx> <sy> <sz> <i> <j> <level>
                                standard input: the samples (int16, little-endian, x slow); prints the
                                289 vertices of the patch: position, Sobel normal (clamped), uv
    lod                         standard input: one terrain a line, "t x0 z0 levels" then the drawn
                                nodes as "x,y,level" items; the terrains of a block tile the plane by
                                (x0, z0) in units of whole terrains. Prints "cover <ok>" and the largest
                                level step between neighbouring drawn nodes
    grey <side> <pixels>        standard input: the samples; the top-down orthographic picture of the
                                surface over the whole terrain, <pixels> square, each pixel the height
                                (0..1 of full height) at its centre over the cell's two triangles, as
                                bytes 0..255 (rounded), rows along z
    raycast <side> <sx> <sy> <sz> <pixels> <16 floats>
                                standard input: the samples; the world-to-clip matrix row by row. Casts
                                the ray of every pixel centre into the surface (two triangles per cell,
                                split along the (x0, z0)-(x0 + 1, z0 + 1) diagonal) and prints one line a
                                pixel, rows from the bottom: "-" for no hit, else the height over the full
                                height (0..1) and 1 when the pixel lies on a silhouette (a neighbour
                                misses, or sees a surface much nearer or farther), else 0
    basemap <R> <res> <layers> <sizex> <sizez>
                                standard input: per layer "w h tilex tiley offx offy mips" and then
                                the bytes (RGBA) of each mip level, then the weights res*res*layers bytes;
                                prints the base map's R*R*4 bytes in hex, one row a line

Every computation follows the rules in their order, in float32 where the rules use floats.
"""
import struct
import sys

import numpy as np
from shapely.geometry import Polygon
from shapely.ops import unary_union

f32 = np.float32


def vertex(index):
    return index // 17, index % 17


def strips():
    data = sys.stdin.buffer.read()
    offset = 0
    for mask in range(16):
        (length,) = struct.unpack_from("<I", data, offset)
        offset += 4
        strip = struct.unpack_from("<%dH" % length, data, offset)
        offset += 2 * length
        tris = []
        for k in range(length - 2):
            a, b, c = strip[k], strip[k + 1], strip[k + 2]
            if k % 2:
                a, b = b, a
            if a == b or b == c or a == c:
                continue
            tris.append((a, b, c))
        polys = []
        down = 0
        used = set()
        for t in tris:
            p = [vertex(i) for i in t]
            used.update(p)
            # positions (x = a, z = b); up is +y: (p1 - p0) x (p2 - p0) . y = dz1 * dx2 - dx1 * dz2
            dx1, dz1 = p[1][0] - p[0][0], p[1][1] - p[0][1]
            dx2, dz2 = p[2][0] - p[0][0], p[2][1] - p[0][1]
            if dz1 * dx2 - dx1 * dz2 <= 0:
                down += 1
            polys.append(Polygon(p))
        union = unary_union(polys).area
        total = sum(q.area for q in polys)
        odd = 0
        sides = [(0, lambda k: (0, k)), (1, lambda k: (16, k)), (2, lambda k: (k, 16)), (3, lambda k: (k, 0))]
        for bit, at in sides:
            if mask & (1 << bit):
                continue
            odd += sum(1 for k in range(1, 16, 2) if at(k) in used)
        print(len(tris), "%.6f" % union, "%.6f" % total, down, odd)


def read_samples(side):
    raw = sys.stdin.buffer.read()
    return np.frombuffer(raw, dtype="<i2").astype(np.int64).reshape(side, side)  # [x][z]


def patch(side, scale, i, j, level):
    samples = read_samples(side)
    sx, sy, sz = (f32(v) for v in scale)
    world = samples.astype(f32) * sy / f32(32766)

    def h(x, z):
        return world[min(max(x, 0), side - 1), min(max(z, 0), side - 1)]

    step = 1 << level
    us = f32(step) / f32(side - 1)
    uo = f32(16 * i * step) / f32(side - 1)
    for a in range(17):
        for b in range(17):
            x = (16 * i + a) * step
            z = (16 * j + b) * step
            dx = (h(x + 1, z - 1) + f32(2) * h(x + 1, z) + h(x + 1, z + 1) - h(x - 1, z - 1) - f32(2) * h(x - 1, z) - h(x - 1, z + 1)) / sx
            dz = (h(x - 1, z + 1) + f32(2) * h(x, z + 1) + h(x + 1, z + 1) - h(x - 1, z - 1) - f32(2) * h(x, z - 1) - h(x + 1, z - 1)) / sz
            n = np.array([-dx, f32(5), -dz], dtype=f32)
            n = n / f32(np.sqrt(dx * dx + f32(25) + dz * dz))
            pos = (sx * f32(x), h(x, z), sz * f32(z))
            uv = (f32(a) * us + uo, f32(b) * us + f32(16 * j * step) / f32(side - 1))
            print(" ".join("%.7g" % v for v in (*pos, *n, *uv)))


def lod():
    nodes = {}
    levels = None
    origins = {}
    for line in sys.stdin.read().splitlines():
        parts = line.split()
        if not parts:
            continue
        t, x0, z0, lv = parts[0], int(parts[1]), int(parts[2]), int(parts[3])
        levels = lv
        origins[t] = (x0, z0)
        for item in parts[4:]:
            x, y, l = (int(v) for v in item.split(","))
            nodes[(t, x, y, l)] = True
    fine = 1 << levels  # finest patches along a side of one terrain
    # Cover every finest patch of every terrain exactly once; remember which drawn node covers it.
    cover = {}
    ok = True
    for (t, x, y, l) in nodes:
        x0, z0 = origins[t]
        for a in range(x << l, (x + 1) << l):
            for b in range(y << l, (y + 1) << l):
                key = (x0 * fine + a, z0 * fine + b)
                if key in cover:
                    ok = False
                cover[key] = l
    if len(cover) != fine * fine * len(origins):
        ok = False
    worst = 0
    for (gx, gz), l in cover.items():
        for dx, dz in ((1, 0), (0, 1)):
            other = cover.get((gx + dx, gz + dz))
            if other is not None:
                worst = max(worst, abs(other - l))
    print("cover", 1 if ok else 0)
    print("step", worst)


def grey(side, pixels):
    samples = read_samples(side).astype(np.float64) / 32766.0
    out = bytearray()
    for row in range(pixels):
        for col in range(pixels):
            fx = (col + 0.5) / pixels * (side - 1)
            fz = (row + 0.5) / pixels * (side - 1)
            x0, z0 = int(fx), int(fz)
            x1, z1 = min(x0 + 1, side - 1), min(z0 + 1, side - 1)
            tx, tz = fx - x0, fz - z0
            h00, h10, h01, h11 = samples[x0, z0], samples[x1, z0], samples[x0, z1], samples[x1, z1]
            if tx > tz:
                v = h00 + (h10 - h00) * tx + (h11 - h10) * tz
            else:
                v = h00 + (h11 - h01) * tx + (h01 - h00) * tz
            out.append(int(min(max(round(v * 255.0), 0), 255)))
    sys.stdout.buffer.write(bytes(out))


def basemap(R, res, layers, sizex, sizez):
    data = sys.stdin.buffer.read()
    offset = 0
    samplers = []
    for _ in range(layers):
        header = data[offset:data.index(b"\n", offset)].decode()
        offset = data.index(b"\n", offset) + 1
        w, h, tilex, tiley, offx, offy, mips = header.split()
        w, h, mips = int(w), int(h), int(mips)
        tilex, tiley, offx, offy = f32(tilex), f32(tiley), f32(offx), f32(offy)
        levels = []
        for m in range(mips):
            mw, mh = max(w >> m, 1), max(h >> m, 1)
            levels.append(np.frombuffer(data[offset:offset + mw * mh * 4], dtype=np.uint8).reshape(mh * mw, 4))
            offset += mw * mh * 4
        # The mip whose texel density is nearest the base map's: log2 of texels per base-map pixel, halved.
        tx, tz = f32(f32(sizex) / tilex), f32(f32(sizez) / tiley)
        px = max(1, int(R / float(tx)))
        pz = max(1, int(R / float(tz)))
        ratio = (w * h) // (px * pz)
        mip = int(np.log2(ratio) * 0.5) if ratio > 0 else 0
        mip = min(max(mip, 0), mips - 1)
        pixels = levels[mip]
        w, h = max(w >> mip, 1), max(h >> mip, 1)
        tiles_x = f32(f32(sizex) / tilex)
        tiles_z = f32(f32(sizez) / tiley)
        step_x = int(float(tiles_x) * w / R * 65536.0)
        step_z = int(float(tiles_z) * h / R * 65536.0)
        mask_x = w * 65536 - 1
        mask_z = h * 65536 - 1
        off_x = int(float(f32(offx / f32(sizex)) * tiles_x)) * w * 65536
        pos_z = (int(step_z / 2) + int(float(f32(offy / f32(sizez)) * tiles_z)) * h * 65536) & mask_z
        samplers.append(dict(p=pixels, w=w, sx=step_x, sz=step_z, mx=mask_x, mz=mask_z, ox=off_x, pz=pos_z))
    weights = np.frombuffer(data[offset:offset + res * res * layers], dtype=np.uint8)
    A = (res * 65536) // R
    for y in range(R):
        ay = (y * A) >> 16
        for s in samplers:
            s["px"] = (int(s["sx"] / 2) + s["ox"]) & s["mx"]
            s["row"] = (s["pz"] >> 16) * s["w"]
        line = []
        for x in range(R):
            ax = (x * A) >> 16
            acc = [0, 0, 0]
            for i, s in enumerate(samplers):
                t = s["p"][(s["px"] >> 16) + s["row"]]
                g = int(weights[(ay * res + ax) * layers + i])
                s["px"] = (s["px"] + s["sx"]) & s["mx"]
                for c in range(3):
                    acc[c] += (int(t[c]) * g) >> 8
            line.append("%02x%02x%02x00" % tuple(min(v, 255) for v in acc))
        for s in samplers:
            s["pz"] = (s["pz"] + s["sz"]) & s["mz"]
        print("".join(line))


def raycast(side, scale, pixels, matrix):
    samples = read_samples(side).astype(np.float64) / 32766.0
    sx, sy, sz = scale
    xs = np.arange(side) * sx
    zs = np.arange(side) * sz
    X, Z = np.meshgrid(xs, zs, indexing="ij")
    P = np.stack([X, samples * sy, Z], axis=-1)  # [x][z]
    a, b, c, d = P[:-1, :-1], P[1:, :-1], P[:-1, 1:], P[1:, 1:]
    # The two triangles of cell (x, z): (x0,z0)-(x1,z0)-(x1,z1) where tx > tz, (x0,z0)-(x1,z1)-(x0,z1).
    t0 = np.stack([a, b, d], axis=2).reshape(-1, 3, 3)
    t1 = np.stack([a, d, c], axis=2).reshape(-1, 3, 3)
    tris = np.concatenate([t0, t1])
    inv = np.linalg.inv(np.array(matrix, dtype=np.float64).reshape(4, 4))
    v0, e1, e2 = tris[:, 0], tris[:, 1] - tris[:, 0], tris[:, 2] - tris[:, 0]
    depth = np.full((pixels, pixels), np.inf)
    height = np.zeros((pixels, pixels))
    for row in range(pixels):
        for col in range(pixels):
            ndc = [(col + 0.5) / pixels * 2 - 1, (row + 0.5) / pixels * 2 - 1]
            near = inv @ np.array([ndc[0], ndc[1], -1.0, 1.0])
            far = inv @ np.array([ndc[0], ndc[1], 1.0, 1.0])
            o = near[:3] / near[3]
            dvec = far[:3] / far[3] - o
            dvec /= np.linalg.norm(dvec)
            p = np.cross(dvec, e2)
            det = np.einsum("ij,ij->i", e1, p)
            ok = np.abs(det) > 1e-12
            inv_det = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
            tv = o - v0
            u = np.einsum("ij,ij->i", tv, p) * inv_det
            q = np.cross(tv, e1)
            v = (q @ dvec) * inv_det
            t = np.einsum("ij,ij->i", e2, q) * inv_det
            hit = ok & (u >= 0) & (v >= 0) & (u + v <= 1) & (t > 0)
            if hit.any():
                k = np.argmin(np.where(hit, t, np.inf))
                depth[row, col] = t[k]
                height[row, col] = (o + t[k] * dvec)[1] / sy
    for row in range(pixels):
        for col in range(pixels):
            if not np.isfinite(depth[row, col]):
                print("-")
                continue
            edge = 0
            for dr, dc in ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (1, 1), (-1, 1), (1, -1)):
                r, cc = row + dr, col + dc
                if not (0 <= r < pixels and 0 <= cc < pixels):
                    continue
                other = depth[r, cc]
                if not np.isfinite(other) or abs(other - depth[row, col]) > 0.05 * depth[row, col]:
                    edge = 1
            print("%.6f %d" % (height[row, col], edge))


def main():
    mode = sys.argv[1]
    if mode == "strips":
        strips()
    elif mode == "patch":
        a = sys.argv[2:]
        patch(int(a[0]), [float(v) for v in a[1:4]], int(a[4]), int(a[5]), int(a[6]))
    elif mode == "lod":
        lod()
    elif mode == "grey":
        grey(int(sys.argv[2]), int(sys.argv[3]))
    elif mode == "raycast":
        a = sys.argv[2:]
        raycast(int(a[0]), [float(v) for v in a[1:4]], int(a[4]), [float(v) for v in a[5:21]])
    elif mode == "basemap":
        a = sys.argv[2:]
        basemap(int(a[0]), int(a[1]), int(a[2]), float(a[3]), float(a[4]))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
