// The properties reader: logical lines (continued by a trailing odd run of
// backslashes), "#" and "!" comments, key and value split at the first
// unescaped "=", ":" or blank, and the backslash escapes.
#include <string>

#include "platform/codec/codec.h"
#include "platform/codec/internal.h"
#include "platform/unicode/unicode.h"

namespace vorn {

namespace {

constexpr std::string_view kFormat = "properties";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\f'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One logical line, with the line number where it starts.
struct LogicalLine {
  std::string text;
  int line;
};

class Lines {
 public:
  explicit Lines(std::string_view data) : data_(data) {}

  // The next natural line without its end, or false at the end of input.
  bool NextNatural(std::string_view* out) {
    if (pos_ >= data_.size()) return false;
    size_t end = data_.find_first_of("\r\n", pos_);
    if (end == std::string_view::npos) {
      *out = data_.substr(pos_);
      pos_ = data_.size();
    } else {
      *out = data_.substr(pos_, end - pos_);
      pos_ = end + 1;
      if (data_[end] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
    ++line_;
    return true;
  }

  bool Next(LogicalLine* out) {
    std::string_view natural;
    for (;;) {
      if (!NextNatural(&natural)) return false;
      size_t first = 0;
      while (first < natural.size() && IsSpace(natural[first])) ++first;
      if (first == natural.size()) continue;                         // blank
      if (natural[first] == '#' || natural[first] == '!') continue;  // comment
      natural.remove_prefix(first);
      break;
    }
    out->line = line_;
    out->text.clear();
    for (;;) {
      size_t backslashes = 0;
      while (backslashes < natural.size() && natural[natural.size() - 1 - backslashes] == '\\') {
        ++backslashes;
      }
      if (backslashes % 2 == 0) {
        out->text += natural;
        return true;
      }
      out->text += natural.substr(0, natural.size() - 1);
      if (!NextNatural(&natural)) return true;  // continued at the end: nothing follows
      size_t first = 0;
      while (first < natural.size() && IsSpace(natural[first])) ++first;
      natural.remove_prefix(first);
    }
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  int line_ = 0;
};

// Reads an escaped run of s from *i up to an unescaped stop character (for
// keys: separators and blanks; for values: none).
Error Unescape(std::string_view s, size_t* i, bool is_key, int line, std::string* out) {
  while (*i < s.size()) {
    char c = s[*i];
    if (is_key && (c == '=' || c == ':' || IsSpace(c))) return Error();
    ++*i;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (*i >= s.size()) return Error();  // a lone backslash at the very end
    char e = s[(*i)++];
    switch (e) {
      case 't':
        *out += '\t';
        break;
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case 'f':
        *out += '\f';
        break;
      case 'u': {
        char32_t r = 0;
        for (int k = 0; k < 4; ++k) {
          int h = *i < s.size() ? HexValue(s[*i]) : -1;
          if (h < 0) {
            return codec_internal::SyntaxError(kFormat, line, 0, "malformed \\uXXXX escape");
          }
          r = r * 16 + static_cast<char32_t>(h);
          ++*i;
        }
        // A UTF-16 surrogate pair written as two escapes is one character.
        if (r >= 0xD800 && r < 0xDC00 && *i + 6 <= s.size() && s[*i] == '\\' && s[*i + 1] == 'u') {
          char32_t lo = 0;
          bool ok = true;
          for (int k = 0; k < 4; ++k) {
            int h = HexValue(s[*i + 2 + static_cast<size_t>(k)]);
            if (h < 0) ok = false;
            lo = lo * 16 + static_cast<char32_t>(h < 0 ? 0 : h);
          }
          if (ok && lo >= 0xDC00 && lo < 0xE000) {
            r = 0x10000 + ((r - 0xD800) << 10) + (lo - 0xDC00);
            *i += 6;
          }
        }
        unicode::AppendRune(*out, r);  // a lone surrogate becomes U+FFFD
        break;
      }
      default:
        *out += e;  // \\, \=, \:, \#, \! and a backslash before anything else
    }
  }
  return Error();
}

}  // namespace

Result<Map> DecodeProperties(std::string_view data) {
  Map m(types::MapStringAny());
  Lines lines(data);
  LogicalLine ll;
  while (lines.Next(&ll)) {
    std::string_view s = ll.text;
    size_t i = 0;
    std::string key;
    if (Error err = Unescape(s, &i, true, ll.line, &key)) return {m, err};
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '=' || s[i] == ':')) ++i;
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::string value;
    if (Error err = Unescape(s, &i, false, ll.line, &value)) return {m, err};
    m.Set(key, Value::String(std::move(value)));
  }
  return {m, Error()};
}

}  // namespace vorn
