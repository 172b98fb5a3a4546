// Markdown to HTML. cmark-gfm parses (CommonMark with its table,
// strikethrough, autolink and footnote support); our own passes reshape the
// tree where a switch asks for behaviour CommonMark does not have, and our
// own HTML writer walks the tree: header identifiers, a table of contents,
// footnotes with return links, links that open in a new window, typographic
// punctuation and a hook that may take over the writing of code blocks.
//
// The layer knows nothing of the program's settings: callers pass a set of
// extension switches (what the parser accepts) and HTML flags (how the
// writer writes), plus a few texts, in an Options record. Two dialects come
// with their default sets: plain Markdown and the extended dialect "tessel".
//
// Extension switches, and what each does over CommonMark:
//   kExtNoIntraEmphasis   emphasis made with "*" whose opening mark directly
//                         follows a letter or digit, or whose closing mark is
//                         directly followed by one, stays literal text
//                         ("snake*case*name"); "_" already behaves so.
//   kExtTables            pipe tables.
//   kExtFencedCode        fenced code blocks; when off, a fence reads as it
//                         would in a paragraph: inline code of its lines.
//   kExtAutolink          bare URLs (www., http://, https://, e-mail
//                         addresses) become links; <url> autolinks always do.
//   kExtStrikethrough     ~~text~~ as <del>.
//   kExtLaxHtmlBlocks     HTML tags are recognised liberally: a malformed tag
//                         such as <x y="1" / > passes through as HTML instead
//                         of being escaped (cmark's liberal tag rule, limited
//                         to the one tag; <url> autolinks keep working).
//   kExtSpaceHeaders      a blank is required after the "#" marks of a
//                         header (CommonMark's rule); when off, a line such as
//                         "#Title" is a header too, also inside a paragraph.
//   kExtHardLineBreak     every line break inside a paragraph is a <br>.
//   kExtTabSizeEight      tabs in the indentation of a line stop at every
//                         eighth column instead of every fourth.
//   kExtFootnotes         [^label] references and [^label]: definitions.
//   kExtNoEmptyLineBeforeBlock
//                         a list or block quote may start right after a
//                         line of paragraph text (CommonMark's rule). When
//                         off, outside list items such a line continues the
//                         paragraph instead, as if it were escaped, so these
//                         blocks need an empty line before them; lists nested
//                         in list items are not affected. A code fence ends
//                         the paragraph and opens its block either way.
//   kExtHeaderIds         an explicit identifier written at the end of a
//                         header, "# Title {#my-id}".
//   kExtTitleblock        lines beginning with "%" at the very start of the
//                         document form a title, <h1 class="title">.
//   kExtAutoHeaderIds     headers without an explicit identifier get one made
//                         from their text: letters and digits lower-cased,
//                         every other run of characters one "-" between them.
//   kExtDefinitionLists   "Term" lines followed by ": definition" lines (in
//                         the same paragraph, or as following paragraphs
//                         after an empty line) form <dl>/<dt>/<dd>.
// Header identifiers are unique within a document: a repeated one gets "-1",
// "-2", ... appended. Options.header_id_suffix then follows every identifier.
//
// HTML flags:
//   kHtmlXhtml            void elements closed XHTML-style: <br />, <hr />,
//                         <img ... />.
//   kHtmlFootnoteReturnLinks
//                         each footnote ends with a link back to its first
//                         reference (Options.footnote_return_link_contents).
//   kHtmlToc              a table of contents ahead of the body:
//                         "<nav>\n<ul>\n<li><a href=\"#id\">...</a>..." nested by
//                         header level and ending "</ul>\n</nav>\n\n"; with no
//                         headers, "<nav>\n</nav>\n\n". Headers without an
//                         identifier then get "toc_<n>".
//   kHtmlHrefTargetBlank  links to absolute URLs get target="_blank".
//   kHtmlSmartypants      typography in text outside code and raw HTML:
//                         curly quotes and apostrophes, "..." as an ellipsis,
//                         (c) (r) (tm) as their signs. The four flags below
//                         refine it and act only together with it.
//   kHtmlAngledQuotes     double quotes as angled quotation marks.
//   kHtmlFractions        1/2, 1/4, 3/4 as fraction characters, other
//                         number/number as <sup>n</sup>&frasl;<sub>m</sub>.
//   kHtmlSmartDashes      "--" as an em dash and " - " as an en dash; with
//                         kHtmlLatexDashes "---" as an em dash and "--" as an
//                         en dash.
//   kHtmlLatexDashes      see kHtmlSmartDashes.
// Shortcode placeholders "{@{@...@}@}" are copied as they are: no
// typography, autolinking or emphasis reaches inside them.
//
// Dialects: kMarkdownDefaultExtensions with kMarkdownDefaultHtmlFlags
// (XHTML-style, return links); kTesselDefaultExtensions (tables, fenced code,
// autolink, space headers, footnotes, no empty line before block, header ids,
// automatic header ids, and further: no intra-word emphasis, strikethrough,
// definition lists, title block) with kTesselDefaultHtmlFlags (HTML-style void
// elements, return links, and smart quotes and LaTeX dashes as the dialect's
// typography).
//
// Thread-safety: ToHtml may run on any number of threads at once; each call
// has its own parser, tree and buffers. The hook is called on the caller's
// thread. Errors: rendering never fails; any input gives HTML.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorn::markdown {

