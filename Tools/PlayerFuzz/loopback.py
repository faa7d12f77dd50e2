"""The fuzz tool's peers on 127.0.0.1: an HTTP server that answers badly, and a datagram sender.

The HTTP server answers "/<token>/<name>" by the plan registered for the token: a body (a damaged bundle,
an image, random bytes) and a way of sending it (right, missing or wrong Content-Length, cut short,
stalled then closed, an endless slow body, redirects, bad status lines, chunks, gzip). Endless answers end
at the plan's deadline, the run's time limit.

Datagrams go to a server player's port: random ones, floods, and damaged copies of the datagrams a real
client sent, which capture_client_traffic records once by relaying a client player's traffic to a server
player through a socket of its own.
"""

import gzip
import os
import socket
import socketserver
import struct
import threading
import time

BEHAVIOURS = ["whole", "whole", "no length", "short length", "long length", "huge length", "bad length", "truncated",
              "stall then close", "endless slow", "endless fast", "redirect", "redirect", "status", "garbage",
              "chunked", "bad chunks", "gzip", "slow headers", "keep open"]

# Answers that may still be going when the game's time limit comes.
UNENDING = {"endless slow", "endless fast", "stall then close", "slow headers"}


class Plans:
    def __init__(self):
        self.lock = threading.Lock()
        self.plans = {}
        self.requests = {}

    def add(self, token, plan):
        with self.lock:
            self.plans[token] = plan
            self.requests[token] = []

    def get(self, token):
        with self.lock:
            return self.plans.get(token)

    def note(self, token, line):
        with self.lock:
            if token in self.requests and len(self.requests[token]) < 100:
                self.requests[token].append(line)

    def remove(self, token):
        with self.lock:
            self.plans.pop(token, None)
            return self.requests.pop(token, [])


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        sock.settimeout(5)
        head = b""
        try:
            while b"\r\n\r\n" not in head and len(head) < 65536:
                part = sock.recv(4096)
                if not part:
                    return
                head += part
        except OSError:
            return
        line = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = line.split(" ")
        path = parts[1] if len(parts) > 1 else "/"
        pieces = path.split("/")
        token = pieces[1] if len(pieces) > 1 else ""
        self.server.plans.note(token, line)
        plan = self.server.plans.get(token)
        try:
            if plan is None:
                sock.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                return
            answer(sock, plan, path, "127.0.0.1:%d" % self.server.server_address[1])
        except OSError:
            pass


def send_until(sock, deadline, chunk, pause):
    while time.monotonic() < deadline:
        sock.sendall(chunk)
        if pause:
            time.sleep(pause)


