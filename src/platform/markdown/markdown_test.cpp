/*
 * Checks the Markdown renderer by comparing whole HTML strings, so a change of a single newline or
 * attribute shows. Most tests hand a table of cases to RunCases, which renders each one through
 * ToHtml with its own switches and flags; tests of the id suffix, the footnote texts and the code
 * hook build an Options record themselves. The later tests mostly compare renders with one
 * another: a large document with its small pieces joined, and renders on several threads with the
 * same renders done beforehand on one.
 */
#include "platform/markdown/markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vorn::markdown {
namespace {

constexpr Extensions kDef = kMarkdownDefaultExtensions;
constexpr HtmlFlags kBase = kMarkdownDefaultHtmlFlags;
// Typography with the LaTeX dash rule. Angled quotes are left out because they would change the
// expected text of every double quote; tests that want them add the flag.
constexpr HtmlFlags kTypo =
    kBase | kHtmlSmartypants | kHtmlFractions | kHtmlSmartDashes | kHtmlLatexDashes;

// Cases fill the fields by position, so the order here must match the tables below. The input is a
// C string and ends at its first zero byte; text that contains one needs a std::string and a
// direct call of ToHtml, as in HostileInput.
struct Case {
  const char* name;
  const char* input;
  Extensions ext;
  HtmlFlags flags;
  const char* want;
};

// Only the switches and flags vary. The anchor prefix, return link contents, id suffix and code
// hook keep their empty defaults, so tests of those cannot go through Render.
std::string Render(const Case& c) {
  Options o;
  o.extensions = c.ext;
  o.flags = c.flags;
  return ToHtml(c.input, o);
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The trace adds the case's name to a failure message. EXPECT_EQ does not stop the loop, so
    // one run reports every failing case.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(c), c.want);
  }
}

