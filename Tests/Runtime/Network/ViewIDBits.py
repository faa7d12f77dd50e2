#!/usr/bin/python3
"""Reference writer of compact view IDs. Each input line is "scene <id> <prefix>" or "allocated <id>";
each output line is the hex of that ID's bits, padded with zero bits to whole bytes, then a space and
the number of bits. An n-bit field is written as the peer library's right-aligned partial write: the
value's bytes lowest first, each most significant bit first, the last n mod 8 bits from the low end of
the final byte."""
import sys


def field(bits, value, count):
    index = 0
    while count > 0:
        byte = (value >> (8 * index)) & 0xFF
        take = min(8, count)
        for i in range(take - 1, -1, -1):
            bits.append((byte >> i) & 1)
        count -= take
        index += 1


for line in sys.stdin.read().splitlines():
    words = line.split()
    bits = []
    if words[0] == "scene":
        ident, prefix = int(words[1]), int(words[2])
        if ident < 1024 and prefix < 16:
            bits += [0, 0]
            field(bits, prefix, 4)
            field(bits, ident, 10)
        else:
            bits += [1, 0, 0]
            field(bits, prefix, 15)
            field(bits, ident, 14)
    else:
        ident = int(words[1])
        if ident < 16384:
            bits += [0, 1]
            field(bits, ident, 14)
        else:
            bits += [1, 0, 1]
            field(bits, ident, 29)
    count = len(bits)
    while len(bits) % 8:
        bits.append(0)
    data = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
    print(data.hex(), count)
