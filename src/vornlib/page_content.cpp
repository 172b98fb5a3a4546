// What a page's body becomes for its templates: the body rendered with the
// page's markup and renderer options, the summary, the plain text and its
// words, the counts, and the page rendered through a layout.
//
// The summary and the counts are set by the one task that converts the
// page and are published under the page's lock (storeSummary, storeCounts).
// The plain text and the renderer options are built once on first use under
// their guards; the plain text only once the conversion has set the
// content, so an early caller (a shortcode listing pages still being
// converted) does not fix a value made from the body before it was rendered.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/content_renderer.h"
#include "helpers/general.h"
#include "notewarden/notewarden.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"
#include "tpl/tpl.h"
#include "vornlib/internal.h"
#include "vornlib/page.h"
#include "vornlib/shortcodes.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {

namespace {

// The plain text of some rendered HTML.
std::string makePlain(const Value& content) {
  return helpers::StripHTML(content.IsAbsent() ? std::string_view()
                                               : std::string_view(content.AsString()));
}

List wordList(std::string_view plain) {
  List words(types::ListOfString());
  for (std::string_view w : unicode::FieldViews(plain)) words.push_back(Value::String(std::string(w)));
  return words;
}

std::string baseFileName(const Page& p) {
  return p.Source.File ? p.Source.File->BaseFileName() : "";
}

// The parts of s between the separators (one more than there are).
std::vector<std::string_view> splitAll(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

std::string_view trimBlankLines(std::string_view s) {
  constexpr std::string_view kCut = " \n\r";
  size_t first = s.find_first_not_of(kCut);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kCut) - first + 1);
}

}  // namespace

// ---- markup and renderer options ----------------------------------------------

std::string Page::guessMarkupType() const {
  if (!Markup.empty()) {
    std::string kind = helpers::GuessType(Markup);
    if (kind != "unknown") return kind;
  }
  return helpers::GuessType(Source.File ? Source.File->Extension() : "");
}

vorn::Ref<helpers::Scrivane> Page::getRenderingConfig() const {
  renderingConfigInit.Do([this] {
    // Params are stored under lower-cased keys, so this finds the key in
    // any letter case it was written in.
    const Value* param = Params.Find("scrivane");
    if ((!param || param->IsAbsent()) && Site) {
      renderingConfig_ = Site->renderingDefaults();
      return;
    }
    vorn::Ref<helpers::Scrivane> config = helpers::NewScrivane();
    std::vector<std::string> errors;
    if (param && !param->IsAbsent()) {
      auto [options, err] = tolv::ToStringMapE(*param);
      if (err) {
        errors.push_back(err.message());
      } else {
        errors = helpers::DecodeScrivane(options, *config);
      }
    }
    if (!errors.empty()) {
      notewarden::FATAL.Printf("Failed to get rendering config for %s:\n%s", baseFileName(*this),
                               joinLines(errors));
    }
    renderingConfig_ = std::move(config);
  });
  return renderingConfig_;
}

std::string Page::renderBytes(std::string_view content) const {
  helpers::RenderingContext ctx;
  ctx.Content = std::string(content);
  ctx.PageFmt = guessMarkupType();
  ctx.DocumentID = UniqueID();
  ctx.Config = getRenderingConfig();
  return helpers::RenderBytes(ctx);
}

std::string Page::renderContent(std::string_view content) const {
  helpers::RenderingContext ctx;
  ctx.Content = std::string(content);
  ctx.PageFmt = guessMarkupType();
  ctx.DocumentID = UniqueID();
  ctx.Config = getRenderingConfig();
  return helpers::RenderBytesWithTOC(ctx);
}

// ---- plain text --------------------------------------------------------------

// Before the conversion has set the content, the plain text is worked out
// from the content of the moment and not kept; afterwards it is made once.
std::string Page::Plain() const {
  if (!contentConverted()) return makePlain(Content());
  return plainText();
}

const std::string& Page::plainText() const {
  plainInit.Do([this] { plain_ = makePlain(Content()); });
  return plain_;
}

List Page::PlainWords() const {
  if (!contentConverted()) return wordList(makePlain(Content()));
  plainWordsInit.Do([this] { plainWords_ = wordList(plainText()); });
  return plainWords_;
}

