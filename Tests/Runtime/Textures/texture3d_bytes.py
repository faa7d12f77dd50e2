#!/usr/bin/env python3
"""Stored bytes of a small Texture3D, written independently of the engine's own writer.

Usage: texture3d_bytes.py le|be VARIANT
The texture is "volume", 4x2x2 in format 5 (ARGB32) with mip maps: levels of 16, 2 and 1 pixels,
76 bytes. Variants change one field: good, format, side, negative, short, extra, datasize.
"""
import struct
import sys

order = {"le": "<", "be": ">"}[sys.argv[1]]
variant = sys.argv[2]

width, height, depth, fmt, mip = 4, 2, 2, 5, 1
count = 76
stored_size = 76
if variant == "format":
    fmt = 10
elif variant == "side":
    width = 2048
elif variant == "negative":
    width = -4
elif variant == "short":
    count = 72
elif variant == "extra":
    count = 80
elif variant == "datasize":
    stored_size = 12
elif variant != "good":
    sys.exit("unknown variant " + variant)


def align(out):
    while len(out) % 4:
        out.append(0)


out = bytearray()
name = b"volume"
out += struct.pack(order + "i", len(name)) + name
align(out)
out += struct.pack(order + "iiiI", width, height, depth, fmt)
out += struct.pack(order + "B", mip)
align(out)
out += struct.pack(order + "I", stored_size)
# GLTextureSettings: filter, aniso, mip bias, wrap.
out += struct.pack(order + "iifi", 1, 2, 0.25, 1)
out += struct.pack(order + "i", count)
out += bytes((i * 7 + 3) % 251 for i in range(count))
align(out)
sys.stdout.buffer.write(bytes(out))
