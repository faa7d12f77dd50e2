#!/usr/bin/python3
"""Sends random datagrams to a peer on 127.0.0.1: plain noise, noise behind the unconnected-message
prefix, and noise with plausible first bytes of a UDP library header. Usage: RandomDatagrams.py <port> <count>"""
import random
import socket
import sys

port, count = int(sys.argv[1]), int(sys.argv[2])
random.seed(4242)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
prefix = bytes([0xFF, 0xFF]) + b"NPUN"
for i in range(count):
    kind = i % 4
    body = bytes(random.getrandbits(8) for _ in range(random.randint(0, 300)))
    if kind == 1:
        body = prefix + body[:random.randint(0, 12)]
    elif kind == 2:
        body = bytes([random.getrandbits(8) & 0x8F, random.getrandbits(8)]) + body
    elif kind == 3:
        body = bytes([0x80 | random.getrandbits(4), 0xFF]) + body[:40]
    s.sendto(body, ("127.0.0.1", port))