// Each case starts from kDef and sets or clears at most one switch, so a difference in output
// belongs to that switch. Switches that are off by default, such as hard line breaks, eight-column
// tabs and the title block, are added with "|"; the others are taken away with "& ~". Many inputs
// appear twice, once for each setting.
TEST(Markdown, ExtensionSwitches) {
  // Some results need working out. With eight-column tabs, a leading tab spans eight columns, the
  // code block takes four and four spaces remain in the code. Without footnotes, "[^1]: n" is an
  // ordinary link definition, so the reference becomes a link to "n". Without fenced code, the
  // backtick runs pair up as inline code and line ends in it become spaces. The headers "A b!", "A
  // b" and "a-b" all reduce to "a-b", so the second and third get "-1" and "-2".
  RunCases({
      {"intra emphasis kept literal", "a*b*c and *d*", kDef, kBase,
       "<p>a*b*c and <em>d</em></p>\n"},
      {"intra strong and nested", "x**y**z a***b***c", kDef, kBase, "<p>x**y**z a***b***c</p>\n"},
      {"emphasis at word end", "foo*bar*", kDef, kBase, "<p>foo*bar*</p>\n"},
      {"intra emphasis when switched off", "a*b*c", kDef & ~kExtNoIntraEmphasis, kBase,
       "<p>a<em>b</em>c</p>\n"},
      {"table", "| a | b |\n|:-:|---|\n| 1 | 2 |", kDef, kBase,
       "<table>\n<thead>\n<tr>\n<th align=\"center\">a</th>\n<th>b</th>\n</tr>\n</thead>\n"
       "<tbody>\n<tr>\n<td align=\"center\">1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table>\n"},
      {"no table", "| a |\n|---|\n| 1 |", kDef & ~kExtTables, kBase,
       "<p>| a |\n|---|\n| 1 |</p>\n"},
      {"fenced code", "```go\nx<y\n```", kDef, kBase,
       "<pre><code class=\"language-go\">x&lt;y\n</code></pre>\n"},
      {"fence without fenced code", "```go\nx<y\n```", kDef & ~kExtFencedCode, kBase,
       "<p><code>go x&lt;y</code></p>\n"},
      {"indented code", "    a\n    b", kDef, kBase, "<pre><code>a\nb\n</code></pre>\n"},
      {"autolink", "see www.example.com now", kDef, kBase,
       "<p>see <a href=\"http://www.example.com\">www.example.com</a> now</p>\n"},
      {"no autolink", "see www.example.com now", kDef & ~kExtAutolink, kBase,
       "<p>see www.example.com now</p>\n"},
      {"angle autolink without extension", "<https://a.b/>", kDef & ~kExtAutolink, kBase,
       "<p><a href=\"https://a.b/\">https://a.b/</a></p>\n"},
      {"strikethrough", "~~gone~~ ~one~", kDef, kBase, "<p><del>gone</del> ~one~</p>\n"},
      {"no strikethrough", "~~gone~~", kDef & ~kExtStrikethrough, kBase, "<p>~~gone~~</p>\n"},
      {"strict html tags", "a <x y=\"1\" / > b", kDef, kBase,
       "<p>a &lt;x y=&quot;1&quot; / &gt; b</p>\n"},
      {"lax html tags", "a <x y=\"1\" / > *b* <https://a.b/> <i t=\">\">c</i>",
       kDef | kExtLaxHtmlBlocks, kBase,
       "<p>a <x y=\"1\" / > <em>b</em> <a href=\"https://a.b/\">https://a.b/</a> "
       "<i t=\">\">c</i></p>\n"},
      {"lax tag then block marks", "a <x / > - b > c", kDef | kExtLaxHtmlBlocks, kBase,
       "<p>a <x / > - b &gt; c</p>\n"},
      {"space headers", "#Title\n\n# Real", kDef, kBase,
       "<p>#Title</p>\n<h1 id=\"real\">Real</h1>\n"},
      {"hash headers", "#Title ##\n\n##Sub", kDef & ~kExtSpaceHeaders, kBase,
       "<h1 id=\"title\">Title</h1>\n<h2 id=\"sub\">Sub</h2>\n"},
      {"hash header inside paragraph", "one\n#Two *x*\nthree", kDef & ~kExtSpaceHeaders, kBase,
       "<p>one</p>\n<h1 id=\"two-x\">Two <em>x</em></h1>\n<p>three</p>\n"},
      {"hash header escaped", "\\#tag", kDef & ~kExtSpaceHeaders, kBase, "<p>#tag</p>\n"},
      {"hard line break", "a\nb", kDef | kExtHardLineBreak, kBase, "<p>a<br />\nb</p>\n"},
      {"soft line break", "a\nb", kDef, kBase, "<p>a\nb</p>\n"},
      {"tab size four", "\tx", kDef, kBase, "<pre><code>x\n</code></pre>\n"},
      {"tab size eight", "\tx", kDef | kExtTabSizeEight, kBase,
       "<pre><code>    x\n</code></pre>\n"},
      {"tab inside line kept", "a\tb", kDef | kExtTabSizeEight, kBase, "<p>a\tb</p>\n"},
      {"no footnotes", "a[^1]\n\n[^1]: n", kDef & ~kExtFootnotes, kBase,
       "<p>a<a href=\"n\">^1</a></p>\n"},
      {"block needs empty line", "Steps:\n- a\n- b\n\n- c", kDef, kBase,
       "<p>Steps:\n- a\n- b</p>\n<ul>\n<li>c</li>\n</ul>\n"},
      {"ordered list needs empty line", "Steps:\n1. a\n2. b", kDef, kBase,
       "<p>Steps:\n1. a\n2. b</p>\n"},
      {"quote needs empty line", "Said:\n> a\n> b", kDef, kBase, "<p>Said:\n&gt; a\n&gt; b</p>\n"},
      {"fence opens right after text", "Ex:\n```\nx\n```\nafter", kDef, kBase,
       "<p>Ex:</p>\n<pre><code>x\n</code></pre>\n<p>after</p>\n"},
      {"nested list needs none", "- a\n  - b", kDef, kBase,
       "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul>\n</li>\n</ul>\n"},
      {"in quote too", "> p\n> - l", kDef, kBase, "<blockquote>\n<p>p\n- l</p>\n</blockquote>\n"},
      {"blocks after text allowed", "Steps:\n- a\n- b", kDef | kExtNoEmptyLineBeforeBlock, kBase,
       "<p>Steps:</p>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n"},
      {"explicit header id", "# Title *x* {#my-id}", kDef, kBase,
       "<h1 id=\"my-id\">Title <em>x</em></h1>\n"},
      {"explicit id switched off", "# Title {#my-id}", kDef & ~kExtHeaderIds, kBase,
       "<h1 id=\"title-my-id\">Title {#my-id}</h1>\n"},
      {"auto ids unique", "# A b!\n\n## A b\n\n### a-b", kDef, kBase,
       "<h1 id=\"a-b\">A b!</h1>\n<h2 id=\"a-b-1\">A b</h2>\n<h3 id=\"a-b-2\">a-b</h3>\n"},
      {"auto id of unicode text", "# Crème `brûlée` ÉTÉ", kDef, kBase,
       "<h1 id=\"crème-brûlée-été\">Crème <code>brûlée</code> ÉTÉ</h1>\n"},
      {"no auto ids", "# Title", kDef & ~kExtAutoHeaderIds, kBase, "<h1>Title</h1>\n"},
      {"title block", "% The *Title*\n% Author\n\nBody", kDef | kExtTitleblock, kBase,
       "<h1 class=\"title\">The *Title*\nAuthor</h1>\n<p>Body</p>\n"},
      {"no title block", "% The Title", kDef, kBase, "<p>% The Title</p>\n"},
      {"definition list compact", "Apple\n: A *fruit*\n  still\n: Tree", kDef, kBase,
       "<dl>\n<dt>Apple</dt>\n<dd>A <em>fruit</em>\nstill</dd>\n<dd>Tree</dd>\n</dl>\n"},
      {"definition list loose and merged", "Term\n\n: one\n\n: two\n\nNext\n: three", kDef, kBase,
       "<dl>\n<dt>Term</dt>\n<dd>\n<p>one</p>\n</dd>\n<dd>\n<p>two</p>\n</dd>\n"
       "<dt>Next</dt>\n<dd>three</dd>\n</dl>\n"},
      {"definition list two terms", "A\nB\n: both", kDef, kBase,
       "<dl>\n<dt>A</dt>\n<dt>B</dt>\n<dd>both</dd>\n</dl>\n"},
      {"colon without term", ": alone\n\ntext", kDef, kBase, "<p>: alone</p>\n<p>text</p>\n"},
      {"colon without blank", "a\n:b", kDef, kBase, "<p>a\n:b</p>\n"},
      {"no definition lists", "Apple\n: fruit", kDef & ~kExtDefinitionLists, kBase,
       "<p>Apple\n: fruit</p>\n"},
  });
}

