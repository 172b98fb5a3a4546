// The parse tree of an indentation template and the two passes over it:
// Parse (lines to tree) and Emit (tree to template text).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"

namespace vorn::indent::internal {

// Nesting deeper than this is refused: the tree passes recurse over it.
inline constexpr int kMaxDepth = 200;

enum class NodeKind {
  kRoot,
  kElement,  // div#main.wide(lang="en") text
  kText,     // "| text", "<raw html>", a {{ }} line that opens no block, doctype, text-block lines
  kControl,  // {{ if }}, {{ range }}, {{ with }}, {{ define }}, {{ block }}
  kBranch,   // {{ else }} / {{ else if }} of a control, kept in its branches
  kYield,    // = yield NAME
  kContent,  // = content NAME
};

struct Node {
  NodeKind kind = NodeKind::kRoot;
  int line = 0;      // 1-based source line; 0 for the root
  int end_line = 0;  // last source line of the node and everything nested in it
  // kElement: "<tag attrs>"; kText: the text; kControl/kBranch: the action as written.
  std::string text;
  std::string tag;          // kElement
  std::string inline_text;  // kElement: text after the head on the same line
  bool is_void = false;     // kElement: no content, no closing tag
  bool text_block = false;  // kElement: "tag." with raw text lines below
  std::string keyword;      // kControl / kBranch: "if", "range", ..., "else"
  std::string slot;         // kYield / kContent
  std::vector<std::unique_ptr<Node>> children;
  std::vector<std::unique_ptr<Node>> branches;  // kControl
};

enum class Dialect {
  kZyrn,  // no "=" lines
  kVesk,  // "= yield" and "= content" lines
};

struct Parsed {
  std::unique_ptr<Node> root;
  int line_count = 0;
};

// Parses a whole file; errors name path and line.
Result<Parsed> Parse(std::string_view source, std::string_view path, Dialect dialect);

// What Emit does with the .vesk lines.
struct EmitOptions {
  // Base with an inner file: "= yield S" of a filled slot calls the template
  // slot_prefix + S; unfilled slots give their nested lines.
  bool has_inner = false;
  std::string slot_prefix;
  std::vector<std::string> filled;  // slots the inner file fills
  // Inner file: "= content S" becomes {{define slot_prefix+S}}...{{end}}.
  bool is_inner = false;
};

// Appends the template text of the tree to out, one line per source line.
void Emit(const Parsed& parsed, const EmitOptions& options, std::string& out);

// The text of a template name in double quotes, with escapes where needed.
std::string QuoteName(std::string_view name);

// For an action that starts at s[pos] ("{{"): the position just past its
// "}}", skipping quoted strings and comments; npos when it is not closed.
size_t ActionEnd(std::string_view s, size_t pos);

// An element line without its indentation, read into the node's tag,
// text, inline_text, is_void and text_block. On failure the message
// (without file and line) comes back and node is unspecified.
std::string ParseElementLine(std::string_view line, Node& node);

Error LineError(std::string_view path, int line, std::string_view message);

}  // namespace vorn::indent::internal
