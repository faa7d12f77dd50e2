"""Reference values for the grass tests, written apart from the engine's code.

    xorshift <x> <y> <z> <w> <count>   Marsaglia's xorshift128 from that state: each step's word and its
                                       float (low 23 bits times the float32 with bits 0x34000001)
    seeded <seed> <count>              the same after the seeding x = seed, y = 1812433253 x + 1, ...
    noise <points>                     improved gradient noise (the published 3D reference at z = 0,
                                       on |x|, |y|) for float32 (x, y) pairs given as text, one a line
    billboards <C> <S> <px> <py> <density> <size x> <size z> <spread> <minW> <maxW> <minH> <maxH>
               <dry r g b a> <healthy r g b a>
                                       standard input: S*S count bytes of one grass layer; prints each
                                       instance: nx nz halfWidth height r g b a (the tint bytes)
    treebox <sx sy sz> <tx ty tz> <cx cy cz> <ex ey ez>
                                       standard input: one tree a line (x y z width height), normalised;
                                       prints the lowest and highest corner of all their world boxes

    footprint <W> <H> <left> <bottom> <pixel> <billboards arguments>
                                       standard input: as for billboards; prints W*H bytes (rows from the
                                       bottom) for a flat terrain seen from the side along +z by an
                                       orthographic camera whose lowest-left pixel corner is (left, bottom)
                                       and whose pixels are `pixel` units wide: 1 where a pixel centre lies
                                       inside a grass quad, 0 outside all, 2 within 0.05 pixel of an edge
    visible <rel x y z> <distance> <pos x y z> <16 world-to-clip values, row by row>
                                       standard input: one patch a line (key cx cy cz ex ey ez, terrain-local
                                       bounds); prints the keys within the distance of rel whose world box
                                       meets the six clip planes, a brute force over every patch
    atlas                              standard input: one rectangle a line (x y w h; no size: a point);
                                       prints "ok" when they lie in the unit square without overlapping
                                       (shapely), else the first offender

Every computation is in float32, in the order the rules give.
"""
import struct
import sys

import numpy as np

f32 = np.float32
M32 = 0xFFFFFFFF
SCALE = np.frombuffer(struct.pack("<I", 0x34000001), dtype="<f4")[0]


def xorshift128(state, count):
    x, y, z, w = state
    out = []
    for _ in range(count):
        t = (x ^ (x << 11)) & M32
        x, y, z = y, z, w
        w = (w ^ (w >> 19) ^ (t ^ (t >> 8))) & M32
        out.append(w)
    return out, [x, y, z, w]


def seed_state(seed):
    s = [seed & M32]
    for _ in range(3):
        s.append((s[-1] * 1812433253 + 1) & M32)
    return s


def to_float(word):
    return f32(f32(word & 0x7FFFFF) * SCALE)


PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10,
        23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87,
        174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133,
        230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18,
        169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147,
        118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44,
        154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
        218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,
        214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24,
        72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]
P = PERM + PERM


def fade(t):
    return f32(t * t * t * f32(t * f32(t * f32(6) - f32(15)) + f32(10)))


def lerp(t, a, b):
    return f32(a + f32(t * f32(b - a)))


def grad(h, x, y, z):
    h &= 15
    u = x if h < 8 else y
    v = y if h < 4 else (x if h in (12, 14) else z)
    return f32((u if (h & 1) == 0 else -u) + (v if (h & 2) == 0 else -v))


