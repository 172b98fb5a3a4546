// Element lines: tag, #id and .class shorthands, an attribute list in
// parentheses, then nothing, inline text after a blank, or "." for a text
// block.
#include <string>
#include <vector>

#include "platform/indent/internal.h"

namespace vorn::indent::internal {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters where char is signed: bytes from 0x80 up would be negative there and the test
// would fail. It lets UTF-8 letters into ids and class names.
bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool IsTagChar(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '_'; }
// Characters of #id and .class shorthands; other classes go in (class="...").
bool IsNameChar(char c) {
  // "." and "#" are left out because they start the next shorthand: ".a.b" is two classes, while
  // ".md:w-1/2" is one.
  return IsAlpha(c) || IsDigit(c) || IsHigh(c) || c == '-' || c == '_' || c == ':' || c == '/';
}
bool IsAttrNameChar(char c) {
  return IsAlpha(c) || IsDigit(c) || c == '-' || c == '_' || c == ':' || c == '.' || c == '@';
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Compares without regard to ASCII case, so "BR" counts as void too; the tag is still written out
// as the source has it.
bool IsVoidTag(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area",  "base",   "br",    "col",  "embed",
                                               "hr",    "img",    "input", "link", "meta",
                                               "param", "source", "track", "wbr"};
  for (std::string_view v : kVoid) {
    if (tag.size() == v.size()) {
      bool same = true;
      for (size_t i = 0; i < tag.size(); ++i) {
        char c = tag[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != v[i]) same = false;
      }
      if (same) return true;
    }
  }
  return false;
}

// One entry of the attribute list. The default quote also serves values given as a bare action:
// href={{ .URL }} is written as href="{{ .URL }}".
struct Attr {
  std::string name;   // empty for an action standing alone: ({{ if .X }}checked{{ end }})
  std::string value;  // as written between the quotes, or the action
  char quote = '"';
  bool has_value = false;
};

std::string Quoted(char c) { return std::string("\"") + c + "\""; }

// Reads the attribute list after "("; i is just past it and ends just past ")".
std::string ParseAttrs(std::string_view s, size_t& i, std::vector<Attr>& attrs) {
  // Each pass reads one attribute. An empty string means success, any other result is the error
  // message, and i is then of no use to the caller.
  for (;;) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i >= s.size()) return "attribute list not closed: missing \")\"";
    if (s[i] == ')') {
      ++i;
      return "";
    }
    Attr a;
    if (s.substr(i, 2) == "{{") {
      // Attributes made by actions: {{ if .On }}checked{{ end }}, up to the
      // next blank outside actions and quotes.
      size_t start = i;
      while (i < s.size() && !IsBlank(s[i]) && s[i] != ')') {
        if (s.substr(i, 2) == "{{") {
          // Jumping over the whole action keeps its inner blanks and parentheses from ending the
          // piece.
          size_t end = ActionEnd(s, i);
          if (end == std::string_view::npos) return "action in the attribute list not closed";
          i = end;
        } else if (s[i] == '"' || s[i] == '\'') {
          // Quoted text is skipped whole for the same reason: {{ if .A }}title="a b"{{ end }}
          // stays one piece despite the blank between a and b.
          size_t close = s.find(s[i], i + 1);
          if (close == std::string_view::npos)
            return "quoted text in the attribute list not closed";
          i = close + 1;
        } else {
          ++i;
        }
      }
      // The name stays empty, which is how ParseElementLine knows to copy the value out unchanged.
      a.value = std::string(s.substr(start, i - start));
      attrs.push_back(std::move(a));
      continue;
    }
    size_t start = i;
    while (i < s.size() && IsAttrNameChar(s[i])) ++i;
    if (i == start) return "unexpected " + Quoted(s[i]) + " in the attribute list";
    a.name = std::string(s.substr(start, i - start));
    // A second index looks ahead for "=", and i moves only once a value is read. In "checked
    // disabled" i must stay on the blank after "checked", or the separator check at the end of the
    // loop would reject the "d".
    size_t j = i;
    while (j < s.size() && IsBlank(s[j])) ++j;
    if (j < s.size() && s[j] == '=') {
      ++j;
      while (j < s.size() && IsBlank(s[j])) ++j;
      if (j >= s.size()) return "attribute " + a.name + " has no value after \"=\"";
      a.has_value = true;
      if (s[j] == '"' || s[j] == '\'') {
        a.quote = s[j];
        size_t k = j + 1;
        while (k < s.size() && s[k] != a.quote) {
          // Quotes inside an action do not end the value, so class="{{ if eq .A "x" }}on{{ end }}"
          // is read to its last quote.
          if (s.substr(k, 2) == "{{") {
            size_t end = ActionEnd(s, k);
            if (end == std::string_view::npos) {
              return "action in the value of attribute " + a.name + " not closed";
            }
            k = end;
          } else {
            ++k;
          }
        }
        if (k >= s.size()) return "value of attribute " + a.name + " not closed";
        // Takes what lies between the quotes: in a="xy" the opening quote is at j = 2 and the
        // closing one at k = 5, which gives two characters from position 3.
        a.value = std::string(s.substr(j + 1, k - j - 1));
        i = k + 1;
      } else if (s.substr(j, 2) == "{{") {
        size_t end = ActionEnd(s, j);
        if (end == std::string_view::npos) {
          return "action in the value of attribute " + a.name + " not closed";
        }
        a.value = std::string(s.substr(j, end - j));
        i = end;
      } else {
        return "value of attribute " + a.name + " must be quoted or a {{ }} action";
      }
    }
    // Attributes need a blank between them: a="1"b="2" is refused at the "b".
    if (i < s.size() && !IsBlank(s[i]) && s[i] != ')') {
      return "unexpected " + Quoted(s[i]) + " after attribute " + a.name;
    }
    attrs.push_back(std::move(a));
  }
}

}  // namespace