// Calls f with the plain text: the kept one when a template has asked for
// it since the conversion, else one made from the content of the moment and
// let go afterwards (the summary and the counts need it once; keeping it for
// every page would hold a second copy of every body for the whole build).
template <typename F>
auto Page::withPlain(F&& f) const {
  if (contentConverted() && plainInit.done()) return f(std::string_view(plain_));
  const std::string plain = makePlain(Content());
  return f(std::string_view(plain));
}

// ---- summary and counts ------------------------------------------------------

void Page::setSummary() {
  const std::string raw = rawContent();
  if (raw.find(helpers::SummaryDivider) != std::string::npos) {
    std::vector<std::string_view> sections = splitAll(raw, helpers::SummaryDivider);
    // A short tail after the divider only counts when it holds something
    // besides blanks and line ends.
    bool truncated = true;
    if (sections[1].size() < 20) truncated = !trimBlankLines(sections[1]).empty();
    std::string summary = renderBytes(sections[0]);
    // The shortcodes of the summary part come back in place of their
    // placeholders; when that fails the summary keeps the placeholders.
    if (const auto shortcodes = contentShortCodes(); !shortcodes.empty()) {
      auto [replaced, err] =
          replaceShortcodeTokens(summary, kShortcodePlaceholderPrefix, shortcodes);
      if (err) {
        notewarden::FATAL.Printf("Failed to replace short code tokens in Summary for %s:\n%s",
                                 baseFileName(*this), err.message());
      } else {
        summary = std::move(replaced);
      }
    }
    storeSummary(std::move(summary), truncated);
    return;
  }

  withPlain([this](std::string_view plain) { summaryFromPlain(plain); });
}

void Page::summaryFromPlain(std::string_view plain) {
  // Only the words the summary can reach, and one more to tell whether it
  // leaves any out: by characters, no more than the limit plus one; by
  // sentences, up to the first sentence end past the limit.
  const size_t limit = static_cast<size_t>(std::max(0, helpers::SummaryLength));
  std::vector<std::string_view> words;
  bool sentence_ended = false;
  unicode::ForEachField(plain, [&](std::string_view w) {
    words.push_back(w);
    if (isCJKLanguage) return words.size() <= limit;
    if (sentence_ended) return false;  // the word after the sentence's end is in
    if (words.size() > limit) {
      sentence_ended = w.ends_with(".") || w.ends_with("?") || w.ends_with(".\"") || w.ends_with("!");
    }
    return true;
  });
  auto [summary, truncated] =
      isCJKLanguage ? helpers::TruncateWordsByRune(words, helpers::SummaryLength)
                    : helpers::TruncateWordsToWholeSentence(words, helpers::SummaryLength);
  storeSummary(std::move(summary), truncated);
}

void Page::analyzePage() {
  withPlain([this](std::string_view plain) { countsFromPlain(plain); });
}

void Page::countsFromPlain(std::string_view plain) {
  int64_t count = 0;
  if (isCJKLanguage) {
    // A word of single-byte characters counts once, any other word once per
    // character.
    unicode::ForEachField(plain, [&](std::string_view text) {
      const size_t runes = unicode::RuneCount(text);
      count += runes == text.size() ? 1 : static_cast<int64_t>(runes);
    });
  } else {
    unicode::ForEachField(plain, [&](std::string_view) { ++count; });
  }
  const int64_t fuzzy = (count + 100) / 100 * 100;
  const int64_t reading = isCJKLanguage ? (count + 500) / 501 : (count + 212) / 213;
  storeCounts(count, fuzzy, reading);
}

void Page::summarizeAndCount() {
  if (rawContent().find(helpers::SummaryDivider) != std::string::npos) {
    setSummary();
    analyzePage();
    return;
  }
  // One plain text for both.
  withPlain([this](std::string_view plain) {
    summaryFromPlain(plain);
    countsFromPlain(plain);
  });
}

// ---- rendering through a layout ----------------------------------------------

Value Page::Render(std::span<const Value> layout) const {
  std::vector<std::string> candidates;
  if (!layout.empty()) {
    // A layout named by the caller wins over the front-matter layout.
    candidates = vornlib::layouts(Type(), tolv::ToString(layout[0]));
  } else {
    candidates = layouts();
  }
  Value self = PageValue(vorn::Ref<Page>(const_cast<Page*>(this)));
  return tpl::ExecuteTemplateToHTML(self, candidates);
}

int64_t Page::lineNumRawContentStart() const {
  int64_t lines = 1;
  for (char c : frontmatter) lines += c == '\n';
  return lines;
}

}  // namespace vorn::vornlib
