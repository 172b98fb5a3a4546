// Escapers for style sheets (CSS strings and values) and for URLs.
#include "platform/htmltemplate/escapers.h"
#include "platform/htmltemplate/transition.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

// The escapes use as few hex digits as possible, so EscapeCSS must keep a following digit from
// being read as part of them. Null means the byte is copied unchanged, as are all bytes from 0x80
// up.
const char* CSSReplacement(unsigned char c) {
  switch (c) {
    case 0:
      return "\\0";
    case '\t':
      return "\\9";
    case '\n':
      return "\\a";
    case '\f':
      return "\\c";
    case '\r':
      return "\\d";
    // HTML specials as hex, so that the output needs no escaping in
    // attributes.
    case '"':
      return "\\22";
    case '&':
      return "\\26";
    case '\'':
      return "\\27";
    case '(':
      return "\\28";
    case ')':
      return "\\29";
    case '+':
      return "\\2b";
    case '/':
      return "\\2f";
    case ':':
      return "\\3a";
    case ';':
      return "\\3b";
    case '<':
      return "\\3c";
    case '>':
      return "\\3e";
    case '\\':
      return "\\\\";
    case '{':
      return "\\7b";
    case '}':
      return "\\7d";
    default:
      return nullptr;
  }
}

// Percent-encodes byte by byte. A continue leaves the byte in the pending run that starts at
// written; a break leads to the escape below the switch. Without norm "a/b" gives "a%2fb", with
// norm it stays. A '%' that starts no valid escape becomes "%25" in both modes.
void URLProcess(std::string_view s, bool norm, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  size_t written = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      // Reserved characters stay when normalising. Single quotes and
      // parentheses are escaped so the output can stand in single-quoted
      // attributes and unquoted CSS url(...).
      case '!':
      case '#':
      case '$':
      case '&':
      case '*':
      case '+':
      case ',':
      case '/':
      case ':':
      case ';':
      case '=':
      case '?':
      case '@':
      case '[':
      case ']':
        if (norm) continue;
        break;
      case '-':
      case '.':
      case '_':
      case '~':
        continue;
      case '%':
        // A valid escape is not escaped again when normalising.
        if (norm && i + 2 < s.size() && IsHexDigit(s[i + 1]) && IsHexDigit(s[i + 2])) continue;
        break;
      default:
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) continue;
        break;
    }
    // Flushes the unchanged bytes before this one; written then moves past it, so the last append
    // after the loop adds just the tail.
    out.append(s.substr(written, i - written));
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
    written = i + 1;
  }
  out.append(s.substr(written));
}

}  // namespace

void EscapeCSS(std::string_view s, ContentType, std::string& out) {
  size_t written = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char* repl = CSSReplacement(static_cast<unsigned char>(s[i]));
    if (repl == nullptr) continue;
    out.append(s.substr(written, i - written));
    out.append(repl);
    written = i + 1;
    // A blank ends the escape when a hex digit or a blank follows.
    if (repl[1] != '\\' &&
        (written == s.size() || IsHexDigit(s[written]) || IsCSSSpace(s[written]))) {
      // In "a<b" the 'b' is a hex digit, so the result is "a\3c b"; "<x" needs no blank and gives
      // "\3cx". At the end of the text the blank is added too, since what gets written next may
      // start with a hex digit.
      out += ' ';
    }
  }
  out.append(s.substr(written));
}

// Style text of type kCSS passes unchanged. Other text is decoded first and then checked as a
// whole; one forbidden character replaces the entire value with kFilterFailsafe, and nothing is
// written before the checks are over.
void FilterCSSValue(std::string_view s, ContentType t, std::string& out) {
  if (t == ContentType::kCSS) {
    out.append(s);
    return;
  }
  std::string b = DecodeCSS(s);
  std::string id;
  for (size_t i = 0; i < b.size(); ++i) {
    char c = b[i];
    switch (c) {
      case 0:
      case '"':
      case '\'':
      case '(':
      case ')':
      case '/':
      case ';':
      case '@':
      case '[':
      case '\\':
      case ']':
      case '`':
      case '{':
      case '}':
        out.append(kFilterFailsafe);
        return;
      case '-':
        // No <!-- or -->: "--" is in no valid identifier.
        if (i != 0 && b[i - 1] == '-') {
          out.append(kFilterFailsafe);
          return;
        }
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x80 && IsCSSNmchar(static_cast<unsigned char>(c))) {
          // id gathers only the ASCII name characters, in lower case. Hyphens take the case above
          // and are left out, so "-moz-binding" is compared as "mozbinding".
          id += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        }
    }
  }
  if (id.find("expression") != std::string::npos || id.find("mozbinding") != std::string::npos) {
    out.append(kFilterFailsafe);
    return;
  }
  // The decoded form is written rather than s, so the output is exactly the text that was checked.
  out.append(b);
}

// Checks the scheme only and does no escaping.
void FilterURL(std::string_view s, ContentType t, std::string& out) {
  if (t == ContentType::kURL) {
    out.append(s);
    return;
  }
  size_t colon = s.find(':');
  // A colon after a slash, as in "a/b:c", belongs to a path and not to a scheme. An empty scheme,
  // as in ":x", is on no list and is replaced.
  if (colon != std::string_view::npos && s.substr(0, colon).find('/') == std::string_view::npos) {
    std::string scheme(s.substr(0, colon));
    for (char& c : scheme) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
      // The '#' turns the replacement into a fragment reference, so it names no other resource.
      out += '#';
      out.append(kFilterFailsafe);
      return;
    }
  }
  out.append(s);
}

// A text already typed as a URL is only normalised, which keeps its separators and valid escapes;
// other text is encoded as one component, with '/', '?' and '&' escaped.
void EscapeURL(std::string_view s, ContentType t, std::string& out) {
  URLProcess(s, t == ContentType::kURL, out);
}

void NormalizeURL(std::string_view s, ContentType, std::string& out) { URLProcess(s, true, out); }

}  // namespace vorn::htmltmpl
