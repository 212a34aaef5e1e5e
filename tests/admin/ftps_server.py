#!/usr/bin/python3
"""A loopback FTP server for the attachment tests.

Modes: "tls" (explicit TLS required on control and data connection), "plain" (no TLS at all)
and "silent" (accepts connections and never answers). Prints the port once it listens and
appends one line per accepted connection to the connection log.
"""
import argparse
import socket
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--mode", default="tls", choices=["tls", "plain", "silent"])
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", default="belge")
    ap.add_argument("--password", default="")
    ap.add_argument("--cert", default="")
    ap.add_argument("--key", default="")
    ap.add_argument("--log", required=True)
    a = ap.parse_args()

    def note():
        with open(a.log, "a") as f:
            f.write("connect\n")

    if a.mode == "silent":
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        s.listen(5)
        print(s.getsockname()[1], flush=True)
        held = []
        while True:
            c, _ = s.accept()
            note()
            held.append(c)

    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer

    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elr")
    if a.mode == "tls":
        handler = TLS_FTPHandler
        handler.certfile = a.cert
        handler.keyfile = a.key
        handler.tls_control_required = True
        handler.tls_data_required = True
        # The client resumes the control connection's TLS session on the data connection;
        # resumption needs a session id context on the server.
        from OpenSSL import SSL
        ctx = SSL.Context(SSL.TLS_METHOD)
        ctx.set_options(SSL.OP_NO_SSLv2 | SSL.OP_NO_SSLv3 | SSL.OP_NO_TLSv1 | SSL.OP_NO_TLSv1_1)
        ctx.set_session_id(b"velmora-ftps-test")
        ctx.use_certificate_chain_file(a.cert)
        ctx.use_privatekey_file(a.key)
        handler.ssl_context = ctx

        from pyftpdlib.handlers import TLS_DTPHandler

        class DataChannel(TLS_DTPHandler):
            # The client starts TLS on the data connection as soon as it connects, before
            # the transfer command; the library would take that early traffic for a
            # disconnect and close the channel.
            def readable(self):
                if self._ssl_requested and not self._ssl_established:
                    return True
                if not self._initialized:
                    return False
                return super().readable()

        handler.dtp_handler = DataChannel
    else:
        handler = FTPHandler

    class Counting(handler):
        def on_connect(self):
            note()

    Counting.authorizer = auth
    Counting.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), Counting)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    main()
