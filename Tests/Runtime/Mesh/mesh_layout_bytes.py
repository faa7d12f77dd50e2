#!/usr/bin/python3
# Writes the stored form of one fixed mesh the way the file format lays it out, independently of the
# engine (struct for the fields, numpy.packbits for the packed vectors):
#   mesh_layout_bytes.py current <level> le|be   class version 8, compression level 0 to 3
#   mesh_layout_bytes.py older le|be             class version 6 (older layout), one strip submesh
# The mesh: "Tri", four vertices with position, normal, colour and UV0, triangles (0 1 2) (2 1 3),
# bone weights, two bind poses, two blend shapes, bounds centre (.5 .5 .25) extent (.5 .5 .25), usage 6.
import struct
import sys
import numpy as np

F = np.float32
positions = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0.5)]
normals = [(0, 0, 1), (0, 0, 1), (0, 0.6, 0.8), (0, -0.6, 0.8)]
colors = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (10, 20, 30, 40)]
uvs = [(0, 0), (1, 0), (0, 1), (1, 1)]
indices = [0, 1, 2, 2, 1, 3]
skin = [((1, 0, 0, 0), (0, 0, 0, 0)), ((0.5, 0.5, 0, 0), (0, 1, 0, 0)), ((0.4, 0.3, 0.2, 0.1), (1, 0, 1, 0)),
        ((0.75, 0.25, 0, 0), (1, 0, 0, 0))]
identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]  # memory order, column-major
translated = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1]
bindposes = [identity, translated]
shapes = [('a', 0, 1, (0, 0, 0), (0.5, 0, 0), True, False), ('bb', 1, 1, (-1, 0, 0), (0, 0, 0), False, False)]
shape_vertices = [((0.5, 0, 0), (0, 0, 0), (0, 0, 0), 1), ((-1, 0, 0), (0, 0, 0), (0, 0, 0), 3)]
bounds = ((0.5, 0.5, 0.25), (0.5, 0.5, 0.25))

mode = sys.argv[1]
level = int(sys.argv[2]) if mode == 'current' else 0
e = '<' if sys.argv[-1] == 'le' else '>'
out = bytearray()


def put(fmt, *values):
    out.extend(struct.pack(e + fmt, *values))


def pad4():
    while len(out) % 4:
        out.append(0)


def string(s):
    put('i', len(s))
    out.extend(s.encode())
    pad4()


def matrix(m):
    # Stored row by row: e00 e01 e02 e03 e10 ...; memory holds element (row + 4 column).
    for r in range(4):
        for c in range(4):
            put('f', m[r + 4 * c])


def aabb(box):
    put('6f', *box[0], *box[1])


def submesh(older, strip=False):
    put('i', 1)
    put('I', 0)
    put('I', len(indices) if not strip else 4)
    if older:
        put('I', 1 if strip else 0)
        put('I', 0)
    else:
        put('i', 0)
    put('II', 0, 4)
    aabb(bounds)


def bits_of(values, b):
    bits = []
    for v in values:
        bits.extend(((int(v) >> k) & 1) for k in range(b))
    return np.packbits(np.array(bits, dtype=np.uint8), bitorder='little').tobytes() if bits else b''


def packed_float(values, b, adjust):
    values = np.array(values, dtype=F)
    if len(values) == 0:
        put('I', 0)
        put('ff', 0, 0)
        put('i', 0)
        put('B', 0)
        pad4()
        return
    lo, hi = values.min(), values.max()
    rng = F(hi - lo)
    if adjust and rng != 0:
        b = min(max(b + int(np.ceil(np.log2(rng))), 1), 24)
    scale = F(1) / rng
    codes = [int(np.trunc(F(min(max(F(F(v - lo) * scale), F(0)), F(1))) * F(2 ** b - 1))) for v in values]
    data = bits_of(codes, b)
    put('I', len(values))
    put('ff', rng, lo)
    put('i', len(data))
    out.extend(data)
    pad4()
    put('B', b)
    pad4()


def packed_int(values):
    b = max(values).bit_length() if values else 0
    data = bits_of(values, b)
    put('I', len(values))
    put('i', len(data))
    out.extend(data)
    pad4()
    put('B', b)
    pad4()


def empty_compressed():
    for _ in range(5):
        packed_float([], 0, False)
    for _ in range(6):
        packed_int([])