def noise(x, y):
    # The published reference in three dimensions, evaluated at z = 0 on the mirrored coordinates.
    x, y, z = f32(abs(x)), f32(abs(y)), f32(0)
    X, Y, Z = int(x) & 255, int(y) & 255, 0
    x = f32(x - f32(int(x)))
    y = f32(y - f32(int(y)))
    u, v, w = fade(min(x, f32(1))), fade(min(y, f32(1))), fade(z)
    A = P[X] + Y
    AA, AB = P[A] + Z, P[A + 1] + Z
    B = P[X + 1] + Y
    BA, BB = P[B] + Z, P[B + 1] + Z
    one = f32(1)
    return lerp(w, lerp(v, lerp(u, grad(P[AA], x, y, z), grad(P[BA], x - one, y, z)),
                        lerp(u, grad(P[AB], x, y - one, z), grad(P[BB], x - one, y - one, z))),
                lerp(v, lerp(u, grad(P[AA + 1], x, y, z - one), grad(P[BA + 1], x - one, y, z - one)),
                     lerp(u, grad(P[AB + 1], x, y - one, z - one), grad(P[BB + 1], x - one, y - one, z - one))))


DITHER = np.array([[1, 49, 13, 61, 4, 52, 16, 64], [33, 17, 45, 29, 36, 20, 48, 32], [9, 57, 5, 53, 12, 60, 8, 56],
                   [41, 25, 37, 21, 44, 28, 40, 24], [3, 51, 15, 63, 2, 50, 14, 62], [35, 19, 47, 31, 34, 18, 46, 30],
                   [11, 59, 7, 55, 10, 58, 6, 54], [43, 27, 39, 23, 42, 26, 38, 22]], dtype=np.float32)


def colour_byte(dry, healthy, t):
    v = f32(f32(f32(dry) * f32(f32(1) - t)) + f32(f32(healthy) * t))
    v = max(v, f32(0))
    return 255 if v > 1 else int(f32(f32(v * f32(255)) + f32(0.5)))


def billboards(args, counts):
    C, S, px, py = (int(a) for a in args[:4])
    density, sx, sz, spread, minw, maxw, minh, maxh = (f32(a) for a in args[4:12])
    dry = [f32(a) for a in args[12:16]]
    healthy = [f32(a) for a in args[16:20]]
    inv = f32(f32(1) / f32(C * S))
    vertices = 0
    for ly in range(S):
        for lx in range(S):
            idx = ly * S + lx
            n = counts[idx]
            if n == 0:
                continue
            state = seed_state(((px * C + py) * 1013 + idx) & M32)
            n = min(n, (50000 - vertices) // 4)
            count = int(f32(f32(f32(DITHER[lx & 7, ly & 7] - f32(0.5)) * f32(0.015625)) + f32(f32(n) * density)))
            base_x = f32(f32(f32(lx) / f32(C * S)) + f32(f32(px) / f32(C)))
            base_z = f32(f32(f32(ly) / f32(C * S)) + f32(f32(py) / f32(C)))
            for _ in range(count):
                words, state = xorshift128(state, 2)
                nx = f32(f32(to_float(words[0]) * inv) + base_x)
                nz = f32(f32(to_float(words[1]) * inv) + base_z)
                t = f32(f32(noise(f32(f32(nx * sx) * spread), f32(f32(nz * sz) * spread)) + f32(0.69)) / f32(1.483))
                half = f32(f32(f32(f32(maxw - minw) * f32(0.5)) * t) + f32(minw * f32(0.5)))
                height = f32(f32(t * f32(maxh - minh)) + minh)
                tint = [colour_byte(dry[c], healthy[c], t) for c in range(4)]
                print("%r %r %r %r %d %d %d %d" % (float(nx), float(nz), float(half), float(height), *tint))
                vertices += 4


def billboard_instances(args, counts):
    import contextlib
    import io
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        billboards(args, counts)
    return [[float(v) for v in line.split()[:4]] for line in out.getvalue().splitlines()]


def footprint(args, counts):
    width, height = int(args[0]), int(args[1])
    left, bottom, pixel = float(args[2]), float(args[3]), float(args[4])
    rest = args[5:]
    C, S = int(rest[0]), int(rest[1])
    sx = float(rest[5])
    quads = billboard_instances(rest, counts)
    centres_x = left + (np.arange(width) + 0.5) * pixel
    centres_y = bottom + (np.arange(height) + 0.5) * pixel
    X, Y = np.meshgrid(centres_x, centres_y)
    inside = np.zeros(X.shape, dtype=bool)
    near = np.zeros(X.shape, dtype=bool)
    band = 0.05 * pixel
    for nx, nz, half, h in quads:
        x = nx * sx
        x0, x1, y0, y1 = x - half, x + half, 0.0, h
        inside |= (X > x0 + band) & (X < x1 - band) & (Y > y0 + band) & (Y < y1 - band)
        near |= (X > x0 - band) & (X < x1 + band) & (Y > y0 - band) & (Y < y1 + band)
    mask = np.where(inside, 1, np.where(near, 2, 0)).astype(np.uint8)
    sys.stdout.buffer.write(mask.tobytes())


def visible(args, lines):
    rel = np.array([float(v) for v in args[0:3]])
    distance = float(args[3])
    pos = np.array([float(v) for v in args[4:7]])
    m = np.array([float(v) for v in args[7:23]]).reshape(4, 4)
    # Clip-space planes of the rows: w + x, w - x, w + y, w - y, w + z, w - z.
    planes = [m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]]
    keys = []
    for line in lines:
        if not line.strip():
            continue
        values = [float(v) for v in line.split()]
        key, c, e = int(values[0]), np.array(values[1:4]), np.array(values[4:7])
        nearest = np.clip(rel, c - e, c + e)
        if np.sum((rel - nearest) ** 2) > distance * distance:
            continue
        world = c + pos
        if all(p[:3] @ world + np.abs(p[:3]) @ e + p[3] >= 0 for p in planes):
            keys.append(key)
    print(" ".join(str(k) for k in sorted(keys)))