// Covers the flags that shape tags and attributes. The case of HTML-style void elements passes the
// return link flag alone, which leaves kHtmlXhtml off while the input stays the same as in the
// case before it.
TEST(Markdown, HtmlFlags) {
  // Among the five link targets, only the one with a scheme and the one starting with "//" open a
  // new window; a path, a fragment and a relative page do not. In the percent-encoding case, "é"
  // is two UTF-8 bytes and becomes %C3%A9. In the raw HTML case, the quote after the span tag
  // opens because tags are not noted: the character before it is still the blank ahead of the tag.
  RunCases({
      {"xhtml void elements", "a  \nb\n\n***\n\n![i](p.png)", kDef, kBase,
       "<p>a<br />\nb</p>\n<hr />\n<p><img src=\"p.png\" alt=\"i\" /></p>\n"},
      {"html void elements", "a  \nb\n\n***\n\n![i](p.png)", kDef, kHtmlFootnoteReturnLinks,
       "<p>a<br>\nb</p>\n<hr>\n<p><img src=\"p.png\" alt=\"i\"></p>\n"},
      {"target blank on absolute links",
       "[a](http://x.org) [b](/local) [c](#frag) [d](//cdn.x) [e](page.html)", kDef,
       kBase | kHtmlHrefTargetBlank,
       "<p><a href=\"http://x.org\" target=\"_blank\">a</a> <a href=\"/local\">b</a> "
       "<a href=\"#frag\">c</a> <a href=\"//cdn.x\" target=\"_blank\">d</a> "
       "<a href=\"page.html\">e</a></p>\n"},
      {"no target blank", "[a](http://x.org)", kDef, kBase,
       "<p><a href=\"http://x.org\">a</a></p>\n"},
      {"attribute escaping", "[a](/p?x=1&y='2' \"t \\\"q\\\" & <\")", kDef, kBase,
       "<p><a href=\"/p?x=1&amp;y=&#39;2&#39;\" title=\"t &quot;q&quot; &amp; &lt;\">a</a></p>\n"},
      {"href percent encoding", "[a](<http://x.org/a b?q=é&r=1>)", kDef, kBase,
       "<p><a href=\"http://x.org/a%20b?q=%C3%A9&amp;r=1\">a</a></p>\n"},
      {"raw html passes", "<div class=\"x\">\n*a*\n</div>\n\nb <span>\"c\"</span>", kDef, kTypo,
       "<div class=\"x\">\n*a*\n</div>\n<p>b <span>&ldquo;c&rdquo;</span></p>\n"},
  });
}

