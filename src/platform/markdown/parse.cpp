// Parser set-up: our source passes (title block, eight-column tabs), the
// cmark-gfm parser with the extensions the switches ask for, and the rule
// that a list or block quote needs an empty line before it when
// kExtNoEmptyLineBeforeBlock is off.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

#include "platform/markdown/internal.h"

// cmark-gfm keeps the characters that start an extension's inline syntax
// ("w" and ":" of the autolinks, "~" of strikethrough) in one process-wide
// table: every parse adds its extensions' characters when it starts its
// inline pass and removes them when it ends. Documents parsed on several
// threads at once then remove each other's characters, and a "www." that
// one render links the next leaves as text. The library reaches this
// function through its symbol table, so this definition stands in for its
// own: characters are added (under a lock) and never removed. A character
// that stays marked while a parse has no extension for it is read as text,
// as it would be unmarked, so every document renders the same whatever
// runs beside it.
extern "C" void cmark_manage_extensions_special_characters(cmark_parser* parser, int add) {
  using Manage = void (*)(cmark_parser*, int);
  static const Manage library = reinterpret_cast<Manage>(
      dlsym(RTLD_NEXT, "cmark_manage_extensions_special_characters"));
  static std::mutex mu;
  if (!add || !library) return;
  std::lock_guard<std::mutex> lock(mu);
  library(parser, 1);
}

namespace vorn::markdown::internal {
namespace {

// How often a document is parsed again to keep blocks from interrupting
// paragraphs. Each pass removes every interruption it finds; nested ones
// (a list inside a fence inside a paragraph...) need further passes.
constexpr int kMaxEscapePasses = 8;

struct Registered {
  cmark_syntax_extension* table = nullptr;
  cmark_syntax_extension* strikethrough = nullptr;
  cmark_syntax_extension* autolink = nullptr;
};

const Registered& Registry() {
  static const Registered registered = [] {
    cmark_gfm_core_extensions_ensure_registered();
    Registered r;
    r.table = cmark_find_syntax_extension("table");
    r.strikethrough = cmark_find_syntax_extension("strikethrough");
    r.autolink = cmark_find_syntax_extension("autolink");
    return r;
  }();
  return registered;
}

cmark_node* CmarkParse(std::string_view text, markdown::Extensions ext) {
  int options = CMARK_OPT_UNSAFE | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
  if (ext & kExtFootnotes) options |= CMARK_OPT_FOOTNOTES;
  if (ext & kExtLaxHtmlBlocks) options |= CMARK_OPT_LIBERAL_HTML_TAG;
  cmark_parser* parser = cmark_parser_new_with_mem(options, CurrentMem());
  const Registered& r = Registry();
  if ((ext & kExtTables) && r.table) cmark_parser_attach_syntax_extension(parser, r.table);
  if ((ext & kExtStrikethrough) && r.strikethrough) {
    cmark_parser_attach_syntax_extension(parser, r.strikethrough);
  }
  if ((ext & kExtAutolink) && r.autolink) {
    cmark_parser_attach_syntax_extension(parser, r.autolink);
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* root = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  return root;
}

// Title block: the lines beginning with "%" at the very start.
size_t TakeTitleBlock(std::string_view text, std::string& title) {
  size_t at = 0;
  while (at < text.size() && text[at] == '%') {
    size_t end = text.find('\n', at);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at + 1, next - at - 1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!title.empty()) title += '\n';
    title.append(line);
    at = next;
  }
  return at;
}

// Expands tabs in the indentation of each line to stops of eight columns.
std::string ExpandIndentTabs(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 64);
  bool in_indent = true;
  size_t column = 0;
  for (char c : text) {
    if (c == '\n') {
      out += c;
      in_indent = true;
      column = 0;
      continue;
    }
    if (in_indent && c == '\t') {
      size_t spaces = 8 - column % 8;
      out.append(spaces, ' ');
      column += spaces;
      continue;
    }
    if (c != ' ') in_indent = false;
    out += c;
    ++column;
  }
  return out;
}

bool BlankLine(std::string_view line) {
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>') return false;
  }
  return true;
}

class Escaper {
 public:
  explicit Escaper(std::string_view text) : text_(text) {}

  std::string_view Line(int line) {
    if (starts_.empty()) starts_ = LineStarts(text_);
    if (line < 1 || static_cast<size_t>(line) > starts_.size()) return {};
    size_t begin = starts_[line - 1];
    size_t end = static_cast<size_t>(line) < starts_.size() ? starts_[line] : text_.size();
    return text_.substr(begin, end - begin);
  }

  // The first line from `from` to `to` that is blank, else to + 1.
  int FirstBlank(int from, int to) {
    for (int l = from; l <= to; ++l) {
      if (BlankLine(Line(l))) return l;
    }
    return to + 1;
  }

