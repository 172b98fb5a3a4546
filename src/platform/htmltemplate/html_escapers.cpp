// Escapers for HTML text, RCDATA and attribute values, the attribute-name
// filter, and the stripping of tags from trusted HTML.
#include <cstdio>

#include "platform/htmltemplate/escapers.h"
#include "platform/htmltemplate/transition.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

// The Norm tables keep & so that entities already in trusted HTML are not escaped twice: &amp;
// stays as it is under kNorm but becomes &amp;amp; under kFull. The values index the array in
// TableFor, whose size must grow with them.
enum class Table { kFull, kNorm, kNoSpace, kNoSpaceNorm };

// The replacement of an ASCII byte, or null.
const char* Replacement(Table t, unsigned char c) {
  bool nospace = t == Table::kNoSpace || t == Table::kNoSpaceNorm;
  bool amp = t == Table::kFull || t == Table::kNoSpace;
  switch (c) {
    case 0:
      return nospace ? "&#xfffd;" : "\xEF\xBF\xBD";
    case '"':
      return "&#34;";
    case '&':
      return amp ? "&amp;" : nullptr;
    case '\'':
      return "&#39;";
    case '+':
      return "&#43;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      break;
  }
  // What follows matters just for unquoted values, where white space would end the value.
  if (!nospace) return nullptr;
  switch (c) {
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\v':
      return "&#11;";
    case '\f':
      return "&#12;";
    case '\r':
      return "&#13;";
    case ' ':
      return "&#32;";
    case '=':
      return "&#61;";
    case '`':
      return "&#96;";
    default:
      return nullptr;
  }
}

// Per table, the replacement of each ASCII byte (null when kept).
struct ReplacementTable {
  const char* repl[128];
};

const ReplacementTable& TableFor(Table t) {
  // Built once, on first use, and never freed, so the reference handed out stays valid until the
  // program ends.
  static const ReplacementTable* tables = [] {
    auto* ts = new ReplacementTable[4];
    for (int k = 0; k < 4; ++k) {
      for (int c = 0; c < 128; ++c) {
        ts[k].repl[c] = Replacement(static_cast<Table>(k), static_cast<unsigned char>(c));
      }
    }
    return ts;
  }();
  return tables[static_cast<int>(t)];
}

// Copies unchanged stretches in one piece; written marks the end of what has been dealt with. For
// a<b, the < at index 1 appends a and &lt; and sets written to 2, and the final append adds b.
void HTMLReplace(std::string_view s, Table t, std::string& out) {
  const ReplacementTable& table = TableFor(t);
  bool nospace = t == Table::kNoSpace || t == Table::kNoSpaceNorm;
  size_t written = 0;
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (const char* repl = table.repl[c]) {
        out.append(s.data() + written, i - written);
        out.append(repl);
        written = i + 1;
      }
      ++i;
      continue;
    }
    if (!nospace) {
      ++i;  // other characters and bad bytes stay as they are
      continue;
    }
    // A bad byte decodes to U+FFFD, which falls in the second range below, so it comes out as
    // &#xfffd;.
    unicode::Decoded d = unicode::DecodeRune(s.substr(i));
    // Unquoted values may not hold the non-characters (nor a bad byte).
    if ((d.rune >= 0xFDD0 && d.rune <= 0xFDEF) || (d.rune >= 0xFFF0 && d.rune <= 0xFFFF)) {
      out.append(s.substr(written, i - written));
      char buf[16];
      std::snprintf(buf, sizeof buf, "&#x%x;", static_cast<unsigned>(d.rune));
      out.append(buf);
      written = i + static_cast<size_t>(d.width);
    }
    i += static_cast<size_t>(d.width);
  }
  out.append(s.data() + written, n - written);
}

bool IsLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

void EscapeHTML(std::string_view s, ContentType t, std::string& out) {
  if (t == ContentType::kHTML) {
    out.append(s);
    return;
  }
  HTMLReplace(s, Table::kFull, out);
}

