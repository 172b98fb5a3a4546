// Decoding HTML character references and CSS escapes, and the types of
// attributes by name.
#include <algorithm>
#include <cstring>

#include "platform/htmltemplate/transition.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

struct Entity {
  const char* name;
  char32_t first;
  char32_t second;
};

const Entity kEntities[] = {
#include "platform/htmltemplate/entities.inc"
};

// The longest name of a reference that may appear without its ';'.
constexpr size_t kLongestWithoutSemicolon = 6;

const Entity* FindEntity(std::string_view name) {
  auto it = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                             [](const Entity& e, std::string_view n) { return e.name < n; });
  if (it != std::end(kEntities) && std::string_view(it->name) == name) return &*it;
  return nullptr;
}

// Windows-1252 characters that numeric references 0x80 to 0x9F stand for.
const char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Decodes the reference at the start of s (s[0] is '&') into out; returns
// the number of bytes consumed.
size_t UnescapeEntity(std::string_view s, std::string& out) {
  if (s.size() <= 1) {
    out += s[0];
    return 1;
  }
  size_t i = 1;
  if (s[i] == '#') {
    if (s.size() <= 3) {  // at least "&#."
      out += s[0];
      return 1;
    }
    ++i;
    bool hex = false;
    if (s[i] == 'x' || s[i] == 'X') {
      hex = true;
      ++i;
    }
    uint32_t x = 0;
    size_t digits_start = i;
    while (i < s.size()) {
      char c = s[i];
      int d = -1;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      }
      if (d < 0) break;
      if (x <= 0x10FFFF) x = x * (hex ? 16 : 10) + static_cast<uint32_t>(d);
      ++i;
    }
    if (i == digits_start) {  // no digits
      out += s[0];
      return 1;
    }
    if (i < s.size() && s[i] == ';') ++i;
    if (x >= 0x80 && x <= 0x9F) {
      x = kWindows1252[x - 0x80];
    } else if (x == 0 || (x >= 0xD800 && x <= 0xDFFF) || x > 0x10FFFF) {
      x = 0xFFFD;
    }
    unicode::AppendRune(out, x);
    return i;
  }
  // The longest run of name characters, with its ';' when there is one.
  while (i < s.size() && IsAsciiAlnum(s[i])) ++i;
  if (i < s.size() && s[i] == ';') ++i;
  std::string_view name = s.substr(1, i - 1);
  if (!name.empty()) {
    if (const Entity* e = FindEntity(name)) {
      unicode::AppendRune(out, e->first);
      if (e->second) unicode::AppendRune(out, e->second);
      return i;
    }
    // A reference without ';' may be a prefix of a longer word: &ampx.
    size_t max_len = std::min(name.size() - 1, kLongestWithoutSemicolon);
    for (size_t j = max_len; j > 1; --j) {
      const Entity* e = FindEntity(name.substr(0, j));
      if (e != nullptr) {
        unicode::AppendRune(out, e->first);
        if (e->second) unicode::AppendRune(out, e->second);
        return j + 1;
      }
    }
  }
  out.append(s.substr(0, i));
  return i;
}

bool AttrIn(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

}  // namespace

std::string UnescapeHTML(std::string_view s) {
  size_t amp = s.find('&');
  if (amp == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, amp));
  size_t i = amp;
  while (i < s.size()) {
    if (s[i] == '&') {
      i += UnescapeEntity(s.substr(i), out);
    } else {
      size_t next = s.find('&', i);
      if (next == std::string_view::npos) next = s.size();
      out.append(s.substr(i, next - i));
      i = next;
    }
  }
  return out;
}

