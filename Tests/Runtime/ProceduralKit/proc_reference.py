#!/usr/bin/python3
"""Reference for the procedural kit, written apart from it: packages packed with struct from a table of
cases, and their outputs rendered with numpy from the node definitions of ProceduralKitPackage.h.

  proc_reference.py case <name> <folder>   writes <folder>/package.bin and, per output i,
                                           <folder>/output<i>.rgba (level 0, RGBA8, rows top first)
  proc_reference.py all <folder>           every case: <folder>/<name>.bin and <name>.<i>.rgba, and
                                           the names in <folder>/cases.txt
  proc_reference.py description <file> <folder>
                                           the same for the data builder's text description of a
                                           package (Tools/SerializedFileWriter/Procedural/ProceduralDescription.h)
  proc_reference.py mips <folder> (<file> <width> <height>)...
                                           reads each level 0 (RGBA8) and writes its whole chain (2 x 2
                                           box, rounded mean, edges repeated) to <file>.chain
"""
import struct
import sys

import numpy as np

CONSTANT = 0xFFFF
OPS = {"uniform": 1, "noise": 2, "linear": 3, "radial": 4, "add": 5, "multiply": 6, "lerp": 7,
       "levels": 8, "normal": 9, "image": 10}
FLOAT, FLOAT2, FLOAT3, FLOAT4, INT, IMAGE, INT2 = 0, 1, 2, 3, 4, 5, 8
RGBA8, DXT5 = 0, 17
MASK = 0xFFFFFFFF
D = 0.70710678
GRADIENTS = np.array([(1, 0), (-1, 0), (0, 1), (0, -1), (D, D), (-D, D), (D, -D), (-D, -D)])


def In(index, component=0):
    """A param bound to an input's component."""
    return ("in", index, component)


# Each case: the graph's width, height and seed params, inputs (uid, type, values, name), nodes (op,
# sources, params) and outputs (uid, node, format, usage, name).
CASES = {
    "uniform": dict(size=(3, 2), inputs=[], nodes=[("uniform", [], [0.2, 0.4, 0.6, 0.8])],
                    outputs=[(10, 0, RGBA8, 1, "flat")]),
    "noise": dict(size=(6, 5), seed=0, inputs=[], nodes=[("noise", [], [7, 4, 3])],
                  outputs=[(10, 0, RGBA8, 1, "noise")]),
    "noise_seeded": dict(size=In(0), seed=In(1),
                         inputs=[(1, INT2, [5, 6, 0, 0], "$outputsize"), (2, INT, [1234, 0, 0, 0], "$randomseed"),
                                 (3, FLOAT, [3.0, 0, 0, 0], "frequency")],
                         nodes=[("noise", [], [-2, In(2), 6])], outputs=[(10, 0, RGBA8, 1, "noise")]),
    "linear": dict(size=(5, 5), inputs=[], nodes=[("linear", [], [0.1, 0.2, 0.9, 0.7])],
                   outputs=[(10, 0, RGBA8, 1, "linear")]),
    "radial": dict(size=(5, 6), inputs=[], nodes=[("radial", [], [0.5, 0.4, 0.45])],
                   outputs=[(10, 0, RGBA8, 1, "radial")]),
    "blends": dict(size=(5, 5), inputs=[(7, FLOAT4, [0.9, 0.3, 0.1, 1.0], "tint")],
                   nodes=[("noise", [], [3, 2, 4]), ("radial", [], [0.5, 0.5, 0.5]), ("linear", [], [0, 0, 1, 1]),
                          ("uniform", [], [In(0, 0), In(0, 1), In(0, 2), In(0, 3)]),
                          ("add", [0, 1], []), ("multiply", [2, 3], []), ("lerp", [4, 5, 1], [])],
                   outputs=[(10, 4, RGBA8, 1, "added"), (11, 5, RGBA8, 1, "tinted"), (12, 6, RGBA8, 1, "mixed")]),
    "levels": dict(size=(6, 6), inputs=[], nodes=[("noise", [], [11, 4, 5]), ("levels", [0], [0.2, 0.8, 1.6, 0.1, 0.9]),
                                                 ("levels", [0], [0.5, 0.5, 1.0, 0.0, 1.0])],
                   outputs=[(10, 1, RGBA8, 1, "levels"), (11, 2, RGBA8, 1, "step")]),
    "ground": dict(size=(7, 7), inputs=[(3, FLOAT, [6.0, 0, 0, 0], "bumpiness")],
                   nodes=[("noise", [], [21, 4, 5]), ("levels", [0], [0.25, 0.75, 1.0, 0.0, 1.0]),
                          ("normal", [1], [In(0)])],
                   outputs=[(10, 1, RGBA8, 1, "height"), (11, 2, RGBA8, 2, "normal")]),
    "nonsquare_mips": dict(size=(5, 2), inputs=[], nodes=[("noise", [], [5, 2, 2])],
                           outputs=[(10, 0, RGBA8, 1, "strip")]),
    "compressed": dict(size=(5, 5), inputs=[], nodes=[("noise", [], [9, 4, 4]), ("normal", [0], [3.0])],
                       outputs=[(10, 1, DXT5, 2, "normal"), (11, 1, RGBA8, 2, "normal raw")]),
}


