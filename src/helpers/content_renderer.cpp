// The options record, the extension-name tables and the two Markdown
// renderers over the Markdown layer, and the dispatch by markup.
#include "helpers/content_renderer.h"

#include "helpers/html.h"
#include "helpers/pygments.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"

namespace vorn::helpers {
namespace {

using namespace vorn::markdown;

bool EqualFold(std::string_view a, std::string_view b) {
  return unicode::ToLower(a) == unicode::ToLower(b);
}

struct Entry {
  std::string key;
  Value value;
};

// The value of the first entry named like the field, in any letter case.
const Value* FindField(const std::vector<Entry>& entries, std::string_view field) {
  for (const Entry& e : entries) {
    if (EqualFold(e.key, field)) return &e.value;
  }
  return nullptr;
}

std::string KindText(const Value& v) { return v.type() ? v.type()->name() : "<nil>"; }

// Fills the record from the entries as a map-to-record decoder does: each
// field from the entry of its name, a value of the wrong kind leaving the
// field as it is and giving an error line.
std::vector<std::string> Decode(const std::vector<Entry>& entries, Scrivane& record) {
  std::vector<std::string> errors;
  struct BoolField {
    const char* name;
    bool Scrivane::*member;
  };
  static const BoolField kBools[] = {
      {"Smartypants", &Scrivane::Smartypants},
      {"AngledQuotes", &Scrivane::AngledQuotes},
      {"Fractions", &Scrivane::Fractions},
      {"HrefTargetBlank", &Scrivane::HrefTargetBlank},
      {"SmartDashes", &Scrivane::SmartDashes},
      {"LatexDashes", &Scrivane::LatexDashes},
      {"PlainIDAnchors", &Scrivane::PlainIDAnchors},
  };
  for (const BoolField& f : kBools) {
    const Value* v = FindField(entries, f.name);
    if (!v || v->IsAbsent()) continue;
    if (v->kind() != Kind::kBool) {
      errors.push_back(std::string(f.name) + ": a bool is needed, the value is of type " +
                       KindText(*v));
      continue;
    }
    record.*f.member = v->AsBool();
  }
  struct ListField {
    const char* name;
    List Scrivane::*member;
  };
  static const ListField kLists[] = {{"Extensions", &Scrivane::Extensions},
                                     {"ExtensionsMask", &Scrivane::ExtensionsMask}};
  for (const ListField& f : kLists) {
    const Value* v = FindField(entries, f.name);
    if (!v || v->IsAbsent() || v->IsNil()) continue;
    if (v->kind() != Kind::kList && v->kind() != Kind::kArray) {
      errors.push_back(std::string(f.name) + ": a list of texts is needed, the value is of type " +
                       KindText(*v));
      continue;
    }
    List names(types::ListOfString());
    bool ok = true;
    for (const Value& elem : v->AsList()) {
      if (elem.kind() != Kind::kString) {
        errors.push_back(std::string(f.name) +
                         ": a list of texts is needed, an element is of type " + KindText(elem));
        ok = false;
        break;
      }
      names.push_back(Value::String(elem.AsString()));
    }
    if (ok) record.*f.member = names;
  }
  return errors;
}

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
  return [options = std::move(options)](std::string_view code, std::string_view lang,
                                        std::string& out) {
    std::optional<std::string> html = HighlightOrNothing(HTMLUnescape(code), lang, options);
    if (!html) return false;
    out += *html;
    return true;
  };
}

std::string FootnotePrefix(RenderingContext& ctx) {
  std::string prefix = ombri::GetString("FootnoteAnchorPrefix");
  if (!ctx.DocumentID.empty() && !ctx.getConfig().PlainIDAnchors) {
    prefix = ctx.DocumentID + ":" + prefix;
  }
  return prefix;
}

}  // namespace

