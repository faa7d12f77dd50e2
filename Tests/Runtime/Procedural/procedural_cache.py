#!/usr/bin/python3
"""Reads a procedural texture cache file with struct, written apart from the player's reader.

  procedural_cache.py <file>   prints "width height format order mips size" and a newline, then the pixel
                               bytes; exits with 1 when the record's pointer bytes are not zero or the
                               file does not end right after the pixels
"""
import struct
import sys

data = open(sys.argv[1], "rb").read()
pointer, width, height, pixel_format, order, mips, _, size = struct.unpack_from("<QHHBBBBI", data, 0)
if pointer != 0 or len(data) != 20 + size:
    sys.exit(1)
sys.stdout.buffer.write(("%d %d %d %d %d %d\n" % (width, height, pixel_format, order, mips, size)).encode())
sys.stdout.buffer.write(data[20:])