def weights_and_bones():
    weights, bones = [], []
    for w, b in skin:
        last = max([j for j in range(1, 4) if w[j] != 0] or [0])
        total = 0
        for j in range(3):
            q = int(np.trunc(F(F(w[j]) * F(31))))
            weights.append(q)
            bones.append(b[j])
            total += q
            if j == 2 or j == last or total >= 31:
                break
        if last == 3 and total < 31:
            bones.append(b[3])
        elif last <= 2 and total < 31:
            weights[-1] += 31 - total
    return weights, bones


def vertex_block(single_stream):
    block = bytearray()
    hot, cold = bytearray(), bytearray()
    for i in range(4):
        hot.extend(struct.pack(e + '3f3f', *positions[i], *normals[i]))
        cold.extend(bytes(colors[i]))
        cold.extend(struct.pack(e + '2f', *uvs[i]))
    if single_stream:
        for i in range(4):
            block.extend(hot[24 * i:24 * i + 24])
            block.extend(cold[12 * i:12 * i + 12])
    else:
        block = hot + cold  # stream 1 starts at 96, already a multiple of 16
    return block


put('i', 3)
out.extend(b'Tri')
pad4()
if mode == 'current':
    submesh(False)
    put('i', len(shapes))
    for name, first, count, lo, hi, has_n, has_t in shapes:
        put('i', len(name))
        out.extend(name.encode())
        pad4()
        put('II', first, count)
        put('6f', *lo, *hi)
        put('??', has_n, has_t)
    pad4()
    put('i', len(shape_vertices))
    for v, n, t, index in shape_vertices:
        put('9f', *v, *n, *t)
        put('i', index)
    put('BB??', level, 0, True, False)
    put('?', False)
    pad4()
    if level == 0:
        put('i', 12)
        for index in indices:
            put('H', index)
        pad4()
        put('i', 4)
        for w, b in skin:
            put('4f4i', *w, *b)
        put('i', 2)
        for m in bindposes:
            matrix(m)
        put('II', 0x0F, 4)
        put('i', 6)
        for c in [(0, 0, 0, 3), (0, 12, 0, 3), (1, 0, 2, 1), (1, 4, 0, 2), (0, 0, 0, 0), (0, 0, 0, 0)]:
            out.extend(bytes(c))
        put('i', 4)
        for m, o, s in [(0x03, 0, 24), (0x0C, 96, 12), (0, 0, 0), (0, 0, 0)]:
            put('IIBBH', m, o, s, 0, 0)
        block = vertex_block(False)
        put('i', len(block))
        out.extend(block)
        pad4()
        pad4()
        empty_compressed()
    else:
        put('i', 0)
        pad4()
        put('i', 0)
        put('i', 2)
        for m in bindposes:
            matrix(m)
        put('II', 0, 0)
        put('i', 6)
        out.extend(bytes(24))
        put('i', 4)
        for _ in range(4):
            put('IIBBH', 0, 0, 0, 0, 0)
        put('i', 0)
        pad4()
        vbits, ubits, nbits = {1: (20, 16, 8), 2: (16, 10, 8), 3: (10, 8, 6)}[level]
        packed_float([c for p in positions for c in p], vbits, False)
        packed_float([c for uv in uvs for c in uv], ubits, True)
        packed_float([], 0, False)
        packed_float([c for n in normals for c in n[:2]], nbits, False)
        packed_float([], 0, False)
        weights, bones = weights_and_bones()
        packed_int(weights)
        packed_int([1 if n[2] > 0 else 0 for n in normals])
        packed_int([])
        packed_int(bones)
        packed_int(indices)
        packed_int([c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24 for c in colors])
elif mode == 'older':
    submesh(True, strip=True)
    put('B', 0)
    pad4()
    put('i', 8)
    for index in [0, 1, 2, 3]:
        put('H', index)
    pad4()
    put('i', 4)
    for w, b in skin:
        put('4f4i', *w, *b)
    put('i', 2)
    for m in bindposes:
        matrix(m)
    put('II', 0x0F, 4)
    for m, o, s in [(0x0F, 0, 36), (0, 0, 0), (0, 0, 0), (0, 0, 0)]:
        put('IIII', m, o, s, 0)
    block = vertex_block(True)
    put('i', len(block))
    out.extend(block)
    pad4()
    pad4()
    empty_compressed()
else:
    sys.exit('unknown mode ' + mode)
aabb(bounds)
put('i', 6)
sys.stdout.buffer.write(out)
