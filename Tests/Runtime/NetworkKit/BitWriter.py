#!/usr/bin/python3
"""Reference bit writer: most significant bit first in each byte, numbers big-endian, partial writes of
the value's low bits, floats as IEEE patterns, addresses as the complemented IPv4 bytes and the port,
strings as a 16-bit count, a 7-bit flag and 7- or 8-bit characters. One operation per input line; the
bytes go to standard output."""
import socket
import struct
import sys

bits = []


def put(value, count):
    for i in range(count - 1, -1, -1):
        bits.append((value >> i) & 1)


for line in sys.stdin.buffer.read().decode("latin-1").splitlines():
    op, _, rest = line.partition(" ")
    if op == "flag":
        put(int(rest), 1)
    elif op == "bits":
        value, count = rest.split()
        put(int(value), int(count))
    elif op in ("u8", "u16", "u32", "u64"):
        put(int(rest) & ((1 << int(op[1:])) - 1), int(op[1:]))
    elif op == "f32":
        put(struct.unpack(">I", struct.pack(">f", float(rest)))[0], 32)
    elif op == "f64":
        put(struct.unpack(">Q", struct.pack(">d", float(rest)))[0], 64)
    elif op == "addr":
        host, port = rest.split()
        for b in socket.inet_aton(host):
            put(~b & 0xFF, 8)
        put(int(port), 16)
    elif op == "str":
        text = rest.encode("latin-1")
        seven = all(c < 0x80 for c in text)
        put(len(text), 16)
        put(1 if seven else 0, 1)
        for c in text:
            put(c, 7 if seven else 8)
    else:
        raise SystemExit("unknown operation " + op)

while len(bits) % 8:
    bits.append(0)
out = bytes(int("".join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))
sys.stdout.buffer.write(out)
