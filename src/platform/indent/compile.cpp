// The two entry points: a .zyrn file alone, a .vesk layout with or without
// its base template.
#include <string>
#include <vector>

#include "platform/indent/indent.h"
#include "platform/indent/internal.h"

namespace vorn::indent {
namespace {

using internal::Node;
using internal::NodeKind;

// The first node of a kind in the tree, or null.
const Node* FindKind(const Node& n, NodeKind kind) {
  // The node itself is tested first, then its children in source order, then its branches, so a
  // hit is the earliest one in the file and its line number suits an error message.
  if (n.kind == kind) return &n;
  for (const auto& c : n.children) {
    if (const Node* f = FindKind(*c, kind)) return f;
  }
  // An {{ else }} hangs in its control's branches and not among the children; without this loop a
  // node under it would go unseen.
  for (const auto& b : n.branches) {
    if (const Node* f = FindKind(*b, kind)) return f;
  }
  return nullptr;
}

// Names come out in source order and repeats are kept, which does no harm as the list is only
// searched. Slots nested in the default lines of another slot are collected too.
void CollectYields(const Node& n, std::vector<std::string>& slots) {
  if (n.kind == NodeKind::kYield) slots.push_back(n.slot);
  for (const auto& c : n.children) CollectYields(*c, slots);
  for (const auto& b : n.branches) CollectYields(*b, slots);
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v) {
    if (x == s) return true;
  }
  return false;
}

}  // namespace

Result<std::string> CompileZyrn(std::string_view source, std::string_view path) {
  auto [parsed, err] = internal::Parse(source, path, internal::Dialect::kZyrn);
  if (err) return {"", err};
  std::string out;
  internal::Emit(parsed, internal::EmitOptions{}, out);
  return {std::move(out), Error()};
}

Result<std::string> CompileVesk(const SourceFile& base, const SourceFile& inner,
                                std::string_view name) {
  auto [base_tree, err] = internal::Parse(base.content, base.path, internal::Dialect::kVesk);
  if (err) return {"", err};
  std::string out;
  // Both must be empty. An inner file that has a path but no content still goes through the pair
  // code below, where it fills nothing and each slot shows its default lines.
  if (inner.path.empty() && inner.content.empty()) {
    internal::Emit(base_tree, internal::EmitOptions{}, out);
    return {std::move(out), Error()};
  }

  auto [inner_tree, inner_err] =
      internal::Parse(inner.content, inner.path, internal::Dialect::kVesk);
  if (inner_err) return {"", inner_err};
  // This check comes after the early return because a base compiled alone may hold such sections.
  if (const Node* c = FindKind(*base_tree.root, NodeKind::kContent)) {
    return {"", internal::LineError(base.path, c->line,
                                    "\"= content\" belongs to the layout that fills this base "
                                    "template, not to the base")};
  }
  std::vector<std::string> yields;
  CollectYields(*base_tree.root, yields);

  std::vector<std::string> filled;
  std::vector<int> filled_lines;
  for (const auto& top : inner_tree.root->children) {
    if (top->kind == NodeKind::kControl && top->keyword == "define") {
      if (const Node* y = FindKind(*top, NodeKind::kYield)) {
        return {"", internal::LineError(inner.path, y->line,
                                        "\"= yield\" belongs to the base template")};
      }
      continue;
    }
    // Top-level output of the inner file would land ahead of the base's first line, so it is
    // refused. Comments and blank lines pass, as the parser makes no node for them.
    if (top->kind != NodeKind::kContent) {
      return {"", internal::LineError(inner.path, top->line,
                                      "outside a \"= content\" section: a layout with a base "
                                      "template holds only \"= content\" sections and "
                                      "{{ define }} blocks at its top level")};
    }
    if (const Node* y = FindKind(*top, NodeKind::kYield)) {
      return {"",
              internal::LineError(inner.path, y->line, "\"= yield\" belongs to the base template")};
    }
    for (size_t i = 0; i < filled.size(); ++i) {
      if (filled[i] == top->slot) {
        return {"", internal::LineError(inner.path, top->line,
                                        "slot \"" + top->slot + "\" already filled on line " +
                                            std::to_string(filled_lines[i]))};
      }
    }
    // A bare "= content" has the slot name "content", so it matches both "= yield" and "= yield
    // content".
    if (!Contains(yields, top->slot)) {
      return {"", internal::LineError(inner.path, top->line,
                                      "the base template " + std::string(base.path) +
                                          " has no \"= yield " + top->slot + "\"")};
    }
    // The two vectors grow together: filled_lines[i] is the line of filled[i], which the duplicate
    // message above relies on.
    filled.push_back(top->slot);
    filled_lines.push_back(top->line);
  }

  // With name "s.html", slot "side" becomes "s.html:side". Both Emit calls must get the same
  // prefix, or the base would call a template that the inner text does not define.
  std::string prefix = std::string(name) + ":";
  internal::EmitOptions inner_options;
  inner_options.is_inner = true;
  inner_options.slot_prefix = prefix;
  // Emit appends to out, so the order of the two calls is the order of the text.
  internal::Emit(inner_tree, inner_options, out);

  internal::EmitOptions base_options;
  base_options.has_inner = true;
  base_options.slot_prefix = prefix;
  base_options.filled = std::move(filled);
  internal::Emit(base_tree, base_options, out);
  return {std::move(out), Error()};
}

}  // namespace vorn::indent
