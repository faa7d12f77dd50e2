#!/usr/bin/python3
"""A UDP relay on 127.0.0.1 between one client and a server port that drops, duplicates and delays
(reorders) a share of the datagrams each way. Prints its own port, then runs for the given seconds.
Optionally appends every datagram to a capture file, and with "corrupt" flips the last byte of every
client datagram longer than 60 bytes.
Usage: LossyRelay.py <server port> <seconds> <share> [<capture file> [corrupt]]"""
import random
import select
import socket
import sys
import time

server_port, seconds, share = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
capture = open(sys.argv[4], "ab") if len(sys.argv) > 4 else None
corrupt = len(sys.argv) > 5 and sys.argv[5] == "corrupt"
random.seed(20261217)
front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
front.bind(("127.0.0.1", 0))
back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
back.bind(("127.0.0.1", 0))
back.connect(("127.0.0.1", server_port))
print(front.getsockname()[1], flush=True)

client = None
held = []  # (release time, socket, data, address)
end = time.time() + seconds


def forward(sock, data, address):
    if capture:
        capture.write(data)
        capture.flush()
    if corrupt and address is None and len(data) > 60:
        data = data[:-1] + bytes([data[-1] ^ 0x5A])
    r = random.random()
    if r < share / 3:
        return
    copies = 2 if r < 2 * share / 3 else 1
    if r < share and copies == 1:
        held.append((time.time() + random.uniform(0.01, 0.04), sock, data, address))
        return
    for _ in range(copies):
        if address is None:
            sock.send(data)
        else:
            sock.sendto(data, address)


while time.time() < end:
    ready, _, _ = select.select([front, back], [], [], 0.002)
    for sock in ready:
        try:
            if sock is front:
                data, client = front.recvfrom(65536)
                forward(back, data, None)
            else:
                data = back.recv(65536)
                if client is not None:
                    forward(front, data, client)
        except OSError:
            pass
    now = time.time()
    for item in [h for h in held if h[0] <= now]:
        held.remove(item)
        try:
            if item[3] is None:
                item[1].send(item[2])
            else:
                item[1].sendto(item[2], item[3])
        except OSError:
            pass
