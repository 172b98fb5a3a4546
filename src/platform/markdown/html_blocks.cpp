// The HTML writer, blocks: headers get their identifiers here (so they are
// unique in document order), footnotes are listed at the end, and the table
// of contents is put together from the headers' HTML once the body is
// written.
#include <optional>

#include "platform/markdown/writer.h"

namespace vorn::markdown::internal {

// Emphasis and links add nothing themselves, but their text children do, so "A *b* `c`" gives "A b
// c". Inline HTML falls to the default case and is left out.
std::string PlainText(cmark_node* node) {
  std::string text;
  cmark_iter* iter = cmark_iter_new(node);
  cmark_event_type ev;
  while ((ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* n = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(n)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        text.append(Literal(n));
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        text += ' ';
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  return text;
}

// Walks the tree once while the handlers append to out_. Footnote, identifier and contents state
// is not reset here, so a Writer serves one Run.
std::string Writer::Run() {
  out_.reserve(doc_.source.size() + doc_.source.size() / 4 + 64);
  if (doc_.has_title) {
    out_ += "<h1 class=\"title\">";
    typo_.Reset();
    typo_.Write(out_, doc_.title);
    out_ += "</h1>\n";
  }
  cmark_iter* iter = cmark_iter_new(doc_.root);
  cmark_event_type ev;
  while ((ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
    cmark_node* node = cmark_iter_get_node(iter);
    cmark_node_type type = cmark_node_get_type(node);
    bool entering = ev == CMARK_EVENT_ENTER;
    // The numbers of cmark's own types, block and inline alike, end at the footnote definition's;
    // extensions register theirs above it. This test goes first because extension types also carry
    // the block or inline bits that the next test reads.
    if ((type & CMARK_NODE_VALUE_MASK) > (CMARK_NODE_FOOTNOTE_DEFINITION & CMARK_NODE_VALUE_MASK)) {
      Extension(node, type, entering);
    } else if ((type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK) {
      Block(iter, node, type, entering);
    } else {
      Inline(iter, node, type, entering);
    }
  }
  cmark_iter_free(iter);
  if (!(flags_ & kHtmlToc)) return std::move(out_);
  // Toc copies heading HTML out of out_ by offset, so it runs while out_ still holds just the
  // body.
  std::string result = Toc();
  result.append(out_);
  return result;
}

void Writer::Block(cmark_iter* iter, cmark_node* node, cmark_node_type type, bool entering) {
  if (entering) {
    typo_.Reset();
    raw_code_depth_ = 0;
  }
  switch (type) {
    case CMARK_NODE_DOCUMENT:
      break;
    case CMARK_NODE_PARAGRAPH:
      // A tagged paragraph is written as it stands. A tagged parent rules out a new definition
      // list but still lets headers be split off.
      if (entering && GetTag(node) == Tag::kNone) {
        cmark_node* parent = cmark_node_parent(node);
        bool ours = parent && GetTag(parent) != Tag::kNone;
        cmark_node* replaced = nullptr;
        if (!(ext_ & kExtSpaceHeaders)) replaced = SplitHashHeaders(doc_, node);
        if (!replaced && (ext_ & kExtDefinitionLists) && !ours)
          replaced = MakeDefinitionList(doc_, node);
        if (replaced) {
          // The paragraph is gone: the walk goes on from what replaced it
          // (a reset makes the replacement the current node).
          cmark_iter_reset(iter, replaced, CMARK_EVENT_ENTER);
          // The reset has used up the replacement's enter event, so it is written here; its
          // children and exit come through Run. Returning keeps Paragraph away from the node that
          // was replaced.
          Block(iter, replaced, cmark_node_get_type(replaced), true);
          return;
        }
      }
      Paragraph(node, entering);
      break;
    case CMARK_NODE_HEADING:
      Heading(node, entering);
      break;
    case CMARK_NODE_BLOCK_QUOTE:
      Cr();
      out_ += entering ? "<blockquote>\n" : "</blockquote>\n";
      break;
    case CMARK_NODE_LIST: {
      Cr();
      bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
      if (!entering) {
        out_ += ordered ? "</ol>\n" : "</ul>\n";
      } else if (!ordered) {
        out_ += "<ul>\n";
      } else {
        int start = cmark_node_get_list_start(node);
        if (start == 1) {
          out_ += "<ol>\n";
        } else {
          out_ += "<ol start=\"";
          out_ += std::to_string(start);
          out_ += "\">\n";
        }
      }
      break;
    }
    case CMARK_NODE_ITEM:
      if (entering) {
        Cr();
        out_ += "<li>";
      } else {
        out_ += "</li>\n";
      }
      break;
    case CMARK_NODE_CODE_BLOCK:
      CodeBlock(node);
      break;
    case CMARK_NODE_HTML_BLOCK:
      Cr();
      out_ += Literal(node);
      Cr();
      break;
    case CMARK_NODE_THEMATIC_BREAK:
      Cr();
      out_ += "<hr";
      out_ += close_void_;
      out_ += '\n';
      break;
    case CMARK_NODE_FOOTNOTE_DEFINITION:
      FootnoteDefinition(node, entering);
      break;
    case CMARK_NODE_CUSTOM_BLOCK:
      switch (GetTag(node)) {
        case Tag::kDefList:
          Cr();
          out_ += entering ? "<dl>\n" : "</dl>\n";
          break;
        case Tag::kDefTerm:
          if (entering) Cr();
          out_ += entering ? "<dt>" : "</dt>\n";
          break;
        case Tag::kDefDesc:
          if (entering) Cr();
          out_ += entering ? "<dd>" : "</dd>\n";
          break;
        default:
          Cr();
          out_ += Str(entering ? cmark_node_get_on_enter(node) : cmark_node_get_on_exit(node));
          Cr();
          break;
      }
      break;
    default:
      break;
  }
}

// A paragraph goes without its p tags when tagged tight, when directly in an item of a tight list,
// or when it is a footnote's sole child. In a quote inside a tight item its parent is the quote,
// so it keeps them.
bool Writer::Tight(cmark_node* paragraph) {
  if (GetTag(paragraph) == Tag::kTight) return true;
  cmark_node* parent = cmark_node_parent(paragraph);
  if (!parent) return false;
  cmark_node_type t = cmark_node_get_type(parent);
  if (t == CMARK_NODE_ITEM) {
    cmark_node* list = cmark_node_parent(parent);
    return list && cmark_node_get_list_tight(list);
  }
  // A footnote of one paragraph is written without <p>.
  return t == CMARK_NODE_FOOTNOTE_DEFINITION && cmark_node_first_child(parent) == paragraph &&
         cmark_node_last_child(parent) == paragraph;
}

// Tight is asked on entering and on leaving, and the answers have to agree or the tags would not
// pair up.
void Writer::Paragraph(cmark_node* node, bool entering) {
  bool tight = Tight(node);
  if (entering) {
    if (!tight) {
      Cr();
      out_ += "<p>";
    }
    return;
  }
  cmark_node* parent = cmark_node_parent(node);
  if (parent && cmark_node_get_type(parent) == CMARK_NODE_FOOTNOTE_DEFINITION &&
      cmark_node_last_child(parent) == node) {
    ReturnLink();
  }
  if (!tight) out_ += "</p>\n";
}

// HeadingId comes before any output because it may cut an identifier out of the heading's text,
// which the walk has not reached yet.
void Writer::Heading(cmark_node* node, bool entering) {
  int level = cmark_node_get_heading_level(node);
  char digit = static_cast<char>('0' + level);
  if (entering) {
    std::string id = HeadingId(node);
    Cr();
    out_ += "<h";
    out_ += digit;
    if (!id.empty()) {
      out_ += " id=\"";
      EscapeHtml(out_, id);
      out_ += '"';
    }
    out_ += '>';
    if (flags_ & kHtmlToc) {
      // The positions are offsets, not pointers, because out_ may move as it grows. The second is
      // a placeholder until the heading is left.
      toc_.push_back({level, std::move(id), out_.size(), out_.size(), {}});
      in_heading_ = true;
    }
    return;
  }
  if (flags_ & kHtmlToc) {
    toc_.back().end = out_.size();
    in_heading_ = false;
  }
  out_ += "</h";
  out_ += digit;
  out_ += ">\n";
}

std::string Writer::HeadingId(cmark_node* node) {
  std::string id;
  if (ext_ & kExtHeaderIds) {
    cmark_consolidate_text_nodes(node);
    // Parsing can leave "{#top}" spread over several text nodes; merged, it is found whole in the
    // last one.
    cmark_node* last = cmark_node_last_child(node);
    if (last && cmark_node_get_type(last) == CMARK_NODE_TEXT) {
      std::string_view s = Literal(last);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
      size_t open = s.rfind("{#");
      // At least one character has to stand between "{#" and "}". "Intro {#top}" has 12 characters
      // and open is 6, so inner starts at 8 and is 12 - 6 - 3 = 3 long: "top".
      if (open != std::string_view::npos && s.size() > open + 3 && s.back() == '}') {
        std::string_view inner = s.substr(open + 2, s.size() - open - 3);
        if (inner.find_first_of(" \t{}") == std::string_view::npos) {
          id = inner;
          std::string_view rest = s.substr(0, open);
          while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
            rest.remove_suffix(1);
          // Leaves "Intro" as the visible heading. id is already a copy, which matters because s
          // and rest look into the text replaced here.
          cmark_node_set_literal(last, std::string(rest).c_str());
        }
      }
    }
  }
  if (id.empty() && (ext_ & kExtAutoHeaderIds)) id = AnchorFromText(PlainText(node));
  // toc_ gains this heading's entry after the call, so the number counts the headings before it:
  // the first is toc_0.
  if (id.empty() && (flags_ & kHtmlToc)) id = "toc_" + std::to_string(toc_.size());
  if (id.empty()) return id;
  id = Unique(std::move(id));
  id += options_.header_id_suffix;
  return id;
}

// ids_ maps an identifier to the last number tried for it. With "a" and "a-1" taken, another "a"
// tries "a-1", fails, and gets "a-2". That result is recorded too, so a later "a-2" becomes
// "a-2-1".
std::string Writer::Unique(std::string id) {
  auto [it, fresh] = ids_.try_emplace(id, 0);
  if (fresh) return id;
  while (true) {
    std::string candidate = id + "-" + std::to_string(++it->second);
    if (ids_.try_emplace(candidate, 0).second) return candidate;
  }
}

void Writer::CodeBlock(cmark_node* node) {
  Cr();
  std::string_view code = Literal(node);
  std::string_view info = Str(cmark_node_get_fence_info(node));
  bool fenced = IsFenced(node);
  if (fenced && !(ext_ & kExtFencedCode)) {
    // Read as a paragraph would read it: inline code of the fence's lines.
    std::string text(info);
    // Info "c" and code lines "x" and "y" end up as the single line "c x y".
    if (!text.empty() && !code.empty()) text += ' ';
    text.append(code);
    for (char& c : text) {
      if (c == '\n') c = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out_ += "<p><code>";
    EscapeHtml(out_, text);
    out_ += "</code></p>\n";
    return;
  }
  size_t word = info.find_first_of(" \t");
  std::string_view lang = info.substr(0, word);
  if (options_.block_code && options_.block_code(code, lang, out_)) return;
  out_ += "<pre><code";
  if (!lang.empty()) {
    out_ += " class=\"language-";
    EscapeHtml(out_, lang);
    out_ += '"';
  }
  out_ += '>';
  EscapeHtml(out_, code);
  out_ += "</code></pre>\n";
}

// The first definition of a run of siblings opens the list and the last closes it. footnote_ goes
// up on entering, so the item and its return link share one number.
void Writer::FootnoteDefinition(cmark_node* node, bool entering) {
  if (entering) {
    cmark_node* prev = cmark_node_previous(node);
    if (!prev || cmark_node_get_type(prev) != CMARK_NODE_FOOTNOTE_DEFINITION) {
      Cr();
      out_ += "<div class=\"footnotes\">\n\n<hr";
      out_ += close_void_;
      out_ += "\n\n<ol>\n";
    }
    ++footnote_;
    out_ += "<li id=\"";
    EscapeHtml(out_, options_.footnote_anchor_prefix);
    out_ += "fn:";
    out_ += std::to_string(footnote_);
    out_ += "\">";
    return;
  }
  cmark_node* last = cmark_node_last_child(node);
  bool paragraph = last && cmark_node_get_type(last) == CMARK_NODE_PARAGRAPH;
  if (!paragraph) ReturnLink();
  if (!paragraph || !Tight(last)) Cr();
  out_ += "</li>\n";
  cmark_node* next = cmark_node_next(node);
  if (!next || cmark_node_get_type(next) != CMARK_NODE_FOOTNOTE_DEFINITION) {
    out_ += "</ol>\n</div>\n";
  }
}

void Writer::ReturnLink() {
  if (!(flags_ & kHtmlFootnoteReturnLinks)) return;
  out_ += " <a class=\"footnote-return\" href=\"#";
  EscapeHtml(out_, options_.footnote_anchor_prefix);
  out_ += "fnref:";
  out_ += std::to_string(footnote_);
  out_ += "\">";
  out_ += options_.footnote_return_link_contents.empty() ? kDefaultFootnoteReturnLink
                                                         : options_.footnote_return_link_contents;
  out_ += "</a>";
}

// The body keeps the piece written since begin; the contents entry shows the replacement. Cuts
// have to be added in document order, since Toc goes through them once, front to back.
void Writer::CutFromToc(size_t begin, std::string replacement) {
  if (!in_heading_ || toc_.empty() || begin == out_.size()) return;
  toc_.back().cuts.push_back({begin, out_.size(), std::move(replacement)});
}

// level counts the open lists. For headings of level 1, 3 and 1, the first opens one list, the
// second two more, and the third closes those two and starts a new item in the outer list.
std::string Writer::Toc() const {
  std::string toc = "<nav>\n";
  int level = 0;
  for (const TocEntry& e : toc_) {
    if (e.level > level) {
      while (e.level > level) {
        if (level > 0) toc += '\n';
        toc += "<ul>\n<li>";
        ++level;
      }
    } else {
      toc += "</li>\n";
      while (e.level < level) {
        toc += "</ul></li>\n";
        --level;
      }
      toc += "<li>";
    }
    toc += "<a href=\"#";
    EscapeHtml(toc, e.id);
    toc += "\">";
    // With begin 10, end 30 and a cut from 15 to 20, this copies 10 to 15, the replacement, then
    // 20 to 30.
    size_t at = e.begin;
    for (const TocCut& cut : e.cuts) {
      toc.append(out_, at, cut.begin - at);
      toc += cut.replacement;
      at = cut.end;
    }
    toc.append(out_, at, e.end - at);
    toc += "</a>";
  }
  // Level 0 means there were no headings. The outermost list has no item around it, so the loop
  // stops at 1 and that list is closed on its own.
  if (level > 0) {
    toc += "</li>\n";
    while (level > 1) {
      toc += "</ul></li>\n";
      --level;
    }
    toc += "</ul>\n";
  }
  toc += "</nav>\n\n";
  return toc;
}

}  // namespace vorn::markdown::internal

namespace vorn::markdown {

Options MarkdownOptions() { return Options{}; }

Options TesselOptions() {
  Options o;
  o.extensions = kTesselDefaultExtensions;
  o.flags = kTesselDefaultHtmlFlags;
  return o;
}

// The scope is declared after doc and so ends first: the arena stops being current before it is
// released. in_arena has to be set along with the scope, because ~Document frees nodes one by one
// without it.
std::string ToHtml(std::string_view markdown, const Options& options) {
  internal::Document doc;
  std::optional<internal::ArenaScope> scope;
  if (markdown.size() <= internal::kArenaMaxInput) {
    doc.in_arena = true;
    scope.emplace(doc.arena);
  }
  internal::Parse(markdown, options.extensions, doc);
  internal::Writer writer(doc, options);
  return writer.Run();
}

}  // namespace vorn::markdown
