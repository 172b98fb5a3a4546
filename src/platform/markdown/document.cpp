// A parsed document's ownership of its nodes. In an arena, nodes are never
// freed one by one. Otherwise cmark-gfm allocates every node, text and
// buffer on the C heap, as its own renderer does; passes that reshape the
// tree take nodes out of it, and text nodes moved elsewhere may still point
// into the memory of the block they came from, so taken-out nodes are kept
// until the document goes and freed after its tree.
#include "platform/markdown/internal.h"

namespace vorn::markdown::internal {

Document::~Document() {
  if (in_arena) return;  // the arena releases everything at once
  if (root) cmark_node_free(root);
  for (cmark_node* node : detached_) cmark_node_free(node);
}

void Document::Detach(cmark_node* node) {
  cmark_node_unlink(node);
  if (!in_arena) detached_.push_back(node);
}

void Document::Replace(cmark_node* new_root) {
  if (root && !in_arena) detached_.push_back(root);
  root = new_root;
}

}  // namespace vorn::markdown::internal
