// Pieces shared by the parser set-up, the tree reshaping and the HTML writer.
// Not part of the layer's interface.
#pragma once

#include <cmark-gfm.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/markdown/markdown.h"

// Node types the extension library registers at start-up. It exports them
// without declaring them in an installed header.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace vorn::markdown::internal {

// ---- Memory ---------------------------------------------------------------------

// The memory of one small document: handed out in large blocks, released
// all at once. Not for use by several threads.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();
  void* Allocate(size_t size);  // zeroed
  void* Reallocate(void* p, size_t size);

 private:
  struct Block {
    char* memory;
    size_t size;
  };
  std::vector<Block> blocks_;
  char* cursor_ = nullptr;
  size_t left_ = 0;
  size_t next_block_ = 0;
  char* last_ = nullptr;  // the latest allocation, which may grow in place
};

// Inputs up to this size are parsed in an arena. An arena never frees, so a
// large document's buffers (which cmark grows and frees as it goes) would
// pile up in fresh memory: beyond this size the C heap is faster.
inline constexpr size_t kArenaMaxInput = 256 * 1024;

// Makes arena the one CurrentMem() allocates from on this thread, for the
// scope's life.
class ArenaScope {
 public:
  explicit ArenaScope(Arena& arena);
  ~ArenaScope();
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;

 private:
  Arena* previous_;
};

// cmark's allocator for this thread: the current arena's, else the heap's.
cmark_mem* CurrentMem();
// A new node, allocated as the parser allocates its own.
cmark_node* NewNode(cmark_node_type type);

// ---- Parsed documents --------------------------------------------------------

// A parsed document: the tree and the text it was parsed from (node
// positions are lines and byte columns of that text). The document owns its
// tree and every node taken out of it; with in_arena, all of them live in
// `arena`, which must be the current arena while the tree is worked on.
struct Document {
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  ~Document();

  // Takes node (or a separate tree) out of the tree. Its memory stays until
  // the document goes (text nodes moved elsewhere may still point into it).
  void Detach(cmark_node* node);
  // Makes new_root the tree; the old one is kept until the document goes.
  void Replace(cmark_node* new_root);
  // The byte at a node position (line and column from 1) of source; 0 when
  // outside it.
  char At(int line, int column);

  Arena arena;
  bool in_arena = false;
  cmark_node* root = nullptr;
  std::string_view source;  // the parsed text: the input or `edited`
  std::string edited;       // the input after our own source passes
  bool has_title = false;   // a title block was taken off the start
  std::string title;        // its text, the "%" marks removed
  Extensions extensions = 0;

 private:
  std::vector<size_t> line_starts_;  // made on first need
  std::vector<cmark_node*> detached_;
};

// Parses markdown with the switches of `extensions` into doc.
void Parse(std::string_view markdown, Extensions extensions, Document& doc);
// A separate tree for a piece of text, parsed with the same switches.
cmark_node* ParseFragment(std::string_view text, Extensions extensions);

// Whether a code block was written with a fence.
inline bool IsFenced(cmark_node* code_block) {
  int length = 0, offset = 0;
  char fence = 0;
  return cmark_node_get_fenced(code_block, &length, &offset, &fence) != 0;
}

// Start offsets of the lines of text (offsets[i] is where line i+1 begins).
std::vector<size_t> LineStarts(std::string_view text);

// ---- Node tags ---------------------------------------------------------------

// Blocks we add to the tree are custom blocks told apart by their user data;
// paragraphs written without <p> carry kTight.
enum class Tag { kNone, kDefList, kDefTerm, kDefDesc, kTight };
void SetTag(cmark_node* node, Tag tag);
Tag GetTag(cmark_node* node);

// ---- Tree reshaping (run by the writer on entering a paragraph) ---------------

// With kExtSpaceHeaders off: splits lines such as "#Title" out of paragraph
// as headers. Returns the first node that replaces paragraph, or nullptr
// when the paragraph has no such line (and is left as it is).
cmark_node* SplitHashHeaders(Document& doc, cmark_node* paragraph);

// With kExtDefinitionLists: when paragraph starts a definition list, moves it
// and the following paragraphs that belong to the list into a new list node
// and returns that node; otherwise nullptr.
cmark_node* MakeDefinitionList(Document& doc, cmark_node* paragraph);

// With kExtLaxHtmlBlocks: the liberal tag rule takes everything up to the
// last ">" of a line as one piece of HTML. Cuts html after its first tag and
// puts the rest, parsed as inline Markdown, after it.
void SplitLaxHtml(Document& doc, cmark_node* html);

// ---- Text ------------------------------------------------------------------------

// Appends s with &, <, > and " escaped.
void EscapeHtml(std::string& out, std::string_view s);
// Appends a URL for an href or src attribute: bytes outside the URL-safe
// set percent-encoded, & and ' as entities.
void EscapeHref(std::string& out, std::string_view s);

// Writes text with the typographic options, escaping as EscapeHtml does.
// Quote direction depends on the character before, so one Typographer is
// used for all the text of a block and reset when the next block begins.
class Typographer {
 public:
  explicit Typographer(HtmlFlags flags);
  bool active() const { return active_; }
  void Reset() { prev_ = ' '; }
  // Text of the block, written with typography when active.
  void Write(std::string& out, std::string_view text);
  // Something written as it is (code, raw HTML): only notes its last char.
  void Note(std::string_view written) {
    if (!written.empty()) prev_ = written.back();
  }

 private:
  bool active_;
  bool angled_;
  bool fractions_;
  bool dashes_;
  bool latex_;
  char prev_ = ' ';
};

// The header identifier made from text: letters and digits lower-cased,
// every other run of characters between them one "-".
std::string AnchorFromText(std::string_view text);

}  // namespace vorn::markdown::internal