def pack_param(p):
    if isinstance(p, tuple):
        return struct.pack("<HHf", p[1], p[2], 0.0)
    return struct.pack("<HHf", CONSTANT, 0, float(p))


def pack_string(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def pack_input(uid, kind, values, name):
    out = struct.pack("<II", uid, kind)
    for v in values:
        out += struct.pack("<i", int(v)) if kind in (INT, INT2, 9, 10, IMAGE) else struct.pack("<f", float(v))
    return out + pack_string(name)


def size_params(case):
    size = case["size"]
    if isinstance(size, tuple) and size[0] == "in":
        return In(size[1], 0), In(size[1], 1)
    return size[0], size[1]


def package(case):
    width, height = size_params(case)
    out = b"NPRK" + struct.pack("<IIII", 1, len(case["inputs"]), len(case["nodes"]), len(case["outputs"]))
    out += pack_param(width) + pack_param(height) + pack_param(case.get("seed", 0))
    for i in case["inputs"]:
        out += pack_input(*i)
    for op, sources, params in case["nodes"]:
        out += struct.pack("<BBBB", OPS[op], len(sources), len(params), 0)
        out += b"".join(struct.pack("<I", s) for s in sources)
        out += b"".join(pack_param(p) for p in params)
    for uid, node, fmt, usage, name in case["outputs"]:
        out += struct.pack("<IIII", uid, node, fmt, usage) + pack_string(name)
    return out


TYPES = {"float": FLOAT, "float2": FLOAT2, "float3": FLOAT3, "float4": FLOAT4, "int": INT, "int2": INT2, "int3": 9, "int4": 10,
         "image": IMAGE}
SHAPES = {"uniform": (0, 4), "noise": (0, 3), "linear": (0, 4), "radial": (0, 3), "add": (2, 0), "multiply": (2, 0), "lerp": (3, 0),
          "levels": (1, 5), "normal": (1, 1), "image": (0, 1)}
PIXELS = {"rgba8": 0, "rgb8": 8, "l8": 12, "rgba16": 16, "rgb16": 24}
OUTPUT_TYPES = ["unknown", "diffuse", "normal", "height", "emissive", "specular", "opacity"]


def read_description(text):
    """A case from a package description, read word by word as its format describes."""
    inputs, nodes, outputs, input_names, node_names = [], [], [], {}, {}
    case = {"inputs": inputs, "nodes": nodes, "outputs": outputs}

    def param(word):
        if not word.startswith("@"):
            return float(word)
        name, _, component = word[1:].partition(".")
        return In(input_names[name], int(component or 0))

    for line in text.splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        kind, rest = words[0], words[1:]
        if kind == "size":
            case["size"] = param(rest[0]) if len(rest) == 1 else (int(rest[0]), int(rest[1]))
        elif kind == "seed":
            case["seed"] = param(rest[0])
        elif kind == "input":
            kind_of = TYPES[rest[1]]
            values = [PIXELS["rgba8"], 0, 0, 0] if kind_of == IMAGE else [0, 0, 0, 0]
            i = 4
            while i < len(rest):
                if rest[i] == "value":
                    i += 1
                    c = 0
                    while i < len(rest) and rest[i] not in ("range", "format"):
                        values[c] = float(rest[i])
                        c, i = c + 1, i + 1
                elif rest[i] == "range":
                    i += 3
                else:
                    values[0] = PIXELS[rest[i + 1]]
                    i += 2
            input_names[rest[0]] = len(inputs)
            inputs.append((int(rest[3]), kind_of, values, rest[0]))
        elif kind == "node":
            count, _ = SHAPES[rest[1]]
            sources = [node_names[n] for n in rest[2:2 + count]]
            node_names[rest[0]] = len(nodes)
            nodes.append((rest[1], sources, [param(w) for w in rest[2 + count:]]))
        elif kind == "output":
            fmt = DXT5 if "compressed" in rest[4:] else RGBA8
            usage = OUTPUT_TYPES.index(rest[rest.index("type") + 1]) if "type" in rest[4:] else 0
            outputs.append((int(rest[2]), node_names[rest[3]], fmt, usage, rest[0]))
    return case


def value(case, p):
    if not isinstance(p, tuple):
        return float(p)
    return float(case["inputs"][p[1]][2][p[2]])


def to_int(v, low, high):
    if not v >= low:
        return low
    return high if v >= high else int(v)


def hash32(x, y, seed):
    """PackageHash over uint64 arrays, kept to 32 bits after every step."""
    u = np.uint64
    mask = u(MASK)
    h = (x * u(0x8DA6B343) + y * u(0xD8163841) + u(seed) * u(0xCB1AB31F)) & mask
    h ^= h >> u(15)
    h = (h * u(0x2C1B3C6D)) & mask
    h ^= h >> u(12)
    h = (h * u(0x297A2D39)) & mask
    h ^= h >> u(15)
    return h


def fade(t):
    return t * t * t * (t * (t * 6 - 15) + 10)


def grey(g):
    return np.stack([g, g, g, np.ones_like(g)], axis=-1)


def noise(w, h, seed, frequency, octaves):
    total = np.zeros((h, w))
    amplitude, amplitudes = 1.0, 0.0
    for o in range(octaves):
        f = frequency << o
        s = (seed + o) & MASK
        px = (np.arange(w) + 0.5) * (f / w)
        py = (np.arange(h) + 0.5) * (f / h)
        cx, cy = np.floor(px), np.floor(py)
        fx, fy = (px - cx)[None, :], (py - cy)[:, None]
        ix0 = (cx.astype(np.uint64) % np.uint64(f))[None, :]
        iy0 = (cy.astype(np.uint64) % np.uint64(f))[:, None]
        ix1, iy1 = (ix0 + np.uint64(1)) % np.uint64(f), (iy0 + np.uint64(1)) % np.uint64(f)
        g = lambda ix, iy: GRADIENTS[(hash32(ix, iy, s) & np.uint64(7)).astype(np.int64)]
        g00, g10, g01, g11 = g(ix0, iy0), g(ix1, iy0), g(ix0, iy1), g(ix1, iy1)
        d00 = g00[..., 0] * fx + g00[..., 1] * fy
        d10 = g10[..., 0] * (fx - 1) + g10[..., 1] * fy
        d01 = g01[..., 0] * fx + g01[..., 1] * (fy - 1)
        d11 = g11[..., 0] * (fx - 1) + g11[..., 1] * (fy - 1)
        u, v = fade(fx), fade(fy)
        a, b = d00 + u * (d10 - d00), d01 + u * (d11 - d01)
        total += amplitude * (a + v * (b - a))
        amplitudes += amplitude
        amplitude *= 0.5
    return grey(np.clip(0.5 + total * (0.5 * 1.41421356 / amplitudes), 0, 1))


def render(case):
    wp, hp = size_params(case)
    w = 1 << to_int(value(case, wp), 0, 12)
    h = 1 << to_int(value(case, hp), 0, 12)
    graph_seed = to_int(value(case, case.get("seed", 0)), -2**31, 2**31 - 1) & MASK
    U, V = np.meshgrid((np.arange(w) + 0.5) / w, (np.arange(h) + 0.5) / h)
    images = []
    for op, sources, params in case["nodes"]:
        p = [value(case, q) for q in params]
        s = [images[i] for i in sources]
        if op == "uniform":
            out = np.broadcast_to(np.array(p), (h, w, 4)).copy()
        elif op == "noise":
            seed = (to_int(p[0], -2**31, 2**31 - 1) + graph_seed) & MASK
            out = noise(w, h, seed, to_int(p[1], 1, 256), to_int(p[2], 1, 8))
        elif op == "linear":
            dx, dy = p[2] - p[0], p[3] - p[1]
            l2 = dx * dx + dy * dy
            out = grey(np.clip(((U - p[0]) * dx + (V - p[1]) * dy) / l2, 0, 1) if l2 > 0 else np.zeros_like(U))
        elif op == "radial":
            r = np.sqrt((U - p[0]) ** 2 + (V - p[1]) ** 2)
            out = grey(np.clip(1 - r / p[2], 0, 1) if p[2] > 0 else np.zeros_like(U))
        elif op == "add":
            out = np.minimum(s[0] + s[1], 1)
        elif op == "multiply":
            out = s[0] * s[1]
        elif op == "lerp":
            out = s[0] + (s[1] - s[0]) * s[2][..., :1]
        elif op == "levels":
            low, high, gamma, olow, ohigh = p
            gamma = gamma if gamma > 0 else 1.0
            c = s[0][..., :3]
            t = np.clip((c - low) / (high - low), 0, 1) if high != low else (c >= low).astype(float)
            if gamma != 1.0:
                t = t ** (1 / gamma)
            out = np.concatenate([olow + t * (ohigh - olow), s[0][..., 3:]], axis=-1)
        elif op == "normal":
            height = s[0][..., 0]
            half = p[0] * 0.5
            dx = (np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)) * half
            dy = (np.roll(height, -1, axis=0) - np.roll(height, 1, axis=0)) * half
            length = np.sqrt(dx * dx + dy * dy + 1)
            out = np.stack([-dx / length * 0.5 + 0.5, -dy / length * 0.5 + 0.5, 1 / length * 0.5 + 0.5, np.ones_like(dx)], axis=-1)
        else:
            raise SystemExit("no reference for " + op)
        images.append(out)
    return [np.floor(np.clip(images[node], 0, 1) * 255 + 0.5).astype(np.uint8) for _, node, _, _, _ in case["outputs"]]


