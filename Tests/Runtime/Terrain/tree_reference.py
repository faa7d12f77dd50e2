#!/usr/bin/python3
"""Reference figures of the tree drawing, written from the description rather than from the engine.

Modes (input on stdin, one case per line, numbers separated by spaces):
  bend       wx wy wz ww cx cy cz bend t -> the 3x3 rotation of the bend matrix, row by row: the main
             bend is scipy's axis-angle rotation about (wz, 0, -wx)/|w| by 7 * bend * |w| degrees, the
             flutter the rotations about x and z by the normalised noise of detail_reference.py.
  billboard  px py pz ws hs h g w ax aw r g b a lr lg lb la -> the 128 bytes of one tree's four billboard
             vertices (position, colour bytes, first and second texture coordinates) packed by struct.
  order      zone, then one line per tree with its normalised x y z -> the quads' order, back to front.
  imposters  argv: width height, then per prototype its area's x and width (normalised) and its colour
             r g b; stdin the texture's RGBA rows -> per prototype 1 when pixels of its colour exist and
             all of them lie in its area's columns, else 0.
  casters    first line: caster plane count k; next k lines nx ny nz d; next 6 lines the view planes;
             then one box per line cx cy cz ex ey ez -> 1 when the box touches every caster plane and
             lies wholly outside some view plane, else 0.
"""
import math
import os
import struct
import sys

import numpy as np
from scipy.spatial.transform import Rotation

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import detail_reference  # noqa: E402


def rows():
    for line in sys.stdin.read().splitlines():
        if line.strip():
            yield [float(v) for v in line.split()]


def bend(values):
    wx, wy, wz, ww, cx, cy, cz, b, t = values
    m = math.hypot(wx, wz)
    main = Rotation.identity()
    if m > 1e-5:
        axis = np.array([wz / m, 0.0, -wx / m])
        main = Rotation.from_rotvec(axis * math.radians(7.0 * b * m))
    nz = detail_reference.noise(np.float32(-4.3 * t + 0.22 * cz), np.float32(9.005 * cz))
    nx = detail_reference.noise(np.float32(-4.7 * t + 0.22 * cx), np.float32(9.005 * cx))
    k = math.radians(b) * ww
    ax = (nx + 0.69) / 1.483 * 0.7 * k
    az = (nz + 0.69) / 1.483 * 0.5 * k
    flutter = Rotation.from_rotvec([ax, 0.0, 0.0]) * Rotation.from_rotvec([0.0, 0.0, az])
    return (main * flutter).as_matrix()


def billboard(values):
    px, py, pz, ws, hs, h, g, w, ax, aw = values[:10]
    colour = [int(v) for v in values[10:14]]
    lightmap = [int(v) for v in values[14:18]]
    big = max(w, h)
    pad = (big - h) / 2.0
    half_h = big * ws * 0.5
    half_w = w * ws / 2.0
    bottom = -(h - g + pad) * hs
    top = (g + pad) * hs
    tint = []
    for c, l in zip(colour, lightmap):
        q = min(max(c / 255.0 * l / 255.0, 0.0), 1.0)
        tint.append(255 if q >= 1.0 else int(q * 255.0 + 0.5))
    corners = [((ax, -half_h), (-half_w, bottom)), ((ax + aw, -half_h), (half_w, bottom)),
               ((ax, half_h), (-half_w, top)), ((ax + aw, half_h), (half_w, top))]
    out = b""
    for uv0, uv1 in corners:
        out += struct.pack("<3f4B2f2f", px, py, pz, *tint, *uv0, *uv1)
    return out


DIRECTIONS = [(-1, 0, 1), (0, 0, 1), (1, 0, 1), (-1, 0, 0), (0, 0, 0), (1, 0, 0), (-1, 0, -1), (0, 0, -1), (1, 0, -1)]


def order(cases):
    zone = int(cases[0][0])
    positions = np.array(cases[1:], dtype=np.float64)
    if zone == 4:
        return list(range(len(positions)))
    keys = positions @ np.array(DIRECTIONS[zone], dtype=np.float64)
    return list(np.argsort(keys, kind="stable"))


def outside(plane, centre, extent):
    n = np.array(plane[:3])
    return float(n @ centre + plane[3] + np.abs(n) @ extent) < 0.0


def casters(cases):
    k = int(cases[0][0])
    caster_planes = cases[1:1 + k]
    view_planes = cases[1 + k:7 + k]
    result = []
    for box in cases[7 + k:]:
        centre, extent = np.array(box[:3]), np.array(box[3:6])
        touches = not any(outside(p, centre, extent) for p in caster_planes)
        hidden = any(outside(p, centre, extent) for p in view_planes)
        result.append(1 if touches and hidden else 0)
    return result


def imposters(args, pixels):
    width, height = int(args[0]), int(args[1])
    image = np.frombuffer(pixels, dtype=np.uint8).reshape(height, width, 4).astype(np.int64)
    result = []
    rest = [float(a) for a in args[2:]]
    for k in range(0, len(rest), 5):
        x, w, colour = rest[k], rest[k + 1], np.array(rest[k + 2:k + 5])
        near = np.all(np.abs(image[:, :, :3] - colour) <= 8, axis=2)
        columns = np.nonzero(near.any(axis=0))[0]
        inside = columns.size > 0 and columns.min() >= math.floor(x * width) and columns.max() <= math.ceil((x + w) * width)
        result.append(1 if inside else 0)
    return result


def main():
    mode = sys.argv[1]
    if mode == "bend":
        for values in rows():
            print(" ".join("%.7f" % v for v in bend(values).reshape(-1)))
    elif mode == "billboard":
        out = b"".join(billboard(values) for values in rows())
        sys.stdout.buffer.write(out)
    elif mode == "order":
        print(" ".join(str(i) for i in order(list(rows()))))
    elif mode == "imposters":
        print(" ".join(str(v) for v in imposters(sys.argv[2:], sys.stdin.buffer.read())))
    elif mode == "casters":
        print(" ".join(str(v) for v in casters(list(rows()))))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
