// The HTML writer's state and the helpers its two halves share (blocks in
// html_blocks.cpp, inline content in html_inlines.cpp).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/markdown/internal.h"

namespace vorn::markdown::internal {

inline std::string_view Literal(cmark_node* node) {
  const char* s = cmark_node_get_literal(node);
  return s ? std::string_view(s) : std::string_view();
}

inline std::string_view Str(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// The text of a node's inline content, for alt texts and identifiers.
std::string PlainText(cmark_node* node);

// Whether a URL begins with a scheme ("http:") or "//".
bool HasScheme(std::string_view url);

// One walk over the tree, in document order, writing each node as it is
// entered and left.
class Writer {
 public:
  Writer(Document& doc, const Options& options)
      : doc_(doc),
        options_(options),
        ext_(options.extensions),
        flags_(options.flags),
        typo_(options.flags),
        close_void_(options.flags & kHtmlXhtml ? " />" : ">") {}

  std::string Run();

 private:
  // A piece of a header's HTML that its table-of-contents entry writes
  // differently: the tags of a link (the entry is a link itself, and links
  // do not nest), an image as its alternative text.
  struct TocCut {
    size_t begin;
    size_t end;
    std::string replacement;
  };
  struct TocEntry {
    int level;
    std::string id;
    size_t begin;
    size_t end;
    std::vector<TocCut> cuts;
  };

  void Cr() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }
  void Block(cmark_iter* iter, cmark_node* node, cmark_node_type type, bool entering);
  void Inline(cmark_iter* iter, cmark_node* node, cmark_node_type type, bool entering);
  void Extension(cmark_node* node, cmark_node_type type, bool entering);
  void Heading(cmark_node* node, bool entering);
  void Paragraph(cmark_node* node, bool entering);
  void CodeBlock(cmark_node* node);
  void FootnoteDefinition(cmark_node* node, bool entering);
  void FootnoteReference(cmark_node* node);
  void ReturnLink();
  std::string HeadingId(cmark_node* node);
  std::string Unique(std::string id);
  bool Tight(cmark_node* paragraph);
  std::string Toc() const;
  // Inside a header while a table of contents is made: what was written
  // since begin is left out of (or replaced in) the header's entry.
  void CutFromToc(size_t begin, std::string replacement = {});
  // Notes raw inline HTML that opens or closes an element whose text is
  // code (<code>, <kbd>, <pre>, ...): typography stays out of it.
  void NoteRawTag(std::string_view html);

  Document& doc_;
  const Options& options_;
  Extensions ext_;
  HtmlFlags flags_;
  Typographer typo_;
  const char* close_void_;
  std::string out_;

  std::vector<TocEntry> toc_;
  bool in_heading_ = false;
  int raw_code_depth_ = 0;  // raw code elements open in the current block
  std::unordered_map<std::string, int> ids_;

  int footnote_ = 0;                   // number of the footnote being written
  std::vector<bool> footnote_linked_;  // references given an id, by number

  const uint8_t* aligns_ = nullptr;
  uint16_t columns_ = 0;
  bool in_body_ = false;
  bool header_row_ = false;
  uint16_t cell_ = 0;
};

}  // namespace vorn::markdown::internal
