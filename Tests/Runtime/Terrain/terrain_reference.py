"""Reference values for the terrain tests, written apart from the engine's code.

    stored <order> [key=value]...    a terrain data's stored bytes (order "<" or ">") on standard output;
                                     the keys change the fixture: empty=1, prototype=<id>,
                                     usemesh=<0|1>, nopreload=1 (no preload atlas field), and the
                                     damaged heightmaps width=, levels=, dropsamples=, errors=, bounds=
                                     and scale=<x>,<y>,<z> (the sample spacings and full height;
                                     "nan" and "inf" allowed)
    heightmap <levels> <scale y>     standard input: the samples (int16, little-endian, x slow); prints
                                     per patch, in patch order, its error, lowest and highest value
    interp <side> <scale y> <points> standard input: the samples; <points>: float32 (u, v) pairs;
                                     prints the interpolated world height of each point
    service <side> <sx> <sy> <sz> <px> <py> <pz> <points>
                                     as interp, with world (x, z) pairs for a terrain of that sample
                                     spacing placed at that corner; "none" outside
    samples <side> wave <base> <amplitude> <cycles u> <cycles v>
                                     the samples of the writer's wave formula (int16, little-endian,
                                     x slow) on standard output
    wind                             standard input: one case a line (mode radius main turbulence
                                     magnitude frequency zone x y z forward x y z centre x y z extent x y z
                                     time); prints the four force components

Every computation is in float32, in the order the rules give.
"""
import math
import struct
import sys

import numpy as np

f32 = np.float32


class Stream:
    def __init__(self, order):
        self.order = order
        self.data = bytearray()

    def put(self, fmt, *values):
        self.data += struct.pack(self.order + fmt, *values)

    def raw(self, b):
        self.data += bytes(b)

    def align(self):
        while len(self.data) % 4:
            self.data.append(0)

    def pptr(self, instance_id):
        self.put("ii", instance_id, 0)

    def count(self, n):
        self.put("i", n)


def stored(order, options):
    s = Stream(order)
    empty = options.get("empty") == "1"
    name = b"" if empty else b"Hills"
    s.count(len(name))
    s.raw(name)
    s.align()
    # Splat database.
    if empty:
        s.count(0)
        s.count(0)
        s.put("ii", 512, 512)
    else:
        s.count(1)
        s.pptr(11)
        s.pptr(0)
        s.put("ffff", 15.0, 12.0, 1.0, 2.0)
        s.count(1)
        s.pptr(13)
        s.put("ii", int(options.get("alphamap", "256")), int(options.get("basemap", "1024")))
    # Detail database.
    if empty:
        s.count(0)
        s.count(0)
        s.put("ii", 0, 8)
        s.count(0)
        s.put("ffff", 0.7, 0.6, 0.5, 0.0)
        s.put("fff", 0.5, 0.5, 0.5)
        s.count(0)
        s.count(0)
        s.count(0)
    else:
        s.count(1)
        s.put("ffffff", 1.0, 2.0, 3.0, 4.0, 5.0, 6.0)
        s.count(5)
        s.raw([0, 1, 2, 3, 4])
        s.align()
        s.count(2)
        s.raw([7, 9])
        s.align()
        s.count(1)
        s.pptr(int(options.get("prototype", "0")))
        s.pptr(17)
        s.put("ffffff", 1.5, 2.5, 0.5, 3.0, 7.0, 0.25)
        s.put("ffff", 0.1, 0.2, 0.3, 1.0)
        s.put("ffff", 0.4, 0.5, 0.6, 1.0)
        s.put("f", 0.75)
        s.put("ii", 1, int(options.get("usemesh", "0")))
        s.put("ii", 1, 8)
        s.count(1)
        s.put("fff", 0.5, 0.25, 0.125)
        s.put("ffff", 0.9, 0.8, 0.7, 0.6)
        s.put("fff", 0.4, 0.3, 0.2)
        s.count(1)
        s.put("fffff", 0.25, 0.0, 0.75, 1.25, 1.5)
        s.raw([10, 20, 30, 255])      # colours: the bytes r, g, b, a in either order
        s.raw([200, 150, 100, 50])
        s.put("i", 0)
        s.count(1)
        s.pptr(19)
        s.put("f", 0.5)
        if options.get("nopreload") != "1":
            s.count(1)
            s.pptr(21)
    # Heightmap.
    if empty:
        s.count(0)
        s.align()
        s.count(0)
        s.count(0)
        s.pptr(0)
        s.put("iii", 0, 0, 0)
        s.put("fff", 1.0, 1.0, 1.0)
        return s.data
    levels = int(options.get("levels", "1"))
    side = 16 * 2 ** 1 + 1
    samples = [(x * 37 + z * 11) % 32767 for x in range(side) for z in range(side)]
    samples = samples[: side * side - int(options.get("dropsamples", "0"))]
    s.count(len(samples))
    s.put("%dh" % len(samples), *samples)
    s.align()
    errors = int(options.get("errors", "5"))
    bounds = int(options.get("bounds", "10"))
    s.count(errors)
    s.put("%df" % errors, *[0.5 * k for k in range(errors)])
    s.count(bounds)
    s.put("%df" % bounds, *[0.25 * k for k in range(bounds)])
    s.pptr(23)
    s.put("iii", int(options.get("width", str(side))), side, levels)
    s.put("fff", *[float(v) for v in options.get("scale", "2,50,3").split(",")])
    return s.data