def answer(sock, plan, path, host):
    body = plan["body"]
    behaviour = plan["behaviour"]
    deadline = plan["deadline"]
    variant = plan.get("variant", 0)
    status = b"HTTP/1.1 200 OK\r\n"
    common = b"Content-Type: application/octet-stream\r\nConnection: close\r\n"
    if behaviour == "whole":
        sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % len(body) + body)
    elif behaviour == "no length":
        sock.sendall(status + common + b"\r\n" + body)
    elif behaviour == "short length":
        sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % (len(body) * variant // 8) + body)
    elif behaviour == "long length":
        sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % (len(body) + 1 + variant * 1000) + body)
    elif behaviour == "huge length":
        value = [1 << 31, (1 << 32) + 5, 1 << 40, (1 << 63) - 1, 1 << 64, 1500 << 20, 3 << 30, 2 ** 31 - 1][variant % 8]
        sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % value + body)
    elif behaviour == "bad length":
        value = [b"-1", b"abc", b"", b"12 34", b"0x10", b"99999999999999999999999", b"-9223372036854775808",
                 b"%d, %d" % (len(body), len(body) + 1)][variant % 8]
        sock.sendall(status + common + b"Content-Length: " + value + b"\r\n\r\n" + body)
    elif behaviour == "truncated":
        sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % len(body) + body[:len(body) * variant // 8])
    elif behaviour == "stall then close":
        sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % len(body) + body[:len(body) * variant // 8])
        time.sleep(max(0.0, min(deadline - time.monotonic(), 0.5 + variant)))
    elif behaviour == "endless slow":
        with_length = variant % 2 == 0
        sock.sendall(status + common + (b"Content-Length: %d\r\n" % (1 << 30) if with_length else b"") + b"\r\n" + body[:4096])
        send_until(sock, deadline, os.urandom(64), 0.05)
    elif behaviour == "endless fast":
        sock.sendall(status + common + b"\r\n" + body)
        send_until(sock, deadline, os.urandom(1 << 16) if variant % 2 else bytes(1 << 16), 0)
    elif behaviour == "redirect":
        code = [b"301 Moved Permanently", b"302 Found", b"303 See Other", b"307 Temporary Redirect"][variant % 4]
        targets = [b"/" + plan["token"].encode() + b"/landed", path.encode(), b"//" + host.encode() + path.encode(),
                   b"file:///etc/passwd", b"ftp://127.0.0.1/x", b"http://127.0.0.1:1/closed", b"", b"relative/next",
                   b"http://" + host.encode() + b"/" + plan["token"].encode() + b"/hop" + str(len(path)).encode() + b"x"]
        target = targets[(variant // 4) % len(targets)]
        if path.endswith("/landed"):
            sock.sendall(status + common + b"Content-Length: %d\r\n\r\n" % len(body) + body)
        else:
            sock.sendall(b"HTTP/1.1 " + code + b"\r\nLocation: " + target + b"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
    elif behaviour == "status":
        code = [b"404 Not Found", b"500 Internal Server Error", b"204 No Content", b"304 Not Modified", b"100 Continue",
                b"206 Partial Content", b"999 Odd", b"418 Teapot"][variant % 8]
        sock.sendall(b"HTTP/1.1 " + code + b"\r\n" + common + b"Content-Length: %d\r\n\r\n" % len(body) + body)
    elif behaviour == "garbage":
        heads = [b"", b"\0" * 100, b"HTTP/1.1\r\n\r\n", b"HTTP/1.1 200 OK\r\n" + b"X-Long: " + b"a" * 200000 + b"\r\n\r\n",
                 b"NOT HTTP AT ALL\r\n\r\n", b"HTTP/1.1 200 OK\n\n", b"HTTP/1.1 200 OK\r\n" + b"X: y\r\n" * 20000 + b"\r\n",
                 b"HTTP/9.9 200 OK\r\nContent-Length: 5\r\n\r\n"][variant % 8]
        sock.sendall(heads + body)
    elif behaviour in ("chunked", "bad chunks"):
        sock.sendall(status + common + b"Transfer-Encoding: chunked\r\n\r\n")
        at = 0
        while at < len(body):
            piece = body[at:at + 1000 + variant * 500]
            if behaviour == "bad chunks" and at > len(body) // 3:
                size = [b"ffffffffffffffff", b"-5", b"zz", b"7fffffff", b"%x" % (len(piece) + 100)][variant % 5]
                sock.sendall(size + b"\r\n" + piece + b"\r\n")
                break
            sock.sendall(b"%x\r\n" % len(piece) + piece + b"\r\n")
            at += len(piece)
        else:
            sock.sendall(b"0\r\n\r\n")
    elif behaviour == "gzip":
        packed = gzip.compress(body)
        if variant % 2:
            packed = packed[:len(packed) // 2] + bytes(16)
        sock.sendall(status + common + b"Content-Encoding: gzip\r\nContent-Length: %d\r\n\r\n" % len(packed) + packed)
    elif behaviour == "slow headers":
        for byte in (status + common + b"Content-Length: %d\r\n\r\n" % len(body))[:200]:
            if time.monotonic() > deadline:
                return
            sock.sendall(bytes([byte]))
            time.sleep(0.02)
        sock.sendall(body)
    else:
        # Keeps the connection open after the whole body, as a server that ignores "Connection: close".
        sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        time.sleep(max(0.0, min(deadline - time.monotonic(), 3.0)))


class BadServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.plans = Plans()
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def url(self, token, name):
        return "http://127.0.0.1:%d/%s/%s" % (self.server_address[1], token, name)


def free_udp_port():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def capture_client_traffic(start_player, seconds=12):
    """Runs a server player and a client player that connects through a relay here; returns the client's
    datagrams to the server as (seconds since the first, bytes) and the server's to the client, and the
    two players' logs. start_player(mode, environment) starts a player and returns (process, log path)."""
    server_port = free_udp_port()
    relay = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    relay.bind(("127.0.0.1", 0))
    relay.settimeout(0.1)
    upstream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    upstream.bind(("127.0.0.1", 0))
    upstream.settimeout(0.1)
    to_server, to_client = [], []
    client_address = [None]
    stop = threading.Event()
    first = [None]

    def stamp():
        now = time.monotonic()
        if first[0] is None:
            first[0] = now
        return now - first[0]

    def from_client():
        while not stop.is_set():
            try:
                data, address = relay.recvfrom(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            client_address[0] = address
            to_server.append((stamp(), data))
            upstream.sendto(data, ("127.0.0.1", server_port))

    def from_server():
        while not stop.is_set():
            try:
                data, _ = upstream.recvfrom(65536)
            except socket.timeout:
                continue
            except OSError:
                return
            to_client.append((stamp(), data))
            if client_address[0]:
                relay.sendto(data, client_address[0])

    threads = [threading.Thread(target=from_client, daemon=True), threading.Thread(target=from_server, daemon=True)]
    for t in threads:
        t.start()
    server, server_log = start_player("server", {"NERIN_FUZZ_PORT": str(server_port), "NERIN_FUZZ_SECONDS": str(seconds)})
    time.sleep(2)
    client, client_log = start_player("client", {"NERIN_FUZZ_SERVER": "127.0.0.1:%d" % relay.getsockname()[1],
                                                  "NERIN_FUZZ_SECONDS": str(seconds - 3)})
    for process in (client, server):
        try:
            process.wait(timeout=seconds + 20)
        except Exception:
            process.kill()
            process.wait()
    stop.set()
    for t in threads:
        t.join()
    relay.close()
    upstream.close()
    return to_server, to_client, server_log, client_log


DATAGRAM_PLANS = ["random", "random large", "flood random", "flood copies", "captured flipped", "captured cut",
                  "captured grown", "captured words", "captured shuffled", "captured exact from many ports",
                  "captured then random", "replies sent back", "unconnected", "unconnected", "flood unconnected"]
# The peer layer's unconnected datagrams (pings, pongs, plug-in traffic) start with this.
UNCONNECTED = b"\xff\xffNPUN"


def unconnected(rng):
    kind = rng.choice([0, 1, 2, 3, 3, 4, 28, 255, rng.randrange(256)])
    length = rng.choice([0, 1, 7, 8, 9, 255, 256, 257, 1000, rng.randrange(300)])
    return UNCONNECTED + bytes([kind]) + rng.randbytes(length)


def mutate(rng, data):
    data = bytearray(data)
    kind = rng.choice(["flip", "cut", "grow", "word", "byte"])
    if not data:
        return bytes(rng.randbytes(rng.randrange(1, 64)))
    if kind == "flip":
        for _ in range(rng.randint(1, 4)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    elif kind == "cut":
        data = data[:rng.randrange(len(data))]
    elif kind == "grow":
        data += rng.randbytes(rng.randrange(1, 200))
    elif kind == "word" and len(data) >= 4:
        p = rng.randrange(len(data) - 3)
        data[p:p + 4] = struct.pack(rng.choice("<>") + "I", rng.choice([0, 1, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000]))
    else:
        data[rng.randrange(len(data))] = rng.choice([0, 1, 0x7F, 0x80, 0xFF])
    return bytes(data)


def send_datagrams(rng, plan, port, captured, replies, until):
    """Sends the plan's datagrams to 127.0.0.1:port until the monotonic time until; returns how many."""
    target = ("127.0.0.1", port)
    sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM)]
    sent = 0

    def send(data, sock=None):
        nonlocal sent
        try:
            (sock or sockets[0]).sendto(data, target)
            sent += 1
        except OSError:
            pass
    try:
        if plan.startswith("captured") and not captured:
            plan = "random"
        if plan == "random":
            while time.monotonic() < until and sent < 3000:
                send(rng.randbytes(rng.choice([0, 1, 2, 4, 8, 16, rng.randrange(1, 1500)])))
                time.sleep(0.001)
        elif plan == "random large":
            while time.monotonic() < until and sent < 300:
                send(rng.randbytes(rng.choice([1400, 1500, 9000, 65000, 65507])))
                time.sleep(0.005)
        elif plan == "unconnected":
            while time.monotonic() < until and sent < 3000:
                send(unconnected(rng))
                time.sleep(0.001)
        elif plan in ("flood random", "flood copies", "flood unconnected"):
            pool = [rng.randbytes(rng.randrange(1, 600)) for _ in range(64)]
            if plan == "flood unconnected":
                pool = [unconnected(rng) for _ in range(64)]
            if plan == "flood copies" and captured:
                pool = [mutate(rng, data) for _, data in captured[:64]] + [data for _, data in captured[:8]]
            i = 0
            while time.monotonic() < until:
                send(pool[i % len(pool)])
                i += 1
        elif plan == "captured exact from many ports":
            for _ in range(rng.randint(2, 40)):
                sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
                sockets.append(sock)
                for _, data in captured[:rng.randint(1, max(1, len(captured)))]:
                    send(data, sock)
                if time.monotonic() > until:
                    break
        elif plan == "replies sent back":
            for _, data in (replies or captured):
                send(data if rng.random() < 0.5 else mutate(rng, data))
        else:
            sequence = [data for _, data in captured]
            if plan == "captured shuffled":
                rng.shuffle(sequence)
            for data in sequence:
                if time.monotonic() > until:
                    break
                if plan == "captured flipped":
                    data = mutate(rng, data) if rng.random() < 0.3 else data
                elif plan == "captured cut" and rng.random() < 0.3:
                    data = data[:rng.randrange(len(data) + 1)]
                elif plan == "captured grown" and rng.random() < 0.3:
                    data = data + rng.randbytes(rng.randrange(1, 2000))
                elif plan == "captured words" and rng.random() < 0.3:
                    data = mutate(rng, data)
                send(data)
                time.sleep(0.002)
            if plan == "captured then random":
                while time.monotonic() < until and sent < 2000:
                    send(rng.randbytes(rng.randrange(1, 300)))
                    time.sleep(0.001)
    finally:
        for sock in sockets:
            sock.close()
    return sent
