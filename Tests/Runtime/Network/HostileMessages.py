#!/usr/bin/python3
"""Random messages a hostile client sends to a server: each behind a plausible first byte (an engine
message ID, a remote call, a timestamp prefix, a connection event ID of the peer library) or a random
one, with a random body of 0 to 80 bytes. Written as a 16-bit big-endian length and the bytes, one after
another, to standard output. Usage: HostileMessages.py <count>"""
import random
import struct
import sys

count = int(sys.argv[1])
random.seed(107)
# 69 to 74 belong to the NAT service and 250 is the test's end marker.
firsts = [1, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28] + list(range(127, 137))
out = bytearray()
for i in range(count):
    body = bytes(random.getrandbits(8) for _ in range(random.randint(0, 80)))
    first = random.choice(firsts) if i % 5 else random.choice([b for b in range(256) if b not in range(69, 75) and b != 250])
    message = bytes([first]) + body
    if first == 27 and len(message) >= 10 and message[9] == 250:
        message = message[:9]
    out += struct.pack(">H", len(message)) + message
sys.stdout.buffer.write(bytes(out))
