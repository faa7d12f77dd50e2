#!/usr/bin/python3
"""Model of delta-coded state packing, written from the packing rules alone. Input lines:
  mode delta|plain          with or without state buffers (default delta)
  ref <type> <value>        appends a value to the reference state
  cut <bytes>               cuts the reference state to that many bytes
  put <type> <value> [tol]  packs a value (floats take a tolerance)
Types: bool (0/1), u8, i16, u32, f32, view (a <id> or s <id> <prefix>), str (hex of the bytes).
Output lines: the reference's hex; the stream's hex (zero-padded to bytes) and its bit count; the new
state's hex; 1 when the packer reports a change, else 0. Streams are most significant bit first,
numbers big-endian; the state buffer is little-endian host order."""
import struct
import sys

import numpy as np

bits = []
ref = bytearray()
new = bytearray()
pos = 0
changed = False
delta = True


def put(value, count):
    for i in range(count - 1, -1, -1):
        bits.append((value >> i) & 1)


def field(value, count):
    # A right-aligned partial write of a multi-byte field: bytes lowest first, the last bits low ones.
    index = 0
    while count > 0:
        byte = (value >> (8 * index)) & 0xFF
        take = min(8, count)
        for i in range(take - 1, -1, -1):
            bits.append((byte >> i) & 1)
        count -= take
        index += 1


SIZES = {"bool": 1, "u8": 1, "i16": 2, "u32": 4, "f32": 4, "view": 12}
FORMS = {"bool": "<B", "u8": "<B", "i16": "<h", "u32": "<I", "f32": "<f", "view": "<III"}


def parse(kind, words):
    if kind == "view":
        if words[0] == "a":
            return (0, int(words[1]), 0)
        return (int(words[2]), int(words[1]), 1)
    if kind == "str":
        return bytes.fromhex(words[0]) if words else b""
    if kind == "f32":
        return float(np.float32(float(words[0])))
    return int(words[0])


def stored(kind, value):
    if kind == "str":
        return struct.pack("<I", len(value)) + value
    if kind == "view":
        return struct.pack("<III", *value)
    return struct.pack(FORMS[kind], value)


def read_ref(kind):
    global pos
    if kind == "str":
        if pos + 4 > len(ref):
            return b""
        (length,) = struct.unpack_from("<I", ref, pos)
        if pos + 4 + length > len(ref):
            pos = len(ref)
            return b""
        value = bytes(ref[pos + 4:pos + 4 + length])
        pos += 4 + length
        return value
    size = SIZES[kind]
    if pos + size <= len(ref):
        value = struct.unpack_from(FORMS[kind], ref, pos)
        value = value if kind == "view" else value[0]
    else:
        value = (0, 0, 0) if kind == "view" else 0
    pos += size
    return value


def stream_value(kind, value):
    if kind in ("bool",):
        put(value, 1)
    elif kind == "u8":
        put(value, 8)
    elif kind == "i16":
        put(value & 0xFFFF, 16)
    elif kind == "u32":
        put(value, 32)
    elif kind == "f32":
        put(struct.unpack(">I", struct.pack(">f", value))[0], 32)
    elif kind == "view":
        prefix, ident, scene = value
        if scene:
            if ident < 1024 and prefix < 16:
                put(0, 2); field(prefix, 4); field(ident, 10)
            else:
                put(4, 3); field(prefix, 15); field(ident, 14)
        elif ident < 16384:
            put(1, 2); field(ident, 14)
        else:
            put(5, 3); field(ident, 29)
    elif kind == "str":
        text = value[:4095]
        seven = all(c < 0x80 for c in text)
        put(len(text), 16)
        put(1 if seven else 0, 1)
        for c in text:
            put(c, 7 if seven else 8)


def pack(kind, value, tol):
    global changed, new
    if not delta:
        stream_value(kind, value)
        changed = True
        return
    r = read_ref(kind)
    if kind == "bool":
        put(value, 1)
        new += stored(kind, value)
        changed = changed or (value != (1 if r else 0))
        return
    if kind == "f32":
        same = abs(np.float32(value) - np.float32(r)) < np.float32(tol)
    else:
        same = value == r
    if same:
        put(0, 1)
        new += stored(kind, value if kind == "str" else r)
    else:
        put(1, 1)
        stream_value(kind, value)
        new += stored(kind, value)
        changed = True


for line in sys.stdin.read().splitlines():
    words = line.split()
    if not words:
        continue
    op = words[0]
    if op == "mode":
        delta = words[1] == "delta"
    elif op == "ref":
        ref += stored(words[1], parse(words[1], words[2:]))
    elif op == "cut":
        del ref[int(words[1]):]
    elif op == "put":
        kind = words[1]
        tol = float(words[3]) if kind == "f32" else 0.0
        pack(kind, parse(kind, words[2:]), tol)
    else:
        raise SystemExit("unknown operation " + op)

count = len(bits)
while len(bits) % 8:
    bits.append(0)
data = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
print(ref.hex() or "-")
print((data.hex() or "-"), count)
print(new.hex() or "-")
print(1 if changed else 0)