def mips(level, w, h):
    chain = [level]
    while w > 1 or h > 1:
        a = level.astype(np.int32)
        xs0 = np.minimum(2 * np.arange(max(w >> 1, 1)), w - 1)
        xs1 = np.minimum(xs0 + 1, w - 1)
        ys0 = np.minimum(2 * np.arange(max(h >> 1, 1)), h - 1)
        ys1 = np.minimum(ys0 + 1, h - 1)
        s = a[ys0][:, xs0] + a[ys0][:, xs1] + a[ys1][:, xs0] + a[ys1][:, xs1]
        level = ((s + 2) >> 2).astype(np.uint8)
        w, h = max(w >> 1, 1), max(h >> 1, 1)
        chain.append(level)
    return b"".join(l.tobytes() for l in chain)


def main():
    if sys.argv[1] == "all":
        folder = sys.argv[2]
        for name, case in CASES.items():
            with open("%s/%s.bin" % (folder, name), "wb") as f:
                f.write(package(case))
            for i, out in enumerate(render(case)):
                with open("%s/%s.%d.rgba" % (folder, name, i), "wb") as f:
                    f.write(out.tobytes())
        with open(folder + "/cases.txt", "w") as f:
            f.write("".join(name + "\n" for name in CASES))
    elif sys.argv[1] in ("case", "description"):
        if sys.argv[1] == "case":
            case = CASES[sys.argv[2]]
        else:
            with open(sys.argv[2]) as f:
                case = read_description(f.read())
        folder = sys.argv[3]
        with open(folder + "/package.bin", "wb") as f:
            f.write(package(case))
        for i, out in enumerate(render(case)):
            with open("%s/output%d.rgba" % (folder, i), "wb") as f:
                f.write(out.tobytes())
    elif sys.argv[1] == "mips":
        folder, rest = sys.argv[2], sys.argv[3:]
        for i in range(0, len(rest), 3):
            name, w, h = rest[i], int(rest[i + 1]), int(rest[i + 2])
            with open("%s/%s" % (folder, name), "rb") as f:
                level = np.frombuffer(f.read(), dtype=np.uint8).reshape(h, w, 4)
            with open("%s/%s.chain" % (folder, name), "wb") as f:
                f.write(mips(level, w, h))


if __name__ == "__main__":
    main()
