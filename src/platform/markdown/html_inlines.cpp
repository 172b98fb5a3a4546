// The HTML writer, inline content: text with typography, emphasis with the
// intra-word rule, links, images, code, raw HTML and footnote references,
// and the nodes of cmark-gfm's extensions (tables, strikethrough).
#include <cmark-gfm-core-extensions.h>

#include "platform/markdown/writer.h"
#include "platform/unicode/unicode.h"

namespace vorn::markdown::internal {
namespace {

// Deepest run of emphasis checked for the intra-word rule.
constexpr int kMaxEmphasisWalk = 16;

// ASCII is settled by range checks, and runes from 0x80 up go to the Unicode lookups. An
// underscore or a punctuation mark is not part of a word, so emphasis next to it stays emphasis.
bool IsWordRune(char32_t r) {
  if (r < 0x80) {
    return (r >= '0' && r <= '9') || (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
  }
  return unicode::IsLetter(r) || unicode::IsNumber(r);
}

// Only text can touch the emphasis: a missing sibling, a code span or a link gives false. The
// empty check comes first so that the decoder has at least one byte to read.
bool EndsInWord(cmark_node* node) {
  if (!node || cmark_node_get_type(node) != CMARK_NODE_TEXT) return false;
  std::string_view s = Literal(node);
  return !s.empty() && IsWordRune(unicode::DecodeLastRune(s).rune);
}

bool StartsInWord(cmark_node* node) {
  if (!node || cmark_node_get_type(node) != CMARK_NODE_TEXT) return false;
  std::string_view s = Literal(node);
  return !s.empty() && IsWordRune(unicode::DecodeRune(s).rune);
}

bool IsEmphasis(cmark_node* node) {
  cmark_node_type t = cmark_node_get_type(node);
  return t == CMARK_NODE_EMPH || t == CMARK_NODE_STRONG;
}

// Emphasis whose marks touch a letter or digit outside it; emphasis that is
// the only content of such emphasis counts too ("a***b***c").
bool IsIntraWord(cmark_node* node) {
  // For "a***b***c" the inner emphasis has no siblings, so the first round finds nothing and
  // climbs to the outer one, whose preceding text ends in "a". Past 16 such levels the answer is
  // false and the emphasis is written as tags.
  for (int depth = 0; node && depth < kMaxEmphasisWalk; ++depth) {
    if (EndsInWord(cmark_node_previous(node)) || StartsInWord(cmark_node_next(node))) return true;
    cmark_node* parent = cmark_node_parent(node);
    // The climb goes on only while node is the sole child of an emphasis parent; emphasis that
    // shares its parent with other content is judged by its own neighbours alone.
    if (!parent || !IsEmphasis(parent) || cmark_node_first_child(parent) != node ||
        cmark_node_last_child(parent) != node) {
      return false;
    }
    node = parent;
  }
  return false;
}

// "<scheme:...>" or "<local@domain>" taken as HTML by the liberal tag rule.
bool AngleAutolink(std::string_view html, std::string_view& url, bool& email) {
  if (html.size() < 3 || html.front() != '<' || html.back() != '>') return false;
  std::string_view inner = html.substr(1, html.size() - 2);
  for (char c : inner) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '<' || c == '>' || c == '"') return false;
  }
  url = inner;
  if (HasScheme(inner) && !inner.starts_with("//")) {
    email = false;
    return true;
  }
  // An address needs something before the "@" and a dot somewhere after it. A tag such as "</kbd>"
  // has no "@" and is turned down here.
  size_t at = inner.find('@');
  if (at == 0 || at == std::string_view::npos || inner.find('.', at) == std::string_view::npos) {
    return false;
  }
  email = true;
  return true;
}

// The element name of an HTML tag ("<code class=x>" gives "code", "</kbd>"
// gives "kbd"), lower-cased; closing tells which kind of tag it is. Empty
// for comments, declarations and the like.
std::string TagName(std::string_view html, bool& closing) {
  closing = false;
  // Three characters are the least that lets html[1], and html[2] after a slash, be read without a
  // further check.
  if (html.size() < 3 || html[0] != '<') return {};
  size_t at = 1;
  if (html[at] == '/') {
    closing = true;
    ++at;
  }
  std::string name;
  while (at < html.size() &&
         ((html[at] >= 'a' && html[at] <= 'z') || (html[at] >= 'A' && html[at] <= 'Z') ||
          (!name.empty() && html[at] >= '0' && html[at] <= '9'))) {
    char c = html[at++];
    name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // The name must end at a blank, a slash, a closing bracket or the end of the text, so "<a:b>"
  // gives no name instead of passing for "a".
  if (at < html.size() && html[at] != '>' && html[at] != '/' && html[at] != ' ' &&
      html[at] != '\t' && html[at] != '\n' && html[at] != '\r') {
    return {};
  }
  return name;
}

bool IsLinkTag(std::string_view html) {
  bool closing = false;
  return TagName(html, closing) == "a";
}

// Elements whose text is code: typography must not touch it.
bool IsRawCodeElement(std::string_view name) {
  return name == "code" || name == "kbd" || name == "samp" || name == "pre" || name == "script" ||
         name == "style" || name == "math";
}

}  // namespace

// Keeps raw_code_depth_, the count of open raw code elements, which Inline reads for text nodes. A
// closing tag of a listed element lowers it by one, whichever of them opened it; at zero it
// changes nothing, and a tag ending in "/>" opens nothing.
void Writer::NoteRawTag(std::string_view html) {
  bool closing = false;
  std::string name = TagName(html, closing);
  if (!IsRawCodeElement(name)) return;
  if (closing) {
    if (raw_code_depth_ > 0) --raw_code_depth_;
  } else if (!html.ends_with("/>")) {
    ++raw_code_depth_;
  }
}

bool HasScheme(std::string_view url) {
  if (url.starts_with("//")) return true;
  size_t i = 0;
  while (i < url.size() && ((url[i] >= 'a' && url[i] <= 'z') || (url[i] >= 'A' && url[i] <= 'Z') ||
                            (i > 0 && ((url[i] >= '0' && url[i] <= '9') || url[i] == '+' ||
                                       url[i] == '-' || url[i] == '.')))) {
    ++i;
  }
  return i > 0 && i < url.size() && url[i] == ':';
}

void Writer::FootnoteReference(cmark_node* node) {
  std::string_view number = Literal(node);
  size_t n = 0;
  for (char c : number) n = n * 10 + static_cast<size_t>(c - '0');
  bool first = false;
  // footnote_linked_ grows to hold index n, so this bound of 1,048,576 caps its size. A number at
  // or above it is still linked but gets no id.
  if (n < (1u << 20)) {
    if (footnote_linked_.size() <= n) footnote_linked_.resize(n + 1);
    // Only the first reference carries the id, which keeps ids unique and gives the return link a
    // single target.
    first = !footnote_linked_[n];
    footnote_linked_[n] = true;
  }
  size_t begin = out_.size();
  out_ += "<sup class=\"footnote-ref\"";
  if (first) {
    out_ += " id=\"";
    EscapeHtml(out_, options_.footnote_anchor_prefix);
    out_ += "fnref:";
    out_ += number;
    out_ += '"';
  }
  out_ += "><a href=\"#";
  EscapeHtml(out_, options_.footnote_anchor_prefix);
  out_ += "fn:";
  out_ += number;
  out_ += "\">";
  out_ += number;
  out_ += "</a></sup>";
  // In a table of contents: the number alone (no second id, no link).
  if (in_heading_) CutFromToc(begin, "<sup>" + std::string(number) + "</sup>");
  typo_.Note(number);
}

void Writer::Inline(cmark_iter* iter, cmark_node* node, cmark_node_type type, bool entering) {
  switch (type) {
    case CMARK_NODE_TEXT:
      // Inside a raw code element the text is escaped but gets no typography. It is still noted,
      // so that a quote after the closing tag is judged by the character really before it.
      if (raw_code_depth_ > 0) {
        std::string_view text = Literal(node);
        EscapeHtml(out_, text);
        typo_.Note(text);
      } else {
        typo_.Write(out_, Literal(node));
      }
      break;
    case CMARK_NODE_SOFTBREAK:
      if (ext_ & kExtHardLineBreak) {
        out_ += "<br";
        out_ += close_void_;
      }
      out_ += '\n';
      typo_.Note("\n");
      break;
    case CMARK_NODE_LINEBREAK:
      out_ += "<br";
      out_ += close_void_;
      out_ += '\n';
      typo_.Note("\n");
      break;
    case CMARK_NODE_CODE: {
      std::string_view code = Literal(node);
      out_ += "<code>";
      EscapeHtml(out_, code);
      out_ += "</code>";
      typo_.Note(code);
      break;
    }
    case CMARK_NODE_HTML_INLINE: {
      if (ext_ & kExtLaxHtmlBlocks) {
        // cmark's iterator works out its next step in advance, so the nodes inserted after this
        // one would be passed over without the reset. The literal is read below, after the split
        // has shortened it to the first tag.
        SplitLaxHtml(doc_, node);
        cmark_iter_reset(iter, node, CMARK_EVENT_ENTER);  // see what now follows
      }
      std::string_view html = Literal(node);
      std::string_view url;
      bool email = false;
      size_t begin = out_.size();
      if ((ext_ & kExtLaxHtmlBlocks) && AngleAutolink(html, url, email)) {
        out_ += "<a href=\"";
        if (email) out_ += "mailto:";
        EscapeHref(out_, url);
        out_ += "\">";
        EscapeHtml(out_, url);
        // The two tags are cut separately, with begin moved between them, so a table of contents
        // entry keeps the URL's text but not the link.
        CutFromToc(begin);
        begin = out_.size();
        out_ += "</a>";
        CutFromToc(begin);
      } else {
        out_ += html;
        if (IsLinkTag(html)) CutFromToc(begin);
        NoteRawTag(html);
      }
      // A tag leaves the quote direction as the text before it had it.
      break;
    }
    case CMARK_NODE_EMPH:
    case CMARK_NODE_STRONG: {
      bool strong = type == CMARK_NODE_STRONG;
      // Asked on both the enter and the exit event. The answer rests only on neighbours and
      // parents, so the opening and closing marks come out the same way.
      if ((ext_ & kExtNoIntraEmphasis) && IsIntraWord(node)) {
        out_ += strong ? "**" : "*";
        typo_.Note("*");
      } else if (entering) {
        out_ += strong ? "<strong>" : "<em>";
      } else {
        out_ += strong ? "</strong>" : "</em>";
      }
      break;
    }
    case CMARK_NODE_LINK:
      if (!entering) {
        size_t begin = out_.size();
        out_ += "</a>";
        CutFromToc(begin);
        break;
      }
      {
        size_t begin = out_.size();
        std::string_view url = Str(cmark_node_get_url(node));
        std::string_view title = Str(cmark_node_get_title(node));
        // A bare URL that ran on into a shortcode placeholder: the link
        // ends where the placeholder begins.
        cmark_node* child = cmark_node_first_child(node);
        if ((ext_ & kExtAutolink) && child && child == cmark_node_last_child(node) &&
            cmark_node_get_type(child) == CMARK_NODE_TEXT) {
          std::string_view text = Literal(child);
          size_t cut = text.find("{@{@");
          if (cut != std::string_view::npos && cut > 0 && url.ends_with(text)) {
            out_ += "<a href=\"";
            EscapeHref(out_, url.substr(0, url.size() - (text.size() - cut)));
            out_ += '"';
            if (flags_ & kHtmlHrefTargetBlank) out_ += " target=\"_blank\"";
            out_ += '>';
            CutFromToc(begin);
            EscapeHtml(out_, text.substr(0, cut));
            begin = out_.size();
            out_ += "</a>";
            CutFromToc(begin);
            typo_.Write(out_, text.substr(cut));
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);  // children and end written
            break;
          }
        }
        out_ += "<a href=\"";
        EscapeHref(out_, url);
        out_ += '"';
        if (!title.empty()) {
          out_ += " title=\"";
          EscapeHtml(out_, title);
          out_ += '"';
        }
        if ((flags_ & kHtmlHrefTargetBlank) && HasScheme(url)) out_ += " target=\"_blank\"";
        out_ += '>';
        CutFromToc(begin);
      }
      break;
    case CMARK_NODE_IMAGE: {
      if (!entering) break;
      std::string_view title = Str(cmark_node_get_title(node));
      size_t begin = out_.size();
      std::string alt;
      EscapeHtml(alt, PlainText(node));
      out_ += "<img src=\"";
      EscapeHref(out_, Str(cmark_node_get_url(node)));
      out_ += "\" alt=\"";
      out_ += alt;
      out_ += '"';
      if (!title.empty()) {
        out_ += " title=\"";
        EscapeHtml(out_, title);
        out_ += '"';
      }
      out_ += close_void_;
      // A table of contents entry shows the description in place of the picture; it is already
      // escaped.
      if (in_heading_) CutFromToc(begin, std::move(alt));
      // The image counts as a letter, so a quote right after it closes.
      typo_.Note("x");
      // The description is the alt text: skip the children.
      cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
      break;
    }
    case CMARK_NODE_FOOTNOTE_REFERENCE:
      if (entering) FootnoteReference(node);
      break;
    case CMARK_NODE_CUSTOM_INLINE:
      out_ += Str(entering ? cmark_node_get_on_enter(node) : cmark_node_get_on_exit(node));
      break;
    default:
      break;
  }
}

