// Escaping, typographic punctuation and header anchors made from text.
#include <array>

#include "platform/markdown/internal.h"
#include "platform/unicode/unicode.h"

namespace vorn::markdown::internal {
namespace {

// 1 for the bytes EscapeHtml replaces.
constexpr std::array<uint8_t, 256> kHtmlSpecial = [] {
  std::array<uint8_t, 256> t{};
  t['&'] = t['<'] = t['>'] = t['"'] = 1;
  return t;
}();

// 1 for the bytes an href may keep as they are.
constexpr std::array<uint8_t, 256> kHrefSafe = [] {
  std::array<uint8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = 1;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = 1;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = 1;
  // The ampersand and the single quote are left out, so EscapeHref turns them into entities. The
  // percent sign is in, so an escape already in the URL, such as %20, does not become %2520.
  for (char c : std::string_view("-_.~!*();:@=+$,/?#[]%")) t[static_cast<uint8_t>(c)] = 1;
  return t;
}();

// 1 for the bytes the typographer looks at when active.
constexpr std::array<uint8_t, 256> kTypoSpecial = [] {
  std::array<uint8_t, 256> t{};
  // Write tests these marks only for zero or not, so 1 and 2 lead to the same switch. A byte added
  // here without a case of its own would fall to the default branch and be treated as a digit.
  for (char c : std::string_view("&<>\"'.-({")) t[static_cast<uint8_t>(c)] = 1;
  for (int c = '0'; c <= '9'; ++c) t[c] = 2;
  return t;
}();

const char* Entity(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return "&quot;";
  }
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A quote after this character opens: the start of a block, blanks and
// opening punctuation.
bool OpensAfter(char prev) {
  switch (prev) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '(':
    case '[':
    case '{':
    case '-':
    case '"':
    case '\'':
    case '/':
      return true;
    default:
      return false;
  }
}

bool StartsWithFold(std::string_view s, std::string_view lower) {
  if (s.size() < lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

void EscapeHtml(std::string& out, std::string_view s) {
  // Start of the bytes not yet copied. Plain stretches go out in one append: "a<b" gives "a", the
  // entity, then the tail "b".
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!kHtmlSpecial[static_cast<uint8_t>(s[i])]) continue;
    out.append(s.data() + run, i - run);
    out.append(Entity(s[i]));
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
}

// Works byte by byte, so each byte of a multi-byte UTF-8 character gets its own escape: é (C3 A9)
// becomes %C3%A9.
void EscapeHref(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    if (kHrefSafe[c]) continue;
    out.append(s.data() + run, i - run);
    if (c == '{' && s.substr(i).starts_with("{@{@")) {
      // A shortcode placeholder stays whole: its output replaces it later.
      size_t end = s.find("@}@}", i + 4);
      if (end != std::string_view::npos) {
        out.append(s.substr(i, end + 4 - i));
        // The loop's own increment then lands on end + 4, the first byte after the placeholder.
        // Without a closing mark none of this runs and the brace becomes %7B.
        i = end + 3;
        run = i + 1;
        continue;
      }
    }
    if (c == '&') {
      out.append("&amp;");
    } else if (c == '\'') {
      out.append("&#39;");
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
}

Typographer::Typographer(HtmlFlags flags)
    : active_(flags & kHtmlSmartypants),
      angled_(flags & kHtmlAngledQuotes),
      fractions_(flags & kHtmlFractions),
      dashes_(flags & kHtmlSmartDashes),
      latex_(flags & kHtmlLatexDashes) {}

void Typographer::Write(std::string& out, std::string_view s) {
  if (s.empty()) return;
  if (!active_) {
    EscapeHtml(out, s);
    prev_ = s.back();
    return;
  }
  size_t run = 0;
  size_t i = 0;
  // Copies the pending bytes s[run, i) and remembers the last of them. It must run before i moves
  // past a replaced item, and it leaves prev_ alone when nothing is pending.
  auto flush = [&] {
    out.append(s.data() + run, i - run);
    if (i > run) prev_ = s[i - 1];
  };
  while (i < s.size()) {
    char c = s[i];
    uint8_t kind = kTypoSpecial[static_cast<uint8_t>(c)];
    if (!kind) {
      ++i;
      continue;
    }
    std::string_view rest = s.substr(i);
    const char* put = nullptr;  // replacement
    size_t used = 1;            // input bytes it stands for
    switch (c) {
      case '&':
      case '<':
      case '>':
        put = Entity(c);
        break;
      case '"': {
        // With nothing pending, the character before comes from prev_, which at the start of s
        // holds the end of the previous call's text. A quote that begins a new piece is thus still
        // judged by what came before it.
        char before = i > run ? s[i - 1] : prev_;
        bool open = OpensAfter(before);
        put = angled_ ? (open ? "&laquo;" : "&raquo;") : (open ? "&ldquo;" : "&rdquo;");
        break;
      }
      case '\'': {
        char before = i > run ? s[i - 1] : prev_;
        put = OpensAfter(before) ? "&lsquo;" : "&rsquo;";
        break;
      }
      case '.':
        if (rest.starts_with("...")) {
          put = "&hellip;";
          used = 3;
        } else if (rest.starts_with(". . .")) {
          put = "&hellip;";
          used = 5;
        }
        break;
      case '-':
        if (!dashes_) break;
        if (latex_) {
          // The longest run is tested first, since "---" also starts with "--". Four hyphens give
          // a dash for three, and the last stays a hyphen.
          if (rest.starts_with("---")) {
            put = "&mdash;";
            used = 3;
          } else if (rest.starts_with("--")) {
            put = "&ndash;";
            used = 2;
          }
        } else {
          if (rest.starts_with("---")) {
            put = "&mdash;";
            used = 3;
          } else if (rest.starts_with("--")) {
            put = "&mdash;";
            used = 2;
          } else {
            char before = i > run ? s[i - 1] : prev_;
            // A lone hyphen changes only between two spaces, as in "a - b"; the second space must
            // be in the same piece of text.
            if (before == ' ' && rest.size() > 1 && rest[1] == ' ') put = "&ndash;";
          }
        }
        break;
      case '(':
        if (StartsWithFold(rest, "(c)")) {
          put = "&copy;";
          used = 3;
        } else if (StartsWithFold(rest, "(r)")) {
          put = "&reg;";
          used = 3;
        } else if (StartsWithFold(rest, "(tm)")) {
          put = "&trade;";
          used = 4;
        }
        break;
      case '{':
        // A shortcode placeholder is copied whole, untouched.
        if (rest.starts_with("{@{@")) {
          size_t end = rest.find("@}@}", 4);
          if (end != std::string_view::npos) {
            flush();
            out.append(rest.substr(0, end + 4));
            i += end + 4;
            run = i;
            prev_ = '}';
            continue;
          }
        }
        break;
      default: {  // a digit: maybe a fraction
        if (!fractions_) break;
        char before = i > run ? s[i - 1] : prev_;
        // A fraction cannot start inside a longer token. In "12345/2" the first digit fails the
        // four-digit limit below, and the others stop here because a digit or a slash precedes
        // them, so nothing changes.
        if (IsAsciiAlnum(before) || before == '/' || before == '.' ||
            static_cast<uint8_t>(before) >= 0x80) {
          break;
        }
        size_t a = 0;
        while (a < rest.size() && IsDigit(rest[a])) ++a;
        if (a > 4 || a >= rest.size() || rest[a] != '/') break;
        size_t b = a + 1;
        while (b < rest.size() && IsDigit(rest[b])) ++b;
        if (b == a + 1 || b - a - 1 > 4) break;
        if (b < rest.size()) {
          char after = rest[b];
          // The slash keeps dates such as 1/2/2024 whole.
          if (IsAsciiAlnum(after) || after == '/' || static_cast<uint8_t>(after) >= 0x80) break;
          // Punctuation ends a fraction unless a digit follows: "1/2." is converted, "1/2.5" is
          // not.
          if ((after == '.' || after == ',') && b + 1 < rest.size() && IsDigit(rest[b + 1])) break;
        }
        std::string_view num = rest.substr(0, a), den = rest.substr(a + 1, b - a - 1);
        flush();
        // The comparison is by text, so 2/4 is not reduced to one half but takes the superscript
        // and subscript form.
        if (num == "1" && den == "2") {
          out.append("&frac12;");
        } else if (num == "1" && den == "4") {
          out.append("&frac14;");
        } else if (num == "3" && den == "4") {
          out.append("&frac34;");
        } else {
          out.append("<sup>").append(num).append("</sup>&frasl;<sub>").append(den).append("</sub>");
        }
        i += b;
        run = i;
        prev_ = den.back();
        continue;
      }
    }
    if (!put) {
      ++i;
      continue;
    }
    flush();
    out.append(put);
    // The source byte is kept, not the entity's semicolon: a single quote right after a replaced
    // double quote still sees the double quote and opens.
    prev_ = s[i + used - 1];
    i += used;
    run = i;
  }
  flush();
}

std::string AnchorFromText(std::string_view text) {
  std::string anchor;
  // Set by a separator but written only before the next letter or digit, so leading, trailing and
  // repeated separators leave nothing extra: " Hello, World! " gives "hello-world". Text with no
  // letter or number gives an empty anchor.
  bool dash = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (static_cast<uint8_t>(c) < 0x80) {
      ++i;
      if (IsAsciiAlnum(c)) {
        if (dash && !anchor.empty()) anchor += '-';
        dash = false;
        anchor += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      } else {
        dash = true;
      }
      continue;
    }
    unicode::Decoded d = unicode::DecodeRune(text.substr(i));
    i += static_cast<size_t>(d.width);
    if (unicode::IsLetter(d.rune) || unicode::IsNumber(d.rune)) {
      if (dash && !anchor.empty()) anchor += '-';
      dash = false;
      unicode::AppendRune(anchor, unicode::ToLower(d.rune));
    } else {
      dash = true;
    }
  }
  return anchor;
}

// ---- Node tags ---------------------------------------------------------------

namespace {
// Distinct addresses stand for the tags in a node's user data.
char tag_storage[5];
}  // namespace

void SetTag(cmark_node* node, Tag tag) {
  // Only the address matters; the bytes are never read. The tag's number is the index, so it must
  // stay below the array's size of 5.
  cmark_node_set_user_data(node, &tag_storage[static_cast<int>(tag)]);
}

Tag GetTag(cmark_node* node) {
  void* data = cmark_node_get_user_data(node);
  if (!data) return Tag::kNone;
  // Index 0 is skipped because it reads back as kNone anyway, as does user data that was not set
  // by SetTag.
  for (int i = 1; i < 5; ++i) {
    if (data == &tag_storage[i]) return static_cast<Tag>(i);
  }
  return Tag::kNone;
}

}  // namespace vorn::markdown::internal
