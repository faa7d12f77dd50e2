#!/usr/bin/env python3
"""Oracles of the cloth tests.

  draws N      the first N words of a four-word xorshift128 started at x = 1 and each next word
               1812433253 * previous + 1 (mod 2^32), one per line
  layout ID    the stored bytes of an interactive cloth (little-endian, hex) whose game object has the
               instance ID given, packed field by field with struct
"""
import struct
import sys

M = 0xFFFFFFFF


def draws(n):
    x = 1
    y = (x * 1812433253 + 1) & M
    z = (y * 1812433253 + 1) & M
    w = (z * 1812433253 + 1) & M
    out = []
    for _ in range(n):
        t = (x ^ (x << 11)) & M
        x, y, z = y, z, w
        w = (w ^ (w >> 19) ^ t ^ (t >> 8)) & M
        out.append(w)
    return out


def layout(game_object):
    b = struct.pack("<iiB", game_object, 0, 1) + b"\0" * 3  # game object reference, enabled, aligned
    b += struct.pack("<ffff??", 0.25, 0.75, 0.5, 0.125, False, True) + b"\0" * 2
    b += struct.pack("<ffffff", 1.0, 2.0, 3.0, 0.5, 0.25, 0.0)
    b += struct.pack("<ii", 0, 0)  # no mesh
    b += struct.pack("<fffffff", 0.3, 2.0, 1.5, 0.4, 0.6, 0.1, 0.0)
    b += struct.pack("<i", 2)
    b += struct.pack("<ii??", 0, 0, True, False)
    b += struct.pack("<ii??", 0, 0, False, True)
    return b


if __name__ == "__main__":
    if sys.argv[1] == "draws":
        print("\n".join(str(d) for d in draws(int(sys.argv[2]))))
    elif sys.argv[1] == "layout":
        print(layout(int(sys.argv[2])).hex())