  // Marks the byte at column col (1-based) of line, after skipping up to
  // three blanks, when it is one of chars; ordered-list numbers are skipped
  // to their delimiter.
  void Escape(int line, int col, std::string_view chars, bool skip_digits) {
    std::string_view text = Line(line);
    if (col < 1) return;
    size_t at = static_cast<size_t>(col - 1);
    for (int n = 0; n < 3 && at < text.size() && text[at] == ' '; ++n) ++at;
    if (skip_digits) {
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
    if (at >= text.size() || chars.find(text[at]) == std::string_view::npos) return;
    edits_.push_back(starts_[line - 1] + at);
  }

  // The same for the first byte after the container marks (blanks, tabs
  // and ">") at the start of line.
  void EscapeAfterPrefix(int line, std::string_view chars) {
    std::string_view text = Line(line);
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '>')) ++at;
    if (at >= text.size() || chars.find(text[at]) == std::string_view::npos) return;
    edits_.push_back(starts_[line - 1] + at);
  }

  // Walks the blocks (not their inline content) for paragraphs that a list
  // or block quote interrupts, outside list items.
  void Collect(cmark_node* root) {
    std::vector<cmark_node*> containers{root};
    while (!containers.empty()) {
      cmark_node* container = containers.back();
      containers.pop_back();
      bool in_item = cmark_node_get_type(container) == CMARK_NODE_ITEM;
      for (cmark_node* node = cmark_node_first_child(container); node;
           node = cmark_node_next(node)) {
        switch (cmark_node_get_type(node)) {
          case CMARK_NODE_BLOCK_QUOTE:
          case CMARK_NODE_LIST:
          case CMARK_NODE_ITEM:
          case CMARK_NODE_FOOTNOTE_DEFINITION:
            containers.push_back(node);
            break;
          case CMARK_NODE_PARAGRAPH:
            if (!in_item) Check(node);
            break;
          default:
            break;
        }
      }
    }
  }

  void Check(cmark_node* node) {
    cmark_node* next = cmark_node_next(node);
    if (!next) return;
    int first = cmark_node_get_start_line(next);
    if (first != cmark_node_get_end_line(node) + 1) return;
    int last = cmark_node_get_end_line(next);
    switch (cmark_node_get_type(next)) {
      case CMARK_NODE_LIST: {
        int blank = FirstBlank(first, last);
        bool ordered = cmark_node_get_list_type(next) == CMARK_ORDERED_LIST;
        for (cmark_node* item = cmark_node_first_child(next); item; item = cmark_node_next(item)) {
          int l = cmark_node_get_start_line(item);
          if (l >= blank) break;
          Escape(l, cmark_node_get_start_column(item), ordered ? ".)" : "-+*", ordered);
        }
        break;
      }
      case CMARK_NODE_BLOCK_QUOTE: {
        int blank = FirstBlank(first, last);
        int col = cmark_node_get_start_column(next);
        for (int l = first; l < blank; ++l) Escape(l, col, ">", false);
        break;
      }
      // A code fence always ends the paragraph and opens its block: were it
      // escaped, its lines would be read as paragraph text and any HTML in
      // them would become live markup.
      default:
        break;
    }
  }

  bool empty() const { return edits_.empty(); }

  std::string Apply() {
    std::sort(edits_.begin(), edits_.end());
    edits_.erase(std::unique(edits_.begin(), edits_.end()), edits_.end());
    std::string out;
    out.reserve(text_.size() + edits_.size());
    size_t from = 0;
    for (size_t at : edits_) {
      out.append(text_.substr(from, at - from));
      out += '\\';
      from = at;
    }
    out.append(text_.substr(from));
    return out;
  }

 private:
  std::string_view text_;
  std::vector<size_t> starts_;
  std::vector<size_t> edits_;
};

}  // namespace

char Document::At(int line, int column) {
  if (line_starts_.empty()) line_starts_ = LineStarts(source);
  if (line < 1 || column < 1 || static_cast<size_t>(line) > line_starts_.size()) return 0;
  size_t at = line_starts_[line - 1] + static_cast<size_t>(column - 1);
  return at < source.size() ? source[at] : 0;
}

cmark_node* ParseFragment(std::string_view text, markdown::Extensions ext) {
  return CmarkParse(text, ext);
}

std::vector<size_t> LineStarts(std::string_view text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
  }
  return starts;
}

void Parse(std::string_view markdown, markdown::Extensions ext, Document& doc) {
  std::string_view text = markdown;
  if ((ext & kExtTitleblock) && !text.empty() && text.front() == '%') {
    text.remove_prefix(TakeTitleBlock(text, doc.title));
    doc.has_title = true;
  }
  if ((ext & kExtTabSizeEight) && text.find('\t') != std::string_view::npos) {
    doc.edited = ExpandIndentTabs(text);
    text = doc.edited;
  }
  doc.Replace(CmarkParse(text, ext));
  if (!(ext & kExtNoEmptyLineBeforeBlock)) {
    for (int pass = 0; pass < kMaxEscapePasses; ++pass) {
      Escaper escaper(text);
      escaper.Collect(doc.root);
      if (escaper.empty()) break;
      doc.edited = escaper.Apply();
      text = doc.edited;
      doc.Replace(CmarkParse(text, ext));
    }
  }
  doc.source = text;
  doc.extensions = ext;
}

}  // namespace vorn::markdown::internal
