#!/usr/bin/env python3
"""Writes the seed corpus of a fuzz target: every string literal of the test
files the target names, one file each.

Usage: fuzz_seeds.py FUZZ_SOURCE SOURCE_ROOT OUT_DIR

The fuzz source names its test files in a comment line
  // fuzz-seeds: src/platform/template/*_test.cpp src/platform/htmltemplate/*_test.cpp
(globs relative to SOURCE_ROOT); without one, the *_test.cpp files beside it.
Adjacent literals ("a" "b") are joined, as the compiler joins them; escapes
are decoded; literals shorter than three bytes are left out.
"""
import glob
import hashlib
import os
import re
import sys

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'",
           "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?"}


def decode(body):
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1] if i + 1 < len(body) else ""
        if e == "x":
            m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF if m else 0)
            i += 2 + (len(m.group(0)) if m else 0)
        elif e in "01234567" and re.match(r"[0-7]{2,3}", body[i + 1:]):
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        elif e in "uU":
            n = 4 if e == "u" else 8
            try:
                out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8", "surrogatepass")
            except ValueError:
                pass
            i += 2 + n
        else:
            out += ESCAPES.get(e, e).encode("utf-8")
            i += 2
    return bytes(out)


TOKEN = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"|(//[^\n]*)|(/\*.*?\*/)|(\'(?:[^\'\\\n]|\\.)*\')',
                   re.S)


def literals(text):
    """String literals of a C++ source, adjacent ones joined."""
    found = []
    current = None
    last_end = 0
    for m in TOKEN.finditer(text):
        if m.group(4) is not None or m.group(5) is not None or m.group(6) is not None:
            continue
        piece = m.group(2).encode("utf-8") if m.group(2) is not None else decode(m.group(3))
        if current is not None and text[last_end:m.start()].strip() == "":
            current += piece
        else:
            if current is not None:
                found.append(current)
            current = piece
        last_end = m.end()
    if current is not None:
        found.append(current)
    return found


def main():
    fuzz_source, root, out_dir = sys.argv[1:4]
    with open(fuzz_source, encoding="utf-8") as f:
        head = f.read()
    m = re.search(r"//\s*fuzz-seeds:(.*)", head)
    patterns = m.group(1).split() if m else [os.path.join(os.path.dirname(fuzz_source), "*_test.cpp")]
    os.makedirs(out_dir, exist_ok=True)
    count = 0
    for pattern in patterns:
        for path in sorted(glob.glob(os.path.join(root, pattern))):
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                for lit in literals(f.read()):
                    if len(lit) < 3:
                        continue
                    name = hashlib.sha1(lit).hexdigest()
                    with open(os.path.join(out_dir, name), "wb") as out:
                        out.write(lit)
                    count += 1
    print(f"fuzz_seeds: {count} seeds from {' '.join(patterns)}")


if __name__ == "__main__":
    main()