std::string DecodeCSS(std::string_view s) {
  if (s.find('\\') == std::string_view::npos) return std::string(s);
  std::string b;
  b.reserve(s.size());
  while (!s.empty()) {
    size_t i = s.find('\\');
    if (i == std::string_view::npos) i = s.size();
    b.append(s.substr(0, i));
    s.remove_prefix(i);
    if (s.size() < 2) break;  // a lone backslash at the end is dropped
    if (IsHexDigit(s[1])) {
      size_t j = 2;
      while (j < s.size() && j < 7 && IsHexDigit(s[j])) ++j;
      uint32_t r = 0;
      for (size_t k = 1; k < j; ++k) {
        char c = s[k];
        r = r * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
      }
      if (r > unicode::kMaxRune) {
        r /= 16;
        --j;
      }
      unicode::AppendRune(b, r);
      s.remove_prefix(j);
      // One blank after the digits belongs to the escape.
      if (!s.empty()) {
        if (s[0] == '\r' && s.size() >= 2 && s[1] == '\n') {
          s.remove_prefix(2);
        } else if (IsCSSSpace(s[0])) {
          s.remove_prefix(1);
        }
      }
    } else {
      int n = unicode::DecodeRune(s.substr(1)).width;
      b.append(s.substr(1, static_cast<size_t>(n)));
      s.remove_prefix(1 + static_cast<size_t>(n));
    }
  }
  return b;
}

ContentType AttrType(std::string_view raw) {
  std::string lower(raw);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  std::string_view name = lower;
  if (name.starts_with("data-")) {
    // Custom data attributes follow the rules below by the rest of the name.
    name.remove_prefix(5);
  } else if (size_t colon = name.find(':'); colon != std::string_view::npos) {
    if (name.substr(0, colon) == "xmlns") return ContentType::kURL;
    // xlink:href is href.
    name.remove_prefix(colon + 1);
  }
  if (AttrIn(name, {"action", "archive", "background", "cite", "classid", "codebase", "data",
                    "formaction", "href", "icon", "longdesc", "manifest", "poster", "profile",
                    "src", "usemap", "xmlns"})) {
    return ContentType::kURL;
  }
  if (name == "style") return ContentType::kCSS;
  if (name == "srcdoc") return ContentType::kHTML;
  if (AttrIn(name, {"accept-charset", "async",          "challenge",  "charset", "content",
                    "crossorigin",    "defer",          "enctype",    "form",    "formenctype",
                    "formmethod",     "formnovalidate", "http-equiv", "keytype", "language",
                    "method",         "novalidate",     "pattern",    "rel",     "sandbox",
                    "type",           "value"})) {
    return ContentType::kUnsafe;
  }
  if (AttrIn(name, {"accept",
                    "alt",
                    "autocomplete",
                    "autofocus",
                    "autoplay",
                    "border",
                    "checked",
                    "class",
                    "cols",
                    "colspan",
                    "contenteditable",
                    "contextmenu",
                    "controls",
                    "coords",
                    "datetime",
                    "default",
                    "dir",
                    "dirname",
                    "disabled",
                    "draggable",
                    "dropzone",
                    "for",
                    "formtarget",
                    "headers",
                    "height",
                    "hidden",
                    "high",
                    "hreflang",
                    "id",
                    "ismap",
                    "kind",
                    "label",
                    "lang",
                    "list",
                    "loop",
                    "low",
                    "max",
                    "maxlength",
                    "media",
                    "mediagroup",
                    "min",
                    "multiple",
                    "name",
                    "open",
                    "optimum",
                    "placeholder",
                    "preload",
                    "pubdate",
                    "radiogroup",
                    "readonly",
                    "required",
                    "reversed",
                    "rows",
                    "rowspan",
                    "spellcheck",
                    "scope",
                    "scoped",
                    "seamless",
                    "selected",
                    "shape",
                    "size",
                    "sizes",
                    "span",
                    "srclang",
                    "start",
                    "step",
                    "tabindex",
                    "target",
                    "title",
                    "width",
                    "wrap"})) {
    return ContentType::kPlain;
  }
  // Partial event handler names are script.
  if (name.starts_with("on")) return ContentType::kJS;
  // Custom attributes holding URLs, by their names.
  if (name.find("src") != std::string_view::npos || name.find("uri") != std::string_view::npos ||
      name.find("url") != std::string_view::npos) {
    return ContentType::kURL;
  }
  return ContentType::kPlain;
}

}  // namespace vorn::htmltmpl