using Extensions = uint32_t;
inline constexpr Extensions kExtNoIntraEmphasis = 1u << 0;
inline constexpr Extensions kExtTables = 1u << 1;
inline constexpr Extensions kExtFencedCode = 1u << 2;
inline constexpr Extensions kExtAutolink = 1u << 3;
inline constexpr Extensions kExtStrikethrough = 1u << 4;
inline constexpr Extensions kExtLaxHtmlBlocks = 1u << 5;
inline constexpr Extensions kExtSpaceHeaders = 1u << 6;
inline constexpr Extensions kExtHardLineBreak = 1u << 7;
inline constexpr Extensions kExtTabSizeEight = 1u << 8;
inline constexpr Extensions kExtFootnotes = 1u << 9;
inline constexpr Extensions kExtNoEmptyLineBeforeBlock = 1u << 10;
inline constexpr Extensions kExtHeaderIds = 1u << 11;
inline constexpr Extensions kExtTitleblock = 1u << 12;
inline constexpr Extensions kExtAutoHeaderIds = 1u << 13;
inline constexpr Extensions kExtDefinitionLists = 1u << 14;

using HtmlFlags = uint32_t;
inline constexpr HtmlFlags kHtmlXhtml = 1u << 0;
inline constexpr HtmlFlags kHtmlFootnoteReturnLinks = 1u << 1;
inline constexpr HtmlFlags kHtmlToc = 1u << 2;
inline constexpr HtmlFlags kHtmlHrefTargetBlank = 1u << 3;
inline constexpr HtmlFlags kHtmlSmartypants = 1u << 4;
inline constexpr HtmlFlags kHtmlAngledQuotes = 1u << 5;
inline constexpr HtmlFlags kHtmlFractions = 1u << 6;
inline constexpr HtmlFlags kHtmlSmartDashes = 1u << 7;
inline constexpr HtmlFlags kHtmlLatexDashes = 1u << 8;

inline constexpr Extensions kMarkdownDefaultExtensions =
    kExtNoIntraEmphasis | kExtTables | kExtFencedCode | kExtAutolink | kExtStrikethrough |
    kExtSpaceHeaders | kExtFootnotes | kExtHeaderIds | kExtAutoHeaderIds | kExtDefinitionLists;
inline constexpr HtmlFlags kMarkdownDefaultHtmlFlags = kHtmlXhtml | kHtmlFootnoteReturnLinks;

inline constexpr Extensions kTesselDefaultExtensions =
    kExtTables | kExtFencedCode | kExtAutolink | kExtSpaceHeaders | kExtFootnotes |
    kExtNoEmptyLineBeforeBlock | kExtHeaderIds | kExtAutoHeaderIds | kExtNoIntraEmphasis |
    kExtStrikethrough | kExtDefinitionLists | kExtTitleblock;
inline constexpr HtmlFlags kTesselDefaultHtmlFlags =
    kHtmlFootnoteReturnLinks | kHtmlSmartypants | kHtmlSmartDashes | kHtmlLatexDashes;

// The return-link contents used when Options.footnote_return_link_contents
// is empty.
inline constexpr std::string_view kDefaultFootnoteReturnLink = "<sup>[return]</sup>";

// Called for every code block, fenced or indented, with the code as written
// (no escaping) and the block's language: the first word of a fence's info
// string, empty when there is none. Returns true when it has appended the
// block's HTML to out; false lets the writer write the block as usual.
using BlockCodeFunc =
    std::function<bool(std::string_view code, std::string_view lang, std::string& out)>;

struct Options {
  Extensions extensions = kMarkdownDefaultExtensions;
  HtmlFlags flags = kMarkdownDefaultHtmlFlags;
  // Put in front of the footnote anchors "fn:<n>" and "fnref:<n>".
  std::string footnote_anchor_prefix;
  // HTML inside each footnote's return link; empty: kDefaultFootnoteReturnLink.
  std::string footnote_return_link_contents;
  // Appended to every header identifier, for example ":doc1".
  std::string header_id_suffix;
  BlockCodeFunc block_code;  // may be empty
};

// The options of the two dialects, with empty texts and no hook.
Options MarkdownOptions();
Options TesselOptions();

// The HTML for a Markdown text.
std::string ToHtml(std::string_view markdown, const Options& options);

}  // namespace vorn::markdown
