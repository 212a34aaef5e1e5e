#!/usr/bin/env python3
"""A stand-in on a database server's address that collects what clients send it.

    pg_stand_in.py RECORD_FILE plain|tls [CERT KEY]

Listens on 127.0.0.1 (a free port, printed as the first line of stdout) and, for every client,
answers as a server that wants the password in clear: it declines TLS ("plain") or accepts it
with the given certificate ("tls"), reads the start-up message, asks for a cleartext password
and reads the answer. Every byte a client sends after the TLS request (decrypted, in "tls"
mode) is appended to RECORD_FILE, followed by a line "handshake-failed" when the client broke
off the TLS handshake.
"""
import socket
import ssl
import struct
import sys

record_path, mode = sys.argv[1], sys.argv[2]
context = None
if mode == "tls":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)


def record(data):
    with open(record_path, "ab") as f:
        f.write(data)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        record(chunk)
        data += chunk
    return data


def serve(conn):
    first = conn.recv(8)
    if len(first) == 8 and struct.unpack("!ii", first) == (8, 80877103):
        record(b"tls-request\n")
        if mode == "tls":
            conn.sendall(b"S")
            try:
                conn = context.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                record(b"\nhandshake-failed\n")
                return
        else:
            conn.sendall(b"N")
        length = struct.unpack("!i", read_exact(conn, 4))[0]
        read_exact(conn, length - 4)
    else:
        # No TLS request: these are the first bytes of the start-up message.
        record(first)
        read_exact(conn, struct.unpack("!i", first[:4])[0] - len(first))
    conn.sendall(b"R" + struct.pack("!ii", 8, 3))   # AuthenticationCleartextPassword
    read_exact(conn, 1)
    length = struct.unpack("!i", read_exact(conn, 4))[0]
    read_exact(conn, length - 4)
    message = b"SFATAL\0C28P01\0Mrefused\0\0"
    conn.sendall(b"E" + struct.pack("!i", len(message) + 4) + message)


while True:
    conn, _ = listener.accept()
    conn.settimeout(10)
    try:
        serve(conn)
    except (EOFError, OSError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass
