#!/usr/bin/env python3
"""Writes a synthetic site for the whole-build benchmark.

Usage: gen_site.py OUT_DIR PAGES

The site has PAGES content pages in ten sections, each about 5 KB of
Markdown (headings, paragraphs with emphasis and links, lists, fenced code,
a table) under TOML front matter with a title, a date, tags drawn from a
vocabulary of 200 and a category. Its layouts are a single-page layout of
about 60 lines with ranges and conditionals, list layouts paginated by 10,
taxonomy and term layouts and partials for the head, the menu and the
footer; the build also writes the feeds and the sitemap. The output is the
same for the same arguments (fixed seed).
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_markdown_corpus as md  # noqa: E402

SECTIONS = ["news", "guides", "notes", "reviews", "recipes",
            "travel", "projects", "essays", "talks", "docs"]
CATEGORIES = ["garden", "kitchen", "workshop", "field", "library",
              "studio", "harbour", "market", "school", "station"]

CONFIG = """baseurl = "https://bench.example.org/"
title = "Benchmark Site"
languageCode = "en-gb"
paginate = 10

[taxonomies]
tag = "tags"
category = "categories"

[params]
description = "A generated site for timing whole builds."

"""

HEAD = """<!DOCTYPE html>
<html lang="{{ .Site.LanguageCode }}">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <title>{{ if .IsHome }}{{ .Site.Title }}{{ else }}{{ .Title }} · {{ .Site.Title }}{{ end }}</title>
  <meta name="description" content="{{ with .Description }}{{ . }}{{ else }}{{ .Site.Params.description }}{{ end }}">
  <link rel="stylesheet" href="/css/site.css">
  <link rel="alternate" type="application/rss+xml" title="{{ .Site.Title }}" href="{{ .Site.RSSLink }}">
</head>
<body>
{{ partial "menu.html" . }}
<main>
"""

MENU = """<header class="masthead">
  <a class="brand" href="/">{{ .Site.Title }}</a>
  <nav>
    <ul>
    {{- $here := . }}
    {{- range .Site.Menus.main }}
      <li{{ if $here.IsMenuCurrent "main" . }} class="current"{{ end }}><a href="{{ .URL }}">{{ .Name }}</a></li>
    {{- end }}
    </ul>
  </nav>
</header>
"""

FOOTER = """</main>
<footer>
  <p>&copy; {{ .Site.Title }} · <a href="/index.xml">Feed</a> · <a href="/sitemap.xml">Sitemap</a></p>
</footer>
</body>
</html>
"""

SUMMARY = """<article class="summary">
  <h2><a href="{{ .Permalink }}">{{ .Title }}</a></h2>
  <p class="meta"><time datetime="{{ .Date.Format "2006-01-02" }}">{{ .Date.Format "2 January 2006" }}</time>{{ with .Params.categories }} in {{ index . 0 }}{{ end }}</p>
  <div>{{ .Summary }}</div>
  {{- if .Truncated }}
  <p><a href="{{ .Permalink }}">Read on</a></p>
  {{- end }}
</article>
"""

# The built-in pagination template links every pager from every pager, so its
# output grows with the square of a list's length; a large site shows a window.
PAGER = """{{ $pag := .Paginator }}
{{- if gt $pag.TotalPages 1 }}
<nav class="pagination">
  {{- if $pag.HasPrev }}<a href="{{ $pag.First.URL }}">First</a> <a href="{{ $pag.Prev.URL }}">Previous</a>{{ end }}
  <span>Page {{ $pag.PageNumber }} of {{ $pag.TotalPages }}</span>
  {{- if $pag.HasNext }} <a href="{{ $pag.Next.URL }}">Next</a> <a href="{{ $pag.Last.URL }}">Last</a>{{ end }}
</nav>
{{- end }}
"""

SINGLE = """{{ partial "head.html" . }}
<article class="post">
  <header>
    <h1>{{ .Title }}</h1>
    <p class="meta">
      <time datetime="{{ .Date.Format "2006-01-02T15:04:05Z07:00" }}">{{ .Date.Format "Monday, 2 January 2006" }}</time>
      {{- with .Params.categories }}
      · filed under
      {{- range $i, $c := . }}
      {{- if $i }},{{ end }} <a href="/categories/{{ $c | urlize }}/">{{ $c }}</a>
      {{- end }}
      {{- end }}
      · {{ .WordCount }} words, {{ .ReadingTime }} min read
    </p>
  </header>
  {{- if .Draft }}
  <p class="draft">This page is a draft.</p>
  {{- end }}
  {{- if gt .WordCount 400 }}
  <nav class="toc-note">A long read: {{ .FuzzyWordCount }} words or so.</nav>
  {{- end }}
  <div class="body">
  {{ .Content }}
  </div>
  {{- with .Params.tags }}
  <ul class="tags">
    {{- range . }}
    <li><a href="/tags/{{ . | urlize }}/">#{{ . }}</a></li>
    {{- end }}
  </ul>
  {{- end }}
  <aside class="facts">
    <dl>
      <dt>Section</dt><dd><a href="/{{ .Section }}/">{{ .Section | title }}</a></dd>
      <dt>Published</dt><dd>{{ .Date.Format "2006-01-02" }}</dd>
      {{- if ne .Lastmod .Date }}
      <dt>Updated</dt><dd>{{ .Lastmod.Format "2006-01-02" }}</dd>
      {{- end }}
      {{- with .Params.tags }}
      <dt>Tags</dt><dd>{{ len . }}</dd>
      {{- end }}
    </dl>
  </aside>
</article>
<nav class="neighbours">
  {{- with .PrevInSection }}
  <a class="older" href="{{ .Permalink }}">&larr; {{ .Title }}</a>
  {{- end }}
  {{- with .NextInSection }}
  <a class="newer" href="{{ .Permalink }}">{{ .Title }} &rarr;</a>
  {{- end }}
</nav>
<section class="more">
  <h2>Latest</h2>
  <ul>
  {{- $self := .Permalink }}
  {{- range first 6 .Site.Pages }}
  {{- if ne .Permalink $self }}
    <li><a href="{{ .Permalink }}">{{ .Title }}</a>{{ if eq .Section $.Section }} (also in {{ .Section }}){{ end }}</li>
  {{- end }}
  {{- end }}
  </ul>
</section>
{{ partial "footer.html" . }}
"""

LIST = """{{ partial "head.html" . }}
<h1>{{ .Title }}</h1>
{{- range .Paginator.Pages }}
{{ partial "summary.html" . }}
{{- end }}
{{ partial "pager.html" . }}
{{ partial "footer.html" . }}
"""

INDEX = """{{ partial "head.html" . }}
<section class="intro"><p>{{ .Site.Params.description }}</p></section>
{{- range .Paginator.Pages }}
{{ partial "summary.html" . }}
{{- end }}
{{ partial "pager.html" . }}
{{ partial "footer.html" . }}
"""

TAXONOMY = """{{ partial "head.html" . }}
<h1>{{ .Data.Singular | title }}: {{ .Title }}</h1>
<p>{{ len .Data.Pages }} {{ if eq (len .Data.Pages) 1 }}entry{{ else }}entries{{ end }}.</p>
{{- range .Paginator.Pages }}
{{ partial "summary.html" . }}
{{- end }}
{{ partial "pager.html" . }}
{{ partial "footer.html" . }}
"""

TERMS = """{{ partial "head.html" . }}
<h1>{{ .Title }}</h1>
<ul class="terms">
  {{- $plural := .Data.Plural }}
  {{- range .Data.Terms.ByCount }}
  <li><a href="/{{ $plural }}/{{ .Name | urlize }}/">{{ .Name }}</a> <span class="count">{{ .Count }}</span></li>
  {{- end }}
</ul>
{{ partial "footer.html" . }}
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def tag_vocabulary(rng):
    tags = set()
    while len(tags) < 200:
        tags.add("%s-%s" % (rng.choice(md.WORDS), rng.choice(md.WORDS)))
    return sorted(tags)


def body(rng):
    # About 5 KB of Markdown, with at least one table and one code block.
    blocks = [md.paragraph(rng, []), "## " + md.words(rng, 3).title(), md.table(rng),
              md.paragraph(rng, []), md.code_block(rng)]
    while sum(len(b) for b in blocks) < 4700:
        r = rng.random()
        if r < 0.15:
            blocks.append("## " + md.words(rng, rng.randint(2, 5)).title())
        elif r < 0.6:
            blocks.append(md.paragraph(rng, []))
        elif r < 0.75:
            blocks.append(md.bullet_list(rng))
        elif r < 0.85:
            blocks.append(md.numbered_list(rng))
        elif r < 0.92:
            blocks.append(md.code_block(rng))
        else:
            blocks.append(md.quote(rng))
    return "\n\n".join(blocks) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, pages = sys.argv[1], int(sys.argv[2])
    rng = random.Random(18)
    config = CONFIG
    for i, s in enumerate(SECTIONS):
        config += '[[menu.main]]\nidentifier = "%s"\nname = "%s"\nurl = "/%s/"\nweight = %d\n\n' % (
            s, s.title(), s, i + 1)
    write(os.path.join(out, "config.toml"), config)
    layouts = os.path.join(out, "layouts")
    for name, text in [("partials/head.html", HEAD), ("partials/menu.html", MENU),
                       ("partials/footer.html", FOOTER), ("partials/summary.html", SUMMARY),
                       ("partials/pager.html", PAGER),
                       ("_default/single.html", SINGLE), ("_default/list.html", LIST),
                       ("_default/taxonomy.html", TAXONOMY), ("_default/terms.html", TERMS),
                       ("index.html", INDEX)]:
        write(os.path.join(layouts, name), text)
    write(os.path.join(out, "static", "css", "site.css"), "body { font-family: sans-serif; }\n")
    tags = tag_vocabulary(rng)
    for i in range(pages):
        section = SECTIONS[i % len(SECTIONS)]
        title = md.words(rng, rng.randint(3, 7)).title().replace('"', "")
        day = i % (365 * 8)
        date = "%04d-%02d-%02dT%02d:%02d:00Z" % (2016 + day // 365, (day % 365) // 31 % 12 + 1,
                                                 (day % 31) % 28 + 1, i % 24, i % 60)
        page_tags = rng.sample(tags, rng.randint(2, 5))
        front = '+++\ntitle = "%s"\ndate = %s\ntags = [%s]\ncategories = ["%s"]\n+++\n\n' % (
            title, date, ", ".join('"%s"' % t for t in page_tags), rng.choice(CATEGORIES))
        write(os.path.join(out, "content", section, "page-%06d.md" % i), front + body(rng))


if __name__ == "__main__":
    main()
