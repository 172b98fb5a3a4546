/*
 * Moves the escaper's context over template text, one step per call. ContextAfterText first limits
 * the text: to the part before a special element's end tag or, when a delimiter is set, to the
 * attribute value. Transition then picks the function for the current state, which returns the new
 * context and the number of bytes consumed, and the caller repeats this on the rest. A step may
 * consume nothing if it changes the state, which hands the same character to the next state.
 * Nothing but the context is kept between calls, and errors travel in it too.
 */
#include "platform/htmltemplate/transition.h"

#include "platform/format/strconv.h"
#include "platform/htmltemplate/error.h"
#include "platform/unicode/unicode.h"

namespace vorn::htmltmpl {

namespace {

using Step = std::pair<Context, size_t>;
constexpr size_t npos = std::string_view::npos;

// Packs an error into a step, so that it reaches the caller on the same path as a normal result.
// The callers here pass the full length of their text as n, which ends the walk over it.
Step Fail(EscapeErrorCode code, std::string description, size_t n) {
  return {ErrorContext(MakeEscapeError(code, nullptr, 0, std::move(description))), n};
}

// The first 32 characters of s, quoted: enough of the text to find the
// place in an error message.
std::string QuotePrefix(std::string_view s) {
  size_t cut = 0;
  // Advancing by the decoded width keeps a multi-byte character whole at the cut.
  for (int n = 0; n < 32 && cut < s.size(); ++n) {
    cut += static_cast<size_t>(unicode::DecodeRune(s.substr(cut)).width);
  }
  return Quote(s.substr(0, cut));
}

bool AsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool AsciiAlphaNum(char c) { return AsciiAlpha(c) || (c >= '0' && c <= '9'); }

// Folds ASCII letters only and does not depend on the locale; 32 is the distance from 'A' to 'a'.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The index of the first character at or after i that is no blank, or s.size(). The five blanks
// are those of HTML; a vertical tab is not among them.
size_t EatWhiteSpace(std::string_view s, size_t i) {
  for (size_t j = i; j < s.size(); ++j) {
    switch (s[j]) {
      case ' ':
      case '\t':
      case '\n':
      case '\f':
      case '\r':
        break;
      default:
        return j;
    }
  }
  return s.size();
}

// The end of the attribute name that starts at i, or npos with *err set.
size_t EatAttrName(std::string_view s, size_t i, Step* err) {
  for (size_t j = i; j < s.size(); ++j) {
    switch (s[j]) {
      case ' ':
      case '\t':
      case '\n':
      case '\f':
      case '\r':
      case '=':
      case '>':
        return j;
      // HTML counts these characters in an attribute name as a parse error, so the text is
      // rejected instead of given a meaning.
      case '\'':
      case '"':
      case '<':
        *err = Fail(EscapeErrorCode::kBadHTML,
                    Quote(s.substr(j, 1)) + " in attribute name: " + QuotePrefix(s), s.size());
        return npos;
      default:
        break;
    }
  }
  return s.size();
}

// The whole name has to match: SCRIPT is kScript, while scripts is kNone.
Element ElementNamed(std::string_view name) {
  if (EqualFold(name, "script")) return Element::kScript;
  if (EqualFold(name, "style")) return Element::kStyle;
  if (EqualFold(name, "textarea")) return Element::kTextarea;
  if (EqualFold(name, "title")) return Element::kTitle;
  return Element::kNone;
}

// The end of the tag name that starts at i (i itself when there is none).
size_t EatTagName(std::string_view s, size_t i, Element* e) {
  *e = Element::kNone;
  // A tag name starts with a letter. For the text a < b the result is i itself, which tells TText
  // that the '<' is plain text.
  if (i == s.size() || !AsciiAlpha(s[i])) return i;
  size_t j = i + 1;
  while (j < s.size()) {
    char x = s[j];
    if (AsciiAlphaNum(x)) {
      ++j;
      continue;
    }
    // "x-y" and "x:y", but not "x-", "-y" or "x--y".
    if ((x == ':' || x == '-') && j + 1 < s.size() && AsciiAlphaNum(s[j + 1])) {
      j += 2;
      continue;
    }
    break;
  }
  *e = ElementNamed(s.substr(i, j - i));
  return j;
}

State ElementContentState(Element e) {
  switch (e) {
    case Element::kNone:
      return State::kText;
    case Element::kScript:
      return State::kJS;
    case Element::kStyle:
      return State::kCSS;
    case Element::kTextarea:
    case Element::kTitle:
      return State::kRCDATA;
  }
  return State::kText;
}

// Finds the next comment or tag. A '<' that opens neither is passed over and the search goes on
// behind it; one that ends the text, alone or with a '/', stays text.
Step TText(const Context& c, std::string_view s) {
  size_t k = 0;
  for (;;) {
    size_t i = s.find('<', k);
    if (i == npos || i + 1 == s.size()) return {c, s.size()};
    if (s.substr(i).starts_with("<!--")) {
      Context n;
      n.state = State::kHTMLCmt;
      return {n, i + 4};
    }
    ++i;
    bool end = false;
    if (s[i] == '/') {
      if (i + 1 == s.size()) return {c, s.size()};
      end = true;
      ++i;
    }
    Element e;
    size_t j = EatTagName(s, i, &e);
    if (j != i) {
      // Plain text follows an end tag, so the end tag of a script must not carry kScript on to its
      // '>'.
      if (end) e = Element::kNone;
      Context n;
      n.state = State::kTag;
      n.element = e;
      return {n, j};
    }
    k = j;
  }
}

// Handles one thing per call: the end of the tag or the name of the next attribute. A '/' counts
// as a name character, so the one in a self-closing br tag is read as an attribute named '/', and
// the '>' behind it then closes the tag.
Step TTag(const Context& c, std::string_view s) {
  size_t i = EatWhiteSpace(s, 0);
  if (i == s.size()) return {c, s.size()};
  if (s[i] == '>') {
    Context n;
    n.state = ElementContentState(c.element);
    // The element stays in the context because TSpecialTagEnd needs it to find the matching end
    // tag.
    n.element = c.element;
    return {n, i + 1};
  }
  Step err;
  size_t j = EatAttrName(s, i, &err);
  if (j == npos) return err;
  // Blanks, '>', quotes and '<' are dealt with above, so an empty name means that s[i] is '='.
  if (i == j) {
    return Fail(EscapeErrorCode::kBadHTML,
                "expected space, attr name, or end of tag, but got " + Quote(s.substr(i)),
                s.size());
  }
  Context n;
  n.element = c.element;
  switch (AttrType(s.substr(i, j - i))) {
    case ContentType::kURL:
      n.attr = Attr::kURL;
      break;
    case ContentType::kCSS:
      n.attr = Attr::kStyle;
      break;
    case ContentType::kJS:
      n.attr = Attr::kScript;
      break;
    default:
      break;
  }
  // A name that reaches the end of the text may go on in the next piece, which kAttrName allows
  // for. One that stopped at a character is complete.
  n.state = j == s.size() ? State::kAttrName : State::kAfterName;
  return {n, j};
}

// Goes on with a name that ran to the end of an earlier text. An i of 0 means that the name was
// complete after all, and only the state moves.
Step TAttrName(Context c, std::string_view s) {
  Step err;
  size_t i = EatAttrName(s, 0, &err);
  if (i == npos) return err;
  if (i != s.size()) c.state = State::kAfterName;
  return {c, i};
}

Step TAfterName(Context c, std::string_view s) {
  size_t i = EatWhiteSpace(s, 0);
  if (i == s.size()) return {c, s.size()};
  if (s[i] != '=') {
    // A valueless attribute, or the end of the tag.
    c.state = State::kTag;
    // The character is left for TTag. After an attribute such as checked, a '>' is seen here
    // without being consumed and closes the tag in the next step.
    return {c, i};
  }
  c.state = State::kBeforeValue;
  return {c, i + 1};
}

// Setting delim is what makes ContextAfterText treat the following text as an attribute value.
// Without a quote only blanks are consumed, so the first character of the value belongs to the
// next step.
Step TBeforeValue(Context c, std::string_view s) {
  size_t i = EatWhiteSpace(s, 0);
  if (i == s.size()) return {c, s.size()};
  Delim delim = Delim::kSpaceOrTagEnd;
  if (s[i] == '\'') {
    delim = Delim::kSingleQuote;
    ++i;
  } else if (s[i] == '"') {
    delim = Delim::kDoubleQuote;
    ++i;
  }
  c.state = AttrValueState(c.attr);
  c.delim = delim;
  // From here on the state tells what kind of value this is.
  c.attr = Attr::kNone;
  return {c, i};
}

Step THTMLCmt(const Context& c, std::string_view s) {
  size_t i = s.find("-->");
  if (i != npos) return {Context(), i + 3};
  return {c, s.size()};
}

// Stops in front of the end tag, not behind it, so that TText can read the tag itself in the plain
// context returned here.
Step TSpecialTagEnd(const Context& c, std::string_view s) {
  if (c.element != Element::kNone) {
    size_t i = IndexTagEnd(s, c.element);
    if (i != npos) return {Context(), i};
  }
  return {c, s.size()};
}

// url_part only moves forward. The text /a turns kNone into kPreQuery and ?b= after it gives
// kQueryOrFrag, while /a?b= in one piece goes there directly. Later text without '#' or '?' does
// not change it back.
Step TURL(Context c, std::string_view s) {
  if (s.find_first_of("#?") != npos) {
    c.url_part = UrlPart::kQueryOrFrag;
  } else if (s.size() != EatWhiteSpace(s, 0) && c.url_part == UrlPart::kNone) {
    // A URL may be surrounded by blanks.
    c.url_part = UrlPart::kPreQuery;
  }
  return {c, s.size()};
}

// An operand or a statement follows these words, so a '/' after one opens a regexp, as in return
// /x/.
bool IsRegexpPrecederKeyword(std::string_view w) {
  static const char* const kWords[] = {"break", "case",    "continue", "delete",     "do",
                                       "else",  "finally", "in",       "instanceof", "return",
                                       "throw", "try",     "typeof",   "void"};
  for (const char* k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// What a '/' after the script text s means, given the meaning before it.
JsCtx NextJSCtx(std::string_view s, JsCtx preceding) {
  // Trim trailing blanks, U+2028 and U+2029.
  for (;;) {
    if (s.empty()) break;
    char c = s.back();
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') {
      s.remove_suffix(1);
      continue;
    }
    if (s.size() >= 3 && (s.ends_with("\u2028") || s.ends_with("\u2029"))) {
      s.remove_suffix(3);
      continue;
    }
    break;
  }
  // Blanks alone settle nothing, so the earlier meaning holds.
  if (s.empty()) return preceding;
  char c = s.back();
  size_t n = s.size();
  switch (c) {
    case '+':
    case '-': {
      // ++ and -- are not regexp preceders, but + and - are.
      size_t start = n - 1;
      while (start > 0 && s[start - 1] == c) --start;
      // An odd run ends in a single sign that still needs an operand: x+ has 1 and x+++ has 3. The
      // run of 2 in x++ completes an operand, so a '/' after it divides.
      return (n - start) % 2 == 1 ? JsCtx::kRegexp : JsCtx::kDivOp;
    }
    case '.':
      if (n != 1 && s[n - 2] >= '0' && s[n - 2] <= '9') return JsCtx::kDivOp;  // 42.
      return JsCtx::kRegexp;
    case ',':
    case '<':
    case '>':
    case '=':
    case '*':
    case '%':
    case '&':
    case '|':
    case '^':
    case '?':
    case '!':
    case '~':
    case '(':
    case '[':
    case ':':
    case ';':
    case '{':
    case '}':
      return JsCtx::kRegexp;
    // The whole last word is compared, so return precedes a regexp and xreturn does not. A ')' or
    // ']' also lands here with an empty word, which is no keyword, and counts as the end of an
    // operand.
    default: {
      size_t j = n;
      while (j > 0 && IsJSIdentPart(static_cast<unsigned char>(s[j - 1]))) --j;
      if (IsRegexpPrecederKeyword(s.substr(j))) return JsCtx::kRegexp;
      return JsCtx::kDivOp;
    }
  }
}

// Consumes the script up to and including the next quote or slash. The text before that character
// updates js_ctx, which then decides what a '/' means.
Step TJS(Context c, std::string_view s) {
  size_t i = s.find_first_of("\"'/");
  if (i == npos) {
    c.js_ctx = NextJSCtx(s, c.js_ctx);
    return {c, s.size()};
  }
  c.js_ctx = NextJSCtx(s.substr(0, i), c.js_ctx);
  switch (s[i]) {
    case '"':
      c.state = State::kJSDqStr;
      // The steps here do not read js_ctx inside a string; the fixed value keeps the context from
      // depending on what stood before the quote.
      c.js_ctx = JsCtx::kRegexp;
      break;
    case '\'':
      c.state = State::kJSSqStr;
      c.js_ctx = JsCtx::kRegexp;
      break;
    default:  // '/'
      // Comments are tested first, since two slashes or a slash and a star open one whatever
      // js_ctx says. js_ctx is kept through the comment, so after an operand and a comment a '/'
      // is still a division.
      if (i + 1 < s.size() && s[i + 1] == '/') {
        c.state = State::kJSLineCmt;
        ++i;
      } else if (i + 1 < s.size() && s[i + 1] == '*') {
        c.state = State::kJSBlockCmt;
        ++i;
      } else if (c.js_ctx == JsCtx::kRegexp) {
        c.state = State::kJSRegexp;
      } else if (c.js_ctx == JsCtx::kDivOp) {
        // The division needs a right operand, so another '/' at this point would open a regexp.
        c.js_ctx = JsCtx::kRegexp;
      } else {
        // NextJSCtx returns kRegexp or kDivOp for text with more than blanks in it. Any other
        // value therefore came in with the context, and nothing before the slash resolved it.
        return Fail(EscapeErrorCode::kSlashAmbig,
                    "'/' could start a division or regexp: " + QuotePrefix(s.substr(i)), s.size());
      }
  }
  return {c, i + 1};
}

// Brackets are special in a regexp alone. In /[/]/ the slash between the brackets is skipped
// because in_charset is set, and the last one closes the regexp.
Step TJSDelimited(Context c, std::string_view s) {
  std::string_view specials = "\\\"";
  if (c.state == State::kJSSqStr) specials = "\\'";
  if (c.state == State::kJSRegexp) specials = "\\/[]";
  size_t k = 0;
  bool in_charset = false;
  for (;;) {
    size_t i = s.find_first_of(specials, k);
    if (i == npos) break;
    switch (s[i]) {
      case '\\':
        ++i;
        // The escaped character would have to come from whatever follows this text, so the escape
        // cannot be judged here.
        if (i == s.size()) {
          return Fail(EscapeErrorCode::kPartialEscape,
                      "unfinished escape sequence in JS string: " + Quote(s), s.size());
        }
        break;
      case '[':
        in_charset = true;
        break;
      case ']':
        in_charset = false;
        break;
      default:  // the closing delimiter
        if (!in_charset) {
          c.state = State::kJS;
          // A finished string or regexp is an operand, so a '/' after it divides.
          c.js_ctx = JsCtx::kDivOp;
          return {c, i + 1};
        }
    }
    k = i + 1;
  }
  // in_charset lives only in this call. A later step would start with it unset and take a '/' in
  // the charset for the end of the regexp.
  if (in_charset) {
    return Fail(EscapeErrorCode::kPartialCharset, "unfinished JS regexp charset: " + Quote(s),
                s.size());
  }
  return {c, s.size()};
}

Step TBlockCmt(Context c, std::string_view s) {
  size_t i = s.find("*/");
  if (i == npos) return {c, s.size()};
  // The two block comment states differ only in the language they return to.
  c.state = c.state == State::kJSBlockCmt ? State::kJS : State::kCSS;
  return {c, i + 2};
}

Step TLineCmt(Context c, std::string_view s) {
  size_t i = npos;
  State end;
  if (c.state == State::kJSLineCmt) {
    end = State::kJS;
    i = s.find_first_of("\n\r");
    size_t ls = s.find("\u2028");
    size_t ps = s.find("\u2029");
    // npos is the largest size_t, so a separator that is absent loses the comparison without a
    // test of its own.
    if (ls < i) i = ls;
    if (ps < i) i = ps;
  } else {
    end = State::kCSS;
    i = s.find_first_of("\n\f\r");
  }
  if (i == npos) return {c, s.size()};
  // The line terminator is not part of the comment.
  c.state = end;
  // An empty comment consumes 0 bytes, but the state has changed, so the walk still advances. A
  // line end left to script is trimmed as a blank by NextJSCtx.
  return {c, i};
}

// For myurl the index i is 2 and the 'y' before it is a name character, so the keyword does not
// count. In a:URL the ':' is none, and letter case does not matter.
bool EndsWithCSSKeyword(std::string_view b, std::string_view kw) {
  if (b.size() < kw.size()) return false;
  size_t i = b.size() - kw.size();
  // The keyword must not be the tail of a longer name.
  if (i != 0 && IsCSSNmchar(unicode::DecodeLastRune(b.substr(0, i)).rune)) return false;
  return EqualFold(b.substr(i), kw);
}

// Looks for what opens a string, a comment or a url(...). A '(' after another name and a '/' that
// starts no comment are stepped over.
Step TCSS(Context c, std::string_view s) {
  size_t k = 0;
  for (;;) {
    size_t i = s.find_first_of("(\"'/", k);
    if (i == npos) return {c, s.size()};
    switch (s[i]) {
      case '(': {
        std::string_view p = s.substr(0, i);
        while (!p.empty() && IsCSSSpace(p.back())) p.remove_suffix(1);
        if (EndsWithCSSKeyword(p, "url")) {
          // Blanks may stand before the quote, so the first other character tells a quoted URL
          // from a bare one. With no character left the bare form is taken.
          size_t j = EatWhiteSpace(s, i + 1);
          if (j != s.size() && s[j] == '"') {
            c.state = State::kCSSDqURL;
            ++j;
          } else if (j != s.size() && s[j] == '\'') {
            c.state = State::kCSSSqURL;
            ++j;
          } else {
            c.state = State::kCSSURL;
          }
          return {c, j};
        }
        break;
      }
      case '/':
        if (i + 1 < s.size()) {
          if (s[i + 1] == '/') {
            c.state = State::kCSSLineCmt;
            return {c, i + 2};
          }
          if (s[i + 1] == '*') {
            c.state = State::kCSSBlockCmt;
            return {c, i + 2};
          }
        }
        break;
      case '"':
        c.state = State::kCSSDqStr;
        return {c, i + 1};
      case '\'':
        c.state = State::kCSSSqStr;
        return {c, i + 1};
    }
    k = i + 1;
  }
}

// Plain strings run through TURL like the url(...) forms, since a CSS string can hold a URL too,
// as in an @import rule.
Step TCSSStr(Context c, std::string_view s) {
  std::string_view end_and_esc;
  switch (c.state) {
    case State::kCSSDqStr:
    case State::kCSSDqURL:
      end_and_esc = "\\\"";
      break;
    case State::kCSSSqStr:
    case State::kCSSSqURL:
      end_and_esc = "\\'";
      break;
    default:  // an unquoted URL ends at a blank or ')'
      end_and_esc = "\\\t\n\f\r )";
      break;
  }
  size_t k = 0;
  for (;;) {
    size_t i = s.find_first_of(end_and_esc, k);
    if (i == npos) {
      // TURL counts bytes of the decoded text, which can differ from those of s, so its count is
      // dropped and s.size() returned.
      auto [c1, nread] = TURL(c, DecodeCSS(s.substr(k)));
      (void)nread;
      return {c1, s.size()};
    }
    if (s[i] == '\\') {
      // Steps onto the escaped character, so that an escaped quote does not close the string.
      ++i;
      if (i == s.size()) {
        return Fail(EscapeErrorCode::kPartialEscape,
                    "unfinished escape sequence in CSS string: " + Quote(s), s.size());
      }
    } else {
      // A quoted URL ends at its quote; the ')' after it is left to TCSS, where it has no meaning.
      c.state = State::kCSS;
      return {c, i + 1};
    }
    c = TURL(c, DecodeCSS(s.substr(0, i + 1))).first;
    k = i + 1;
  }
}

}  // namespace

// The surrogates and the code points U+FFFE and U+FFFF are left out of the non-ASCII ranges.
bool IsCSSNmchar(char32_t r) {
  return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '-' ||
         r == '_' || (r >= 0x80 && r <= 0xd7ff) || (r >= 0xe000 && r <= 0xfffd) ||
         (r >= 0x10000 && r <= 0x10ffff);
}

bool IsCSSSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// NextJSCtx passes single bytes, so a byte of a multi-byte character ends the word there.
bool IsJSIdentPart(char32_t r) {
  return r == '$' || r == '_' || (r >= '0' && r <= '9') || (r >= 'A' && r <= 'Z') ||
         (r >= 'a' && r <= 'z');
}

size_t IndexTagEnd(std::string_view s, Element e) {
  std::string_view tag;
  switch (e) {
    case Element::kScript:
      tag = "script";
      break;
    case Element::kStyle:
      tag = "style";
      break;
    case Element::kTextarea:
      tag = "textarea";
      break;
    case Element::kTitle:
      tag = "title";
      break;
    case Element::kNone:
      return npos;
  }
  size_t from = 0;
  for (;;) {
    size_t i = s.find("</", from);
    if (i == npos) return npos;
    std::string_view rest = s.substr(i + 2);
    // The strict comparison guarantees a character behind the name, which is read next as the
    // separator. An end tag for scripts fails on its 's', and a name that ends the text does not
    // count.
    if (rest.size() > tag.size() && EqualFold(rest.substr(0, tag.size()), tag)) {
      char sep = rest[tag.size()];
      if (sep == '>' || sep == ' ' || sep == '\t' || sep == '\n' || sep == '\f' || sep == '/') {
        return i;
      }
    }
    from = i + 2;
  }
}

// Dispatches on the state alone. In a tag with a quoted attribute the steps end after the tag
// name, the attribute name, the '=' and the quote, giving kTag, kAfterName, kBeforeValue and then
// the state of the value.
std::pair<Context, size_t> Transition(const Context& c, std::string_view s) {
  switch (c.state) {
    case State::kText:
      return TText(c, s);
    case State::kTag:
      return TTag(c, s);
    case State::kAttrName:
      return TAttrName(c, s);
    case State::kAfterName:
      return TAfterName(c, s);
    case State::kBeforeValue:
      return TBeforeValue(c, s);
    case State::kHTMLCmt:
      return THTMLCmt(c, s);
    case State::kRCDATA:
      return TSpecialTagEnd(c, s);
    // A plain value has no inner structure to follow; ContextAfterText finds its end.
    case State::kAttr:
      return {c, s.size()};
    case State::kURL:
      return TURL(c, s);
    case State::kJS:
      return TJS(c, s);
    case State::kJSDqStr:
    case State::kJSSqStr:
    case State::kJSRegexp:
      return TJSDelimited(c, s);
    case State::kJSBlockCmt:
    case State::kCSSBlockCmt:
      return TBlockCmt(c, s);
    case State::kJSLineCmt:
    case State::kCSSLineCmt:
      return TLineCmt(c, s);
    case State::kCSS:
      return TCSS(c, s);
    case State::kCSSDqStr:
    case State::kCSSSqStr:
    case State::kCSSDqURL:
    case State::kCSSSqURL:
    case State::kCSSURL:
      return TCSSStr(c, s);
    // An error is kept, and the rest of the text is consumed with it.
    case State::kError:
      return {c, s.size()};
  }
  return {c, s.size()};
}

// A delimiter means that c is inside an attribute value, where only the delimiter ends it and
// special end tags are not looked for. Without one, an end tag of the current element takes
// precedence over the rules of the state.
std::pair<Context, size_t> ContextAfterText(const Context& c, std::string_view s) {
  if (c.delim == Delim::kNone) {
    auto [c1, i] = TSpecialTagEnd(c, s);
    // A special end tag at the start: the content before it is consumed.
    if (i == 0) return {c1, 0};
    // The state sees only the text before the end tag. A script end tag therefore ends the script
    // even inside a JS string, as it does in an HTML parser.
    return Transition(c, s.substr(0, i));
  }
  std::string_view ends = c.delim == Delim::kDoubleQuote   ? "\""
                          : c.delim == Delim::kSingleQuote ? "'"
                                                           : " \t\n\f\r>";
  size_t i = s.find_first_of(ends);
  if (i == npos) i = s.size();
  if (c.delim == Delim::kSpaceOrTagEnd) {
    // Characters HTML parsers disagree on in unquoted values.
    size_t j = s.substr(0, i).find_first_of("\"'<=`");
    if (j != npos) {
      return Fail(EscapeErrorCode::kBadHTML,
                  Quote(s.substr(j, 1)) + " in unquoted attr: " + Quote(s.substr(0, i)), s.size());
    }
  }
  if (i == s.size()) {
    // Still inside the value: decode it so that the rules for script and
    // style see &quot; as a quote.
    std::string u = UnescapeHTML(s);
    Context cur = c;
    // rest points into u, so u has to outlive the loop.
    std::string_view rest = u;
    while (!rest.empty()) {
      auto [c1, n] = Transition(cur, rest);
      cur = c1;
      rest.remove_prefix(n);
    }
    // The steps counted decoded bytes, so their sum says nothing about s; the whole of s has been
    // read.
    return {cur, s.size()};
  }
  // For x followed by the closing quote, 2 bytes are consumed. After an unquoted value the blank
  // or '>' is left to TTag, which needs the '>' to end the tag.
  if (c.delim != Delim::kSpaceOrTagEnd) ++i;  // the closing quote
  // Leaving the value keeps only the state and the element.
  Context n;
  n.state = State::kTag;
  // TTag reads the element at the '>', so a script tag with attributes still leads to script
  // content.
  n.element = c.element;
  return {n, i};
}

}  // namespace vorn::htmltmpl