std::string ParseElementLine(std::string_view s, Node& node) {
  size_t i = 0;
  // A tag must start with a letter. Otherwise i stays 0 and the line has to begin with a
  // shorthand, as in ".note".
  if (!s.empty() && IsAlpha(s[0])) {
    while (i < s.size() && IsTagChar(s[i])) ++i;
  }
  std::string tag(s.substr(0, i));
  std::string id;
  std::vector<std::string> classes;
  bool has_id = false;
  while (i < s.size() && (s[i] == '#' || s[i] == '.')) {
    char mark = s[i];
    size_t start = ++i;
    while (i < s.size() && IsNameChar(s[i])) ++i;
    if (i == start) {
      // A last "." opens a text block only when something precedes it, as in "script." or
      // "div.a."; a lone "." is an error, and so is "p. text", where the dot is not at the end.
      if (mark == '.' && i == s.size() && (!tag.empty() || has_id || !classes.empty())) {
        node.text_block = true;  // "script." : raw text lines follow
        break;
      }
      return mark == '#' ? "\"#\" without an id name" : "\".\" without a class name";
    }
    std::string name(s.substr(start, i - start));
    if (mark == '#') {
      if (has_id) return "two ids on one element";
      id = name;
      has_id = true;
    } else {
      classes.push_back(name);
    }
  }
  if (tag.empty() && !has_id && classes.empty()) {
    return "cannot read this line: expected an element, \"| text\", \"<html>\", a {{ }} action, "
           "\"//\" comment or doctype";
  }
  std::vector<Attr> attrs;
  // The list must touch the head: in "p (note)" a blank comes first, so "(note)" is inline text.
  if (!node.text_block && i < s.size() && s[i] == '(') {
    ++i;
    std::string err = ParseAttrs(s, i, attrs);
    if (!err.empty()) return err;
    if (i + 1 == s.size() && s[i] == '.') {
      node.text_block = true;
      ++i;
    }
  }
  if (!node.text_block && i < s.size()) {
    if (!IsBlank(s[i])) return "unexpected " + Quoted(s[i]) + " after the element's head";
    // Only the one separating blank is dropped; further blanks belong to the text.
    node.inline_text = std::string(s.substr(i + 1));
  }
  // This comes after the check for an empty head, so a line such as "#nav" or ".note" becomes a
  // div while an unreadable line does not.
  if (tag.empty()) tag = "div";

  // id first, then the classes (shorthands before the attribute's value),
  // then the other attributes as written.
  std::string class_value;
  // The merged class value takes over the quote of the class attribute. Shorthand names cannot
  // contain quotes, so joining them in front does not break it.
  char class_quote = '"';
  char id_quote = '"';
  for (const std::string& c : classes) {
    if (!class_value.empty()) class_value += ' ';
    class_value += c;
  }
  bool has_class = !classes.empty();
  std::string rest;
  for (const Attr& a : attrs) {
    if (a.name == "id" && a.has_value) {
      if (has_id) return "id given twice";
      id = a.value;
      id_quote = a.quote;
      has_id = true;
    } else if (a.name == "class" && a.has_value) {
      // ".a.b(class="c")" gives "a b c"; the blank is added only between two parts that are not
      // empty.
      if (!class_value.empty() && !a.value.empty()) class_value += ' ';
      class_value += a.value;
      class_quote = a.quote;
      has_class = true;
    } else if (a.name.empty()) {
      rest += ' ' + a.value;
    } else if (!a.has_value) {
      rest += ' ' + a.name;
    } else {
      // Blanks around "=" in the source are dropped, and the quote stays as written because the
      // value may contain the other kind.
      rest += ' ' + a.name + '=' + a.quote + a.value + a.quote;
    }
  }
  // For example, a#top.x(href="/" class="y") becomes <a id="top" class="x y" href="/">.
  std::string open = "<" + tag;
  if (has_id) open += std::string(" id=") + id_quote + id + id_quote;
  if (has_class) open += std::string(" class=") + class_quote + class_value + class_quote;
  open += rest + ">";

  node.kind = NodeKind::kElement;
  node.tag = std::move(tag);
  node.text = std::move(open);
  // This reads node.tag because tag has just been moved from.
  node.is_void = IsVoidTag(node.tag);
  return "";
}

}  // namespace vorn::indent::internal
