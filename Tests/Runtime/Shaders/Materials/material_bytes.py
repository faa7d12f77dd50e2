#!/usr/bin/python3
"""Writes, from the stored layout of a material alone, the streamed bytes of the test material "Crate":
its name, its shader reference, two keywords and saved textures, floats and colours.

usage: material_bytes.py le|be SHADER_ID TEXTURE_ID TEX_ORDER FLOAT_ORDER COLOR_ORDER [dup]  (bytes to standard output)

A reference is written as (instance ID, 0). Each ORDER is a comma-separated list of the map's names in
the order the writing process sorts them. With "dup" the float map holds "_Shininess" a second time,
with another value, after the others.
"""
import struct
import sys

big = sys.argv[1] == "be"
shader_id = int(sys.argv[2])
texture_id = int(sys.argv[3])
orders = [sys.argv[4].split(","), sys.argv[5].split(","), sys.argv[6].split(",")]
dup = len(sys.argv) > 7 and sys.argv[7] == "dup"
o = ">" if big else "<"

TEXTURES = {"_MainTex": (texture_id, (2.0, 3.0), (0.5, 0.25)), "_BumpMap": (0, (1.0, 1.0), (0.0, 0.0))}
FLOATS = {"_Shininess": 0.75, "_Cutoff": 0.5}
COLORS = {"_Color": (1.0, 0.0, 0.0, 1.0), "_Unused": (0.125, 0.25, 0.375, 0.5)}


def i32(v):
    return struct.pack(o + "i", v)


def f32(*values):
    return b"".join(struct.pack(o + "f", v) for v in values)


def string(text):
    data = text.encode()
    return i32(len(data)) + data + b"\0" * (-len(data) % 4)


def pptr(instance_id):
    return i32(instance_id) + i32(0)


out = string("Crate") + pptr(shader_id)
keywords = ["SPECULAR_ON", "_DETAIL"]
out += i32(len(keywords)) + b"".join(string(k) for k in keywords)

out += i32(len(TEXTURES))
for name in orders[0]:
    tex, scale, offset = TEXTURES[name]
    out += string(name) + pptr(tex) + f32(*scale) + f32(*offset)

floats = [(name, FLOATS[name]) for name in orders[1]]
if dup:
    floats.append(("_Shininess", 0.25))
out += i32(len(floats))
for name, value in floats:
    out += string(name) + f32(value)

out += i32(len(COLORS))
for name in orders[2]:
    out += string(name) + f32(*COLORS[name])

sys.stdout.buffer.write(out)
