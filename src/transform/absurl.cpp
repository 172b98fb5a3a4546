// The absolute-URL rewriter. It makes root-relative links in src=, href=
// and srcset= attributes start with the URL prefix instead of "/", without
// parsing the HTML: one pass over the bytes, looking for an attribute
// prefix right after a blank, copying the runs of unchanged text between
// the spots it rewrites.
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/unicode/unicode.h"
#include "transform/transform.h"

namespace vorn::transform {
namespace {

// An opening quote followed by "/", and the quote alone.
struct absURLMatcher {
  std::string_view match;
  std::string_view quote;
};

struct absURLReplacer {
  std::array<absURLMatcher, 2> htmlMatchers;
  // Inside the escaped HTML of feeds the quotes are entities.
  std::array<absURLMatcher, 2> xmlMatchers;
};

constexpr absURLReplacer ar{
    {{{"\"/", "\""}, {"'/", "'"}}},
    {{{"&#34;/", "&#34;"}, {"&#39;/", "&#39;"}}},
};

// How far the closing quote of a srcset value is looked for.
constexpr size_t kMaxSrcsetLen = 2000;

bool isASCIISpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The byte length of the white-space character at the front of s, 0 when
// s does not begin with one.
size_t spaceWidth(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return isASCIISpace(s[0]) ? 1 : 0;
  unicode::Decoded d = unicode::DecodeRune(s);
  return d.rune != unicode::kRuneError && unicode::IsSpace(d.rune) ? static_cast<size_t>(d.width)
                                                                   : 0;
}

// The scanner of one rewrite.
class absurllexer {
 public:
  absurllexer(std::string_view content, contentTransformer& w, std::string_view path,
              std::span<const absURLMatcher> matchers)
      : content_(content), w_(w), path_(path), matchers_(matchers) {}

  void replace();

  // Run with pos_ just after the "=" of a recognised prefix.
  void checkCandidateBase();
  void checkCandidateSrcset();

 private:
  // Whether the match at pos_ is followed by a link to rewrite: not by the
  // end of the content, and not by a second "/" (a protocol-relative link).
  bool linkFollows(const absURLMatcher& m) const;
  // Writes the input from start_ up to pos_.
  void writePending() { w_.Write(content_.substr(start_, pos_ - start_)); }
  void writeSrcsetFields(std::string_view value);

  std::string_view content_;
  contentTransformer& w_;
  std::string_view path_;
  std::span<const absURLMatcher> matchers_;
  size_t pos_ = 0;    // the next unread byte
  size_t start_ = 0;  // the first byte not yet written
};

struct prefix {
  std::string_view text;
  void (absurllexer::*check)();
};

constexpr std::array<prefix, 3> prefixes{{
    {"src=", &absurllexer::checkCandidateBase},
    {"href=", &absurllexer::checkCandidateBase},
    {"srcset=", &absurllexer::checkCandidateSrcset},
}};

// A prefix counts only when it follows a blank directly and is spelled
// exactly: a tab or a line break before it, a blank before its "=" or
// capitals hide it. No prefix starts with another one's complete text, and
// every byte of a multi-byte character differs from the prefixes' ASCII,
// so looking at the bytes after each blank is all the matching there is.
void absurllexer::replace() {
  const char* data = content_.data();
  while (pos_ < content_.size()) {
    const void* blank = std::memchr(data + pos_, ' ', content_.size() - pos_);
    if (blank == nullptr) break;
    pos_ = static_cast<size_t>(static_cast<const char*>(blank) - data) + 1;
    // Most blanks are between words: the first letter of src=, srcset= and
    // href= settles them.
    if (pos_ == content_.size() || (data[pos_] != 's' && data[pos_] != 'h')) continue;
    std::string_view rest = content_.substr(pos_);
    for (const prefix& p : prefixes) {
      if (rest.starts_with(p.text)) {
        pos_ += p.text.size();
        (this->*p.check)();
        break;
      }
    }
  }
  w_.Write(content_.substr(start_));
}

bool absurllexer::linkFollows(const absURLMatcher& m) const {
  size_t after = pos_ + m.match.size();
  return after < content_.size() && content_[after] != '/';
}

void absurllexer::checkCandidateBase() {
  for (const absURLMatcher& m : matchers_) {
    std::string_view rest = content_.substr(pos_);
    if (!rest.starts_with(m.match)) continue;
    if (!linkFollows(m)) return;
    writePending();
    pos_ += m.match.size();
    // The quote and the prefix stand for the quote and the "/".
    w_.Write(m.quote);
    w_.Write(path_);
    start_ = pos_;
  }
}

void absurllexer::checkCandidateSrcset() {
  for (const absURLMatcher& m : matchers_) {
    std::string_view rest = content_.substr(pos_);
    if (!rest.starts_with(m.match)) continue;
    if (!linkFollows(m)) return;
    // The closing quote, looked for from one byte after the opening one,
    // no further than kMaxSrcsetLen bytes on.
    size_t from = pos_ + 1;
    size_t end = content_.substr(from, kMaxSrcsetLen + m.quote.size()).find(m.quote);
    if (end == std::string_view::npos) return;
    size_t value_start = pos_ + m.quote.size();
    size_t close = from + end;
    writePending();
    w_.Write(m.quote);
    writeSrcsetFields(content_.substr(value_start, close - value_start));
    w_.Write(m.quote);
    pos_ = close + m.quote.size();
    start_ = pos_;
  }
}

// The fields of a srcset value, one blank between two: a field that begins
// with a single "/" gets the prefix in its place; descriptors, other links
// and "//" links stay as they are.
void absurllexer::writeSrcsetFields(std::string_view value) {
  size_t i = 0;
  bool first = true;
  while (i < value.size()) {
    if (size_t sw = spaceWidth(value.substr(i)); sw > 0) {
      i += sw;
      continue;
    }
    size_t field_start = i;
    while (i < value.size() && spaceWidth(value.substr(i)) == 0) {
      i += static_cast<unsigned char>(value[i]) < 0x80
               ? 1
               : static_cast<size_t>(unicode::DecodeRune(value.substr(i)).width);
    }
    std::string_view field = value.substr(field_start, i - field_start);
    if (!first) w_.Write(" ");
    first = false;
    if (field[0] == '/' && !(field.size() > 1 && field[1] == '/')) {
      w_.Write(path_);
      w_.Write(field.substr(1));
    } else {
      w_.Write(field);
    }
  }
}

void doReplace(contentTransformer& ct, std::span<const absURLMatcher> matchers) {
  absurllexer lexer(ct.Content(), ct, ct.Path(), matchers);
  lexer.replace();
}

void replaceInHTML(contentTransformer& ct) { doReplace(ct, ar.htmlMatchers); }
void replaceInXML(contentTransformer& ct) { doReplace(ct, ar.xmlMatchers); }

}  // namespace

void AbsURL(contentTransformer& ct) { replaceInHTML(ct); }
void AbsURLInXML(contentTransformer& ct) { replaceInXML(ct); }

}  // namespace vorn::transform
