#!/usr/bin/env python3
"""Drives `vorn --watch` on a copy of watch_site/ while it runs.

Each scenario starts the real binary in a fresh work folder, changes files
the way a user or an editor does, and waits until both the console and the
publish folder show the change. The process is always stopped by its pid.

  changes   a content edit, an editor's save by rename, a static change
            (the one file re-synced, nothing rebuilt), a config change
  recovery  a save that breaks the build (watching goes on, the next save
            rebuilds) and a new folder, watched from then on
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 15  # seconds for one change to show; never reached when it works


class Watch:
    def __init__(self, vorn, work):
        self.site = os.path.join(work, "site")
        self.out = os.path.join(work, "out")
        shutil.copytree(os.path.join(HERE, "watch_site"), self.site)
        env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8", HOME=work)
        self.proc = subprocess.Popen(
            [vorn, "--watch", "-d", self.out],
            cwd=self.site,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
        )
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.lines.append(None)  # the process ended
            self.cond.notify_all()

    def mark(self):
        with self.cond:
            return len(self.lines)

    def wait_line(self, since, pattern, what, poke=None):
        """The first line at or after since matching pattern. poke, when
        given, is repeated every two seconds until the line shows (the first
        change may come before the watches are in place)."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + TIMEOUT
        next_poke = time.monotonic() + 2
        with self.cond:
            while True:
                for i in range(since, len(self.lines)):
                    line = self.lines[i]
                    if line is None:
                        fail("vorn ended while waiting for %s" % what, self)
                    if rx.search(line):
                        return i
                now = time.monotonic()
                if now > deadline:
                    fail("no line for %s" % what, self)
                if poke and now >= next_poke:
                    poke()
                    next_poke = now + 2
                self.cond.wait(0.1)

    def wait_batch(self, since, first, what, poke=None):
        """Waits for the line that opens the handling of a change and for
        the "in N ms" that ends its build; gives the lines in between."""
        start = self.wait_line(since, first, what, poke)
        end = self.wait_line(start, r"^in \d+ ms$", what + " (build summary)")
        with self.cond:
            return self.lines[start : end + 1]

    def read_out(self, rel):
        with open(os.path.join(self.out, rel)) as f:
            return f.read()

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait()


def fail(message, watch):
    with watch.cond:
        shown = [l for l in watch.lines if l is not None]
    raise AssertionError(message + "\n--- vorn printed:\n" + "\n".join(shown))


def check(cond, message, watch):
    if not cond:
        fail(message, watch)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def post(title, body):
    return '+++\ntitle = "%s"\ndate = "2015-03-01T10:00:00Z"\n+++\n%s\n' % (title, body)


def rebuilt(w, since, what, poke=None):
    lines = w.wait_batch(since, r"^Change detected, rebuilding site$", what, poke)
    check(re.match(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2} [+-]\d{4}$", lines[1]),
          "time line after 'Change detected' for " + what, w)
    return lines


def scenario_changes(w):
    site = w.site
    w.wait_line(0, r"^Press Ctrl\+C to stop$", "the watch to start")
    check("river" in w.read_out("post/first/index.html"), "first build", w)

    # A content edit in "static-pages" is content, not a static file.
    first = os.path.join(site, "static-pages/post/first.md")
    m = w.mark()
    edit = lambda: write(first, post("First walk", "Along the *canal* now."))
    lines = rebuilt(w, m, "content edit", poke=edit)
    check(not any("Static file changed" in l for l in lines), "content edit seen as static", w)
    check("<em>canal</em>" in w.read_out("post/first/index.html"), "content edit published", w)

    # An editor's save: a temporary file written, then renamed over the
    # original. The temporary file's own events are ignored; the rename
    # brings the saved name in.
    second = os.path.join(site, "static-pages/post/second.md")
    tmp = os.path.join(site, "static-pages/post/.second.md.tmp")
    m = w.mark()
    write(tmp, post("Second walk", "Down the valley instead."))
    os.rename(tmp, second)
    rebuilt(w, m, "save by rename")
    check("Down the valley" in w.read_out("post/second/index.html"), "rename save published", w)

    # A static change re-syncs the static files and does not rebuild.
    m = w.mark()
    write(os.path.join(site, "static/css/site.css"), "body { color: #000; }\n")
    w.wait_line(m, r"^Static file changed, syncing$", "static change")
    deadline = time.monotonic() + TIMEOUT
    while w.read_out("css/site.css") != "body { color: #000; }\n":
        check(time.monotonic() < deadline, "static change published", w)
        time.sleep(0.1)

    # A config change: the file is read again and the site rebuilt.
    m = w.mark()
    config = os.path.join(site, "config.toml")
    with open(config) as f:
        text = f.read()
    write(config, text.replace('title = "Field Notes"', 'title = "Walking Notes"'))
    lines = w.wait_batch(m, r"^Config file changed: .*config\.toml$", "config change")
    check("<h1>Walking Notes</h1>" in w.read_out("index.html"), "config change published", w)
    # The static change did not rebuild: only the edit and the rename did.
    with w.cond:
        rebuilds = sum(1 for l in w.lines if l == "Change detected, rebuilding site")
    check(rebuilds == 2, "expected 2 rebuilds, saw %d" % rebuilds, w)


def scenario_recovery(w):
    site = w.site
    w.wait_line(0, r"^Press Ctrl\+C to stop$", "the watch to start")

    # A save that breaks the build: reported, and watching goes on.
    first = os.path.join(site, "static-pages/post/first.md")
    m = w.mark()
    broken = lambda: write(first, "+++\ntitle = \n+++\nhalf written\n")
    rebuilt_at = w.wait_line(m, r"^Change detected, rebuilding site$", "broken save", broken)
    w.wait_line(rebuilt_at, r"CRITICAL: .*Errors reading pages", "the build error")
    # The next save rebuilds.
    m = w.mark()
    write(first, post("First walk", "Fixed and *published*."))
    rebuilt(w, m, "fixed save")
    check("<em>published</em>" in w.read_out("post/first/index.html"), "fixed save published", w)

    # A new folder is watched from then on: a page saved in it rebuilds.
    m = w.mark()
    os.mkdir(os.path.join(site, "static-pages/notes"))
    rebuilt(w, m, "new folder")
    m = w.mark()
    write(os.path.join(site, "static-pages/notes/third.md"), post("Third", "A *new* note."))
    rebuilt(w, m, "page in the new folder")
    check("<em>new</em>" in w.read_out("notes/third/index.html"), "new folder page published", w)


SCENARIOS = {"changes": scenario_changes, "recovery": scenario_recovery}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorn", required=True)
    ap.add_argument("scenario", choices=sorted(SCENARIOS))
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="vorn-watch-")
    w = None
    try:
        w = Watch(os.path.abspath(args.vorn), work)
        SCENARIOS[args.scenario](w)
        print("ok", args.scenario)
        return 0
    except AssertionError as e:
        print("FAILED", args.scenario + ":", e)
        return 1
    finally:
        if w:
            w.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
