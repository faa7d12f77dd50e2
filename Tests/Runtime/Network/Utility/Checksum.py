#!/usr/bin/python3
"""RFC 1071 Internet checksum of the bytes on standard input: the 16-bit big-endian words summed, an odd
last byte padded with zero, the carries folded, the sum inverted; printed as four hex digits of the
checksum's big-endian value."""
import sys

data = sys.stdin.buffer.read()
if len(data) % 2:
    data += b"\0"
total = sum((data[i] << 8) | data[i + 1] for i in range(0, len(data), 2))
while total >> 16:
    total = (total & 0xFFFF) + (total >> 16)
print("%04x" % (~total & 0xFFFF))