TEST(Markdown, Typography) {
  // Typography without any of its refinements, so quotes, the ellipsis and the signs change while
  // dashes and fractions stay as typed.
  constexpr HtmlFlags kNoDash = kBase | kHtmlSmartypants;
  // Quote direction comes from the character before, carried across inline nodes: in the second
  // case the first quote follows the start of the block and opens, the emphasis tags leave no
  // trace, and the last quote follows "a" and closes. A fraction must stand alone, so "1/2/2020",
  // "x1/2" and "3.1/2" are kept, while the full stop after "1/2" does no harm. A spaced hyphen
  // becomes an en dash only without the LaTeX rule. The header id "t" shows that ids are made from
  // the text before typography.
  RunCases({
      {"quotes", "\"Hi,\" she said, 'it's (fine)'.", kDef, kTypo,
       "<p>&ldquo;Hi,&rdquo; she said, &lsquo;it&rsquo;s (fine)&rsquo;.</p>\n"},
      {"quotes across inlines", "\"*a*\" and (\"b\")", kDef, kTypo,
       "<p>&ldquo;<em>a</em>&rdquo; and (&ldquo;b&rdquo;)</p>\n"},
      {"angled quotes", "\"a\" 'b'", kDef, kTypo | kHtmlAngledQuotes,
       "<p>&laquo;a&raquo; &lsquo;b&rsquo;</p>\n"},
      {"ellipsis and signs", "Wait... (c) (R) (tm)", kDef, kNoDash,
       "<p>Wait&hellip; &copy; &reg; &trade;</p>\n"},
      {"latex dashes", "a---b a--b a - b", kDef, kTypo, "<p>a&mdash;b a&ndash;b a - b</p>\n"},
      {"smart dashes", "a---b a--b a - b", kDef, kNoDash | kHtmlSmartDashes,
       "<p>a&mdash;b a&mdash;b a &ndash; b</p>\n"},
      {"dashes off", "a--b", kDef, kNoDash, "<p>a--b</p>\n"},
      {"fractions", "1/2 1/4 3/4 22/7 1/2/2020 x1/2 3.1/2 1/2.", kDef, kTypo,
       "<p>&frac12; &frac14; &frac34; <sup>22</sup>&frasl;<sub>7</sub> 1/2/2020 x1/2 3.1/2 "
       "&frac12;.</p>\n"},
      {"fractions off", "1/2", kDef, kNoDash, "<p>1/2</p>\n"},
      {"no typography without smartypants", "\"a\" -- 1/2 ...", kDef,
       kBase | kHtmlFractions | kHtmlSmartDashes | kHtmlLatexDashes,
       "<p>&quot;a&quot; -- 1/2 ...</p>\n"},
      {"code untouched", "`\"a\" -- 1/2` and\n\n```\n\"b\" --\n```", kDef, kTypo,
       "<p><code>&quot;a&quot; -- 1/2</code> and</p>\n<pre><code>&quot;b&quot; "
       "--\n</code></pre>\n"},
      {"link text smart, url not", "[\"a\" -- b](http://x/--/1/2)", kDef, kTypo,
       "<p><a href=\"http://x/--/1/2\">&ldquo;a&rdquo; &ndash; b</a></p>\n"},
      {"escapes still applied", "a < b & \"c\"", kDef, kTypo,
       "<p>a &lt; b &amp; &ldquo;c&rdquo;</p>\n"},
      {"heading and cells", "# \"T\"\n\n| \"a\" |\n|---|\n| 'b' |", kDef, kTypo,
       "<h1 id=\"t\">&ldquo;T&rdquo;</h1>\n<table>\n<thead>\n<tr>\n<th>&ldquo;a&rdquo;</th>\n"
       "</tr>\n</thead>\n<tbody>\n<tr>\n<td>&lsquo;b&rsquo;</td>\n</tr>\n</tbody>\n</table>\n"},
  });
}

// A placeholder has to reach the output byte for byte, since a changed character would keep a
// later search from finding it. The sets below therefore switch on what could touch it: typography
// with angled quotes, autolinks, liberal tags and hard breaks.
TEST(Markdown, Placeholders) {
  constexpr HtmlFlags kAll = kTypo | kHtmlAngledQuotes | kHtmlHrefTargetBlank;
  constexpr Extensions kAllExt = kDef | kExtLaxHtmlBlocks | kExtHardLineBreak;
  // The quotes around the placeholder inside text still get their direction, opening before it and
  // closing after it. After a bare URL, the link must end where the placeholder begins, in the
  // target as well as in the label. As a link target, its braces and "@" signs must come through
  // without percent-encoding.
  RunCases({
      {"alone in a paragraph", "{@{@DEDUZEVOVUZOD-1@}@}", kDef, kAll,
       "<p>{@{@DEDUZEVOVUZOD-1@}@}</p>\n"},
      {"alone, everything on", "{@{@DEDUZEVOVUZOD-12@}@}\n", kAllExt, kAll,
       "<p>{@{@DEDUZEVOVUZOD-12@}@}</p>\n"},
      {"inside text", "a \"{@{@DEDUZEVOVUZOD-2@}@}\" b--c", kDef, kAll,
       "<p>a &laquo;{@{@DEDUZEVOVUZOD-2@}@}&raquo; b&ndash;c</p>\n"},
      {"after a bare url", "see www.x.com{@{@DEDUZEVOVUZOD-3@}@} now", kDef, kAll,
       "<p>see <a href=\"http://www.x.com\" target=\"_blank\">www.x.com</a>"
       "{@{@DEDUZEVOVUZOD-3@}@} now</p>\n"},
      {"as a link target", "[a]({@{@DEDUZEVOVUZOD-4@}@})", kDef, kAll,
       "<p><a href=\"{@{@DEDUZEVOVUZOD-4@}@}\">a</a></p>\n"},
      {"two in a row", "{@{@DEDUZEVOVUZOD-1@}@}{@{@DEDUZEVOVUZOD-2@}@}", kDef, kAll,
       "<p>{@{@DEDUZEVOVUZOD-1@}@}{@{@DEDUZEVOVUZOD-2@}@}</p>\n"},
      {"tessel", "{@{@DEDUZEVOVUZOD-5@}@}", kTesselDefaultExtensions, kTesselDefaultHtmlFlags,
       "<p>{@{@DEDUZEVOVUZOD-5@}@}</p>\n"},
  });
}

