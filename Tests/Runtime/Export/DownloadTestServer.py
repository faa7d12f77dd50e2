#!/usr/bin/python3
"""Loopback HTTP(S) server of the download tests.

Usage: DownloadTestServer.py FOLDER [--tls] [--proxy]

Serves on 127.0.0.1 at a free port and prints "port N" (and, with --tls, "ca PATH" of the self-signed
certificate it made with the openssl tool; with --proxy, "proxy M" of a tinyproxy started with its own
configuration in FOLDER) on one line each, then "ready". Every request's method and path is appended to
FOLDER/requests.log as it arrives, one line each. It ends by itself when its standard input closes
(the test ended, or died) and after 300 seconds at the latest, taking its tinyproxy with it.

Paths:
  /bytes/N          N bytes, byte i = i % 251, with Content-Length
  /headers          the request's header lines as received, one per line
  /echo             POST: "length L\n" (the request's Content-Length) then the body
  /status/N         status N with the body "status N"
  /redirect/PATH    302 to /PATH
  /manyheaders/N    N headers of about 110 bytes each, then the body "ok"
  /loop             302 to itself, for ever
  /goto/URL         302 to URL, whatever its scheme
  /rawstatus/TEXT   the status line "HTTP/1.1 TEXT" (underscores made blanks) and the body "ok"
  /continue/N       an unasked-for "100 Continue" response, then status N
  /cut/N/M          declares N bytes, sends M, then closes the connection
  /drip/N/MS        N bytes in pieces of 1024, one every MS milliseconds
  /file/NAME        the file FOLDER/NAME
  /cutfile/NAME/M   declares the length of FOLDER/NAME, sends its first M bytes, then closes
  /dripfile/MS/NAME the file FOLDER/NAME with its length, in pieces of 1024 bytes, one every MS milliseconds
  /inflate/te/N     N zero bytes gzip-compressed, sent with "Transfer-Encoding: gzip" and the connection
                    closed after them
  /inflate/tec/N    the same with "Transfer-Encoding: gzip, chunked", in one chunk
  /inflate/ce/N     the same with "Content-Encoding: gzip" and the compressed length
"""

import http.server
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time

FOLDER = sys.argv[1]


PATTERNS = {}
GZIPPED = {}


def gzipped_zeros(n):
    """N zero bytes in gzip's format, compressed a mebibyte at a time."""
    if n not in GZIPPED:
        import zlib
        compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
        block = bytes(1 << 20)
        parts = []
        for start in range(0, n, len(block)):
            parts.append(compressor.compress(block[:min(len(block), n - start)]))
        parts.append(compressor.flush())
        GZIPPED[n] = b"".join(parts)
    return GZIPPED[n]
LOG_LOCK = threading.Lock()


def pattern(n):
    if n not in PATTERNS:
        PATTERNS[n] = (bytes(range(251)) * (n // 251 + 1))[:n]
    return PATTERNS[n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        self.do_GET()

    def do_GET(self):
        with LOG_LOCK, open(os.path.join(FOLDER, "requests.log"), "a") as log:
            log.write("%s %s\n" % (self.command, self.path))
        parts = self.path.split("/")[1:]
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        kind = parts[0]
        if kind == "bytes":
            self.send_body(200, pattern(int(parts[1])))
        elif kind == "headers":
            lines = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items())
            self.send_body(200, lines.encode())
        elif kind == "echo":
            self.send_body(200, ("length %s\n" % self.headers.get("Content-Length")).encode() + body)
        elif kind == "status":
            code = int(parts[1])
            self.send_response_only(code, "Status %d" % code if code == 399 else None)
            text = ("status %d" % code).encode()
            self.send_header("Content-Length", str(len(text)))
            self.end_headers()
            self.wfile.write(text)
        elif kind == "redirect":
            self.send_response(302)
            self.send_header("Location", "/" + "/".join(parts[1:]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "goto":
            self.send_response(302)
            self.send_header("Location", self.path[len("/goto/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "rawstatus":
            self.wfile.write(("HTTP/1.1 %s\r\nContent-Length: 2\r\n\r\nok" % parts[1].replace("_", " ")).encode())
            self.close_connection = True
        elif kind == "manyheaders":
            self.send_response(200)
            filler = "x" * 100
            for i in range(int(parts[1])):
                self.send_header("X-Filler-%d" % i, filler)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")
        elif kind == "loop":
            self.send_response(302)
            self.send_header("Location", "/loop")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "continue":
            code = int(parts[1])
            self.wfile.write(b"HTTP/1.1 100 Continue\r\n\r\n")
            self.send_response(code)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", parts[1])
            self.end_headers()
            self.wfile.write(pattern(int(parts[2])))
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif kind == "drip":
            n, ms = int(parts[1]), int(parts[2])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            data = pattern(n)
            try:
                for i in range(0, n, 1024):
                    self.wfile.write(data[i:i + 1024])
                    self.wfile.flush()
                    time.sleep(ms / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif kind == "dripfile":
            with open(os.path.join(FOLDER, parts[2]), "rb") as f:
                data = f.read()
            ms = int(parts[1])
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                for i in range(0, len(data), 1024):
                    self.wfile.write(data[i:i + 1024])
                    self.wfile.flush()
                    time.sleep(ms / 1000.0)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif kind == "inflate":
            coding, body = parts[1], gzipped_zeros(int(parts[2]))
            self.send_response(200)
            if coding == "ce":
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
            else:
                self.send_header("Transfer-Encoding", "gzip" if coding == "te" else "gzip, chunked")
                self.send_header("Connection", "close")
            self.end_headers()
            try:
                if coding == "tec":
                    self.wfile.write(b"%x\r\n" % len(body) + body + b"\r\n0\r\n\r\n")
                else:
                    self.wfile.write(body)
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif kind == "file":
            path = os.path.join(FOLDER, "/".join(parts[1:]))
            with open(path, "rb") as f:
                self.send_body(200, f.read())
        elif kind == "cutfile":
            with open(os.path.join(FOLDER, parts[1]), "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:int(parts[2])])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        else:
            self.send_body(404, b"no such path")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    server = Server(("127.0.0.1", 0), Handler)
    out = ["port %d" % server.server_address[1]]
    if "--tls" in sys.argv:
        cert, key = os.path.join(FOLDER, "cert.pem"), os.path.join(FOLDER, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        out.append("ca " + cert)
    proxy = None
    if "--proxy" in sys.argv:
        port = free_port()
        conf = os.path.join(FOLDER, "tinyproxy.conf")
        with open(conf, "w") as f:
            f.write("Port %d\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nLogLevel Critical\n"
                    "LogFile \"%s\"\nPidFile \"%s\"\nViaProxyName \"nerintestproxy\"\n"
                    % (port, os.path.join(FOLDER, "tinyproxy.log"), os.path.join(FOLDER, "tinyproxy.pid")))
        proxy = subprocess.Popen(["/usr/bin/tinyproxy", "-d", "-c", conf], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        out.append("proxy %d" % port)

    threading.Thread(target=server.serve_forever, daemon=True).start()

    def stop():
        if proxy is not None:
            proxy.terminate()
            proxy.wait()
        os._exit(0)

    threading.Timer(300, stop).start()
    sys.stdout.write("\n".join(out) + "\nready\n")
    sys.stdout.flush()
    sys.stdin.read()
    stop()


main()