def atlas(lines):
    from shapely.geometry import Point, box
    rects = [[float(v) for v in line.split()] for line in lines if line.strip()]
    unit = box(0, 0, 1, 1).buffer(1e-6)
    # A rectangle without size is a point (a texture coordinate).
    boxes = [box(x, y, x + w, y + h) if w > 0 and h > 0 else Point(x, y) for x, y, w, h in rects]
    for i, a in enumerate(boxes):
        if not unit.contains(a):
            print("outside", i)
            return
        for j in range(i):
            if a.intersection(boxes[j]).area > 1e-9:
                print("overlap", j, i)
                return
    print("ok")


def main():
    mode = sys.argv[1]
    if mode in ("xorshift", "seeded"):
        state = [int(a) for a in sys.argv[2:6]] if mode == "xorshift" else seed_state(int(sys.argv[2]))
        words, _ = xorshift128(state, int(sys.argv[-1]))
        for w in words:
            print("%d %r" % (w, float(to_float(w))))
    elif mode == "noise":
        for line in sys.stdin.read().split("\n"):
            if line.strip():
                x, y = (f32(v) for v in line.split())
                print("%r" % float(noise(x, y)))
    elif mode == "billboards":
        billboards(sys.argv[2:], list(sys.stdin.buffer.read()))
    elif mode == "footprint":
        footprint(sys.argv[2:], list(sys.stdin.buffer.read()))
    elif mode == "visible":
        visible(sys.argv[2:], sys.stdin.read().split("\n"))
    elif mode == "atlas":
        atlas(sys.stdin.read().split("\n"))
    elif mode == "treebox":
        a = np.array([float(v) for v in sys.argv[2:14]], dtype=np.float32).reshape(4, 3)
        size, offset, c, e = a
        trees = np.loadtxt(sys.stdin, dtype=np.float32, ndmin=2)
        world = trees[:, 0:3] * size + offset
        scale = np.stack([trees[:, 3], trees[:, 4], trees[:, 3]], axis=1)
        lo = world + (c - e) * scale
        hi = world + (c + e) * scale
        both = np.concatenate([lo, hi])
        print(" ".join("%r" % float(v) for v in np.concatenate([both.min(axis=0), both.max(axis=0)])))
    else:
        raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    main()