// The list nests by header level, and a deeper list sits inside the item of the header above it,
// so that item closes only after the inner list does.
TEST(Markdown, TableOfContents) {
  constexpr HtmlFlags kToc = kBase | kHtmlToc;
  // A document that starts at level two gets an outer item without a link, which stands for the
  // absent level one. Without automatic ids the headers are numbered from "toc_0", and the same id
  // has to appear on the header itself or the entry would lead nowhere.
  RunCases({
      {"no headers", "text", kDef, kToc, "<nav>\n</nav>\n\n<p>text</p>\n"},
      {"nested levels", "# A\n\n## B\n\n## C *x*\n\n# D", kDef, kToc,
       "<nav>\n<ul>\n<li><a href=\"#a\">A</a>\n<ul>\n<li><a href=\"#b\">B</a></li>\n"
       "<li><a href=\"#c-x\">C <em>x</em></a></li>\n</ul></li>\n<li><a href=\"#d\">D</a></li>\n"
       "</ul>\n</nav>\n\n<h1 id=\"a\">A</h1>\n<h2 id=\"b\">B</h2>\n"
       "<h2 id=\"c-x\">C <em>x</em></h2>\n<h1 id=\"d\">D</h1>\n"},
      {"starting at level two", "## A\n\n### B", kDef, kToc,
       "<nav>\n<ul>\n<li>\n<ul>\n<li><a href=\"#a\">A</a>\n<ul>\n<li><a href=\"#b\">B</a></li>\n"
       "</ul></li>\n</ul></li>\n</ul>\n</nav>\n\n<h2 id=\"a\">A</h2>\n<h3 id=\"b\">B</h3>\n"},
      {"ids without auto ids", "# A\n\n# B", kDef & ~kExtAutoHeaderIds, kToc,
       "<nav>\n<ul>\n<li><a href=\"#toc_0\">A</a></li>\n<li><a href=\"#toc_1\">B</a></li>\n"
       "</ul>\n</nav>\n\n<h1 id=\"toc_0\">A</h1>\n<h1 id=\"toc_1\">B</h1>\n"},
  });
}

TEST(Markdown, FenceRightAfterParagraphLine) {
  // The fence opens whatever kExtNoEmptyLineBeforeBlock says: its lines are
  // not paragraph text, "---" in it is no header underline and HTML in it
  // stays escaped.
  const char* input =
      "Use it so:\n```html\n<script type=\"module\">\"a\" -- b</script>\n---\n```\n"
      "Then:\n~~~\nx\n~~~";
  const char* want =
      "<p>Use it so:</p>\n<pre><code class=\"language-html\">&lt;script "
      "type=&quot;module&quot;&gt;&quot;a&quot; -- b&lt;/script&gt;\n---\n</code></pre>\n"
      "<p>Then:</p>\n<pre><code>x\n</code></pre>\n";
  // The first two cases share one input and one expected text, which pins down that the switch
  // makes no difference to a fence. In the last case the list marker stays paragraph text while
  // the fence after it still ends that paragraph. Typography is on in the first three, so the "--"
  // in their code also shows that code is left alone.
  RunCases({
      {"switch off", input, kDef, kTypo, want},
      {"switch on", input, kDef | kExtNoEmptyLineBeforeBlock, kTypo, want},
      {"in a block quote", "> Ex:\n> ```\n> a -- b\n> ```", kDef, kTypo,
       "<blockquote>\n<p>Ex:</p>\n<pre><code>a -- b\n</code></pre>\n</blockquote>\n"},
      {"list still needs an empty line", "Ex:\n- a\n```\nb\n```", kDef, kBase,
       "<p>Ex:\n- a</p>\n<pre><code>b\n</code></pre>\n"},
  });
}

