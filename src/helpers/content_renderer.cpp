// The options record, the extension-name tables and the two Markdown
// renderers over the Markdown layer, and the dispatch by markup.
#include "helpers/content_renderer.h"

#include "helpers/html.h"
#include "helpers/pygments.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/decode/decode.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"

namespace vorn::helpers {
namespace {

using namespace vorn::markdown;

// Compares letter by letter after lowering both sides, so "SMARTDASHES" matches "smartDashes".
// NewScrivane needs this to find the default that a section key replaces.
bool EqualFold(std::string_view a, std::string_view b) {
  return unicode::ToLower(a) == unicode::ToLower(b);
}

// One option as name and value, before decoding. The key keeps the spelling it came with, as
// matching without case is left to EqualFold and the decoder.
struct Entry {
  std::string key;
  Value value;
};

// The record's settable fields, by the names the option entries use.
decode::Fields ScrivaneFields(Scrivane& record) {
  // Each entry binds a name to the address of a member, so the fields write straight into the
  // record, which must outlive them. An option missing here can't be set from the settings or a
  // page, even if RecordType lists it.
  decode::Fields fields;
  fields.Field("Smartypants", &record.Smartypants)
      .Field("AngledQuotes", &record.AngledQuotes)
      .Field("Fractions", &record.Fractions)
      .Field("HrefTargetBlank", &record.HrefTargetBlank)
      .Field("SmartDashes", &record.SmartDashes)
      .Field("LatexDashes", &record.LatexDashes)
      .Field("PlainIDAnchors", &record.PlainIDAnchors)
      .TextList("Extensions", &record.Extensions)
      .TextList("ExtensionsMask", &record.ExtensionsMask);
  return fields;
}

// Fills the record from the entries with the map-to-record decoder in its
// strict mode, names compared without case: a value of the wrong kind
// leaves its field as it is and gives an error line.
std::vector<std::string> Decode(const std::vector<Entry>& entries, Scrivane& record) {
  Map map(types::MapOf(types::String(), types::Any()));
  for (const Entry& e : entries) map.Set(e.key, e.value);
  decode::Fields fields = ScrivaneFields(record);
  return decode::DecodeMap(Value(map), fields, {decode::Mode::kStrict}).Lines();
}

// Elements that aren't strings are skipped, so the callers look up plain names only; an empty list
// gives no names and leaves the extension defaults alone.
std::vector<std::string> Names(const List& list) {
  std::vector<std::string> names;
  for (const Value& v : list) {
    if (v.kind() == Kind::kString) names.push_back(v.AsString());
  }
  return names;
}

// The BlockCode hook: code highlighted when PygmentsCodeFences is on; when
// highlighting fails the layer writes the block as usual.
BlockCodeFunc BlockCode(std::string options) {
  // The options text is moved into the closure, because the hook is called later, during ToHtml,
  // when the caller's string is gone.
  return [options = std::move(options)](std::string_view code, std::string_view lang,
                                        std::string& out) {
    // Entities are turned back into characters first, so that the highlighter sees the code as
    // meant, such as "a < b" for "a &lt; b".
    std::optional<std::string> html = HighlightOrNothing(HTMLUnescape(code), lang, options);
    // Returning false with nothing added to out is what lets the layer write its own block; text
    // appended before this point would show up twice.
    if (!html) return false;
    out += *html;
    return true;
  };
}

// Both renderers take their footnote prefix from here. With DocumentID "d1" and the setting "p-"
// the result is "d1:p-", which keeps the footnotes of several pages apart on one page; with
// PlainIDAnchors on, or without an id, it is just "p-".
std::string FootnotePrefix(RenderingContext& ctx) {
  std::string prefix = ombri::GetString("FootnoteAnchorPrefix");
  if (!ctx.DocumentID.empty() && !ctx.getConfig().PlainIDAnchors) {
    prefix = ctx.DocumentID + ":" + prefix;
  }
  return prefix;
}

}  // namespace

const Type* Scrivane::RecordType() {
  // Built on the first call and shared from then on; initialization of a function's static is
  // thread-safe, so concurrent first calls are fine.
  static const Type* t = RecordBuilder<Scrivane>("helpers.Scrivane")
                             .Field("Smartypants", &Scrivane::Smartypants)
                             .Field("AngledQuotes", &Scrivane::AngledQuotes)
                             .Field("Fractions", &Scrivane::Fractions)
                             .Field("HrefTargetBlank", &Scrivane::HrefTargetBlank)
                             .Field("SmartDashes", &Scrivane::SmartDashes)
                             .Field("LatexDashes", &Scrivane::LatexDashes)
                             .Field("PlainIDAnchors", &Scrivane::PlainIDAnchors)
                             .Field("Extensions", &Scrivane::Extensions)
                             .Field("ExtensionsMask", &Scrivane::ExtensionsMask)
                             .Build();
  return t;
}

Ref<Scrivane> NewScrivane() {
  // The defaults are entries rather than member initializers, so they pass through the same
  // decoding as the section. The record's own initial values are all false and show through where
  // an entry fails to decode.
  std::vector<Entry> entries = {
      {"smartypants", Value::Bool(true)},     {"angledQuotes", Value::Bool(false)},
      {"fractions", Value::Bool(true)},       {"hrefTargetBlank", Value::Bool(false)},
      {"smartDashes", Value::Bool(true)},     {"latexDashes", Value::Bool(true)},
      {"plainIDAnchors", Value::Bool(false)},
  };
  if (ombri::IsSet("scrivane")) {
    Map section = tolv::ToStringMap(ombri::Get("scrivane"));
    for (const auto& [key, value] : section) {
      std::string name = key.AsString();
      // The default goes before its value is known to be of the right kind. So "smartypants" set
      // to a text ends as false, not as the default true. It also drops an earlier section key
      // that differs only in case, so the later one wins.
      std::erase_if(entries, [&](const Entry& e) { return EqualFold(e.key, name); });
      entries.push_back({name, value});
    }
  }
  Ref<Scrivane> record = MakeRef<Scrivane>();
  std::vector<std::string> errors = Decode(entries, *record);
  if (!errors.empty()) {
    std::string message;
    // The line feed goes in front of every line but the first, so the message has no empty line at
    // its end.
    for (const std::string& e : errors) message += (message.empty() ? "" : "\n") + e;
    // Logging at FATAL doesn't end the run: the record is still returned, with the fields that did
    // decode.
    notewarden::FATAL.Printf("Failed to get site rendering config\n%s", message);
  }
  return record;
}

std::vector<std::string> DecodeScrivane(const Map& entries, Scrivane& record) {
  decode::Fields fields = ScrivaneFields(record);
  return decode::DecodeMap(Value(entries), fields, {decode::Mode::kStrict}).Lines();
}

const Scrivane& RenderingContext::getConfig() {
  // A Config the caller has set beforehand is kept, and the settings section is then not read at
  // all. The guard makes the later calls during one render use the same record.
  configInit.Do([this] {
    if (!Config) Config = NewScrivane();
  });
  return *Config;
}

// Lookup is by exact spelling, unlike the option names: "Tables" finds nothing and is ignored by
// getMarkdownExtensions.
const ExtensionMap& scrivaneExtensionMap() {
  static const ExtensionMap map = {
      {"noIntraEmphasis", kExtNoIntraEmphasis},
      {"tables", kExtTables},
      {"fencedCode", kExtFencedCode},
      {"autolink", kExtAutolink},
      {"strikethrough", kExtStrikethrough},
      {"laxHtmlBlocks", kExtLaxHtmlBlocks},
      {"spaceHeaders", kExtSpaceHeaders},
      {"hardLineBreak", kExtHardLineBreak},
      {"tabSizeEight", kExtTabSizeEight},
      {"footnotes", kExtFootnotes},
      {"noEmptyLineBeforeBlock", kExtNoEmptyLineBeforeBlock},
      {"headerIds", kExtHeaderIds},
      {"titleblock", kExtTitleblock},
      {"autoHeaderIds", kExtAutoHeaderIds},
      {"definitionLists", kExtDefinitionLists},
  };
  return map;
}

// A name the other table has and this one lacks, such as "titleblock", is passed over by
// GetTesselExtensions, so one Extensions list can serve both renderers.
const ExtensionMap& tesselExtensionMap() {
  static const ExtensionMap map = {
      {"tables", kExtTables},
      {"fencedCode", kExtFencedCode},
      {"autolink", kExtAutolink},
      {"laxHtmlBlocks", kExtLaxHtmlBlocks},
      {"spaceHeaders", kExtSpaceHeaders},
      {"hardLineBreak", kExtHardLineBreak},
      {"footnotes", kExtFootnotes},
      {"noEmptyLineBeforeBlock", kExtNoEmptyLineBeforeBlock},
      {"headerIds", kExtHeaderIds},
      {"autoHeaderIds", kExtAutoHeaderIds},
  };
  return map;
}

markdown::Extensions getMarkdownExtensions(RenderingContext& ctx) {
  const Scrivane& cfg = ctx.getConfig();
  markdown::Extensions ext = kMarkdownDefaultExtensions;
  for (const std::string& name : Names(cfg.Extensions)) {
    auto it = scrivaneExtensionMap().find(name);
    if (it != scrivaneExtensionMap().end()) ext |= it->second;
  }
  // The mask must come after the additions: a name in both lists ends up off. It can also clear
  // defaults, so "tables" here turns tables off.
  for (const std::string& name : Names(cfg.ExtensionsMask)) {
    auto it = scrivaneExtensionMap().find(name);
    if (it != scrivaneExtensionMap().end()) ext &= ~it->second;
  }
  return ext;
}

markdown::Options GetHTMLRenderer(markdown::HtmlFlags flags, RenderingContext& ctx) {
  const Scrivane& cfg = ctx.getConfig();
  markdown::Options o;
  // Flags are only ever added from here on. An option that is false doesn't clear a bit already
  // present in the defaults or in the caller's flags.
  o.flags = kMarkdownDefaultHtmlFlags | flags;
  if (cfg.Smartypants) o.flags |= kHtmlSmartypants;
  if (cfg.AngledQuotes) o.flags |= kHtmlAngledQuotes;
  if (cfg.Fractions) o.flags |= kHtmlFractions;
  if (cfg.HrefTargetBlank) o.flags |= kHtmlHrefTargetBlank;
  if (cfg.SmartDashes) o.flags |= kHtmlSmartDashes;
  if (cfg.LatexDashes) o.flags |= kHtmlLatexDashes;
  o.footnote_anchor_prefix = FootnotePrefix(ctx);
  o.footnote_return_link_contents = ombri::GetString("FootnoteReturnLinkContents");
  // Headers get the id behind the name, footnotes in front: for "d1" the header "Intro" becomes
  // "intro:d1" and the footnote "d1:fn:1".
  if (!ctx.DocumentID.empty() && !cfg.PlainIDAnchors) o.header_id_suffix = ":" + ctx.DocumentID;
  if (ombri::GetBool("PygmentsCodeFences"))
    o.block_code = BlockCode(ombri::GetString("PygmentsOptions"));
  return o;
}

markdown::Extensions GetTesselExtensions(RenderingContext& ctx) {
  markdown::Extensions ext = kTesselDefaultExtensions;
  // Only Extensions is read here; ExtensionsMask has no effect on this dialect, so its default
  // extensions can't be switched off.
  for (const std::string& name : Names(ctx.getConfig().Extensions)) {
    auto it = tesselExtensionMap().find(name);
    if (it != tesselExtensionMap().end()) ext |= it->second;
  }
  return ext;
}

markdown::Options GetTesselHtmlRenderer(markdown::HtmlFlags flags, RenderingContext& ctx) {
  markdown::Options o;
  // The typographic options of the record aren't consulted for the dialect. Of its flags only
  // PlainIDAnchors counts, through FootnotePrefix.
  o.flags = kTesselDefaultHtmlFlags | kHtmlFootnoteReturnLinks | flags;
  o.footnote_anchor_prefix = FootnotePrefix(ctx);
  o.footnote_return_link_contents = ombri::GetString("FootnoteReturnLinkContents");
  if (ombri::GetBool("PygmentsCodeFences")) o.block_code = BlockCode("");
  return o;
}

std::string markdownRender(RenderingContext& ctx) {
  markdown::Options o = GetHTMLRenderer(0, ctx);
  // GetHTMLRenderer leaves the extensions unset, so they must be filled in before ToHtml.
  o.extensions = getMarkdownExtensions(ctx);
  return ToHtml(ctx.Content, o);
}

std::string markdownRenderWithTOC(RenderingContext& ctx) {
  markdown::Options o = GetHTMLRenderer(kHtmlToc, ctx);
  o.extensions = getMarkdownExtensions(ctx);
  return ToHtml(ctx.Content, o);
}

std::string TesselRender(RenderingContext& ctx) {
  markdown::Options o = GetTesselHtmlRenderer(0, ctx);
  o.extensions = GetTesselExtensions(ctx);
  return ToHtml(ctx.Content, o);
}

// The dialect is never asked for a table of contents.
std::string TesselRenderWithTOC(RenderingContext& ctx) { return TesselRender(ctx); }

// The format is compared exactly, case included. Whatever isn't one of the three names, "Markdown"
// and the empty text among them, is rendered as Markdown.
std::string RenderBytes(RenderingContext& ctx) {
  if (ctx.PageFmt == "tessel") return TesselRender(ctx);
  if (ctx.PageFmt == "asciidoc") return GetAsciidocContent(ctx.Content);
  if (ctx.PageFmt == "rst") return GetRstContent(ctx.Content);
  return markdownRender(ctx);
}

// Only Markdown gains a table of contents here; the other formats give the same HTML as
// RenderBytes.
std::string RenderBytesWithTOC(RenderingContext& ctx) {
  if (ctx.PageFmt == "tessel") return TesselRenderWithTOC(ctx);
  if (ctx.PageFmt == "asciidoc") return GetAsciidocContent(ctx.Content);
  if (ctx.PageFmt == "rst") return GetRstContent(ctx.Content);
  return markdownRenderWithTOC(ctx);
}

}  // namespace vorn::helpers
