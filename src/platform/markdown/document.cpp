// A parsed document's ownership of its nodes. cmark-gfm allocates every
// node, text and buffer with its default allocator (the C heap), as its own
// renderer does. Passes that reshape the tree take nodes out of it; text
// nodes moved elsewhere may still point into the memory of the block they
// came from, so taken-out nodes are kept until the document goes and freed
// after its tree.
#include "platform/markdown/internal.h"

namespace vorn::markdown::internal {

Document::~Document() {
  if (root) cmark_node_free(root);
  for (cmark_node* node : detached_) cmark_node_free(node);
}

void Document::Detach(cmark_node* node) {
  cmark_node_unlink(node);
  detached_.push_back(node);
}

void Document::Replace(cmark_node* new_root) {
  if (root) detached_.push_back(root);
  root = new_root;
}

cmark_node* NewNode(cmark_node_type type) { return cmark_node_new(type); }

}  // namespace vorn::markdown::internal
