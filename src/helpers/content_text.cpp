// Work on rendered HTML and on word lists: the table of contents, plain
// text, the summary divider and the word-limited summaries.
#include <array>

#include "helpers/content_renderer.h"
#include "platform/unicode/unicode.h"

namespace vorn::helpers {
namespace {

constexpr std::string_view kTocOpen = "<nav>\n<ul>";
constexpr std::string_view kTocClose = "</ul>\n</nav>";
constexpr std::string_view kTocLink = "<li><a href=\"#";
constexpr size_t kTocLinkWindow = 70;
constexpr std::string_view kEmptyNav = "<nav>\n</nav>\n\n";

std::string RemoveAll(std::string_view in, std::string_view what) {
  std::string out;
  out.reserve(in.size());
  size_t from = 0;
  while (true) {
    size_t at = in.find(what, from);
    if (at == std::string_view::npos) break;
    out.append(in.substr(from, at - from));
    from = at + what.size();
  }
  out.append(in.substr(from));
  return out;
}

std::string Join(std::span<const std::string_view> words, size_t count) {
  std::string out;
  size_t total = 0;
  for (size_t i = 0; i < count && i < words.size(); ++i) total += words[i].size() + 1;
  out.reserve(total);
  for (size_t i = 0; i < count && i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  return out;
}

// The replacement pairs of StripHTML, tried at each position in this order.
struct Replacement {
  std::string_view from;
  std::string_view to;
};
constexpr std::array<Replacement, 4> kStripReplacements = {{
    {"\n", " "},
    {"</p>", "\n"},
    {"<br>", "\n"},
    {"<br />", "\n"},
}};

}  // namespace

std::pair<std::string, std::string> ExtractTOC(std::string_view content) {
  size_t open = content.find(kTocOpen);
  if (open == std::string_view::npos) return {StripEmptyNav(content), std::string()};
  if (content.substr(open, kTocLinkWindow).find(kTocLink) == std::string_view::npos) {
    return {std::string(content), std::string()};
  }
  size_t close = content.find(kTocClose, open);
  // An opening without its end: nothing is cut, so nothing is lost.
  if (close == std::string_view::npos) return {std::string(content), std::string()};
  size_t end = close + kTocClose.size();
  std::string toc = "<nav id=\"TableOfContents\">\n<ul>";
  toc.append(content.substr(open + kTocOpen.size(), end - open - kTocOpen.size()));
  std::string rest(content.substr(0, open));
  rest.append(content.substr(end));
  return {std::move(rest), std::move(toc)};
}

std::string StripEmptyNav(std::string_view in) { return RemoveAll(in, kEmptyNav); }

std::string RemoveSummaryDivider(std::string_view content) {
  return RemoveAll(content, SummaryDivider);
}

// One pass doing what two would: line feeds become blanks and paragraph
// ends and <br> line feeds, then what lies between a "<" and the next ">"
// goes (the replacements hold neither, so they can be made on the way).
namespace {
// Where the next line feed, "<" or ">" is from i on, or the end.
size_t nextStripStop(std::string_view s, size_t i) {
  while (i < s.size() && s[i] != '\n' && s[i] != '<' && s[i] != '>') ++i;
  return i;
}
}  // namespace

std::string StripHTML(std::string_view s) {
  if (s.find_first_of("<>") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  bool in_tag = false;
  size_t i = 0;
  while (i < s.size()) {
    if (!in_tag) {
      // A run of plain text up to the next character that matters.
      const size_t stop = nextStripStop(s, i);
      out.append(s.substr(i, stop - i));
      i = stop;
      if (i == s.size()) break;
    }
    const char c = s[i];
    if (c == '\n') {
      if (!in_tag) out += ' ';
      ++i;
      continue;
    }
    if (c == '<') {
      bool replaced = false;
      for (const Replacement& r : kStripReplacements) {
        if (r.from.front() == '<' && s.substr(i, r.from.size()) == r.from) {
          if (!in_tag) out.append(r.to);
          i += r.from.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
      in_tag = true;
      ++i;
      continue;
    }
    if (c == '>') {
      in_tag = false;
      ++i;
      continue;
    }
    // Inside a tag: skip to the next character that matters.
    i = nextStripStop(s, i);
  }
  return out;
}

std::pair<std::string, bool> TruncateWordsByRune(std::span<const std::string_view> words, int max) {
  int count = 0;
  for (size_t index = 0; index < words.size(); ++index) {
    if (count >= max) return {Join(words, index), true};
    std::string_view word = words[index];
    int runes = static_cast<int>(unicode::RuneCount(word));
    if (static_cast<size_t>(runes) == word.size()) {
      ++count;
    } else if (count + runes < max) {
      count += runes;
    } else {
      size_t at = 0;
      while (at < word.size()) {
        if (count >= max) {
          std::string out = Join(words, index);
          if (!out.empty()) out += ' ';
          out.append(word.substr(0, at));
          return {std::move(out), true};
        }
        at += static_cast<size_t>(unicode::DecodeRune(word.substr(at)).width);
        ++count;
      }
    }
  }
  return {Join(words, words.size()), false};
}

std::pair<std::string, bool> TruncateWordsToWholeSentence(std::span<const std::string_view> words,
                                                          int max) {
  size_t limit = max < 0 ? 0 : static_cast<size_t>(max);
  if (words.size() <= limit) return {Join(words, words.size()), false};
  for (size_t i = limit; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (w.ends_with(".") || w.ends_with("?") || w.ends_with(".\"") || w.ends_with("!")) {
      size_t upper = i + 1;
      return {Join(words, upper), upper < words.size()};
    }
  }
  return {Join(words, limit), true};
}

std::pair<std::string, bool> TruncateWordsByRune(const std::vector<std::string>& words, int max) {
  const std::vector<std::string_view> views(words.begin(), words.end());
  return TruncateWordsByRune(std::span<const std::string_view>(views), max);
}

std::pair<std::string, bool> TruncateWordsToWholeSentence(const std::vector<std::string>& words,
                                                          int max) {
  const std::vector<std::string_view> views(words.begin(), words.end());
  return TruncateWordsToWholeSentence(std::span<const std::string_view>(views), max);
}

}  // namespace vorn::helpers
