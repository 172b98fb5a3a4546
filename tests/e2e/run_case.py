#!/usr/bin/env python3
"""Runs one end-to-end case of the vorn binary and compares what it did.

A case is a folder holding case.sh and expected/. The runner makes a fresh
work folder, runs `bash case.sh` there with VORN (the binary), CASE (the
case folder) and a fixed environment (TZ=UTC, C.UTF-8, HOME=work folder),
and compares with the files under expected/:

  expected/stdout, expected/stderr  what the script printed
  expected/status                   its exit status
  expected/out/                     the folder `out` the script left in the
                                    work folder (compared file by file), when
                                    either exists

Dates and the work folder's path are replaced by fixed marks before the
comparison, so a case may print them. With VORN_REBASELINE=1 the expected
files are rewritten from the run instead; read the diff before committing.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

MONTHS = "Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec"
PATTERNS = [
    (re.compile(r"\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})"), "<RFC3339>"),
    (re.compile(r"\d{4}/\d{2}/\d{2}"), "<YYYY/MM/DD>"),
    (re.compile(r"\b\d{1,2}(\\?-)(" + MONTHS + r")\\?-\d{4}\b"), "<D-Mon-YYYY>"),
    (re.compile(r"\b(" + MONTHS + r") \d{4}\b"), "<Mon YYYY>"),
]


def normalize(text, work):
    text = text.replace(work, "<WORK>")
    for pattern, mark in PATTERNS:
        text = pattern.sub(mark, text)
    return text


def read_tree(root, work):
    files = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames.sort()
        for name in sorted(filenames):
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root)
            if os.path.islink(full):
                files[rel] = "symlink -> " + os.readlink(full) + "\n"
                continue
            with open(full, "rb") as f:
                files[rel] = normalize(f.read().decode("utf-8", "replace"), work)
    return files


def diff(name, expected, actual):
    lines = difflib.unified_diff(
        expected.splitlines(True), actual.splitlines(True), "expected/" + name, "actual/" + name
    )
    return "".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorn", required=True)
    ap.add_argument("--case", required=True)
    args = ap.parse_args()
    case = os.path.abspath(args.case)
    vorn = os.path.abspath(args.vorn)
    rebaseline = os.environ.get("VORN_REBASELINE") == "1"

    work = tempfile.mkdtemp(prefix="vorn-e2e-")
    try:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": work,
            "TMPDIR": work,
            "TZ": "UTC",
            "LC_ALL": "C.UTF-8",
            "VORN": vorn,
            "CASE": case,
        }
        proc = subprocess.run(
            ["bash", os.path.join(case, "case.sh")],
            cwd=work,
            env=env,
            stdin=subprocess.DEVNULL,
            capture_output=True,
            timeout=120,
        )
        actual = {
            "stdout": normalize(proc.stdout.decode("utf-8", "replace"), work),
            "stderr": normalize(proc.stderr.decode("utf-8", "replace"), work),
            "status": "%d\n" % proc.returncode,
        }
        out_dir = os.path.join(work, "out")
        actual_tree = read_tree(out_dir, work) if os.path.isdir(out_dir) else None

        expected_dir = os.path.join(case, "expected")
        if rebaseline:
            if os.path.isdir(expected_dir):
                shutil.rmtree(expected_dir)
            os.makedirs(expected_dir)
            for name, text in actual.items():
                with open(os.path.join(expected_dir, name), "w") as f:
                    f.write(text)
            for rel, text in (actual_tree or {}).items():
                path = os.path.join(expected_dir, "out", rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            print("rebaselined", os.path.basename(case))
            return 0

        failures = []
        for name, text in actual.items():
            path = os.path.join(expected_dir, name)
            want = open(path).read() if os.path.exists(path) else ""
            if want != text:
                failures.append(diff(name, want, text))
        expected_out = os.path.join(expected_dir, "out")
        want_tree = read_tree(expected_out, work) if os.path.isdir(expected_out) else None
        if want_tree is not None or actual_tree is not None:
            want_tree, got_tree = want_tree or {}, actual_tree or {}
            for rel in sorted(set(want_tree) | set(got_tree)):
                if rel not in got_tree:
                    failures.append("missing file out/%s\n" % rel)
                elif rel not in want_tree:
                    failures.append("unexpected file out/%s\n" % rel)
                elif want_tree[rel] != got_tree[rel]:
                    failures.append(diff("out/" + rel, want_tree[rel], got_tree[rel]))
        if failures:
            sys.stdout.write("".join(failures))
            print("FAILED", os.path.basename(case), "(VORN_REBASELINE=1 rewrites expected/)")
            return 1
        print("ok", os.path.basename(case))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
