#!/usr/bin/env python3
"""End-to-end tests of `vorn server` over real HTTP and WebSocket.

Each test copies the fixture site into a fresh folder, starts the real
binary on the loopback address and a free port, talks to it and stops it by
its process id. Run as `server_test.py --vorn BIN [unittest args]`; the
CTest entries pick the groups: Serving (no watching), LiveReload (watching).
"""

import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wsclient import HandshakeError, WebSocket  # noqa: E402

VORN = None
HERE = os.path.dirname(os.path.abspath(__file__))
HELLO = '{"command":"hello","protocols":["http://livereload.com/protocols/official-7"]}'
HELLO_REPLY = ('{\n\t\t\t\t"command": "hello",\n\t\t\t\t"protocols": [ '
               '"http://livereload.com/protocols/official-7" ],\n\t\t\t\t"serverName": "Vorn"\n\t\t\t}')
PAGE_RELOAD = ('{"command":"reload","path":"/x.js","originalPath":"",'
               '"liveCSS":true,"liveImg":true}')


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """One running `vorn server`, with its output gathered on a thread."""

    def __init__(self, site, *args, port=None):
        self.port = port or free_port()
        self.lines = []
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(
            [VORN, "server", "-s", site, "--bind", "127.0.0.1", "-p", str(self.port)] + list(args),
            cwd=site, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            env=dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8"))
        threading.Thread(target=self._gather, daemon=True).start()

    def _gather(self):
        for raw in self.proc.stdout:
            with self.cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def wait_for(self, text, timeout=30, start=0):
        """The index of the first line from start on that holds text."""
        deadline = time.time() + timeout
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if text in self.lines[i]:
                        return i
                left = deadline - time.time()
                if left <= 0:
                    raise AssertionError("no line with %r; output:\n%s" % (text, self.output()))
                self.cond.wait(min(left, 0.2))

    def output(self):
        return "\n".join(self.lines)

    def ready(self):
        self.wait_for("Press Ctrl+C to stop")
        # The listener opens right after that line.
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return self
            except OSError:
                time.sleep(0.05)
        raise AssertionError("server did not listen; output:\n" + self.output())

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.proc.stdout.close()

    def request(self, method, path, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        try:
            conn.request(method, path, headers=headers or {})
            r = conn.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            conn.close()


class SiteCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vorn-server-")
        self.site = os.path.join(self.work, "site")
        shutil.copytree(os.path.join(HERE, "site"), self.site)
        self.servers = []

    def tearDown(self):
        for s in self.servers:
            s.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def start(self, *args, port=None):
        s = Server(self.site, *args, port=port)
        self.servers.append(s)
        return s.ready()

    def write(self, rel, text):
        path = os.path.join(self.site, rel)
        with open(path, "w") as f:
            f.write(text)


class Serving(SiteCase):
    def test_file_server_answers_what_a_browser_needs(self):
        s = self.start("--watch=false")
        s.wait_for("Serving pages from memory")
        s.wait_for("Web Server is available at http://localhost:%d/ (bind address 127.0.0.1)"
                   % s.port)
        cases = [
            # name, method, path, headers, status, location, content type, body part
            ("home", "GET", "/", {}, 200, None, "text/html; charset=utf-8", b"<h1>Home</h1>"),
            ("page", "GET", "/posts/first/", {}, 200, None, "text/html; charset=utf-8",
             b"The first version."),
            ("folder without slash", "GET", "/posts/first", {}, 301, "first/", None, None),
            ("index by name", "GET", "/posts/first/index.html", {}, 301, "./", None, None),
            ("style sheet", "GET", "/css/site.css", {}, 200, None, "text/css; charset=utf-8",
             b"color: #123"),
            ("svg", "GET", "/img/logo.svg", {}, 200, None, "image/svg+xml", b"<svg"),
            ("feed", "GET", "/index.xml", {}, 200, None, "text/xml; charset=utf-8", b"<rss"),
            ("no listing", "GET", "/img/empty/", {}, 200, None, "text/html; charset=utf-8",
             b"<pre>\n</pre>\n"),
            ("missing", "GET", "/nothing/here.html", {}, 404, None, None, b"404 page not found"),
            ("out of the tree", "GET", "/../../../etc/passwd", {}, 301, "/etc/passwd", None, None),
            ("out of the tree, cleaned", "GET", "/etc/passwd", {}, 404, None, None, None),
            ("head", "HEAD", "/css/site.css", {}, 200, None, "text/css; charset=utf-8", None),
            ("post", "POST", "/css/site.css", {}, 405, None, None, None),
            ("not modified", "GET", "/css/site.css",
             {"If-Modified-Since": "Fri, 01 Jan 2100 00:00:00 GMT"}, 304, None, None, None),
            ("modified", "GET", "/css/site.css",
             {"If-Modified-Since": "Thu, 01 Jan 1970 00:00:01 GMT"}, 200, None, None, b"#123"),
            ("no reload script without watching", "GET", "/livereload.js", {}, 404, None, None,
             None),
        ]
        for name, method, path, headers, status, location, ctype, part in cases:
            with self.subTest(name):
                st, h, body = s.request(method, path, headers)
                self.assertEqual(st, status)
                if location is not None:
                    self.assertEqual(h.get("location"), location)
                if ctype is not None:
                    self.assertEqual(h.get("content-type"), ctype)
                if part is not None:
                    self.assertIn(part, body)
        st, h, body = s.request("GET", "/css/site.css")
        self.assertIn("last-modified", h)
        st, h, body = s.request("HEAD", "/css/site.css")
        self.assertEqual(body, b"")
        self.assertEqual(h["content-length"], str(os.path.getsize(
            os.path.join(self.site, "static/css/site.css"))))
        # Served from memory: nothing was written to the site's folder.
        self.assertFalse(os.path.exists(os.path.join(self.site, "public")))

    def test_busy_port_falls_back_to_a_free_one(self):
        busy = socket.socket()
        busy.bind(("127.0.0.1", 0))
        busy.listen(1)
        taken = busy.getsockname()[1]
        try:
            s = Server(self.site, "--watch=false", port=taken)
            self.servers.append(s)
            s.wait_for("port %d already in use, attempting to use an available port" % taken)
            i = s.wait_for("Web Server is available at http://localhost:")
            line = s.lines[i]
            port = int(line.split("http://localhost:")[1].split("/")[0])
            self.assertNotEqual(port, taken)
            s.port = port
            s.ready()
            self.assertEqual(s.request("GET", "/")[0], 200)
        finally:
            busy.close()

    def test_base_url_path_serves_below_it_only(self):
        self.write("config.toml", 'baseurl = "https://example.org/blog/"\ntitle = "Served"\n')
        s = self.start("--watch=false")
        s.wait_for("Web Server is available at http://localhost:%d/blog/" % s.port)
        self.assertEqual(s.request("GET", "/blog/")[0], 200)
        self.assertIn(b"color: #123", s.request("GET", "/blog/css/site.css")[2])
        st, h, _ = s.request("GET", "/blog")
        self.assertEqual((st, h.get("location")), (301, "/blog/"))
        self.assertEqual(s.request("GET", "/")[0], 404)
        self.assertEqual(s.request("GET", "/css/site.css")[0], 404)

    def test_render_to_disk_with_memory_statistics(self):
        s = self.start("--watch=false", "--renderToDisk", "--memstats", "mem.tsv",
                       "--meminterval", "10")
        s.wait_for("Serving pages from " + os.path.join(os.path.realpath(self.site), "public"))
        self.assertTrue(os.path.isfile(os.path.join(self.site, "public", "index.html")))
        self.assertIn(b"<h1>Home</h1>", s.request("GET", "/")[2])
        stats = os.path.join(self.site, "mem.tsv")
        deadline = time.time() + 20
        while time.time() < deadline:
            with open(stats) as f:
                lines = f.read().split("\n")
            if len(lines) >= 4:
                break
            time.sleep(0.05)
        self.assertEqual(lines[0], "# Time\tHeapSys\tHeapAlloc\tHeapIdle\tHeapReleased")
        for line in lines[1:3]:
            fields = line.split("\t")
            self.assertEqual(len(fields), 5, line)
            self.assertTrue(all(x.isdigit() for x in fields), line)


class LiveReload(SiteCase):
    def connect(self, s):
        ws = WebSocket("127.0.0.1", s.port, "/livereload")
        ws.send_text(HELLO)
        self.assertEqual(ws.recv_text(), HELLO_REPLY)
        return ws

    def test_handshake_and_reload_after_a_change(self):
        s = self.start()
        s.wait_for("Watching for changes in")
        st, h, body = s.request("GET", "/livereload.js?mindelay=10")
        self.assertEqual((st, h.get("content-type")), (200, "application/javascript"))
        self.assertIn(b"official-7", body)
        self.assertIn(b'livereload.js?mindelay=10', s.request("GET", "/posts/first/")[2])
        # Another site's page may not connect; a client without Origin may.
        with self.assertRaises(HandshakeError) as refused:
            WebSocket("127.0.0.1", s.port, "/livereload", origin="http://elsewhere.example")
        self.assertEqual(refused.exception.status, 403)
        ws = self.connect(s)
        self.write("content/posts/first.md",
                   '+++\ntitle = "First"\ndate = "2024-01-02T03:04:05Z"\n+++\nThe second version.\n')
        self.assertEqual(ws.recv_text(), PAGE_RELOAD)
        self.assertIn(b"The second version.", s.request("GET", "/posts/first/")[2])
        ws.close()

    def test_a_failed_rebuild_keeps_serving(self):
        s = self.start()
        s.wait_for("Watching for changes in")
        ws = self.connect(s)
        mark = len(s.lines)
        self.write("layouts/_default/single.html", "<body>{{ .Title </body>\n")
        # The server answers all along, and the next good save rebuilds.
        time.sleep(2.5)
        self.assertEqual(s.request("GET", "/")[0], 200)
        self.assertIsNone(s.proc.poll(), s.output())
        self.write("layouts/_default/single.html",
                   '<html><body><p id="fixed">{{ .Title }}</p></body></html>\n')
        deadline = time.time() + 30
        while time.time() < deadline:
            if b'<p id="fixed">First</p>' in s.request("GET", "/posts/first/")[2]:
                break
            time.sleep(0.2)
        else:
            self.fail("no rebuild after the fix; output:\n" + "\n".join(s.lines[mark:]))
        ws.close()

    def test_a_browser_that_leaves_mid_message(self):
        s = self.start()
        s.wait_for("Watching for changes in")
        gone = WebSocket("127.0.0.1", s.port, "/livereload")
        gone.send_raw(bytes([0x81, 0xFE, 0x01, 0x00]) + b"\x01\x02\x03\x04" + b"half")
        gone.close()
        ws = self.connect(s)
        self.write("content/posts/first.md",
                   '+++\ntitle = "First"\ndate = "2024-01-02T03:04:05Z"\n+++\nAgain.\n')
        self.assertEqual(ws.recv_text(), PAGE_RELOAD)
        ws.close()


def main():
    global VORN
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--vorn":
        VORN = os.path.abspath(args[1])
        args = args[2:]
    else:
        VORN = os.environ.get("VORN")
    if not VORN:
        sys.exit("usage: server_test.py --vorn BIN [unittest args]")
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