def read_samples(side):
    data = sys.stdin.buffer.read()
    return np.frombuffer(data, dtype="<i2").reshape(side, side).astype(np.int64)


def world_heights(samples, scale_y):
    return samples.astype(f32) * f32(scale_y) / f32(32766)


def heightmap(levels, scale_y):
    side = 16 * 2 ** levels + 1
    world = world_heights(read_samples(side), scale_y)
    out = []
    for level in range(levels + 1):
        s = 2 ** level
        n = 2 ** (levels - level)
        steps = 16 * s + 1
        position = np.arange(steps, dtype=f32) * (f32(1.0) / f32(17 * s)) * f32(17.0)
        c0 = np.floor(position).astype(np.int64)
        frac = (position - c0.astype(f32)).astype(f32)
        c1 = np.minimum(c0 + 1, 16)
        for j in range(n):
            for i in range(n):
                vx = np.minimum((16 * i + np.arange(17)) * s, side - 1)
                vz = np.minimum((16 * j + np.arange(17)) * s, side - 1)
                grid = world[np.ix_(vx, vz)]
                low = grid.min() / f32(scale_y)
                high = grid.max() / f32(scale_y)
                if level == 0:
                    out.append((f32(0.0), low, high))
                    continue
                fa = frac[:, None]
                fb = frac[None, :]
                g00 = grid[np.ix_(c0, c0)]
                g10 = grid[np.ix_(c1, c0)]
                g01 = grid[np.ix_(c0, c1)]
                g11 = grid[np.ix_(c1, c1)]
                one = f32(1.0)
                approx = (g00 * (one - fa) + g10 * fa) * (one - fb) + (g01 * (one - fa) + g11 * fa) * fb
                ax = np.minimum(16 * i * s + np.arange(steps), side - 1)
                az = np.minimum(16 * j * s + np.arange(steps), side - 1)
                actual = world[np.ix_(ax, az)]
                out.append((np.abs(actual - approx).max(), low, high))
    for error, low, high in out:
        print("%.9g %.9g %.9g" % (error, low, high))


def interpolate(world, side, u, v):
    fx = f32(u) * f32(side - 1)
    fz = f32(v) * f32(side - 1)
    x0 = int(fx)
    z0 = int(fz)
    tx = f32(fx - f32(x0))
    tz = f32(fz - f32(z0))

    def h(x, z):
        return world[min(max(x, 0), side - 1), min(max(z, 0), side - 1)]

    h00, h10, h01, h11 = h(x0, z0), h(x0 + 1, z0), h(x0, z0 + 1), h(x0 + 1, z0 + 1)
    if tx > tz:
        return h00 + (h10 - h00) * tx + (h11 - h10) * tz
    return h00 + (h11 - h01) * tx + (h01 - h00) * tz


