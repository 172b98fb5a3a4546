// The quoting notation: writing texts and characters in double or single
// quotes with backslash escapes, the back-quote test, and reading quoted
// literals back.
#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn {

namespace {

// Writes text as quoted literals and reads such literals back. Writing goes through
// AppendQuotedWith, which splits the text into characters and hands those that aren't plain ASCII
// to AppendEscapedRune. Reading goes through Unquote, which strips the delimiters and then takes
// one character or escape at a time from UnquoteChar, using the returned tail as the next input.
// Bytes that aren't UTF-8 are written as \x escapes, which the reader turns back into single
// bytes, so they survive the round trip. No state is kept between calls.
constexpr char kHex[] = "0123456789abcdef";

bool IsPrintRune(char32_t r) {
  // ASCII is decided here without a table lookup; DEL (0x7F) counts as not printable.
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  return unicode::IsPrint(r);
}

// Writes exactly digits hex digits, highest first and padded with zeros: 0xA with 2 digits gives
// "0a".
void AppendHex(std::string& out, uint32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHex[(v >> shift) & 0xF]);
}

void AppendEscapedRune(std::string& out, char32_t r, char quote, bool ascii_only) {
  // The delimiter and the backslash come first because both are printable and would otherwise be
  // copied bare, ending the literal early or starting an escape. Only the quote in use is escaped,
  // so ' stays as it is inside double quotes.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(r));
    return;
  }
  if (ascii_only) {
    if (r < 0x80 && IsPrintRune(r)) {
      out.push_back(static_cast<char>(r));
      return;
    }
  } else if (IsPrintRune(r)) {
    unicode::AppendRune(out, r);
    return;
  }
  switch (r) {
    case '\a':
      out.append("\\a");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\f':
      out.append("\\f");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\v':
      out.append("\\v");
      return;
    default:
      break;
  }
  if (r < ' ') {
    out.append("\\x");
    AppendHex(out, r, 2);
  } else if (r > unicode::kMaxRune) {
    out.append("\\u");
    AppendHex(out, unicode::kRuneError, 4);
  } else if (r < 0x10000) {
    out.append("\\u");
    AppendHex(out, r, 4);
  } else {
    out.append("\\U");
    AppendHex(out, r, 8);
  }
}

void AppendQuotedWith(std::string& out, std::string_view s, char quote, bool ascii_only) {
  out.push_back(quote);
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c >= 0x20 && c < 0x7F && c != static_cast<unsigned char>(quote) && c != '\\') {
        out.push_back(static_cast<char>(c));  // the common case
      } else {
        AppendEscapedRune(out, c, quote, ascii_only);
      }
      ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeRune(s.substr(i));
    // A lead byte of 0x80 or more needs at least two bytes in UTF-8, so width 1 marks a byte that
    // doesn't decode. Writing the byte itself, and not the replacement character, keeps its value.
    if (d.width == 1) {  // not UTF-8: the byte in hex
      out.append("\\x");
      AppendHex(out, c, 2);
      ++i;
      continue;
    }
    AppendEscapedRune(out, d.rune, quote, ascii_only);
    i += static_cast<size_t>(d.width);
  }
  out.push_back(quote);
}

// Accepts both letter cases and returns -1 for anything else, which callers must test before using
// the result.
int Unhex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Error SyntaxError() { return Error("invalid syntax", ErrorCode::kInvalid); }

}  // namespace

void AppendQuote(std::string& out, std::string_view s, bool ascii_only) {
  AppendQuotedWith(out, s, '"', ascii_only);
}

std::string Quote(std::string_view s, bool ascii_only) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendQuote(out, s, ascii_only);
  return out;
}

void AppendQuoteRune(std::string& out, int32_t r, bool ascii_only) {
  char32_t c = static_cast<char32_t>(r);
  // The value is replaced before quoting, so -1 or a surrogate gives the same literal as U+FFFD.
  if (r < 0 || !unicode::ValidRune(c)) c = unicode::kRuneError;
  out.push_back('\'');
  AppendEscapedRune(out, c, '\'', ascii_only);
  out.push_back('\'');
}

std::string QuoteRune(int32_t r, bool ascii_only) {
  std::string out;
  AppendQuoteRune(out, r, ascii_only);
  return out;
}

bool CanBackquote(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      // Text between back quotes has no escapes, so whatever can't stand there literally rules the
      // form out. An empty text passes.
      if ((c < ' ' && c != '\t') || c == '`' || c == 0x7F) return false;
      ++i;
      continue;
    }
    unicode::Decoded d = unicode::DecodeRune(s.substr(i));
    if (d.width == 1) return false;      // not UTF-8
    if (d.rune == 0xFEFF) return false;  // invisible, would be lost
    i += static_cast<size_t>(d.width);
  }
  return true;
}