// An entry is itself a link, and HTML does not allow one link inside another. Links in a header
// must therefore lose their tags in the entry and keep their text, while the header in the body
// stays complete.
TEST(Markdown, TableOfContentsHoldsOneLinkPerEntry) {
  constexpr HtmlFlags kToc = kBase | kHtmlToc;
  // The cases take each way a link can get into a header: Markdown, a bare URL, a raw HTML tag and
  // a footnote reference. An image is replaced by its description, which also goes into the id, as
  // in "go-logo-x-now". A footnote leaves only its raised number in the entry, without a second
  // id, and adds nothing to the header's own id.
  RunCases({
      {"markdown link in header", "# 2.30.0 [Full changelog](https://x.org/c \"t\")", kDef, kToc,
       "<nav>\n<ul>\n<li><a href=\"#2-30-0-full-changelog\">2.30.0 Full changelog</a></li>\n"
       "</ul>\n</nav>\n\n<h1 id=\"2-30-0-full-changelog\">2.30.0 <a href=\"https://x.org/c\" "
       "title=\"t\">Full changelog</a></h1>\n"},
      {"image and emphasis in a link", "# [*Go* ![logo \"x\"](l.png)](/go) now", kDef, kToc,
       "<nav>\n<ul>\n<li><a href=\"#go-logo-x-now\"><em>Go</em> logo &quot;x&quot; now</a></li>\n"
       "</ul>\n</nav>\n\n<h1 id=\"go-logo-x-now\"><a href=\"/go\"><em>Go</em> "
       "<img src=\"l.png\" alt=\"logo &quot;x&quot;\" /></a> now</h1>\n"},
      {"bare url and raw link", "# See www.x.org and <a href=\"/r\">raw</a>", kDef, kToc,
       "<nav>\n<ul>\n<li><a href=\"#see-www-x-org-and-raw\">See www.x.org and raw</a></li>\n"
       "</ul>\n</nav>\n\n<h1 id=\"see-www-x-org-and-raw\">See <a href=\"http://www.x.org\">"
       "www.x.org</a> and <a href=\"/r\">raw</a></h1>\n"},
      {"footnote reference", "# A[^1]\n\n[^1]: n", kDef, kToc,
       "<nav>\n<ul>\n<li><a href=\"#a\">A<sup>1</sup></a></li>\n</ul>\n</nav>\n\n"
       "<h1 id=\"a\">A<sup class=\"footnote-ref\" id=\"fnref:1\"><a href=\"#fn:1\">1</a>"
       "</sup></h1>\n<div class=\"footnotes\">\n\n<hr />\n\n<ol>\n<li id=\"fn:1\">n <a "
       "class=\"footnote-return\" href=\"#fnref:1\"><sup>[return]</sup></a></li>\n</ol>\n"
       "</div>\n"},
      {"links outside headers untouched", "# A\n\n[b](/b)", kDef, kToc,
       "<nav>\n<ul>\n<li><a href=\"#a\">A</a></li>\n</ul>\n</nav>\n\n<h1 id=\"a\">A</h1>\n"
       "<p><a href=\"/b\">b</a></p>\n"},
  });
}

// Text in these elements is still escaped, so double quotes turn into entities while apostrophes
// and dashes stay as typed. Element names are compared in lower case and in full, which is why KBD
// counts and codex does not.
TEST(Markdown, NoTypographyInRawCodeElements) {
  // In the nested case, the opening code tag raises the depth to 1, the b tags leave it there, and
  // the closing code tag brings it back to 0, so only the quotes around "z" are curled. The last
  // case requires that an element left open stops at the end of its paragraph and does not switch
  // off typography for the next one.
  RunCases({
      {"code", "Set <code>checked=\"\"</code> and \"q\"", kDef, kTypo,
       "<p>Set <code>checked=&quot;&quot;</code> and &ldquo;q&rdquo;</p>\n"},
      {"kbd samp pre, any case", "<KBD>a--b</KBD> <samp>'x'</samp> <pre>1/2...</pre> 1/2", kDef,
       kTypo, "<p><KBD>a--b</KBD> <samp>'x'</samp> <pre>1/2...</pre> &frac12;</p>\n"},
      {"script style math", "In <script>a--b</script><style>\"s\"</style><math>x--y</math> a--b",
       kDef, kTypo,
       "<p>In <script>a--b</script><style>&quot;s&quot;</style><math>x--y</math> a&ndash;b</p>\n"},
      {"nested tags inside", "<code><b>\"x\"</b> -- y</code> \"z\"", kDef, kTypo,
       "<p><code><b>&quot;x&quot;</b> -- y</code> &ldquo;z&rdquo;</p>\n"},
      {"other elements keep it", "<span>\"x\"</span> <codex>a--b</codex>", kDef, kTypo,
       "<p><span>&ldquo;x&rdquo;</span> <codex>a&ndash;b</codex></p>\n"},
      {"unclosed ends with its paragraph", "<code>\"a\"\n\n\"b\"", kDef, kTypo,
       "<p><code>&quot;a&quot;</p>\n<p>&ldquo;b&rdquo;</p>\n"},
  });
}

// The suffix follows automatic and explicit identifiers alike, and the links in the table of
// contents must carry it too. The second header has its own id, so its repeated text does not lead
// to a "-1".
TEST(Markdown, HeaderIdSuffix) {
  Options o;
  o.flags |= kHtmlToc;
  o.header_id_suffix = ":d1";
  EXPECT_EQ(ToHtml("# Intro\n\n# Intro {#x}", o),
            "<nav>\n<ul>\n<li><a href=\"#intro:d1\">Intro</a></li>\n"
            "<li><a href=\"#x:d1\">Intro</a></li>\n</ul>\n</nav>\n\n"
            "<h1 id=\"intro:d1\">Intro</h1>\n<h1 id=\"x:d1\">Intro</h1>\n");
}

