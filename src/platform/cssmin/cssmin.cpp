// The minifier works in two passes over a token list. The scanner cuts the
// input into white space, comments, the punctuation the minifier acts on,
// text copied as it is (strings, url(...) arguments, escapes, everything
// after an unterminated construct) and plain text. The writer then puts the
// tokens back together, deciding for each gap of white space or comments
// whether a blank is needed.
#include "platform/cssmin/cssmin.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vorn::cssmin {
namespace {

enum class Kind { kText, kPunct, kSpace, kComment, kVerbatim };

struct Token {
  Kind kind;
  std::string_view text;
  // A ":" that separates a property from its value.
  bool decl_colon = false;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A byte that can be part of a name or a number.
bool isNameChar(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80 || c == '\\';
}
bool isPunct(char c) {
  return c == '{' || c == '}' || c == ';' || c == ',' || c == '>' || c == ':';
}
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

class Scanner {
 public:
  explicit Scanner(std::string_view in) : in_(in) {}

  std::vector<Token> Scan() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (isSpace(c)) {
        size_t end = pos_;
        while (end < in_.size() && isSpace(in_[end])) ++end;
        emit(Kind::kSpace, end);
      } else if (c == '/' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '*') {
        size_t close = in_.find("*/", pos_ + 2);
        if (close == std::string_view::npos) return restVerbatim();
        emit(Kind::kComment, close + 2);
      } else if (c == '"' || c == '\'') {
        size_t end = stringEnd(pos_);
        if (end == std::string_view::npos) return restVerbatim();
        emit(Kind::kVerbatim, end);
      } else if (atURL(pos_)) {
        size_t end = urlEnd(pos_ + 4);
        if (end == std::string_view::npos) return restVerbatim();
        emit(Kind::kVerbatim, end);
      } else if (c == '\\') {
        emit(Kind::kVerbatim, escapeEnd(pos_));
      } else if (isPunct(c)) {
        emit(Kind::kPunct, pos_ + 1);
      } else {
        size_t end = pos_ + 1;
        while (end < in_.size() && isPlain(end)) ++end;
        emit(Kind::kText, end);
      }
    }
    return std::move(tokens_);
  }

 private:
  void emit(Kind kind, size_t end) {
    tokens_.push_back({kind, in_.substr(pos_, end - pos_)});
    pos_ = end;
  }

  std::vector<Token> restVerbatim() {
    emit(Kind::kVerbatim, in_.size());
    return std::move(tokens_);
  }

  // A byte that starts nothing of its own and so continues a plain run.
  bool isPlain(size_t i) const {
    const char c = in_[i];
    if (isSpace(c) || isPunct(c) || c == '"' || c == '\'' || c == '\\') return false;
    if (c == '/' && i + 1 < in_.size() && in_[i + 1] == '*') return false;
    return !atURL(i);
  }

  // "url(" in any letter case, not the tail of a longer name.
  bool atURL(size_t i) const {
    if (i + 4 > in_.size()) return false;
    if (lower(in_[i]) != 'u' || lower(in_[i + 1]) != 'r' || lower(in_[i + 2]) != 'l' ||
        in_[i + 3] != '(') {
      return false;
    }
    return i == 0 || !isNameChar(in_[i - 1]);
  }

  // Just past the closing quote of the string opened at i; npos when the
  // string is not closed before a line end or the end of the input.
  size_t stringEnd(size_t i) const {
    const char quote = in_[i];
    size_t j = i + 1;
    while (j < in_.size()) {
      const char c = in_[j];
      if (c == '\\') {
        j += 2;  // an escaped quote or an escaped line end continues the string
      } else if (c == quote) {
        return j + 1;
      } else if (c == '\n' || c == '\r' || c == '\f') {
        return std::string_view::npos;
      } else {
        ++j;
      }
    }
    return std::string_view::npos;
  }

  // Just past the ")" of a url( whose argument starts at i; npos when
  // there is none.
  size_t urlEnd(size_t i) const {
    size_t j = i;
    while (j < in_.size() && isSpace(in_[j])) ++j;
    if (j < in_.size() && (in_[j] == '"' || in_[j] == '\'')) {
      j = stringEnd(j);
      if (j == std::string_view::npos) return j;
    }
    while (j < in_.size() && in_[j] != ')') j += in_[j] == '\\' ? 2 : 1;
    if (j >= in_.size()) return std::string_view::npos;
    return j + 1;
  }

