#!/usr/bin/env python3
"""Gathers Markdown documents already on this machine into a corpus for the
Markdown benchmark: documents nobody wrote for the benchmark, of every size.

Usage: gather_markdown_corpus.py OUT_DIR [ROOT ...]

Looks under the system's documentation folder (/usr/share/doc, compressed
files included) and in the folders of installed npm packages (their README,
CHANGELOG and HISTORY files); roots that do not exist are skipped. Extra
roots may be given after OUT_DIR. Files are copied flat into OUT_DIR as
NNNN-<name>.md, in a stable order, each distinct text once. Prints how many
documents fall into each size class.
"""
import gzip
import hashlib
import os
import re
import sys

DOC_ROOTS = ["/usr/share/doc"]
NPM_ROOTS = [
    "/usr/lib/node_modules",
    "/usr/local/lib/node_modules",
    "/usr/share/nodejs",
    os.path.expanduser("~/.npm-global/lib/node_modules"),
]
MARKDOWN = re.compile(r"\.(md|markdown|mdown|mkd)(\.gz)?$", re.IGNORECASE)
NPM_NAMES = re.compile(r"^(readme|changelog|changes|history)[^/]*\.(md|markdown)$", re.IGNORECASE)
MAX_BYTES = 4 * 1024 * 1024
CLASSES = [("under 10 kB", 0, 10_000), ("10-100 kB", 10_000, 100_000),
           ("over 100 kB", 100_000, None)]


def candidates(root, wanted):
    for folder, dirs, files in os.walk(root, followlinks=False):
        dirs.sort()
        for name in sorted(files):
            if wanted(name):
                yield os.path.join(folder, name)


def read(path):
    try:
        if path.endswith(".gz"):
            with gzip.open(path, "rb") as f:
                return f.read(MAX_BYTES + 1)
        with open(path, "rb") as f:
            return f.read(MAX_BYTES + 1)
    except (OSError, EOFError):
        return None


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: gather_markdown_corpus.py OUT_DIR [ROOT ...]")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".md"):
            os.remove(os.path.join(out, old))
    sources = [(r, lambda n: MARKDOWN.search(n)) for r in DOC_ROOTS + sys.argv[2:]]
    sources += [(r, lambda n: NPM_NAMES.match(n)) for r in NPM_ROOTS]
    seen = set()
    sizes = []
    for root, wanted in sources:
        if not os.path.isdir(root):
            continue
        for path in candidates(root, wanted):
            text = read(path)
            if not text or len(text) > MAX_BYTES or b"\0" in text:
                continue
            digest = hashlib.sha1(text).digest()
            if digest in seen:
                continue
            seen.add(digest)
            base = re.sub(r"\.gz$", "", os.path.basename(path))
            base = re.sub(r"[^A-Za-z0-9._-]", "_", os.path.splitext(base)[0])
            parent = os.path.basename(os.path.dirname(path))
            name = "%04d-%s-%s.md" % (len(sizes), parent, base)
            with open(os.path.join(out, name), "wb") as f:
                f.write(text)
            sizes.append(len(text))
    print("%d documents, %d bytes in %s" % (len(sizes), sum(sizes), out))
    for label, low, high in CLASSES:
        n = sum(1 for s in sizes if s >= low and (high is None or s < high))
        print("  %-12s %d" % (label, n))


if __name__ == "__main__":
    main()
