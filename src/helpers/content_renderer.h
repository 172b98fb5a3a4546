// Content rendering: a page body (or any markup text) to HTML by its markup.
// Markdown and the extended dialect "tessel" go through the Markdown layer
// (platform/markdown) with the options record Scrivane and the extension
// names of the settings; AsciiDoc and reStructuredText through the outside
// converters asciidoctor/asciidoc and rst2html/rst2html.py. Beside that: the
// table of contents cut out of rendered HTML, plain text from HTML, the
// word-limited summaries and the summary divider.
//
// Settings read: the section "scrivane", FootnoteAnchorPrefix,
// FootnoteReturnLinkContents, PygmentsCodeFences, PygmentsOptions (and the
// highlighter's, see pygments.h).
//
// Rendering never fails. A converter that is missing or fails is reported at
// ERROR and the input (or what the converter wrote) is the result; a bad
// "scrivane" section is reported at FATAL without ending the run. Many tasks
// may render at once; a RenderingContext belongs to one task, and its
// options record is built once under its guard.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/conc/once.h"
#include "platform/markdown/markdown.h"
#include "platform/value/record.h"
#include "platform/value/value.h"

namespace vorn::helpers {

// Ends a page's manual summary.
inline constexpr std::string_view SummaryDivider = "<!--more-->";
// The number of words of an automatic summary.
inline constexpr int SummaryLength = 70;

// The Markdown options record (the setting section "scrivane").
class Scrivane : public Object {
 public:
  bool Smartypants = false;
  bool AngledQuotes = false;
  bool Fractions = false;
  bool HrefTargetBlank = false;
  bool SmartDashes = false;
  bool LatexDashes = false;
  bool PlainIDAnchors = false;
  List Extensions;      // []string: extension names to switch on
  List ExtensionsMask;  // []string: extension names to switch off

  static const Type* RecordType();
};

// The options: the defaults (Smartypants, Fractions, SmartDashes and
// LatexDashes on) with the entries of the setting section "scrivane" over
// them, option names compared without regard to letter case.
Ref<Scrivane> NewScrivane();
// Decodes a map with text keys over the record: each field from the entry
// named like it in any letter case; keys the record lacks are ignored. A
// value of the wrong kind leaves its field as it was and gives one line of
// the result, so an empty result means everything decoded.
std::vector<std::string> DecodeScrivane(const Map& entries, Scrivane& record);

// One render request. Config, when null, is filled by NewScrivane on first
// need.
struct RenderingContext {
  std::string Content;
  std::string PageFmt;     // "markdown", "tessel", "asciidoc", "rst" or other
  std::string DocumentID;  // sets the page's anchors apart; may be empty
  Ref<Scrivane> Config;
  OnceGuard configInit;

  const Scrivane& getConfig();
};

// The HTML for the context's content by its PageFmt.
std::string RenderBytes(RenderingContext& ctx);
// The same; for Markdown with a table of contents ahead of the body.
std::string RenderBytesWithTOC(RenderingContext& ctx);

// The content without its table of contents, and the table of contents
// (<nav id="TableOfContents">...) or empty.
std::pair<std::string, std::string> ExtractTOC(std::string_view content);
// The text outside tags, with paragraph ends and <br> as line feeds.
std::string StripHTML(std::string_view s);
// Without every empty "<nav>\n</nav>\n\n".
std::string StripEmptyNav(std::string_view in);
// Without every "<!--more-->".
std::string RemoveSummaryDivider(std::string_view content);

// The words up to the limit, counting each character of a word of
// multi-byte characters, and whether words were left out.
std::pair<std::string, bool> TruncateWordsByRune(const std::vector<std::string>& words, int max);
// At least max words, up to the end of their sentence, and whether words
// were left out.
std::pair<std::string, bool> TruncateWordsToWholeSentence(const std::vector<std::string>& words,
                                                          int max);
// The same over words that are views (into a page's plain text).
std::pair<std::string, bool> TruncateWordsByRune(std::span<const std::string_view> words, int max);
std::pair<std::string, bool> TruncateWordsToWholeSentence(std::span<const std::string_view> words,
                                                          int max);

// The outside converters (the first summary divider removed first).
std::string GetAsciidocContent(std::string_view content);
std::string GetRstContent(std::string_view content);

// ---- the renderers' parts -----------------------------------------------------

using ExtensionMap = std::map<std::string, markdown::Extensions, std::less<>>;
// The 15 Markdown and the 10 tessel extension names.
const ExtensionMap& scrivaneExtensionMap();
const ExtensionMap& tesselExtensionMap();

// The Markdown renderer's options for the context, with the extra HTML
// flags (kHtmlToc for the table-of-contents variant).
markdown::Options GetHTMLRenderer(markdown::HtmlFlags flags, RenderingContext& ctx);
markdown::Extensions getMarkdownExtensions(RenderingContext& ctx);
markdown::Options GetTesselHtmlRenderer(markdown::HtmlFlags flags, RenderingContext& ctx);
markdown::Extensions GetTesselExtensions(RenderingContext& ctx);

std::string markdownRender(RenderingContext& ctx);
std::string markdownRenderWithTOC(RenderingContext& ctx);
std::string TesselRender(RenderingContext& ctx);
std::string TesselRenderWithTOC(RenderingContext& ctx);

}  // namespace vorn::helpers
