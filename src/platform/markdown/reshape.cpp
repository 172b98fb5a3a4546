// Tree reshaping for syntax CommonMark does not have: "#Title" headers
// without a blank after the marks, and definition lists. Both work on one
// paragraph (and, for definition lists, the paragraphs after it) just before
// the writer reaches it.
#include <cstring>

#include "platform/markdown/internal.h"

namespace vorn::markdown::internal {
namespace {

bool IsBreak(cmark_node* node) {
  cmark_node_type t = cmark_node_get_type(node);
  return t == CMARK_NODE_SOFTBREAK || t == CMARK_NODE_LINEBREAK;
}

std::string_view Literal(cmark_node* node) {
  const char* s = cmark_node_get_literal(node);
  return s ? std::string_view(s) : std::string_view();
}

bool IsText(cmark_node* node) { return node && cmark_node_get_type(node) == CMARK_NODE_TEXT; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The inline children of a paragraph, line by line; the breaks between
// lines are left out (they stay children of the paragraph).
std::vector<std::vector<cmark_node*>> Lines(cmark_node* paragraph) {
  std::vector<std::vector<cmark_node*>> lines(1);
  for (cmark_node* n = cmark_node_first_child(paragraph); n; n = cmark_node_next(n)) {
    if (IsBreak(n)) {
      lines.emplace_back();
    } else {
      lines.back().push_back(n);
    }
  }
  return lines;
}

// ---- "#Title" lines -------------------------------------------------------------

// The level of a line that begins with 1 to 6 "#" and then a character that
// is neither "#" nor a blank; 0 for any other line.
int HashLevel(Document& doc, const std::vector<cmark_node*>& line) {
  if (line.empty() || !IsText(line.front())) return 0;
  // "\#tag" gives the same text as "#tag": the source tells them apart.
  cmark_node* text = line.front();
  if (doc.At(cmark_node_get_start_line(text), cmark_node_get_start_column(text)) != '#') return 0;
  std::string_view s = Literal(text);
  size_t n = 0;
  while (n < s.size() && s[n] == '#') ++n;
  if (n == 0 || n > 6 || n >= s.size() || IsBlank(s[n])) return 0;
  return static_cast<int>(n);
}

void SetLiteral(cmark_node* node, std::string_view text) {
  cmark_node_set_literal(node, std::string(text).c_str());
}

void TrimHeaderText(cmark_node* header, int level) {
  cmark_node* first = cmark_node_first_child(header);
  SetLiteral(first, Literal(first).substr(static_cast<size_t>(level)));
  cmark_node* last = cmark_node_last_child(header);
  if (!IsText(last)) return;
  std::string_view s = Literal(last);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  // A closing run of "#" after a blank goes too.
  size_t hashes = s.size();
  while (hashes > 0 && s[hashes - 1] == '#') --hashes;
  if (hashes < s.size() && hashes > 0 && IsBlank(s[hashes - 1])) {
    s = s.substr(0, hashes);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  }
  SetLiteral(last, s);
}

// ---- Definition lists ------------------------------------------------------------

// Whether a line begins with ":" and a blank (the marks may be split over
// two text nodes).
bool IsDefinitionLine(const std::vector<cmark_node*>& line) {
  if (line.empty() || !IsText(line[0])) return false;
  std::string_view s = Literal(line[0]);
  if (s.empty() || s[0] != ':') return false;
  if (s.size() > 1) return IsBlank(s[1]);
  return line.size() > 1 && IsText(line[1]) && !Literal(line[1]).empty() &&
         IsBlank(Literal(line[1])[0]);
}

// Removes the ":" and the blanks after it from the start of a line.
void StripDefinitionMark(const std::vector<cmark_node*>& line) {
  bool colon = true;
  for (cmark_node* n : line) {
    if (!IsText(n)) return;
    std::string_view s = Literal(n);
    size_t at = 0;
    if (colon && at < s.size() && s[at] == ':') {
      ++at;
      colon = false;
    }
    while (at < s.size() && IsBlank(s[at])) ++at;
    SetLiteral(n, s.substr(at));
    if (at < s.size()) return;
  }
}

bool IsPlainParagraph(cmark_node* node) {
  return node && cmark_node_get_type(node) == CMARK_NODE_PARAGRAPH && GetTag(node) == Tag::kNone;
}

bool StartsWithDefinition(cmark_node* paragraph) {
  if (!IsPlainParagraph(paragraph)) return false;
  std::vector<cmark_node*> first;
  for (cmark_node* n = cmark_node_first_child(paragraph); n && !IsBreak(n) && first.size() < 2;
       n = cmark_node_next(n)) {
    first.push_back(n);
  }
  return IsDefinitionLine(first);
}

cmark_node* NewBlock(Tag tag) {
  cmark_node* node = NewNode(CMARK_NODE_CUSTOM_BLOCK);
  SetTag(node, tag);
  return node;
}

// A tight paragraph holding the lines, joined by new soft breaks.
cmark_node* TightParagraph(const std::vector<std::vector<cmark_node*>>& lines, size_t from,
                           size_t to) {
  cmark_node* p = NewNode(CMARK_NODE_PARAGRAPH);
  SetTag(p, Tag::kTight);
  for (size_t i = from; i < to; ++i) {
    if (i > from) cmark_node_append_child(p, NewNode(CMARK_NODE_SOFTBREAK));
    for (cmark_node* n : lines[i]) cmark_node_append_child(p, n);
  }
  return p;
}

// Adds a term per line of lines[from, to) to list.
void AddTerms(cmark_node* list, const std::vector<std::vector<cmark_node*>>& lines, size_t from,
              size_t to) {
  for (size_t i = from; i < to; ++i) {
    cmark_node* dt = NewBlock(Tag::kDefTerm);
    cmark_node_append_child(dt, TightParagraph(lines, i, i + 1));
    cmark_node_append_child(list, dt);
  }
}

// Moves a paragraph of the compact form ("Term\n: definition\n...") into
// list; false when it is not one.
bool TakeCompact(Document& doc, cmark_node* list, cmark_node* paragraph) {
  std::vector<std::vector<cmark_node*>> lines = Lines(paragraph);
  if (lines.size() < 2 || IsDefinitionLine(lines[0])) return false;
  size_t first_def = 1;
  while (first_def < lines.size() && !IsDefinitionLine(lines[first_def])) ++first_def;
  if (first_def == lines.size()) return false;
  AddTerms(list, lines, 0, first_def);
  size_t at = first_def;
  while (at < lines.size()) {
    size_t end = at + 1;
    while (end < lines.size() && !IsDefinitionLine(lines[end])) ++end;
    StripDefinitionMark(lines[at]);
    cmark_node* dd = NewBlock(Tag::kDefDesc);
    cmark_node_append_child(dd, TightParagraph(lines, at, end));
    cmark_node_append_child(list, dd);
    at = end;
  }
  doc.Detach(paragraph);  // now holds only the old breaks
  return true;
}

}  // namespace

cmark_node* SplitHashHeaders(Document& doc, cmark_node* paragraph) {
  std::vector<std::vector<cmark_node*>> lines = Lines(paragraph);
  bool any = false;
  for (const auto& line : lines) any = any || HashLevel(doc, line) > 0;
  if (!any) return nullptr;

  cmark_node* first = nullptr;
  cmark_node* open = nullptr;  // the paragraph that ordinary lines go to
  auto place = [&](cmark_node* block) {
    cmark_node_insert_before(paragraph, block);
    if (!first) first = block;
  };
  for (const auto& line : lines) {
    int level = HashLevel(doc, line);
    if (level > 0) {
      open = nullptr;
      cmark_node* header = NewNode(CMARK_NODE_HEADING);
      cmark_node_set_heading_level(header, level);
      for (cmark_node* n : line) cmark_node_append_child(header, n);
      TrimHeaderText(header, level);
      place(header);
      continue;
    }
    if (!open) {
      open = NewNode(CMARK_NODE_PARAGRAPH);
      place(open);
    } else {
      cmark_node_append_child(open, NewNode(CMARK_NODE_SOFTBREAK));
    }
    for (cmark_node* n : line) cmark_node_append_child(open, n);
  }
  doc.Detach(paragraph);  // now holds only the old breaks
  return first;
}

cmark_node* MakeDefinitionList(Document& doc, cmark_node* paragraph) {
  // Cheap test first: a line of this paragraph, or the next paragraph,
  // begins with ":".
  bool compact = false;
  for (cmark_node* n = cmark_node_first_child(paragraph); n; n = cmark_node_next(n)) {
    if (IsBreak(n) && IsText(cmark_node_next(n))) {
      const char* s = cmark_node_get_literal(cmark_node_next(n));
      if (s && s[0] == ':') compact = true;
    }
  }
  if (!compact && !StartsWithDefinition(cmark_node_next(paragraph))) return nullptr;

  cmark_node* list = NewBlock(Tag::kDefList);
  cmark_node_insert_before(paragraph, list);
  cmark_node* cur = paragraph;
  while (IsPlainParagraph(cur)) {
    cmark_node* next = cmark_node_next(cur);
    bool has_items = cmark_node_first_child(list) != nullptr;
    if (!StartsWithDefinition(cur)) {
      if (TakeCompact(doc, list, cur)) {
        cur = next;
        continue;
      }
      if (!StartsWithDefinition(next)) break;
      // Loose form: a paragraph of terms, then ": definition" paragraphs.
      std::vector<std::vector<cmark_node*>> lines = Lines(cur);
      AddTerms(list, lines, 0, lines.size());
      doc.Detach(cur);
      cur = next;
      continue;
    }
    if (!has_items) break;
    std::vector<cmark_node*> first;
    for (cmark_node* n = cmark_node_first_child(cur); n && !IsBreak(n); n = cmark_node_next(n)) {
      first.push_back(n);
    }
    StripDefinitionMark(first);
    cmark_node* dd = NewBlock(Tag::kDefDesc);
    cmark_node_append_child(dd, cur);
    cmark_node_append_child(list, dd);
    cur = next;
  }
  if (!cmark_node_first_child(list)) {
    doc.Detach(list);
    return nullptr;
  }
  return list;
}

void SplitLaxHtml(Document& doc, cmark_node* html) {
  std::string_view s = Literal(html);
  if (s.size() < 2 || s[0] != '<' || s[1] == '!' || s[1] == '?') return;
  size_t end = 0;
  char quote = 0;
  for (size_t i = 1; i < s.size() && !end; ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      end = i + 1;
    }
  }
  if (!end || end >= s.size()) return;
  // A leading word keeps the rest from reading as the start of a block.
  std::string rest = "x ";
  rest.append(s.substr(end));
  std::string tag(s.substr(0, end));
  cmark_node* fragment = ParseFragment(rest, doc.extensions);
  cmark_node* paragraph = cmark_node_first_child(fragment);
  cmark_node* anchor = html;
  if (paragraph && cmark_node_get_type(paragraph) == CMARK_NODE_PARAGRAPH &&
      !cmark_node_next(paragraph) && IsText(cmark_node_first_child(paragraph)) &&
      Literal(cmark_node_first_child(paragraph)).starts_with("x ")) {
    cmark_node* first = cmark_node_first_child(paragraph);
    SetLiteral(first, Literal(first).substr(2));
    while (cmark_node* child = cmark_node_first_child(paragraph)) {
      cmark_node_insert_after(anchor, child);
      anchor = child;
    }
  } else {
    cmark_node* text = NewNode(CMARK_NODE_TEXT);
    SetLiteral(text, std::string_view(rest).substr(2));
    cmark_node_insert_after(anchor, text);
  }
  doc.Detach(fragment);
  cmark_node_set_literal(html, tag.c_str());
}

}  // namespace vorn::markdown::internal
