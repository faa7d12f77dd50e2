#!/usr/bin/python3
# Writes an uncompressed bundle container ("NerinRaw", format version 3) around the given files, laid out
# field by field: signature, version, two version strings of 12 characters together (so that the level
# table starts at byte 43), reserved count, header size, levels before streaming, level count, one level
# (compressed end, uncompressed end), the complete file size, the directory's byte length; then the
# directory (count, then per file its name, offset and size from the start of the payload) and the files.
#
# With --web the payload is LZMA-compressed instead ("NerinWeb": LZMA-alone layout with the payload's size
# in its header, compressed by Python's lzma module); --declare=N then writes N as that size, for a payload
# that claims more (or less) than it holds.
#
# usage: make_raw_bundle.py [--web [--declare=N]] OUT NAME FILE [NAME FILE ...]
import lzma
import struct
import sys


def be32(value):
    return struct.pack(">I", value)


def compress(payload, declared):
    data = bytearray(lzma.compress(payload, format=lzma.FORMAT_ALONE))
    data[5:13] = struct.pack("<Q", declared)
    return bytes(data)


def main(argv):
    web = "--web" in argv
    declared = None
    for option in [a for a in argv[1:] if a.startswith("--")]:
        if option.startswith("--declare="):
            declared = int(option[len("--declare="):])
        argv.remove(option)
    out = argv[1]
    pairs = list(zip(argv[2::2], argv[3::2]))
    contents = []
    for name, path in pairs:
        with open(path, "rb") as f:
            contents.append((name.encode("utf-8"), f.read()))

    directory_size = 4 + sum(len(name) + 1 + 8 for name, _ in contents)
    offsets = []
    position = directory_size
    for _, data in contents:
        offsets.append(position)
        position += len(data)
    payload_size = position

    directory = be32(len(contents))
    for (name, data), offset in zip(contents, offsets):
        directory += name + b"\0" + be32(offset) + be32(len(data))

    payload = directory + b"".join(data for _, data in contents)
    stored = compress(payload, payload_size if declared is None else declared) if web else payload
    fixed = (b"NerinWeb\0" if web else b"NerinRaw\0") + be32(3) + b"3.x.x\0" + b"4.2.0f4\0"
    assert len(fixed) + 16 == 43
    header_size = 43 + 8 + 4 + 4
    complete_size = header_size + len(stored)
    header = fixed + be32(1) + be32(header_size) + be32(1) + be32(1)
    header += be32(len(stored)) + be32(payload_size)
    header += be32(complete_size) + be32(directory_size)
    assert len(header) == header_size

    with open(out, "wb") as f:
        f.write(header + stored)


if __name__ == "__main__":
    main(sys.argv)
