// Splitting a content file into front matter and body (ReadFrom).
#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "parser/parser.h"
#include "platform/unicode/unicode.h"

namespace vorn::parser {

namespace {

// A reader with look-ahead and one rune of put-back over a helpers::Reader.
// The first error the source returns is kept and handed out once the
// buffered bytes run short.
class BufReader {
 public:
  explicit BufReader(helpers::Reader& r) : r_(r) {}

  // Up to n bytes ahead without consuming them; with fewer than n, the
  // error that stopped the reading (end of input included).
  std::pair<std::string_view, Error> Peek(size_t n) {
    Fill(n);
    std::string_view ahead = Available().substr(0, n);
    return {ahead, ahead.size() < n ? err_ : Error()};
  }

  Result<char> ReadByte() {
    Fill(1);
    if (Available().empty()) return {0, err_};
    last_rune_width_ = 0;
    return {buf_[pos_++], Error()};
  }

  Result<char32_t> ReadRune() {
    Fill(unicode::kUTFMax);
    if (Available().empty()) return {0, err_};
    unicode::Decoded d = unicode::DecodeRune(Available());
    pos_ += static_cast<size_t>(d.width);
    last_rune_width_ = d.width;
    return {d.rune, Error()};
  }

  // Puts back the rune the last ReadRune took.
  void UnreadRune() {
    pos_ -= static_cast<size_t>(last_rune_width_);
    last_rune_width_ = 0;
  }

  void Discard(size_t n) { pos_ += std::min(n, Available().size()); }

  // Everything left; a read error other than the end of input is returned.
  Result<std::string> ReadRest() {
    Fill(static_cast<size_t>(-1));
    std::string rest(Available());
    pos_ = buf_.size();
    if (err_ && !helpers::IsEOF(err_)) return {rest, err_};
    return {rest, Error()};
  }

 private:
  std::string_view Available() const { return std::string_view(buf_).substr(pos_); }

  void Fill(size_t n) {
    int empty_reads = 0;
    char chunk[4096];
    while (buf_.size() - pos_ < n && !err_) {
      auto [got, err] = r_.Read(chunk);
      buf_.append(chunk, got);
      if (err) {
        err_ = err;
      } else if (got == 0 && ++empty_reads >= helpers::kMaxEmptyReads) {
        err_ = helpers::ErrNoProgress();
      } else if (got > 0) {
        empty_reads = 0;
      }
    }
  }

  helpers::Reader& r_;
  std::string buf_;
  size_t pos_ = 0;
  int last_rune_width_ = 0;
  Error err_;
};

class page final : public Page {
 public:
  page(bool render, std::string frontmatter, std::string content)
      : render_(render), frontmatter_(std::move(frontmatter)), content_(std::move(content)) {}

  const std::string& Content() const override { return content_; }
  const std::string& FrontMatter() const override { return frontmatter_; }
  bool IsRenderable() const override { return render_; }

  Result<Value> Metadata() const override {
    if (frontmatter_.empty()) return {Value(), Error()};
    std::optional<FrontmatterType> kind = DetectFrontMatter(frontmatter_[0]);
    if (!kind) return {Value(), Error()};
    return kind->Parse(frontmatter_);
  }

