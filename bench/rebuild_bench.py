#!/usr/bin/env python3
"""Times a rebuild while serving: from saving one content file to the
browser's reload message.

Usage: rebuild_bench.py [--build DIR] [--vorn BINARY] [--runs R] [--threads T] [--work DIR] [SIZE]

It writes the site of SIZE pages (default 10000) with gen_site.py unless the
work folder has it, copies it to a scratch folder, starts `vorn server` on
the copy (output in memory, watching, live reload) on 127.0.0.1, connects to
/livereload as a browser does, then R times (default 5) rewrites one
content file and waits for the reload message. It prints the full build's
time as the server reported it, the median, lowest and highest time from
the save to the reload message, and the median rebuild time the server
reported. The time to the message includes the watcher's one-second batch.
"""
import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e", "server"))
from wsclient import WebSocket  # noqa: E402

HELLO = '{"command":"hello","protocols":["http://livereload.com/protocols/official-7"]}'


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Output:
    """The server's output lines, gathered on a thread."""

    def __init__(self, stream):
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._gather, args=(stream,), daemon=True).start()

    def _gather(self, stream):
        for raw in stream:
            with self.cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self.cond.notify_all()

    def wait_for(self, pattern, start=0, timeout=300):
        deadline = time.time() + timeout
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    m = re.search(pattern, self.lines[i])
                    if m:
                        return i, m
                left = deadline - time.time()
                if left <= 0:
                    sys.exit("no line matching %r; output:\n%s" % (pattern, "\n".join(self.lines)))
                self.cond.wait(min(left, 0.2))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build-rel"))
    ap.add_argument("--vorn", help="the vorn binary to time (default: DIR/vorn)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--work", default="/tmp/vorn-site-bench")
    ap.add_argument("size", nargs="?", type=int, default=10000)
    args = ap.parse_args()
    vorn = os.path.abspath(args.vorn or os.path.join(args.build, "vorn"))
    if not os.access(vorn, os.X_OK):
        sys.exit("missing %s: build the vorn target in a release folder" % vorn)
    site = os.path.join(args.work, "site-%d" % args.size)
    if not os.path.exists(os.path.join(site, "config.toml")):
        shutil.rmtree(site, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(HERE, "gen_site.py"), site, str(args.size)], check=True)

    scratch = tempfile.mkdtemp(prefix="vorn-rebuild-")
    copy = os.path.join(scratch, "site")
    shutil.copytree(site, copy, ignore=shutil.ignore_patterns("public", "out-*"))
    port = free_port()
    env = dict(os.environ, VORN_MAXPROCS=str(args.threads))
    proc = subprocess.Popen([vorn, "server", "-s", copy, "--bind", "127.0.0.1", "-p", str(port)],
                            cwd=copy, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env)
    try:
        out = Output(proc.stdout)
        _, built = out.wait_for(r"in (\d+) ms")
        out.wait_for(re.escape("Press Ctrl+C to stop"))
        for _ in range(100):
            try:
                ws = WebSocket("127.0.0.1", port, "/livereload")
                break
            except OSError:
                time.sleep(0.05)
        ws.send_text(HELLO)
        ws.recv_text()  # the hello reply

        section = sorted(os.listdir(os.path.join(copy, "content")))[0]
        folder = os.path.join(copy, "content", section)
        page = os.path.join(folder, sorted(os.listdir(folder))[0])
        with open(page, encoding="utf-8") as f:
            original = f.read()
        to_message, rebuilds = [], []
        for run in range(args.runs):
            mark = len(out.lines)
            with open(page, "w", encoding="utf-8") as f:
                f.write(original + "\nEdited %d.\n" % run)
            saved = time.monotonic()
            ws.recv_text()
            to_message.append(time.monotonic() - saved)
            _, m = out.wait_for(r"in (\d+) ms", start=mark)
            rebuilds.append(int(m.group(1)) / 1000.0)
            time.sleep(1.5)  # let the watcher's batch close before the next save
        ws.close()
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    print("%6d pages  full build (as reported)  %.3f s" % (args.size, int(built.group(1)) / 1000.0))
    print("%6d pages  save to reload message    median %.3f s  lowest %.3f s  highest %.3f s" % (
        args.size, statistics.median(to_message), min(to_message), max(to_message)))
    print("%6d pages  rebuild (as reported)     median %.3f s" % (args.size, statistics.median(rebuilds)))


if __name__ == "__main__":
    main()
