// Lines to tree: each line is classified by its first characters and hung
// under the nearest line above it that is indented less.
#include <string>
#include <vector>

#include "platform/indent/internal.h"

namespace vorn::indent::internal {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// substr cuts p.size() down to what is there, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The views point into source, which must outlive them. A final newline adds no line: "a\n" is one
// line, "a\n\n" is two, and an empty source has none.
std::vector<std::string_view> SplitLines(std::string_view source) {
  if (StartsWith(source, "\xEF\xBB\xBF")) source.remove_prefix(3);  // byte order mark
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < source.size()) {
    size_t nl = source.find('\n', start);
    size_t end = nl == std::string_view::npos ? source.size() : nl;
    std::string_view line = source.substr(start, end - start);
    // Drops the carriage return of a CRLF line end, which would otherwise become part of the last
    // word or text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// The first word of an action: "if" for "{{- if .X }}", "" for a comment.
std::string ActionWord(std::string_view action, size_t skip_words = 0) {
  // Starts past the "{{", which the caller has already checked.
  size_t i = 2;
  // A "-" is a trim marker only with a blank after it; otherwise it belongs to the expression, and
  // the word comes out empty.
  if (i + 1 < action.size() && action[i] == '-' && IsBlank(action[i + 1])) ++i;
  std::string word;
  // With skip_words = 1 the second word is returned: "if" for "{{ else if .X }}", and "" for "{{
  // else }}", because "}" is not a letter.
  for (size_t n = 0; n <= skip_words; ++n) {
    while (i < action.size() && IsBlank(action[i])) ++i;
    size_t start = i;
    while (i < action.size() && IsAlpha(action[i])) ++i;
    word = std::string(action.substr(start, i - start));
  }
  return word;
}

bool OpensBlock(std::string_view word) {
  return word == "if" || word == "range" || word == "with" || word == "define" || word == "block";
}

bool IsSlotChar(char c) {
  return IsAlpha(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// One line without its indentation (and without trailing blanks) to a node.
std::string Classify(std::string_view body, Dialect dialect, Node& node) {
  // Reading body[0] needs a body that is not empty; Parse skips blank lines before it calls this.
  if (body[0] == '|') {
    node.kind = NodeKind::kText;
    body.remove_prefix(1);
    // Only one blank after the bar is a separator, so "|  x" keeps one leading blank, and a bare
    // "|" gives an empty text line.
    if (!body.empty() && body[0] == ' ') body.remove_prefix(1);
    node.text = std::string(body);
    return "";
  }
  if (body[0] == '<') {
    node.kind = NodeKind::kText;
    node.text = std::string(body);
    return "";
  }
  if (StartsWith(body, "{{")) {
    size_t end = ActionEnd(body, 0);
    if (end == std::string_view::npos) return "action not closed on its line: missing \"}}\"";
    node.text = std::string(body);
    // A line with anything after its first action is plain text, even "{{ if .X }}yes{{ end }}".
    // It opens no block, so its own {{ end }} is needed and kept.
    if (end < body.size()) {  // text with actions in it
      node.kind = NodeKind::kText;
      return "";
    }
    std::string word = ActionWord(body);
    if (OpensBlock(word)) {
      node.kind = NodeKind::kControl;
      node.keyword = word;
    } else if (word == "else") {
      node.kind = NodeKind::kBranch;
      node.keyword = ActionWord(body, 1) == "if" ? "else if" : "else";
    } else if (word == "end") {
      return "{{ end }} is implied by the indentation: remove this line";
    } else {
      node.kind = NodeKind::kText;
    }
    return "";
  }
  if (body[0] == '=') {
    if (dialect != Dialect::kVesk) {
      return "\"=\" lines (\"= yield\", \"= content\") belong to .vesk templates";
    }
    size_t i = 1;
    while (i < body.size() && IsBlank(body[i])) ++i;
    size_t start = i;
    while (i < body.size() && IsAlpha(body[i])) ++i;
    std::string_view word = body.substr(start, i - start);
    if (word != "yield" && word != "content") {
      return "unknown \"=\" line: expected \"= yield NAME\" or \"= content NAME\"";
    }
    while (i < body.size() && IsBlank(body[i])) ++i;
    start = i;
    while (i < body.size() && IsSlotChar(body[i])) ++i;
    // Trailing blanks are already gone, so whatever is left here is a character no slot name may
    // have, or a second word.
    if (i < body.size()) {
      return "unexpected text after \"= " + std::string(word) +
             "\": a slot name is letters, digits, \"-\", \"_\" and \".\"";
    }
    node.kind = word == "yield" ? NodeKind::kYield : NodeKind::kContent;
    // A line without a name means the slot "content", for both yield and content, so that bare
    // lines in the two files match.
    node.slot = start == i ? "content" : std::string(body.substr(start));
    return "";
  }
  // The index is within range: a body that starts with "doctype" and is not equal to it has at
  // least eight characters. A word such as "doctypes" falls through to the element parser.
  if (body == "doctype" || (StartsWith(body, "doctype") && IsBlank(body[7]))) {
    std::string_view rest = body.substr(7);
    while (!rest.empty() && IsBlank(rest[0])) rest.remove_prefix(1);
    node.kind = NodeKind::kText;
    node.text = "<!DOCTYPE " + std::string(rest.empty() ? "html" : rest) + ">";
    return "";
  }
  std::string err = ParseElementLine(body, node);
  if (!err.empty()) return err;
  // Emit writes no end tag for void elements, so content would end up beside them. Nested lines
  // are caught separately, through CanHold.
  if (node.is_void && (!node.inline_text.empty() || node.text_block)) {
    return "<" + node.tag + "> is a void element and cannot hold content";
  }
  return "";
}

std::string Describe(const Node& n) {
  switch (n.kind) {
    case NodeKind::kElement:
      if (n.is_void) return "<" + n.tag + "> (line " + std::to_string(n.line) + "), a void element";
      return "<" + n.tag + "> (line " + std::to_string(n.line) + ")";
    case NodeKind::kText:
      return "a text line (line " + std::to_string(n.line) + ")";
    default:
      return "line " + std::to_string(n.line);
  }
}

bool CanHold(const Node& n) {
  if (n.kind == NodeKind::kText) return false;
  if (n.kind == NodeKind::kElement && n.is_void) return false;
  return true;
}

int SetEndLines(Node& n) {
  int end = n.line;
  for (auto& c : n.children) end = std::max(end, SetEndLines(*c));
  for (auto& b : n.branches) end = std::max(end, SetEndLines(*b));
  n.end_line = end;
  return end;
}

}  // namespace

Result<Parsed> Parse(std::string_view source, std::string_view path, Dialect dialect) {
  std::vector<std::string_view> lines = SplitLines(source);
  Parsed parsed;
  parsed.root = std::make_unique<Node>();
  parsed.line_count = static_cast<int>(lines.size());
  auto fail = [&](int line, std::string_view message) -> Result<Parsed> {
    return {Parsed{}, LineError(path, line, message)};
  };

  // An open node on the path from the root to the latest line. child_indent is -1 until the first
  // nested line sets it, and later lines at that level must match it exactly.
  struct Frame {
    Node* node;
    int indent;
    int child_indent = -1;
  };
  // The root's indent of -1 is below any real width, so lines at column 0 still nest under it.
  std::vector<Frame> stack{{parsed.root.get(), -1}};
  // The first indented line decides between tabs and spaces for the file.
  char indent_char = 0;
  int indent_char_line = 0;
  // An unindented line passes without deciding anything. Blank lines, comments and what is nested
  // in them never get here, so their indentation is free.
  auto check_indent = [&](std::string_view lead, int line_no) {
    for (char c : lead) {
      if (indent_char == 0) {
        indent_char = c;
        indent_char_line = line_no;
      } else if (c != indent_char) {
        return false;
      }
    }
    return true;
  };
  auto mixed_message = [&] {
    return std::string("indentation mixes tabs and spaces (the file indents with ") +
           (indent_char == ' ' ? "spaces" : "tabs") + " since line " +
           std::to_string(indent_char_line) + ")";
  };
  int comment_indent = -1;  // inside a "//" block: the comment line's indentation
  Node* block = nullptr;    // inside a text block: its element
  int block_indent = 0;
  std::string_view block_prefix;
  int block_first_line = 0;

  for (size_t ln = 0; ln < lines.size(); ++ln) {
    const int line_no = static_cast<int>(ln) + 1;
    std::string_view raw = lines[ln];
    size_t ws = 0;
    while (ws < raw.size() && IsBlank(raw[ws])) ++ws;
    const bool blank = ws == raw.size();
    const int width = static_cast<int>(ws);

    // Text blocks are handled before comments, so a line starting with "//" inside one is kept as
    // text.
    if (block != nullptr) {
      // No node is needed for a blank line: Emit starts with an empty string for every source
      // line.
      if (blank) continue;
      if (width > block_indent) {
        // An empty prefix means that no text line has been seen yet. A real one has at least one
        // character, since the line is deeper than the element.
        if (block_prefix.empty()) {
          block_prefix = raw.substr(0, ws);
          block_first_line = line_no;
          if (!check_indent(block_prefix, line_no)) return fail(line_no, mixed_message());
        }
        // The prefix must match character for character. Deeper lines keep the surplus: with a
        // prefix of 4 blanks, a line with 6 starts with 2.
        if (!StartsWith(raw, block_prefix)) {
          return fail(line_no,
                      "text block line indented differently from the block's first line "
                      "(line " +
                          std::to_string(block_first_line) + ")");
        }
        auto text = std::make_unique<Node>();
        text->kind = NodeKind::kText;
        text->line = line_no;
        text->text = std::string(raw.substr(block_prefix.size()));
        block->children.push_back(std::move(text));
        continue;
      }
      // This line is not deeper than the element, so it ends the block and is then read below like
      // any other line.
      block = nullptr;
    }
    if (comment_indent >= 0) {
      // Everything indented deeper than the "//" line belongs to the comment and is dropped
      // unread; the first line that is not deeper is parsed as usual.
      if (blank || width > comment_indent) continue;
      comment_indent = -1;
    }
    if (blank) continue;

    std::string_view body = raw.substr(ws);
    while (IsBlank(body.back())) body.remove_suffix(1);
    if (StartsWith(body, "//")) {
      comment_indent = width;
      continue;
    }
    if (!check_indent(raw.substr(0, ws), line_no)) return fail(line_no, mixed_message());

    while (stack.size() > 1 && width <= stack.back().indent) stack.pop_back();
    // With open widths 0, 2 and 4, a new line at 2 pops the last two, and the node at 0 is its
    // parent. The reference is good only until the push_back below, which may move the frames.
    Frame& top = stack.back();
    // Catches half-way dedents: after lines at 0 and 2, a line at 1 also has the node at 0 as
    // parent, but that one's nested lines stand at 2.
    if (top.child_indent < 0) {
      top.child_indent = width;
    } else if (width != top.child_indent) {
      return fail(line_no, "indentation does not line up: this line is indented by " +
                               std::to_string(width) + ", the lines before it at this level by " +
                               std::to_string(top.child_indent));
    }
    if (!CanHold(*top.node)) {
      return fail(line_no, "this line is nested under " + Describe(*top.node) +
                               ", which cannot hold nested lines");
    }
    // The stack includes the root, so its size here equals the depth of the new node: 200 passes
    // and 201 is refused.
    if (static_cast<int>(stack.size()) > kMaxDepth) {
      return fail(line_no, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    }

    auto node = std::make_unique<Node>();
    node->line = line_no;
    std::string err = Classify(body, dialect, *node);
    if (!err.empty()) return fail(line_no, err);
    // The pointer stays good after the unique_ptr is moved into the tree, because the node itself
    // does not move.
    Node* added = node.get();
    const bool top_level = top.node == parsed.root.get();

    if (node->kind == NodeKind::kBranch) {
      // The control must be the last node at this level. Comments and blank lines in between do
      // not matter, having left no node.
      Node* control = top.node->children.empty() ? nullptr : top.node->children.back().get();
      if (control == nullptr || control->kind != NodeKind::kControl ||
          !(control->keyword == "if" || control->keyword == "with" ||
            control->keyword == "range")) {
        return fail(line_no,
                    "{{ else }} must follow an {{ if }}, {{ with }} or {{ range }} line "
                    "at the same indentation");
      }
      if (!control->branches.empty() && control->branches.back()->keyword == "else") {
        return fail(line_no, "nothing may follow the {{ else }} of line " +
                                 std::to_string(control->branches.back()->line));
      }
      if (node->keyword == "else if" && control->keyword != "if") {
        return fail(line_no, "{{ else if }} can only follow an {{ if }}");
      }
      control->branches.push_back(std::move(node));
    } else {
      if (node->kind == NodeKind::kControl && node->keyword == "define" && !top_level) {
        return fail(line_no, "{{ define }} must stand at the top level, not nested");
      }
      // CompileVesk depends on this: it looks for sections only among the root's direct children.
      if (node->kind == NodeKind::kContent && !top_level) {
        return fail(line_no, "\"= content\" must stand at the top level, not nested");
      }
      top.node->children.push_back(std::move(node));
    }
    // Text lines and void elements are pushed too. A line nested under one then meets the CanHold
    // check instead of being attached to some outer node.
    stack.push_back({added, width});
    if (added->kind == NodeKind::kElement && added->text_block) {
      block = added;
      block_indent = width;
      block_prefix = {};
    }
  }
  // Has to wait until the tree is complete; Emit uses end_line to place end tags and {{ end }}.
  SetEndLines(*parsed.root);
  return {std::move(parsed), Error()};
}

}  // namespace vorn::indent::internal
