// Shortcode rendering: each extracted shortcode executed through its
// template with a ShortcodeWithPage record (nested shortcodes first, the
// inner content of a "{{%" shortcode through the page's markup), and the
// substitution of the outputs for their placeholders in the rendered body.
#include <string>

#include "helpers/general.h"
#include "notewarden/notewarden.h"
#include "platform/format/format.h"
#include "vornlib/scratch.h"
#include "vornlib/shortcodes.h"

namespace vorn::vornlib {

namespace {

// A page without a source file gives an empty name, so the error log call that uses it works for
// such pages too.
std::string baseFileName(const Page& p) {
  return p.Source.File ? p.Source.File->BaseFileName() : "";
}

// A one-line Markdown inner content loses the paragraph the renderer wraps
// around it: "<p>LINE</p>\n" becomes "LINE" (LINE holding no line feed).
void stripSingleParagraph(std::string& html) {
  constexpr std::string_view kOpen = "<p>";
  constexpr std::string_view kClose = "</p>\n";
  if (html.size() < kOpen.size() + kClose.size()) return;
  if (!std::string_view(html).starts_with(kOpen) || !std::string_view(html).ends_with(kClose)) {
    return;
  }
  std::string_view middle =
      std::string_view(html).substr(kOpen.size(), html.size() - kOpen.size() - kClose.size());
  // A line feed in the middle means more than one block. For "<p>a</p>\n<p>b</p>\n" the cut would
  // leave "a</p>\n<p>b", so such text keeps its tags.
  if (middle.find('\n') != std::string_view::npos) return;
  // middle points into html itself, so a separate string is built before html is overwritten.
  html = std::string(middle);
}

}  // namespace

// ---- ShortcodeWithPage ---------------------------------------------------------------

Value ShortcodeWithPage::Get(const Value& key) const {
  const Kind params_kind = Params.kind();
  const bool named = params_kind == Kind::kMap;
  // Only a map or a list may go on, since the code below reads Params as one or the other. Absent
  // parameters end here with an absent value, just as an empty map or list does below.
  if (params_kind != Kind::kMap && params_kind != Kind::kList) return Value();
  const size_t count = named ? Params.AsMap().size() : Params.AsList().size();
  if (count == 0) return Value();

  if (IsSignedKind(key.kind())) {
    if (named) return Value::String("error: cannot access named params by position");
    const int64_t i = key.AsInt();
    // With two parameters, positions 0 and 1 pass, while 2 and -1 are logged and answered with an
    // error text, so the template goes on running.
    if (i < 0 || static_cast<uint64_t>(i) >= count) {
      helpers::DistinctErrorLog().Printf(
          "No shortcode param at .Get %d in page %s, have params: %v", key,
          Page ? Page->FullFilePath() : std::string(), Params);
      return Value::String(
          Sprintf("error: index out of range for positional param at position %d", key));
    }
    return Params.AsList()[static_cast<size_t>(i)];
  }
  if (key.kind() == Kind::kString) {
    if (named) {
      Value v = Params.AsMap().Get(key.AsString());
      // A name that was not given yields an empty text, unlike a shortcode without parameters,
      // which has already returned an absent value.
      return v.IsAbsent() ? Value::String("") : v;
    }
    const List& l = Params.AsList();
    // A single empty positional parameter counts as no parameter when asked for by name, so it
    // gives an absent value instead of the error text.
    if (l.size() == 1 && l[0].AsString().empty()) return Value();
    return Value::String("error: cannot access positional params by string name");
  }
  return Value();
}

Result<std::string> ShortcodeWithPage::RefLink(std::string ref) const {
  if (!Page) return {"", Error("shortcode has no page")};
  return Page->RefLink(std::move(ref));
}

Result<std::string> ShortcodeWithPage::RelRefLink(std::string ref) const {
  if (!Page) return {"", Error("shortcode has no page")};
  return Page->RelRefLink(std::move(ref));
}

Value ShortcodeWithPage::ScratchPad() const { return Page ? Page->ScratchPad() : Value(); }

// The type is built once, on the first call, and shared from then on. Templates see the names
// given here, which differ from some of the C++ members: "RelRef" calls RelRefLink.
const Type* ShortcodeWithPage::RecordType() {
  static const Type* t =
      RecordBuilder<ShortcodeWithPage>("vornlib.ShortcodeWithPage")
          .Field("Params", &ShortcodeWithPage::Params)
          .FieldFn("Inner", types::HTML(), [](const ShortcodeWithPage& s) { return s.Inner; })
          .FieldFn("Page", types::PointerTo(vornlib::Page::RecordType()),
                   [](const ShortcodeWithPage& s) {
                     // A missing page becomes a nil of the page pointer type, so the field has its
                     // declared type in both cases.
                     return s.Page ? PageValue(s.Page)
                                   : Value::Nil(types::PointerTo(vornlib::Page::RecordType()));
                   })
          .Field("IsNamedParams", &ShortcodeWithPage::IsNamedParams)
          .Method("Get", &ShortcodeWithPage::Get)
          .Method("Ref", &ShortcodeWithPage::RefLink)
          .Method("RelRef", &ShortcodeWithPage::RelRefLink)
          .Method("Scratch", &ShortcodeWithPage::ScratchPad)
          .Build();
  return t;
}

// ---- rendering -------------------------------------------------------------------------

std::string renderShortcodeWithPage(const tpl::EngineTemplate& tmpl,
                                    const vorn::Ref<ShortcodeWithPage>& data) {
  std::string out;
  Value record = RecordPtr(data);
  // A failure goes to the log only; the caller cannot tell it from success by the returned text.
  if (Error err = tmpl.Execute(out, record); err) {
    notewarden::ERROR.Println("error processing shortcode", tmpl.Name(), "\n ERR:", err);
    notewarden::WARN.Println(record);
  }
  return out;
}

// Calls itself for each nested shortcode. The depth is bounded by extractShortcode, which refuses
// nesting beyond kMaxShortcodeDepth.
std::string renderShortcode(const shortcode& sc, const Page& p, tpl::Template* t) {
  tpl::EngineTemplate tmpl = getShortcodeTemplate(sc.name, t);
  if (!tmpl) {
    notewarden::ERROR.Printf("Unable to locate template for shortcode '%s' in page %s", sc.name,
                             baseFileName(p));
    return "";
  }
  auto data = MakeRef<ShortcodeWithPage>();
  data->Params = sc.params;
  // The record holds a Ref to a non-const Page, so const is cast away. The template works on the
  // page itself, not on a copy.
  data->Page = vorn::Ref<Page>(const_cast<Page*>(&p));
  // extractShortcodes gives a top-level shortcode without parameters an empty list, but a nested
  // one keeps them absent. The flag is false for both.
  if (!sc.params.IsAbsent()) data->IsNamedParams = sc.params.kind() == Kind::kMap;

  // Nested outputs are joined in place with the texts around them, so they need no placeholders
  // and pass through the parent's markup with the rest. Without inner elements, Inner keeps its
  // empty HTML default.
  if (!sc.inner.empty()) {
    std::string joined;
    for (const shortcodeElement& e : sc.inner) {
      if (const auto* text = std::get_if<std::string>(&e)) {
        joined += *text;
      } else {
        joined += renderShortcode(*std::get<std::shared_ptr<shortcode>>(e), p, t);
      }
    }
    if (sc.doMarkup) {
      std::string html = p.renderBytes(joined);
      const std::string kind = p.guessMarkupType();
      // The line feed is looked for in the text before markup. "Hello" rendered as
      // "<p>Hello</p>\n" becomes "Hello", while "Hello\n" keeps its paragraph.
      if ((kind == "unknown" || kind == "markdown") && joined.find('\n') == std::string::npos) {
        stripSingleParagraph(html);
      }
      data->Inner = Html(std::move(html));
    } else {
      data->Inner = Html(std::move(joined));
    }
  }
  return renderShortcodeWithPage(tmpl, data);
}

ExtractedShortcodes extractAndRenderShortcodes(std::string_view stringToParse, const Page& p,
                                               const std::shared_ptr<tpl::Template>& t) {
  extractedShortcodes extracted = extractShortcodes(stringToParse, p, t.get());
  ExtractedShortcodes out;
  if (extracted.err) notewarden::ERROR.Println(extracted.err.message());
  for (const auto& [key, sc] : extracted.shortcodes) {
    // Runs after an extraction error as well, because the content still holds the placeholders of
    // the shortcodes cut out before it. Templates run in the order of the content, although the
    // map sorts by key.
    out.rendered[key] = sc.err ? std::string() : renderShortcode(sc, p, t.get());
  }
  out.content = std::move(extracted.content);
  out.err = std::move(extracted.err);
  return out;
}

void Page::ProcessShortcodes(const std::shared_ptr<tpl::Template>& t) {
  const std::string raw = rawContent();
  if (raw.find("{{") == std::string::npos) {
    setContentShortCodes({});
    return;
  }
  ExtractedShortcodes r = extractAndRenderShortcodes(raw, *this, t);
  // The new body and the outputs belong together: the placeholders now in the body can only be
  // resolved through the map stored next.
  setRawContent(std::move(r.content));
  setContentShortCodes(std::move(r.rendered));
}

// ---- substitution ------------------------------------------------------------------------

Result<std::string> replaceShortcodeTokens(std::string_view source, std::string_view prefix,
                                           const std::map<std::string, std::string>& replacements) {
  // This comes before any scan, so an unclosed placeholder in source is no error when there is
  // nothing to replace.
  if (replacements.empty()) return {std::string(source), Error()};
  const std::string opening = "{@{@" + std::string(prefix);
  constexpr std::string_view kClosing = "@}@}";
  constexpr std::string_view kParagraphOpen = "<p>";
  constexpr std::string_view kParagraphClose = "</p>";

  std::string out;
  out.reserve(source.size());
  size_t copied = 0;  // source before this is in out
  size_t j = source.find(opening);
  while (j != std::string_view::npos) {
    const size_t closing = source.find(kClosing, j);
    if (closing == std::string_view::npos) {
      // What was built so far is dropped, so a caller that wants the text must still have source.
      return {"", Error("illegal state in content; shortcode token missing end delim")};
    }
    const size_t end = closing + kClosing.size();
    // j and end bound the placeholder used for the lookup; from and to bound what is taken out.
    // With prefix "X", "a<p>{@{@X-1@}@}</p>b" has j 4 and end 15, widened to from 1 and to 19,
    // which leaves "a", the output and "b".
    size_t from = j;
    size_t to = end;
    // A placeholder that forms its own paragraph takes the paragraph along.
    if (j >= kParagraphOpen.size() &&
        source.substr(j - kParagraphOpen.size(), kParagraphOpen.size()) == kParagraphOpen &&
        source.substr(end, kParagraphClose.size()) == kParagraphClose) {
      from -= kParagraphOpen.size();
      to += kParagraphClose.size();
    }
    // from cannot lie before copied: the text taken last ends in "@}@}" or "</p>", and neither can
    // overlap a following "<p>".
    out.append(source.substr(copied, from - copied));
    if (auto it = replacements.find(std::string(source.substr(j, end - j)));
        it != replacements.end()) {
      out += it->second;
    }
    copied = to;
    // The search goes on in source, not in out, so placeholder text inside a rendered output is
    // left as it is.
    j = source.find(opening, to);
  }
  out.append(source.substr(copied));
  return {std::move(out), Error()};
}

}  // namespace vorn::vornlib
