#!/usr/bin/env python3
"""Loopback stand-in of the update web server, for the update program's tests.

serve ROOT [--tls CERT KEY]: serves the files of ROOT on 127.0.0.1 (a free port, printed as
"PORT <n>" once listening). Requests in absolute form (as a proxy receives them) are served the
same way, so the server is also the proxy. Every request is appended to ROOT/requests.log as one
JSON line (method, path, absolute, headers). ROOT/behaviour.json, read at each request, may
say per file name:
  "head": <n> | 404 | 500     the HEAD answer: that Content-Length, or that status
  "fail_get": <k>             the first k GETs answer 500
  "short": <n>                announce the real length but send only n bytes
  "status": <code>            every GET answers that status
  "stall": <seconds>          GET sends the headers, then nothing for that long
  "trickle": <seconds>        GET announces the real length and sends one byte per that many seconds
  "endless": <n>              GET sends n bytes of text lines without a length, then closes
versiondetay_check.asp answers from ROOT/details/<modul>.txt.

archive KIND OUT NAME=SOURCE...: writes a test archive (SOURCE is a file path or text:...).
KIND: zip, tar, tgz, corrupt-zip, corrupt-tgz, truncated-zip, truncated-tar, dotdot,
absolute, symlink, device.
"""
import http.server
import io
import json
import os
import ssl
import sys
import tarfile
import threading
import time
import urllib.parse
import zipfile


def behaviour(root, name):
    try:
        with open(os.path.join(root, "behaviour.json")) as f:
            return json.load(f).get(name, {})
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    counts = {}
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def record(self):
        absolute = self.path.startswith("http://") or self.path.startswith("https://")
        parsed = urllib.parse.urlsplit(self.path)
        entry = {"method": self.command, "path": parsed.path, "query": parsed.query, "absolute": absolute,
                 "headers": {k.lower(): v for k, v in self.headers.items()}}
        with self.lock:
            with open(os.path.join(self.server.root, "requests.log"), "a") as f:
                f.write(json.dumps(entry) + "\n")
        return parsed

    def answer(self, status, body=b"", length=None, send=True):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        if send and body:
            self.wfile.write(body)

    def do_HEAD(self):
        parsed = self.record()
        name = os.path.basename(parsed.path)
        b = behaviour(self.server.root, name)
        path = os.path.join(self.server.root, name)
        if "head" in b and b["head"] in (404, 500):
            self.answer(b["head"], send=False)
        elif not os.path.isfile(path):
            self.answer(404, send=False)
        else:
            self.answer(200, length=b.get("head", os.path.getsize(path)), send=False)

    def do_GET(self):
        parsed = self.record()
        name = os.path.basename(parsed.path)
        root = self.server.root
        if name == "versiondetay_check.asp":
            q = urllib.parse.parse_qs(parsed.query)
            modul = os.path.basename(q.get("modul", [""])[0])
            path = os.path.join(root, "details", modul + ".txt")
            if not os.path.isfile(path):
                return self.answer(404)
            with open(path, "rb") as f:
                return self.answer(200, f.read())
        b = behaviour(root, name)
        with self.lock:
            n = self.counts.get(name, 0) + 1
            self.counts[name] = n
        if "status" in b:
            return self.answer(b["status"], b"error")
        if n <= b.get("fail_get", 0):
            return self.answer(500, b"error")
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            return self.answer(404, b"not found")
        size = os.path.getsize(path)
        if "stall" in b:
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            time.sleep(b["stall"])
            self.close_connection = True
            return
        if "trickle" in b:
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            with open(path, "rb") as f:
                data = f.read()
            try:
                for i in range(len(data)):
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                    time.sleep(b["trickle"])
            except OSError:
                pass
            self.close_connection = True
            return
        if "endless" in b:
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            line = b"BAKIM=6.0.2" + b"9" * 100 + b"\n"
            sent = 0
            try:
                while sent < b["endless"]:
                    self.wfile.write(line * 1000)
                    sent += len(line) * 1000
            except OSError:
                pass
            self.close_connection = True
            return
        if "short" in b:
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.send_header("Connection", "close")
            self.end_headers()
            with open(path, "rb") as f:
                self.wfile.write(f.read(b["short"]))
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        with open(path, "rb") as f:
            while True:
                chunk = f.read(1 << 20)
                if not chunk:
                    break
                self.wfile.write(chunk)


def serve(root, tls):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = root
    if tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(tls[0], tls[1])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def source(given):
    if given.startswith("text:"):
        return given[5:].encode()
    with open(given, "rb") as f:
        return f.read()


def archive(kind, out, members):
    files = [(m.split("=", 1)[0], source(m.split("=", 1)[1])) for m in members]
    if kind in ("zip", "corrupt-zip", "truncated-zip", "dotdot", "absolute"):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in files:
                if kind == "dotdot":
                    name = "../" + name
                elif kind == "absolute":
                    name = "/tmp/" + name
                info = zipfile.ZipInfo(name)
                info.external_attr = 0o755 << 16
                info.compress_type = zipfile.ZIP_STORED if kind == "corrupt-zip" else zipfile.ZIP_DEFLATED
                z.writestr(info, data)
        data = bytearray(buf.getvalue())
        if kind == "corrupt-zip":
            data[40] ^= 0xFF          # inside the first member's stored data: its CRC fails
        if kind == "truncated-zip":
            data = data[: len(data) // 2]
        with open(out, "wb") as f:
            f.write(bytes(data))
        return
    mode = "w:gz" if kind in ("tgz", "corrupt-tgz") else "w"
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode=mode) as t:
        for name, data in files:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            info.mode = 0o755
            t.addfile(info, io.BytesIO(data))
        if kind == "symlink":
            info = tarfile.TarInfo("link")
            info.type = tarfile.SYMTYPE
            info.linkname = "/etc/passwd"
            t.addfile(info)
        if kind == "device":
            info = tarfile.TarInfo("dev")
            info.type = tarfile.CHRTYPE
            info.devmajor, info.devminor = 1, 3
            t.addfile(info)
    data = bytearray(buf.getvalue())
    if kind == "corrupt-tgz":
        data[len(data) // 2] ^= 0xFF
    if kind == "truncated-tar":
        data = data[:700]
    with open(out, "wb") as f:
        f.write(bytes(data))


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        tls = sys.argv[4:6] if len(sys.argv) > 3 and sys.argv[3] == "--tls" else None
        serve(sys.argv[2], tls)
    elif sys.argv[1] == "archive":
        archive(sys.argv[2], sys.argv[3], sys.argv[4:])
