#!/usr/bin/python3
"""Writes, from the file layout alone, a level file (format 9, little-endian, no type trees) holding one
camera texture (class 158, local ID 1) with the given name.

usage: webcam_level.py <name> <output>
"""
import struct
import sys


def cstr(text):
    return text.encode() + b"\0"


def main():
    name, output = sys.argv[1:3]
    data = struct.pack("<i", len(name.encode())) + name.encode()
    data += b"\0" * (-len(data) % 4)                                    # m_Name, aligned

    meta = cstr("4.2.0f4") + struct.pack("<i", 2)                       # engine version, target platform
    meta += struct.pack("<i", 0)                                        # no type trees
    meta += struct.pack("<i", 0)                                        # 32-bit local IDs
    meta += struct.pack("<i", 1)                                        # one object:
    meta += struct.pack("<iIIihH", 1, 0, len(data), 158, 158, 0)        # ID, offset, size, type, class
    meta += struct.pack("<i", 0)                                        # no external files
    meta += cstr("")

    data_offset = (20 + len(meta) + 15) & ~15
    out = struct.pack(">IIII", len(meta), data_offset + len(data), 9, data_offset) + bytes([0, 0, 0, 0])
    out += meta
    out += b"\0" * (data_offset - len(out))
    out += data
    with open(output, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