def interp(side, scale_y, points_path):
    world = world_heights(read_samples(side), scale_y)
    points = np.fromfile(points_path, dtype="<f4").reshape(-1, 2)
    for u, v in points:
        print("%.9g" % interpolate(world, side, u, v))


def service(side, scale, corner, points_path):
    world = world_heights(read_samples(side), scale[1])
    size_x = f32(side - 1) * f32(scale[0])
    size_z = f32(side - 1) * f32(scale[2])
    points = np.fromfile(points_path, dtype="<f4").reshape(-1, 2)
    for x, z in points:
        u = (f32(x) - f32(corner[0])) * (f32(1.0) / size_x)
        v = (f32(z) - f32(corner[2])) * (f32(1.0) / size_z)
        if u > 1 or u < 0 or v > 1 or v < 0:
            print("none")
        else:
            print("%.9g" % (interpolate(world, side, u, v) + f32(corner[1])))


def wind():
    for line in sys.stdin:
        if not line.strip():
            continue
        w = [f32(t) for t in line.split()]
        mode, radius, main, turbulence, magnitude, frequency = w[0:6]
        zone = np.array(w[6:9], dtype=f32)
        forward = np.array(w[9:12], dtype=f32)
        centre = np.array(w[12:15], dtype=f32)
        extent = np.array(w[15:18], dtype=f32)
        time = w[18]
        phase = time * f32(3.1415927) * frequency + centre[0] * f32(0.1) + centre[2] * f32(0.1)
        pulse = (np.cos(phase * f32(0.375)) + np.cos(phase) + np.cos(phase * f32(0.05))) * f32(0.333) * magnitude + f32(1.0)
        sample = np.array([centre[0], centre[1] + ((centre[1] + extent[1]) - (centre[1] - extent[1])) * f32(0.25), centre[2]], dtype=f32)
        if int(mode) == 0:
            d = forward / np.sqrt(np.dot(forward, forward))
            force = list(d * main * pulse) + [pulse * turbulence]
        else:
            nearest = np.minimum(np.maximum(zone, centre - extent), centre + extent)
            diff = zone - nearest
            a = f32(1.0) - f32(np.dot(diff, diff)) / (radius * radius)
            if not a > 0:
                force = [0.0, 0.0, 0.0, 0.0]
            else:
                a = a * pulse
                to = sample - zone
                v = to / np.sqrt(np.dot(to, to))
                force = list(v * main * a) + [a * turbulence]
        print(" ".join("%.9g" % f32(c) for c in force))


def wave_samples(side, base, amplitude, cu, cv):
    out = np.zeros((side, side), dtype="<i2")
    for x in range(side):
        for z in range(side):
            u = x / (side - 1)
            v = z / (side - 1)
            h = f32(base + amplitude * math.sin(2.0 * math.pi * cu * u) * math.cos(2.0 * math.pi * cv * v))
            f = h * f32(32766) + f32(0.5)
            out[x, z] = min(max(int(math.floor(f)), 0), 32766)
    sys.stdout.buffer.write(out.tobytes())


def main():
    mode = sys.argv[1]
    if mode == "stored":
        options = dict(a.split("=", 1) for a in sys.argv[3:])
        sys.stdout.buffer.write(stored(sys.argv[2], options))
    elif mode == "heightmap":
        heightmap(int(sys.argv[2]), float(sys.argv[3]))
    elif mode == "interp":
        interp(int(sys.argv[2]), float(sys.argv[3]), sys.argv[4])
    elif mode == "service":
        a = [float(t) for t in sys.argv[3:9]]
        service(int(sys.argv[2]), a[0:3], a[3:6], sys.argv[9])
    elif mode == "samples":
        a = [float(t) for t in sys.argv[4:8]]
        wave_samples(int(sys.argv[2]), *a)
    elif mode == "wind":
        wind()
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