void EscapeRCDATA(std::string_view s, ContentType t, std::string& out) {
  // Tags are not stripped here: a trusted <b> is shown as literal text, and its entities are kept.
  HTMLReplace(s, t == ContentType::kHTML ? Table::kNorm : Table::kFull, out);
}

void EscapeAttr(std::string_view s, ContentType t, std::string& out) {
  if (t == ContentType::kHTML) {
    // Markup means nothing inside an attribute, so the tags go first; the quotes left in the text
    // are then escaped.
    HTMLReplace(StripTags(s), Table::kNorm, out);
    return;
  }
  HTMLReplace(s, Table::kFull, out);
}

void EscapeNoSpace(std::string_view s, ContentType t, std::string& out) {
  if (t == ContentType::kHTML) {
    HTMLReplace(StripTags(s), Table::kNoSpaceNorm, out);
    return;
  }
  HTMLReplace(s, Table::kNoSpace, out);
}

void FilterHTMLName(std::string_view s, ContentType t, std::string& out) {
  if (t == ContentType::kHTMLAttr) {
    out.append(s);
    return;
  }
  // An empty name would make the value that follows the value of the
  // attribute before it.
  if (s.empty()) {
    out.append(kFilterFailsafe);
    return;
  }
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  // Refuses names whose value would need its own escaping, such as onclick or href. The name is
  // lowered first, so capitals make no difference.
  if (AttrType(lower) != ContentType::kPlain) {
    out.append(kFilterFailsafe);
    return;
  }
  for (char c : lower) {
    if (!IsLowerAlnum(c)) {
      out.append(kFilterFailsafe);
      return;
    }
  }
  out.append(lower);
}

// Walks the markup with the escaper's own transitions and collects the stretches read in a text or
// RCDATA state.
std::string StripTags(std::string_view html) {
  std::string b;
  Context c;
  size_t i = 0;
  bool all_text = true;
  while (i != html.size()) {
    if (c.delim == Delim::kNone) {
      Context st = c;
      // Content of special elements is read as RCDATA, not parsed.
      if (c.element != Element::kNone && !IsInTag(c.state)) st.state = State::kRCDATA;
      auto [d, nread] = Transition(st, html.substr(i));
      size_t i1 = i + nread;
      if (c.state == State::kText || c.state == State::kRCDATA) {
        // The text up to the start of the tag or comment.
        size_t j = i1;
        if (d.state != c.state) {
          // The transition has already read past the start of the tag, so this goes back to the
          // last < and keeps what precedes it. The test compares before it decrements, so index i
          // is included and the counter cannot wrap.
          for (size_t j1 = j; j1-- > i;) {
            if (html[j1] == '<') {
              j = j1;
              break;
            }
          }
        }
        b.append(html.substr(i, j - i));
      } else {
        all_text = false;
      }
      c = d;
      i = i1;
      continue;
    }
    std::string_view ends = c.delim == Delim::kDoubleQuote   ? "\""
                            : c.delim == Delim::kSingleQuote ? "'"
                                                             : " \t\n\f\r>";
    // Attribute values are skipped by looking for their end, so the > in title="1>2" does not
    // close the tag.
    size_t i1 = html.find_first_of(ends, i);
    // A value that is never closed takes the rest of the input with it.
    if (i1 == std::string_view::npos) break;
    // An unquoted value leaves its terminator in place, because a > must still be seen by the tag
    // state.
    if (c.delim != Delim::kSpaceOrTagEnd) ++i1;  // the quote
    Context n;
    n.state = State::kTag;
    // Carried over so that the content after the tag is still treated as that of a script,
    // textarea or other special element.
    n.element = c.element;
    c = n;
    i = i1;
  }
  if (all_text) return std::string(html);
  if (c.state == State::kText || c.state == State::kRCDATA) b.append(html.substr(i));
  return b;
}

}  // namespace vorn::htmltmpl
