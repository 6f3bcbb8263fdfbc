#!/usr/bin/env python3
"""tls-feed-server.py CERT_DIR: the TLS side of the HTTPS feed tests, on 127.0.0.1 only.

Serves one HTTPS port for each certificate (good, untrusted, wronghost,
expired: CERT_DIR/NAME.pem with CERT_DIR/NAME.key) and one plain HTTP port,
and prints their numbers on one line in that order once all of them listen.
On every port: /feed is an RSS feed, /to-http redirects to the plain port's
/feed, /to-https to the good port's /feed. Ends when standard input closes.
"""
import http.server
import os
import ssl
import sys
import threading

FEED = (b'<?xml version="1.0"?><rss version="2.0"><channel><title>TLS</title>'
        b'<item><link>https://127.0.0.1/secure</link><description>Delivered securely</description></item>'
        b'</channel></rss>')
NAMES = ["good", "untrusted", "wronghost", "expired"]
ports = {}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/feed":
            self.answer(200, FEED, "application/rss+xml")
        elif self.path == "/to-http":
            self.answer(302, b"", "text/plain", "http://127.0.0.1:%d/feed" % ports["http"])
        elif self.path == "/to-https":
            self.answer(302, b"", "text/plain", "https://127.0.0.1:%d/feed" % ports["good"])
        else:
            self.answer(404, b"<html><body>Not Found</body></html>", "text/html")

    def answer(self, status, body, kind, location=None):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        if location:
            self.send_header("Location", location)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a refused handshake is what several tests want


def main():
    folder = sys.argv[1]
    servers = []
    for name in NAMES:
        server = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
        ports[name] = server.server_address[1]
        servers.append(server)
    plain = Server(("127.0.0.1", 0), Handler)
    ports["http"] = plain.server_address[1]
    servers.append(plain)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(" ".join(str(ports[name]) for name in NAMES + ["http"]), flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
