#!/usr/bin/python3
"""Writes, from the file-format description alone, the bytes the writer must produce for the test scene:
file "level0" holding two TestAssets (class 49, local IDs 1 and 2); the first refers to local ID 3 of
"sharedassets0.assets", the second to the first.

usage: expected_serialized_file.py VERSION le|be trees|notrees short|long OUTPUT
"""
import struct
import sys

version = int(sys.argv[1])
big = sys.argv[2] == "be"
trees = sys.argv[3] == "trees"
long_ids = sys.argv[4] == "long"
output = sys.argv[5]
order = ">" if big else "<"


def num(fmt, *values):
    return struct.pack(order + fmt, *values)


def cstr(text):
    return text.encode() + b"\0"


def pad(data, alignment):
    return data + b"\0" * (-len(data) % alignment)


# The layout of TestAsset: (type, name, byte size, index, is array, version, meta flags, children).
TREE = ("TextAsset", "Base", -1, 0, 0, 1, 0x8000, [
    ("string", "m_Name", -1, 1, 0, 1, 0x8001, [
        ("Array", "Array", -1, 2, 1, 1, 0x4001, [
            ("SInt32", "size", 4, 3, 0, 1, 0x1, []),
            ("char", "data", 1, 4, 0, 1, 0x1, []),
        ]),
    ]),
    ("SInt32", "m_Value", 4, 5, 0, 1, 0x0, []),
    ("float", "m_Scale", 4, 6, 0, 1, 0x0, []),
    ("PPtr<Object>", "m_Ref", 8, 7, 0, 1, 0x0, [
        ("SInt32", "m_FileID", 4, 8, 0, 1, 0x1, []),
        ("SInt32", "m_PathID", 4, 9, 0, 1, 0x1, []),
    ]),
    ("SInt16", "m_Short", 2, 10, 0, 1, 0x4000, []),
])


def node(n):
    type_name, name, size, index, is_array, node_version, meta, children = n
    out = cstr(type_name) + cstr(name) + num("i", size)
    if version == 2:
        out += num("i", 0)
    if version != 3:
        out += num("i", index)
    out += num("i", is_array) + num("i", node_version)
    if version != 3:
        out += num("I", meta)
    out += num("i", len(children))
    for child in children:
        out += node(child)
    return out


def asset(name, value, scale, ref_file, ref_path, short):
    data = num("i", len(name)) + name.encode()
    data = pad(data, 4)
    data += num("i", value) + num("f", scale) + num("i", ref_file) + num("i", ref_path) + num("h", short)
    return pad(data, 4)


objects = [
    (1, asset("first", 7, 0.25, 1, 3, 300)),
    (2, asset("second", -5, 2.0, 0, 1, -2)),
]
externals = ["sharedassets0.assets"]

meta = b""
if version >= 7:
    meta += cstr("4.2.0f4")
if version >= 8:
    meta += num("i", 2)
if trees:
    meta += num("i", 1) + num("i", 49) + node(TREE)
else:
    meta += num("i", 0)
if version >= 7:
    meta += num("i", 1 if long_ids else 0)

base = 0 if version >= 9 else 32
starts = []
cursor = base
for _, data in objects:
    cursor += -cursor % 8
    starts.append(cursor)
    cursor += len(data)

meta += num("i", len(objects))
for (local_id, data), start in zip(objects, starts):
    meta += num("q", local_id) if long_ids else num("i", local_id)
    meta += num("I", start) + num("I", len(data)) + num("i", 49) + num("h", 49) + num("H", 0)
meta += num("i", len(externals))
for path in externals:
    if version >= 6:
        meta += cstr("")
    if version >= 5:
        meta += num("IIII", 0, 0, 0, 0) + num("i", 0)
    meta += cstr(path)
if version >= 5:
    meta += cstr("")


def place(first_byte, out):
    for (_, data), start in zip(objects, starts):
        out += b"\0" * (first_byte + start - len(out))
        out += data
    return out


if version >= 9:
    data_offset = (20 + len(meta) + 15) & ~15
    file_size = data_offset + cursor
    out = struct.pack(">IIII", len(meta), file_size, version, data_offset) + bytes([1 if big else 0, 0, 0, 0])
    out += meta
    out += b"\0" * (data_offset - len(out))
    out = place(data_offset, out)
else:
    metadata_size = len(meta) + 1
    data_end = max(cursor, base)
    out = struct.pack(">IIIII", metadata_size, data_end + metadata_size, version, 0, 0)
    out = place(0, out)
    out += b"\0" * (data_end - len(out))
    out += bytes([1 if big else 0]) + meta

with open(output, "wb") as f:
    f.write(out)
