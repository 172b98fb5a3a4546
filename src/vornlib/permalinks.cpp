// Permalink patterns: the check of a pattern, the token table and the
// expansion of a pattern for one page.
#include "vornlib/permalinks.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "helpers/url.h"
#include "platform/format/format.h"
#include "platform/time/time.h"

namespace vorn::vornlib {

const Error errPermalinkIllFormed = Error::Sentinel("permalink ill-formed");
const Error errPermalinkAttributeUnknown = Error::Sentinel("permalink attribute not recognised");

namespace {

// One token's value for a page; none of the table's functions fails, the
// error is there for the shape of the table.
using PageToPermaAttribute = std::function<Result<std::string>(const Page&, std::string_view)>;

Result<std::string> pageToPermalinkDate(const Page& p, std::string_view attr) {
  const Time& d = p.Date;
  std::string out;
  if (attr == "year") {
    out = std::to_string(d.year());
  } else if (attr == "month") {
    out = Sprintf("%02d", static_cast<int>(d.month()));
  } else if (attr == "monthname") {
    out = MonthName(d.month());
  } else if (attr == "day") {
    out = Sprintf("%02d", d.day());
  } else if (attr == "weekday") {
    out = std::to_string(static_cast<int>(d.weekday()));
  } else if (attr == "weekdayname") {
    out = WeekdayName(d.weekday());
  } else if (attr == "yearday") {
    out = std::to_string(d.year_day());
  }
  return {out, Error()};
}

Result<std::string> pageToPermalinkSection(const Page& p, std::string_view) {
  return {p.Section(), Error()};
}

Result<std::string> pageToPermalinkTitle(const Page& p, std::string_view) {
  return {helpers::URLize(p.Title), Error()};
}

Result<std::string> pageToPermalinkFilename(const Page& p, std::string_view) {
  return {helpers::URLize(p.Source.File ? p.Source.File->BaseFileName() : ""), Error()};
}

// The slug with one "-" trimmed at each end, in URL form; the title's
// value when there is no slug. Works on a copy: the page keeps its slug.
Result<std::string> pageToPermalinkSlugElseTitle(const Page& p, std::string_view attr) {
  std::string_view slug = p.URLPath.Slug;
  if (slug.empty()) return pageToPermalinkTitle(p, attr);
  if (!slug.empty() && slug.front() == '-') slug.remove_prefix(1);
  if (!slug.empty() && slug.back() == '-') slug.remove_suffix(1);
  return {helpers::URLize(slug), Error()};
}

// The token table, made once and only read afterwards.
const std::map<std::string, PageToPermaAttribute, std::less<>>& knownPermalinkAttributes() {
  static const auto* table = new std::map<std::string, PageToPermaAttribute, std::less<>>{
      {"year", pageToPermalinkDate},         {"month", pageToPermalinkDate},
      {"monthname", pageToPermalinkDate},    {"day", pageToPermalinkDate},
      {"weekday", pageToPermalinkDate},      {"weekdayname", pageToPermalinkDate},
      {"yearday", pageToPermalinkDate},      {"section", pageToPermalinkSection},
      {"title", pageToPermalinkTitle},       {"slug", pageToPermalinkSlugElseTitle},
      {"filename", pageToPermalinkFilename},
  };
  return *table;
}

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The tokens of a part, left to right: ":" and the longest run of word
// characters after it (the pattern ":\w+"). Each token is given as its
// offset and length, ":" included.
struct Token {
  size_t pos;
  size_t len;
};

std::vector<Token> tokensOf(std::string_view part) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < part.size()) {
    if (part[i] == ':' && i + 1 < part.size() && isWordChar(part[i + 1])) {
      size_t end = i + 1;
      while (end < part.size() && isWordChar(part[end])) ++end;
      out.push_back({i, end - i});
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::string_view> splitSlash(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = s.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, slash - start));
    start = slash + 1;
  }
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Error permalinkExpandError(std::string_view pattern, std::string_view section, const Error& err) {
  return Error::Wrap(Sprintf("error expanding %q section %q: %s", pattern, section, err.message()),
                     err);
}

}  // namespace

const Type* PathPatternType() {
  static const Type* t = Type::NewNamed(
      "vornlib.PathPattern", Kind::kString,
      {MakeMethod("Expand", [](const Value& self, Value page) -> Result<std::string> {
        Value pattern = self.kind() == Kind::kPointer ? self.Elem() : self;
        const Page* p = AsPage(page);
        if (!p) return {"", Error("Expand needs a page, got " + TypeName(page))};
        return Expand(pattern.kind() == Kind::kString ? pattern.AsString() : "", *p);
      })});
  return t;
}

const Type* PermalinkOverridesType() {
  static const Type* t = Type::NewNamed("vornlib.PermalinkOverrides", Kind::kMap, {},
                                        PathPatternType(), types::String());
  return t;
}

bool validate(std::string_view pattern) {
  // An empty pattern has no leading character to drop and nothing to give
  // a page; it is ill-formed.
  if (pattern.empty()) return false;
  const auto& known = knownPermalinkAttributes();
  bool bail = false;
  for (std::string_view part : splitSlash(pattern.substr(1))) {
    if (bail) return false;
    if (part.empty()) {
      bail = true;
      continue;
    }
    for (const Token& tok : tokensOf(part)) {
      if (known.find(lower(part.substr(tok.pos + 1, tok.len - 1))) == known.end()) return false;
    }
  }
  return true;
}

Result<std::string> Expand(std::string_view pattern, const Page& page) {
  if (!validate(pattern)) {
    return {"", permalinkExpandError(pattern, "<all>", errPermalinkIllFormed)};
  }
  const auto& known = knownPermalinkAttributes();
  std::string out;
  std::vector<std::string_view> parts = splitSlash(pattern);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    std::string_view part = parts[i];
    // Tokens are replaced by their values from left to right; the text
    // between them is kept as written.
    size_t copied = 0;
    for (const Token& tok : tokensOf(part)) {
      std::string_view name = part.substr(tok.pos + 1, tok.len - 1);
      auto it = known.find(name);
      if (it == known.end()) {
        return {"", permalinkExpandError(pattern, std::to_string(i), errPermalinkAttributeUnknown)};
      }
      auto [value, err] = it->second(page, name);
      if (err) return {"", permalinkExpandError(pattern, std::to_string(i), err)};
      out.append(part.substr(copied, tok.pos - copied));
      out += value;
      copied = tok.pos + tok.len;
    }
    out.append(part.substr(copied));
  }
  return {out, Error()};
}

}  // namespace vorn::vornlib