 private:
  bool render_;
  std::string frontmatter_;
  std::string content_;
};

// The first line of a front matter: "---" or "+++" with optional white
// space and a line feed, or "{".
const RE2& delims() {
  static const RE2* const re = [] {
    std::string pattern = "^(";
    pattern += RE2::QuoteMeta("---") + "\\s*\\n|";
    pattern += RE2::QuoteMeta("+++") + "\\s*\\n|";
    pattern += RE2::QuoteMeta("{");
    pattern += ")";
    return new RE2(pattern);
  }();
  return *re;
}

Error IgnoreEOF(const Error& err) { return helpers::IsEOF(err) ? Error() : err; }

Error chompWhitespace(BufReader& r) {
  for (;;) {
    auto [c, err] = r.ReadRune();
    if (err) return IgnoreEOF(err);
    if (!unicode::IsSpace(c)) {
      r.UnreadRune();
      return Error();
    }
  }
}

bool HasSuffix(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// An opening comment line ("<!--" without its "--->" on the same line) is
// consumed with the white space after it.
Error chompFrontmatterStartComment(BufReader& r) {
  auto [candidate, err] = r.Peek(32);
  if (err) return IgnoreEOF(err);
  if (candidate.substr(0, 4) != "<!--") return Error();
  size_t line_end = candidate.find('\n');
  if (line_end == std::string_view::npos) return Error();
  std::string_view line = candidate.substr(0, line_end);
  if (HasSuffix(line, "\r")) line.remove_suffix(1);
  if (line.find("-->") != std::string_view::npos) return Error();
  r.Discard(line.size());
  return chompWhitespace(r);
}

// A closing comment line ("-->" without an opening "<!--") after the front
// matter is consumed with the white space after it.
Error chompFrontmatterEndComment(BufReader& r) {
  auto [candidate, err] = r.Peek(32);
  if (err) return IgnoreEOF(err);
  size_t line_end = candidate.find('\n');
  if (line_end == std::string_view::npos) return Error();
  std::string_view line = candidate.substr(0, line_end);
  if (HasSuffix(line, "\r")) line.remove_suffix(1);
  if (line.find("<!--") != std::string_view::npos || !HasSuffix(line, "-->")) return Error();
  r.Discard(line_end);
  return chompWhitespace(r);
}

Result<std::string> peekLine(BufReader& r) {
  auto [ahead, err] = r.Peek(5);
  if (err) return {"", IgnoreEOF(err)};
  size_t lf = ahead.find('\n');
  if (lf != std::string_view::npos) return {std::string(ahead.substr(0, lf + 1)), Error()};
  return {std::string(ahead), Error()};
}

bool shouldRender(std::string_view line) { return !line.empty() && line[0] != '<'; }

bool isFrontMatterDelim(std::string_view line) { return RE2::PartialMatch(line, delims()); }

std::pair<std::string, std::string> determineDelims(std::string_view line) {
  switch (line[0]) {
    case '{':
      return {"{", "}"};
    case '-':
      return {"---", "---"};
    default:
      return {"+++", "+++"};
  }
}

Error ReadFailure(size_t pos, const Error& err) {
  return Error::Wrap(
      "unable to read frontmatter at filepos " + std::to_string(pos) + ": " + err.message(), err);
}

Error DelimiterLineError(size_t pos) {
  return Error(
      "frontmatter delimiter must be followed by CR+LF or LF but those can't be found "
      "at filepos " +
      std::to_string(pos));
}

Result<std::string> extractFrontMatterDelims(BufReader& r, std::string_view left,
                                             std::string_view right) {
  std::string buf;
  const bool same_delim = left == right;
  int level = 0;
  // JSON: braces inside a text value do not count.
  bool in_string = false;
  bool escaped = false;
  for (size_t i = 0; i + 1 < left.size(); ++i) {
    auto [c, err] = r.ReadByte();
    if (err) return {"", ReadFailure(buf.size(), err)};
    buf.push_back(c);
  }
  for (;;) {
    auto [c, err] = r.ReadByte();
    if (err) return {"", ReadFailure(buf.size(), err)};
    buf.push_back(c);
    if (same_delim) {
      bool at_line_start = buf.size() == left.size() || buf[buf.size() - left.size() - 1] == '\n';
      if (c == left.back() && HasSuffix(buf, left) && at_line_start) {
        // The rest of the delimiter's line: blanks, then LF or CR LF.
        for (;;) {
          auto [next, next_err] = r.ReadByte();
          if (next_err) {
            // A closing delimiter may end the input.
            if (!helpers::IsEOF(next_err) || level != 1) {
              return {"", ReadFailure(buf.size(), next_err)};
            }
            break;
          }
          if (next == ' ') continue;
          if (next == '\n') {
            buf.push_back(next);
            break;
          }
          if (next != '\r') return {"", DelimiterLineError(buf.size())};
          buf.push_back(next);
          auto [lf, lf_err] = r.ReadByte();
          if (lf_err) return {"", ReadFailure(buf.size(), lf_err)};
          if (lf != '\n') return {"", DelimiterLineError(buf.size())};
          buf.push_back(lf);
          break;
        }
        level = level == 0 ? 1 : 0;
      }
    } else if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == left.back()) {
      ++level;
    } else if (c == right.back()) {
      --level;
    }
    if (level == 0) break;
  }
  if (Error err = chompWhitespace(r)) return {"", err};
  if (Error err = chompFrontmatterEndComment(r)) return {"", err};
  return {buf, Error()};
}

}  // namespace

Result<std::unique_ptr<Page>> ReadFrom(helpers::Reader& reader) {
  BufReader r(reader);
  if (Error err = chompWhitespace(r)) return {nullptr, err};
  if (Error err = chompFrontmatterStartComment(r)) return {nullptr, err};
  auto [first_line, peek_err] = peekLine(r);
  if (peek_err) return {nullptr, peek_err};

  bool render = shouldRender(first_line);
  std::string front;
  if (render && isFrontMatterDelim(first_line)) {
    auto [left, right] = determineDelims(first_line);
    auto [fm, err] = extractFrontMatterDelims(r, left, right);
    if (err) return {nullptr, err};
    front = std::move(fm);
  }
  auto [body, err] = r.ReadRest();
  if (err) return {nullptr, err};
  return {std::make_unique<page>(render, std::move(front), std::move(body)), Error()};
}

}  // namespace vorn::parser