  // Just past the escape that starts at i: up to six hex digits and the one
  // white-space character that ends them (part of the escape, so it must
  // stay), or the one character escaped.
  size_t escapeEnd(size_t i) const {
    size_t j = i + 1;
    if (j >= in_.size()) return j;
    if (!isHex(in_[j])) return j + 1;
    const size_t hex_end = std::min(in_.size(), j + 6);
    while (j < hex_end && isHex(in_[j])) ++j;
    if (j < in_.size() && isSpace(in_[j])) {
      j += (in_[j] == '\r' && j + 1 < in_.size() && in_[j + 1] == '\n') ? 2 : 1;
    }
    return j;
  }

  std::string_view in_;
  size_t pos_ = 0;
  std::vector<Token> tokens_;
};

bool isPunct(const Token& t, char c) {
  return t.kind == Kind::kPunct && t.text.size() == 1 && t.text[0] == c;
}

// Marks the ":" that starts a declaration's value: the first ":" of a
// statement inside a block, when the statement ends with ";" or "}" (or
// the input's end) rather than opening a block of its own. A ":" of a
// selector, nested or not, or of an at-rule's prelude is left alone.
void markDeclarationColons(std::vector<Token>& tokens) {
  int depth = 0;
  bool statement_has_colon = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (t.kind != Kind::kPunct) continue;
    const char c = t.text[0];
    if (c == '{' || c == '}' || c == ';') {
      if (c == '{') ++depth;
      if (c == '}' && depth > 0) --depth;
      statement_has_colon = false;
      continue;
    }
    if (c != ':') continue;
    if (depth > 0 && !statement_has_colon) {
      bool opens_block = false;
      for (size_t j = i + 1; j < tokens.size(); ++j) {
        const Token& n = tokens[j];
        if (isPunct(n, '{')) {
          opens_block = true;
          break;
        }
        if (isPunct(n, ';') || isPunct(n, '}')) break;
      }
      t.decl_colon = !opens_block;
    }
    statement_has_colon = true;
  }
}

// Whether white space next to the token can go.
bool dropsSpace(const Token& t) {
  if (t.kind != Kind::kPunct) return false;
  return t.text[0] != ':' || t.decl_colon;
}

// Whether two bytes written side by side would read as one token where a
// comment kept them apart ("1px/**/2px", "a/**/b", "/ /**/*").
bool wouldJoin(char left, char right) {
  if (isNameChar(left) && isNameChar(right)) return true;
  if (isDigit(left) && (right == '.' || right == '%')) return true;
  if ((left == '.' || left == '+') && isDigit(right)) return true;
  if ((left == '#' || left == '@') && isNameChar(right)) return true;
  return left == '/' && right == '*';
}

}  // namespace

std::string Minify(std::string_view css) {
  std::vector<Token> tokens = Scanner(css).Scan();
  markDeclarationColons(tokens);

  enum class Gap { kNone, kComment, kSpace };
  std::string out;
  out.reserve(css.size());
  Gap gap = Gap::kNone;
  const Token* prev = nullptr;
  int depth = 0;
  size_t trailing_semicolons = 0;  // ";" tokens at the end of out
  for (const Token& t : tokens) {
    if (t.kind == Kind::kSpace) {
      gap = Gap::kSpace;
      continue;
    }
    if (t.kind == Kind::kComment) {
      if (gap == Gap::kNone) gap = Gap::kComment;
      continue;
    }
    if (prev != nullptr && gap != Gap::kNone && !dropsSpace(*prev) && !dropsSpace(t)) {
      if (gap == Gap::kSpace || wouldJoin(out.back(), t.text.front())) out += ' ';
    }
    gap = Gap::kNone;
    if (isPunct(t, '{')) ++depth;
    if (isPunct(t, '}') && depth > 0) {
      --depth;
      out.resize(out.size() - trailing_semicolons);
    }
    out += t.text;
    trailing_semicolons = isPunct(t, ';') ? trailing_semicolons + 1 : 0;
    prev = &t;
  }
  return out;
}

}  // namespace vorn::cssmin