const Type* Scrivane::RecordType() {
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
      std::erase_if(entries, [&](const Entry& e) { return EqualFold(e.key, name); });
      entries.push_back({name, value});
    }
  }
  Ref<Scrivane> record = MakeRef<Scrivane>();
  std::vector<std::string> errors = Decode(entries, *record);
  if (!errors.empty()) {
    std::string message;
    for (const std::string& e : errors) message += (message.empty() ? "" : "\n") + e;
    notewarden::FATAL.Printf("Failed to get site rendering config\n%s", message);
  }
  return record;
}

std::vector<std::string> DecodeScrivane(const Map& entries, Scrivane& record) {
  std::vector<Entry> list;
  list.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    if (key.kind() == Kind::kString) list.push_back({key.AsString(), value});
  }
  return Decode(list, record);
}

const Scrivane& RenderingContext::getConfig() {
  configInit.Do([this] {
    if (!Config) Config = NewScrivane();
  });
  return *Config;
}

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
  for (const std::string& name : Names(cfg.ExtensionsMask)) {
    auto it = scrivaneExtensionMap().find(name);
    if (it != scrivaneExtensionMap().end()) ext &= ~it->second;
  }
  return ext;
}

markdown::Options GetHTMLRenderer(markdown::HtmlFlags flags, RenderingContext& ctx) {
  const Scrivane& cfg = ctx.getConfig();
  markdown::Options o;
  o.flags = kMarkdownDefaultHtmlFlags | flags;
  if (cfg.Smartypants) o.flags |= kHtmlSmartypants;
  if (cfg.AngledQuotes) o.flags |= kHtmlAngledQuotes;
  if (cfg.Fractions) o.flags |= kHtmlFractions;
  if (cfg.HrefTargetBlank) o.flags |= kHtmlHrefTargetBlank;
  if (cfg.SmartDashes) o.flags |= kHtmlSmartDashes;
  if (cfg.LatexDashes) o.flags |= kHtmlLatexDashes;
  o.footnote_anchor_prefix = FootnotePrefix(ctx);
  o.footnote_return_link_contents = ombri::GetString("FootnoteReturnLinkContents");
  if (!ctx.DocumentID.empty() && !cfg.PlainIDAnchors) o.header_id_suffix = ":" + ctx.DocumentID;
  if (ombri::GetBool("PygmentsCodeFences"))
    o.block_code = BlockCode(ombri::GetString("PygmentsOptions"));
  return o;
}

markdown::Extensions GetTesselExtensions(RenderingContext& ctx) {
  markdown::Extensions ext = kTesselDefaultExtensions;
  for (const std::string& name : Names(ctx.getConfig().Extensions)) {
    auto it = tesselExtensionMap().find(name);
    if (it != tesselExtensionMap().end()) ext |= it->second;
  }
  return ext;
}

markdown::Options GetTesselHtmlRenderer(markdown::HtmlFlags flags, RenderingContext& ctx) {
  markdown::Options o;
  o.flags = kTesselDefaultHtmlFlags | kHtmlFootnoteReturnLinks | flags;
  o.footnote_anchor_prefix = FootnotePrefix(ctx);
  o.footnote_return_link_contents = ombri::GetString("FootnoteReturnLinkContents");
  if (ombri::GetBool("PygmentsCodeFences")) o.block_code = BlockCode("");
  return o;
}

std::string markdownRender(RenderingContext& ctx) {
  markdown::Options o = GetHTMLRenderer(0, ctx);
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

std::string RenderBytes(RenderingContext& ctx) {
  if (ctx.PageFmt == "tessel") return TesselRender(ctx);
  if (ctx.PageFmt == "asciidoc") return GetAsciidocContent(ctx.Content);
  if (ctx.PageFmt == "rst") return GetRstContent(ctx.Content);
  return markdownRender(ctx);
}

std::string RenderBytesWithTOC(RenderingContext& ctx) {
  if (ctx.PageFmt == "tessel") return TesselRenderWithTOC(ctx);
  if (ctx.PageFmt == "asciidoc") return GetAsciidocContent(ctx.Content);
  if (ctx.PageFmt == "rst") return GetRstContent(ctx.Content);
  return markdownRenderWithTOC(ctx);
}

}  // namespace vorn::helpers
