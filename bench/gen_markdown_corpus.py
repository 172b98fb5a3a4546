#!/usr/bin/env python3
"""Writes a corpus of realistic Markdown pages for the Markdown benchmark.

Usage: gen_markdown_corpus.py OUT_DIR [PAGES]

Each page mixes what site content usually holds: headings, paragraphs with
emphasis, links, inline code, quotes and dashes, bullet and numbered lists,
fenced code, tables, block quotes and footnotes. The output is the same for
the same arguments (fixed seed), so timings compare across runs.
"""
import os
import random
import sys

WORDS = (
    "site page build content template theme layout render section list term "
    "taxonomy menu summary draft publish static folder file path link image "
    "table code block header footnote quote server watch change reload data "
    "value option setting default program output input text word sentence "
    "the a of and to in is it that for on with as by this be are from at or "
    "an we can will your you our not all one more some when each which their"
).split()


def words(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def sentence(rng):
    parts = [words(rng, rng.randint(4, 14))]
    r = rng.random()
    if r < 0.15:
        parts.append("*" + words(rng, rng.randint(1, 3)) + "*")
    elif r < 0.25:
        parts.append("**" + words(rng, rng.randint(1, 2)) + "**")
    elif r < 0.35:
        parts.append("`" + rng.choice(WORDS) + "()`")
    elif r < 0.45:
        parts.append("[%s](https://example.com/%s/%d)" % (words(rng, 2), rng.choice(WORDS), rng.randint(1, 99)))
    elif r < 0.52:
        parts.append('"%s"' % words(rng, rng.randint(2, 5)))
    elif r < 0.58:
        parts.append("it's %s -- %s" % (rng.choice(WORDS), rng.choice(WORDS)))
    elif r < 0.62:
        parts.append("see www.example.org/%s" % rng.choice(WORDS))
    parts.append(words(rng, rng.randint(2, 8)))
    s = " ".join(parts)
    return s[0].upper() + s[1:] + rng.choice([".", ".", ".", "?", "!", "..."])


def paragraph(rng, notes):
    lines = []
    for _ in range(rng.randint(2, 6)):
        s = sentence(rng)
        if rng.random() < 0.06:
            notes.append(words(rng, rng.randint(6, 18)) + ".")
            s += "[^%d]" % len(notes)
        lines.append(s)
    # Wrap like hand-written text: a few sentences per line.
    out, line = [], ""
    for s in lines:
        if len(line) + len(s) > 78 and line:
            out.append(line)
            line = s
        else:
            line = (line + " " + s).strip()
    out.append(line)
    return "\n".join(out)


def bullet_list(rng):
    items = []
    for _ in range(rng.randint(3, 7)):
        item = "- " + words(rng, rng.randint(3, 10))
        if rng.random() < 0.2:
            item += "\n  - " + words(rng, rng.randint(2, 6))
        items.append(item)
    return "\n".join(items)


def numbered_list(rng):
    return "\n".join("%d. %s" % (i + 1, words(rng, rng.randint(3, 9))) for i in range(rng.randint(3, 6)))


def code_block(rng):
    lang = rng.choice(["go", "python", "toml", "html", "bash", ""])
    body = []
    for i in range(rng.randint(4, 14)):
        body.append("    " * rng.randint(0, 2) + "%s := %s(%d) // %s" % (rng.choice(WORDS), rng.choice(WORDS), i, words(rng, 3)))
    return "```%s\n%s\n```" % (lang, "\n".join(body))


def table(rng):
    cols = rng.randint(2, 4)
    head = "| " + " | ".join(rng.choice(WORDS).title() for _ in range(cols)) + " |"
    rule = "|" + "|".join(rng.choice([":--", "--:", ":-:", "---"]) for _ in range(cols)) + "|"
    rows = ["| " + " | ".join(words(rng, rng.randint(1, 3)) for _ in range(cols)) + " |" for _ in range(rng.randint(2, 6))]
    return "\n".join([head, rule] + rows)


def quote(rng):
    return "\n".join("> " + l for l in paragraph(rng, []).split("\n"))


def page(rng):
    notes = []
    blocks = [paragraph(rng, notes)]
    for _ in range(rng.randint(3, 6)):
        blocks.append("## " + words(rng, rng.randint(2, 5)).title())
        for _ in range(rng.randint(2, 5)):
            r = rng.random()
            if r < 0.45:
                blocks.append(paragraph(rng, notes))
            elif r < 0.58:
                blocks.append(bullet_list(rng))
            elif r < 0.66:
                blocks.append(numbered_list(rng))
            elif r < 0.78:
                blocks.append(code_block(rng))
            elif r < 0.88:
                blocks.append(table(rng))
            elif r < 0.94:
                blocks.append(quote(rng))
            else:
                blocks.append("### " + words(rng, rng.randint(2, 4)).title())
                blocks.append(paragraph(rng, notes))
    for i, note in enumerate(notes):
        blocks.append("[^%d]: %s" % (i + 1, note))
    return "\n\n".join(blocks) + "\n"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20150)
    for i in range(pages):
        with open(os.path.join(out, "page-%03d.md" % i), "w", encoding="utf-8") as f:
            f.write(page(rng))


if __name__ == "__main__":
    main()
