#!/usr/bin/python3
"""Writes, from the stored layouts alone, the streamed bytes of the procedural test objects.

usage: procedural_bytes.py le|be KIND VARIANT [ID...]   (bytes to standard output)

KIND package: the package "Bricks" holding 10 bytes 0..9.
KIND texture ID: the output "Diffuse" of material ID, 4x2 RGBA32 baked pixels (byte i = 3i+1 mod 256);
  variants good, badformat (Format 7), nobake (no pixels, zero parameters).
KIND material PACKAGE_ID TEXTURE_ID IMAGE_ID: the material "Wall" with one output and an input of every
  kind; variants good, afterread (input flags as reading leaves them), legacy (flags 0x1|0x4 and no
  m_LoadingBehavior field), v2 (one m_MaximumSize of 10 instead of width and height).
A reference is written as (instance ID, 0).
"""
import struct
import sys

o = ">" if sys.argv[1] == "be" else "<"
kind = sys.argv[2]
variant = sys.argv[3]
ids = [int(a) for a in sys.argv[4:]]


def i32(v):
    return struct.pack(o + "i", v)


def u32(v):
    return struct.pack(o + "I", v)


def f32(*values):
    return b"".join(struct.pack(o + "f", v) for v in values)


def align(data):
    return data + b"\0" * (-len(data) % 4)


def string(text):
    data = text.encode()
    return align(i32(len(data)) + data)


def pptr(instance_id):
    return i32(instance_id) + i32(0)


FLT_MAX = 3.4028234663852886e38

# name, label, group, type, value (4 floats), texture, internalType, index, uid, min, max, step, flags,
# altered, enum items
INPUTS = [
    ("$outputsize", "Size", "", 0, (9, 9, 0, 0), 0, 8, 0, 101, -FLT_MAX, FLT_MAX, 0.0, 0x8, [], []),
    ("$randomseed", "Seed", "", 0, (4, 0, 0, 0), 0, 4, 1, 102, 0, 100, 1.0, 0x8, [7, 2], []),
    ("Roughness", "Rough", "Surface", 0, (0.5, 0, 0, 0), 0, 0, 2, 103, 0.0, 1.0, 0.01, 0x10 | 0x4, [2], []),
    ("Tint", "Tint", "Surface", 4, (0.25, 0.5, 0.75, 1.0), 0, 3, 3, 104, 0.0, 1.0, 0.0, 0x10, [], []),
    ("Offset", "Offset", "", 0, (0.5, 1.0, 0, 0), 0, 1, 4, 105, -FLT_MAX, FLT_MAX, 0.0, 0x8, [], []),
    ("Pattern", "Pattern", "", 7, (3, 0, 0, 0), 0, 4, 5, 106, 0, 3, 1.0, 0x8, [], [(0, "Bricks"), (3, "Tiles")]),
    ("Mask", "Mask", "", 8, (0, 0, 0, 0), "IMAGE", 5, 6, 107, -FLT_MAX, FLT_MAX, 0.0, 0x8, [], []),
    ('Say "<hi>" & go', "Odd", "", 0, (0.125, 0, 0, 0), 0, 0, 7, 108, -FLT_MAX, FLT_MAX, 0.0, 0x8, [], []),
]


def material(package_id, texture_id, image_id):
    out = string("Wall") + pptr(0) + i32(0) + i32(0) + i32(0) + i32(0)  # name, shader, keywords, three maps
    if variant == "v2":
        out += i32(10)
    else:
        out += i32(10) + i32(8)
    out += i32(1) + pptr(texture_id)
    if variant == "legacy":
        out += u32(0x1 | 0x4)
    else:
        out += u32(0x4 | 0x1000) + i32(2)
    out += pptr(package_id)
    out += i32(len(INPUTS))
    for (name, label, group, etype, value, tex, itype, index, uid, lo, hi, step, flags, altered, items) in INPUTS:
        if variant == "afterread":
            flags = (flags & ~0x4) | 0x8
        out += string(name) + string(label) + string(group) + i32(etype)
        out += f32(*value) + pptr(image_id if tex == "IMAGE" else 0)
        out += i32(itype) + u32(index) + u32(uid) + f32(lo, hi, step) + u32(flags)
        out += i32(len(altered)) + b"".join(u32(v) for v in sorted(set(altered)))
        out += i32(len(items)) + b"".join(i32(v) + string(t) for v, t in items)
    out += string("WallProto") + i32(42) + bytes(range(0x10, 0x20))
    return out


def texture(material_id):
    fmt = 7 if variant == "badformat" else 1
    out = string("Diffuse") + pptr(material_id)
    out += struct.pack(o + "Q", (0x11 << 32) | 0x22) + i32(1) + i32(0) + i32(fmt)
    out += i32(1) + i32(2) + f32(0.25) + i32(1)
    if variant == "nobake":
        out += i32(0) + i32(0) + i32(0) + i32(0) + i32(48)
    else:
        pixels = bytes((3 * i + 1) % 256 for i in range(32))
        out += align(i32(len(pixels)) + pixels) + i32(4) + i32(2) + i32(1) + i32(4)
    out += i32(0) + i32(1)
    return out


if kind == "package":
    data = string("Bricks") + align(i32(10) + bytes(range(10)))
elif kind == "texture":
    data = texture(ids[0])
elif kind == "material":
    data = material(*ids)
else:
    sys.exit("unknown kind " + kind)
sys.stdout.buffer.write(data)