void Writer::Extension(cmark_node* node, cmark_node_type type, bool entering) {
  // The extension node types are variables filled in at start-up, not constants, so they cannot be
  // case labels in a switch.
  if (type == CMARK_NODE_STRIKETHROUGH) {
    out_ += entering ? "<del>" : "</del>";
  } else if (type == CMARK_NODE_TABLE) {
    if (entering) {
      Cr();
      out_ += "<table>\n";
      // Kept for the cells of this table, which look up their alignment by cell_, the column index
      // that goes back to 0 at each row.
      aligns_ = cmark_gfm_extensions_get_table_alignments(node);
      columns_ = cmark_gfm_extensions_get_table_columns(node);
      in_body_ = false;
    } else {
      if (in_body_) out_ += "</tbody>\n";
      out_ += "</table>\n";
    }
  } else if (type == CMARK_NODE_TABLE_ROW) {
    if (entering) {
      header_row_ = cmark_gfm_extensions_get_table_row_is_header(node);
      if (header_row_) {
        out_ += "<thead>\n";
      } else if (!in_body_) {
        // The body opens with the first row that is not a header. A table with a header alone thus
        // has no tbody, and in_body_ tells the exit branch above whether there is one to close.
        out_ += "<tbody>\n";
        in_body_ = true;
      }
      out_ += "<tr>\n";
      cell_ = 0;
    } else {
      out_ += "</tr>\n";
      if (header_row_) out_ += "</thead>\n";
    }
  } else if (type == CMARK_NODE_TABLE_CELL) {
    const char* tag = header_row_ ? "th" : "td";
    if (entering) {
      // A quote that starts a cell must not be judged by the last character of the cell before it.
      typo_.Reset();
      out_ += '<';
      out_ += tag;
      uint8_t align = (aligns_ && cell_ < columns_) ? aligns_[cell_] : 0;
      if (align == 'l') out_ += " align=\"left\"";
      if (align == 'c') out_ += " align=\"center\"";
      if (align == 'r') out_ += " align=\"right\"";
      out_ += '>';
    } else {
      out_ += "</";
      out_ += tag;
      out_ += ">\n";
      ++cell_;
    }
  } else if (entering) {
    // Another extension's node: its text, if any.
    typo_.Write(out_, Literal(node));
  }
}

}  // namespace vorn::markdown::internal