// On success tail is what follows the character consumed, so a caller can loop by passing it back
// in. On an error the other fields are not meaningful.
Result<UnquotedChar> UnquoteChar(std::string_view s, char quote) {
  UnquotedChar r;
  if (s.empty()) return {r, SyntaxError()};
  unsigned char c = static_cast<unsigned char>(s[0]);
  // The bare delimiter is refused only for the two real quote characters; with any other value of
  // quote, both may appear unescaped.
  if (c == static_cast<unsigned char>(quote) && (quote == '\'' || quote == '"')) {
    return {r, SyntaxError()};
  }
  if (c >= 0x80) {
    unicode::Decoded d = unicode::DecodeRune(s);
    r.value = d.rune;
    r.multibyte = true;
    r.tail = s.substr(static_cast<size_t>(d.width));
    return {r, Error()};
  }
  if (c != '\\') {
    r.value = c;
    r.tail = s.substr(1);
    return {r, Error()};
  }
  if (s.size() < 2) return {r, SyntaxError()};
  char e = s[1];
  s.remove_prefix(2);
  switch (e) {
    case 'a':
      r.value = '\a';
      break;
    case 'b':
      r.value = '\b';
      break;
    case 'f':
      r.value = '\f';
      break;
    case 'n':
      r.value = '\n';
      break;
    case 'r':
      r.value = '\r';
      break;
    case 't':
      r.value = '\t';
      break;
    case 'v':
      r.value = '\v';
      break;
    case 'x':
    case 'u':
    case 'U': {
      size_t n = e == 'x' ? 2 : e == 'u' ? 4 : 8;
      if (s.size() < n) return {r, SyntaxError()};
      uint32_t v = 0;
      for (size_t j = 0; j < n; ++j) {
        int x = Unhex(s[j]);
        if (x < 0) return {r, SyntaxError()};
        v = v << 4 | static_cast<uint32_t>(x);
      }
      s.remove_prefix(n);
      if (e != 'x') {
        if (v > unicode::kMaxRune) return {r, SyntaxError()};
        r.multibyte = true;
      }
      r.value = v;
      break;
    }
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      uint32_t v = static_cast<uint32_t>(e - '0');
      // Octal escapes have exactly three digits, the first of which is already in v. \377 gives
      // 255 and is accepted; \400 gives 256 and is refused below.
      if (s.size() < 2) return {r, SyntaxError()};
      for (size_t j = 0; j < 2; ++j) {
        int x = s[j] - '0';
        if (x < 0 || x > 7) return {r, SyntaxError()};
        v = (v << 3) | static_cast<uint32_t>(x);
      }
      s.remove_prefix(2);
      if (v > 255) return {r, SyntaxError()};
      r.value = v;
      break;
    }
    case '\\':
      r.value = '\\';
      break;
    case '\'':
    case '"':
      if (e != quote) return {r, SyntaxError()};
      r.value = static_cast<char32_t>(e);
      break;
    default:
      return {r, SyntaxError()};
  }
  r.tail = s;
  return {r, Error()};
}

Result<std::string> Unquote(std::string_view s) {
  size_t n = s.size();
  if (n < 2) return {std::string(), SyntaxError()};
  char quote = s[0];
  // Both ends must be the same character. The length test above keeps a lone quote from serving as
  // both.
  if (quote != s[n - 1]) return {std::string(), SyntaxError()};
  s = s.substr(1, n - 2);
  if (quote == '`') {
    if (s.find('`') != std::string_view::npos) return {std::string(), SyntaxError()};
    return {std::string(s), Error()};
  }
  if (quote != '"' && quote != '\'') return {std::string(), SyntaxError()};
  // Back-quoted text has already returned and may span lines; the other two forms may not.
  if (s.find('\n') != std::string_view::npos) return {std::string(), SyntaxError()};
  // A character constant holds exactly one character or escape.
  if (quote == '\'' && s.empty()) return {std::string(), SyntaxError()};
  // Without a backslash or an inner quote there is nothing to decode, so the body is returned
  // whole.
  if (quote == '"' && s.find('\\') == std::string_view::npos &&
      s.find('"') == std::string_view::npos) {
    return {std::string(s), Error()};
  }
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    if (static_cast<unsigned char>(s[0]) >= 0x80) {
      // Characters (and bytes that are not UTF-8) are copied as they are.
      size_t w = static_cast<size_t>(unicode::DecodeRune(s).width);
      out.append(s.substr(0, w));
      s.remove_prefix(w);
      // The first pass must use up a single-quoted body, so 'ab' fails here or at the matching
      // test below.
      if (quote == '\'' && !s.empty()) return {std::string(), SyntaxError()};
      continue;
    }
    auto [c, err] = UnquoteChar(s, quote);
    if (err) return {std::string(), err};
    s = c.tail;
    if (c.value < 0x80 || !c.multibyte) {
      out.push_back(static_cast<char>(c.value));
    } else {
      unicode::AppendRune(out, c.value);
    }
    if (quote == '\'' && !s.empty()) return {std::string(), SyntaxError()};
  }
  return {std::move(out), Error()};
}

}  // namespace vorn
