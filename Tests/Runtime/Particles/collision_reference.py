#!/usr/bin/python3
"""Reference of the particle collision module, written from its description and not from the engine.

  collision_reference.py key       reads lines "x y z dx dy dz voxel" and prints the plane cache key of
                                   each as 16 hex digits: MurmurHash64A of the three 32-bit cell
                                   coordinates (floor(x/v), floor(y/(4v)), floor(z/v)) with the seed
                                   0xdeadbeef186726fe, XOR the direction index of the dominant axis.
  collision_reference.py response  reads lines "px py pz vx vy vz nx ny nz d dampen bounce radius" of a
                                   particle meeting a plane in planes mode (no animated velocity) and
                                   prints "px py pz vx vy vz" after the response, computed with numpy in
                                   double precision.
"""
import struct
import sys

import numpy as np

MASK = (1 << 64) - 1


def murmur64a(data, seed):
    m = 0xC6A4A7935BD1E995
    r = 47
    h = (seed ^ ((len(data) * m) & MASK)) & MASK
    full = len(data) // 8 * 8
    for i in range(0, full, 8):
        (k,) = struct.unpack_from("<Q", data, i)
        k = (k * m) & MASK
        k ^= k >> r
        k = (k * m) & MASK
        h ^= k
        h = (h * m) & MASK
    tail = data[full:]
    if tail:
        for i in reversed(range(len(tail))):
            h ^= tail[i] << (8 * i)
        h = (h * m) & MASK
    h ^= h >> r
    h = (h * m) & MASK
    h ^= h >> r
    return h


def direction_index(d):
    ax, ay, az = abs(d[0]), abs(d[1]), abs(d[2])
    if ax >= ay and ax >= az:
        return 0 if d[0] > 0 else 1
    if ay >= az:
        return 2 if d[1] > 0 else 3
    return 4 if d[2] > 0 else 5


def key(line):
    x, y, z, dx, dy, dz, v = (np.float32(t) for t in line.split())
    cells = [int(np.floor(np.float32(x / v))), int(np.floor(np.float32(y / (np.float32(4) * v)))), int(np.floor(np.float32(z / v)))]
    data = struct.pack("<iii", *cells)
    return murmur64a(data, 0xDEADBEEF186726FE) ^ direction_index((dx, dy, dz))


def response(line):
    values = [float(t) for t in line.split()]
    p, v, n = np.array(values[0:3]), np.array(values[3:6]), np.array(values[6:9])
    d, dampen, bounce, radius = values[9:13]
    f = 1.0 - dampen
    b = 1.0 - bounce
    distance = n @ p + d
    t = -(distance - radius) / (n @ v)
    hit = p + v * t
    r = p - hit
    reflected = (r - 2.0 * (n @ r) * n) * f
    position = hit + reflected - n * (reflected @ n) * b
    w = (v - 2.0 * (n @ v) * n) * f
    velocity = w - n * (w @ n) * b
    return "%.9g %.9g %.9g %.9g %.9g %.9g" % (tuple(position) + tuple(velocity))


def main():
    mode = sys.argv[1]
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        print("%016x" % key(line) if mode == "key" else response(line))
    return 0


if __name__ == "__main__":
    sys.exit(main())