// Numbers follow the order of first reference, not the labels: "n" becomes 1 and "2" becomes 2.
// The second reference to "n" has no id, because the return link leads to the first. A note with
// one paragraph is written without p tags, while one with two keeps them and has the return link
// inside the last.
TEST(Markdown, Footnotes) {
  const char* text = "A[^n] b[^2] c[^n].\n\n[^n]: The *note*.\n[^2]: Two.\n\n    More.\n";
  Options o;
  EXPECT_EQ(ToHtml(text, o),
            "<p>A<sup class=\"footnote-ref\" id=\"fnref:1\"><a href=\"#fn:1\">1</a></sup> "
            "b<sup class=\"footnote-ref\" id=\"fnref:2\"><a href=\"#fn:2\">2</a></sup> "
            "c<sup class=\"footnote-ref\"><a href=\"#fn:1\">1</a></sup>.</p>\n"
            "<div class=\"footnotes\">\n\n<hr />\n\n<ol>\n"
            "<li id=\"fn:1\">The <em>note</em>. <a class=\"footnote-return\" href=\"#fnref:1\">"
            "<sup>[return]</sup></a></li>\n"
            "<li id=\"fn:2\">\n<p>Two.</p>\n<p>More. <a class=\"footnote-return\" "
            "href=\"#fnref:2\"><sup>[return]</sup></a></p>\n</li>\n</ol>\n</div>\n");

  // The same record is used again, so each block below changes only what it names. The prefix has
  // to appear in all four places: the reference's id and link, and the note's id and return link.
  o.footnote_anchor_prefix = "d1:";
  o.footnote_return_link_contents = "&#8617;";
  o.flags = kHtmlFootnoteReturnLinks;  // HTML-style <hr>
  EXPECT_EQ(ToHtml("x[^a]\n\n[^a]: y\n", o),
            "<p>x<sup class=\"footnote-ref\" id=\"d1:fnref:1\"><a href=\"#d1:fn:1\">1</a></sup>"
            "</p>\n<div class=\"footnotes\">\n\n<hr>\n\n<ol>\n<li id=\"d1:fn:1\">y "
            "<a class=\"footnote-return\" href=\"#d1:fnref:1\">&#8617;</a></li>\n</ol>\n</div>\n");

  // The contents set above are still in place, so this shows that the flag alone decides whether a
  // return link is written. The note holds a code block rather than a paragraph, and only the
  // absence of the link is checked.
  o.flags = 0;  // no return links
  EXPECT_EQ(ToHtml("x[^a]\n\n[^a]: ```\n    code\n", o).find("footnote-return"), std::string::npos);
}

TEST(Markdown, BlockCodeHook) {
  std::vector<std::string> seen;
  Options o;
  // The hook captures seen by reference, which is sound because ToHtml calls it on this thread
  // before returning. Each call is recorded ahead of the decision, so the refused block is counted
  // too.
  o.block_code = [&](std::string_view code, std::string_view lang, std::string& out) {
    seen.push_back(std::string(lang) + "|" + std::string(code));
    // Nothing may be appended to out before returning false, since the writer then adds its own
    // HTML for the block.
    if (lang == "skip") return false;
    out += "<div class=\"hl\">" + std::string(code) + "</div>\n";
    return true;
  };
  // The first block shows that code arrives unescaped and that the hook's HTML is copied as it is:
  // "a<b" stays so in the output. The skipped block gets the usual markup.
  EXPECT_EQ(ToHtml("```go extra\na<b\n```\n\n    plain\n\n```skip\nc\n```\n", o),
            "<div class=\"hl\">a<b\n</div>\n<div class=\"hl\">plain\n</div>\n"
            "<pre><code class=\"language-skip\">c\n</code></pre>\n");
  // The language is only the first word of the info string, "go" out of "go extra", and an
  // indented block has an empty one.
  EXPECT_EQ(seen, (std::vector<std::string>{"go|a<b\n", "|plain\n", "skip|c\n"}));
}

// The switches come from TesselOptions itself, so this checks what that function returns together
// with the rendering. Under the LaTeX rule "--" is an en dash, and a list may follow a line of
// text directly.
TEST(Markdown, TesselDialect) {
  Options o = TesselOptions();
  RunCases({
      {"blocks after text, html void", "Steps:\n- a\n\n---\n\nx  \ny", o.extensions, o.flags,
       "<p>Steps:</p>\n<ul>\n<li>a</li>\n</ul>\n<hr>\n<p>x<br>\ny</p>\n"},
      {"typography", "\"a\" -- b", o.extensions, o.flags, "<p>&ldquo;a&rdquo; &ndash; b</p>\n"},
      {"title block and lists", "% T\n\nA\n: b", o.extensions, o.flags,
       "<h1 class=\"title\">T</h1>\n<dl>\n<dt>A</dt>\n<dd>b</dd>\n</dl>\n"},
  });
}

