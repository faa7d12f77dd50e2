#!/usr/bin/python3
"""Reference hashes of curve identities.

Standard input: one text per line, as hexadecimal bytes ("-" for the empty text).
Standard output: one line per text, the ELF hash of its bytes taken as signed 8-bit values, in decimal.
"""
import sys


def elf_hash(data):
    h = 0
    for b in data:
        c = b - 256 if b >= 128 else b
        h = (h * 16 + c) & 0xFFFFFFFF
        g = h & 0xF0000000
        h ^= g
        h ^= g >> 24
    return h


for line in sys.stdin:
    line = line.strip()
    data = b"" if line == "-" else bytes.fromhex(line)
    print(elf_hash(data))