TEST(Markdown, HostileInput) {
  // Deep nesting, unclosed constructs and stray bytes give HTML, not a crash.
  std::string deep(5000, '>');
  // The marks open 5000 nested block quotes around a single "x", which would exhaust the stack of
  // a walk that used a large frame for each level.
  deep += " x\n";
  std::string stars(4000, '*');
  std::string brackets(3000, '[');
  // The explicit length of 5 keeps the zero byte and what follows it: "a", zero, "b" and two bytes
  // that are not valid UTF-8. Without it the string would end after "a".
  std::string mixed = std::string("a\0b\xff\xfe", 5) + "\n- \n```\n";
  for (const std::string& s : {deep, stars, brackets, mixed, std::string("Steps:\n") + deep}) {
    Options o;
    // 0x7fff sets all fifteen extension bits, 0 to 14. The one cleared again is the switch whose
    // absence makes the parser hold back lists and quotes after paragraph text, so that extra work
    // runs on these inputs as well.
    o.extensions = 0x7fff & ~kExtNoEmptyLineBeforeBlock;
    // 0x1ff sets all nine HTML flags, bits 0 to 8.
    o.flags = 0x1ff;
    std::string html = ToHtml(s, o);
    EXPECT_FALSE(html.empty());
  }
}

TEST(Markdown, LargeDocumentsRenderAsSmallOnes) {
  // Small documents are parsed in an arena, large ones on the heap; the
  // passes that reshape the tree (definition lists, paragraphs that lists
  // continue, inline HTML) must give the same HTML either way.
  const std::string piece =
      "Some *text* with `code` and <b>html</b>.\n\nTerm\n: its definition\n\n"
      "Steps:\n- a\n- b\n\n- c\n\n    indented\n\n| x | y |\n|---|---|\n| 1 | 2 |\n\n";
  Options o = TesselOptions();
  // With this switch off, "Steps:" and the list lines after it have to stay one paragraph, which
  // brings that pass into the comparison.
  o.extensions &= ~kExtNoEmptyLineBeforeBlock;
  o.flags |= kHtmlSmartypants;
  std::string small = ToHtml(piece, o);
  std::string big_input, want;
  // 300 * 1024 is 307,200 bytes, above the arena limit of 256 * 1024 = 262,144, so the joined
  // input is parsed on the heap while a single piece stays in an arena. If that limit is raised,
  // this size must go up with it.
  while (big_input.size() < 300 * 1024) {
    // Joining the expected pieces works only because each piece ends in an empty line and holds no
    // headers or footnotes, whose ids and numbers would depend on what came before.
    big_input += piece;
    want += small;
  }
  EXPECT_EQ(ToHtml(big_input, o), want);
}

TEST(Markdown, ConcurrentRenders) {
  // Each thread renders its own documents; results match one thread's.
  std::vector<std::string> inputs = {"# A\n\nText *b* [^1]\n\n[^1]: n\n",
                                     "Term\n: def\n\n| a |\n|---|\n| 1 |\n", "Steps:\n- a\n- b\n",
                                     std::string(3000, 'x') + "\n\n```go\ncode\n```\n"};
  Options o;
  o.flags |= kHtmlToc | kHtmlSmartypants;
  std::vector<std::string> want;
  // The expected texts are made before any thread starts, so they come from renders that nothing
  // could disturb.
  for (const std::string& in : inputs) want.push_back(ToHtml(in, o));
  std::vector<std::thread> threads;
  // One slot for each thread: each writes only its own int, so no lock is needed, and a failure
  // shows which thread saw it.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. Each
    // thread makes 50 rounds over four inputs, 1600 renders in all.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (size_t i = 0; i < inputs.size(); ++i) {
          if (ToHtml(inputs[i], o) != want[i]) ++mismatches[t];
        }
      }
    });
  }
  // The slots may be read only after every thread has ended.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// Documents rendered on several threads at once render as they do alone:
// the autolinks of one are not lost to another's parse.
TEST(Markdown, AutolinksWhileOtherThreadsRender) {
  Options o;
  o.extensions = kExtAutolink | kExtStrikethrough | kExtTables;
  const std::string input = "See www.example.org/a here. Also www.foo.com and ~~old~~.\n";
  const std::string want = ToHtml(input, o);
  // Checks the reference text itself first. If autolinking had failed here too, every comparison
  // below would match and prove nothing, so the test stops at once.
  ASSERT_NE(want.find("<a href=\"http://www.foo.com\">"), std::string::npos) << want;
  Options plain;
  plain.extensions = 0;  // no extensions at all
  // All threads add to this one counter, so it has to be atomic.
  std::atomic<int> differences{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // Odd threads parse with no extensions while even ones need autolinks, so the two kinds of
        // set-up overlap all the time. The odd ones serve only as load; the four even ones make
        // 1200 comparisons.
        if (t % 2) {
          ToHtml("plain www.foo.com text ~~x~~\n", plain);
        } else if (ToHtml(input, o) != want) {
          ++differences;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(differences.load(), 0);
  // The other direction: after all those autolinking parses, a render without extensions must
  // still leave the address and the tildes as plain text.
  EXPECT_EQ(ToHtml("plain www.foo.com text ~~x~~\n", plain), "<p>plain www.foo.com text ~~x~~</p>\n");
}

}  // namespace
}  // namespace vorn::markdown
