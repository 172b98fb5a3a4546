/*
 * Cuts template source into tokens with a state machine: each state is a method that consumes
 * input, emits or drops what it read, and returns the next state. Run starts in plain text and
 * loops until a state returns kDone, after the EOF token or an error token. The states share one
 * cursor: start_ and pos_ bound the pending token, and Emit or Ignore closes it. Some states are
 * entered with their first character already read (quotes, variables, blanks), others after a
 * Backup (numbers, words), and both kinds rely on that.
 */
#include "platform/template/lex.h"

#include <cstdio>

#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::tmpl {

namespace {

constexpr std::string_view kLeftComment = "/*";
constexpr std::string_view kRightComment = "*/";
constexpr int kTrimMarkerLen = 2;  // the dash and the blank beside it
// Lies above the highest code point, U+10FFFF, so a decoded character can't equal it.
constexpr char32_t kEof = static_cast<char32_t>(-1);

// Blanks between the words of an action.
bool IsSpace(char32_t r) { return r == ' ' || r == '\t'; }
bool IsEndOfLine(char32_t r) { return r == '\r' || r == '\n'; }
// What a trim marker removes, and what may stand beside its dash.
bool IsTrimSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The blank is required: in "{{- 3}}" the dash trims, while in "{{-3}}" it is the sign of a
// number.
bool HasLeftTrimMarker(std::string_view s) {
  return s.size() >= 2 && s[0] == '-' && IsTrimSpace(s[1]);
}
bool HasRightTrimMarker(std::string_view s) {
  return s.size() >= 2 && IsTrimSpace(s[0]) && s[1] == '-';
}

size_t RightTrimLength(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsTrimSpace(s[n - 1])) --n;
  return s.size() - n;
}
size_t LeftTrimLength(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && IsTrimSpace(s[n])) ++n;
  return n;
}

// kError stands for "not a keyword"; LexIdentifier tests for it before trying true, false and
// plain words.
ItemType KeywordType(std::string_view word) {
  if (word == "block") return ItemType::kBlock;
  if (word == "define") return ItemType::kDefine;
  if (word == "else") return ItemType::kElse;
  if (word == "end") return ItemType::kEnd;
  if (word == "if") return ItemType::kIf;
  if (word == "range") return ItemType::kRange;
  if (word == "nil") return ItemType::kNil;
  if (word == "template") return ItemType::kTemplate;
  if (word == "with") return ItemType::kWith;
  return ItemType::kError;
}

class Lexer {
 public:
  // Neither delimiter is empty after this. LexText relies on it, as an empty left_ would match at
  // once wherever it looked, and so does AtTerminator, which decodes the first character of
  // right_.
  Lexer(std::string_view input, std::string_view left, std::string_view right)
      : input_(input), left_(left.empty() ? "{{" : left), right_(right.empty() ? "}}" : right) {}

  // Moves the token list out, so a Lexer is good for one run.
  std::vector<Item> Run() {
    State state = State::kText;
    while (state != State::kDone) state = Step(state);
    return std::move(items_);
  }

 private:
  enum class State {
    kDone,
    kText,
    kLeftDelim,
    kComment,
    kRightDelim,
    kInsideAction,
    kSpace,
    kIdentifier,
    kField,
    kVariable,
    kChar,
    kNumber,
    kQuote,
    kRawQuote,
  };

  State Step(State s) {
    switch (s) {
      case State::kText:
        return LexText();
      case State::kLeftDelim:
        return LexLeftDelim();
      case State::kComment:
        return LexComment();
      case State::kRightDelim:
        return LexRightDelim();
      case State::kInsideAction:
        return LexInsideAction();
      case State::kSpace:
        return LexSpace();
      case State::kIdentifier:
        return LexIdentifier();
      case State::kField:
        return LexFieldOrVariable(ItemType::kField);
      case State::kVariable:
        return LexFieldOrVariable(ItemType::kVariable);
      case State::kChar:
        return LexChar();
      case State::kNumber:
        return LexNumber();
      case State::kQuote:
        return LexQuote();
      case State::kRawQuote:
        return LexRawQuote();
      case State::kDone:
        break;
    }
    return State::kDone;
  }

  // ---- reading ----

  char32_t Next() {
    if (pos_ >= input_.size()) {
      // A zero width turns the following Backup into a no-op, so states can back up without
      // testing for kEof first.
      width_ = 0;
      return kEof;
    }
    unicode::Decoded d = unicode::DecodeRune(input_.substr(pos_));
    width_ = static_cast<size_t>(d.width);
    pos_ += width_;
    if (d.rune == '\n') ++line_;
    return d.rune;
  }
  // Steps back one character; only once per call of Next.
  void Backup() {
    pos_ -= width_;
    if (width_ == 1 && input_[pos_] == '\n') --line_;
  }
  char32_t Peek() {
    char32_t r = Next();
    Backup();
    return r;
  }
  bool Accept(std::string_view valid) {
    char32_t r = Next();
    // The ASCII test must come before the narrowing cast: U+0130 would otherwise shrink to 0x30
    // and pass for the digit '0'.
    if (r != kEof && r < 0x80 && valid.find(static_cast<char>(r)) != std::string_view::npos) {
      return true;
    }
    Backup();
    return false;
  }
  void AcceptRun(std::string_view valid) {
    while (Accept(valid)) {
    }
  }

  // Moves the position over bytes that hold no line feed (delimiters,
  // markers) or counts the line feeds in them.
  void Skip(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (input_[pos_ + i] == '\n') ++line_;
    }
    pos_ += n;
  }

  // Closes the pending token. Its line is the one saved when it began, since a raw string may have
  // moved line_ on.
  void Emit(ItemType t) {
    Item it;
    it.type = t;
    it.pos = static_cast<int>(start_);
    it.line = start_line_;
    it.val = input_.substr(start_, pos_ - start_);
    items_.push_back(std::move(it));
    Ignore();
  }
  void Ignore() {
    start_ = pos_;
    start_line_ = line_;
  }
  // Ends the run. The error's position is the start of the pending token, not the character that
  // broke it: for the word "ab#" it points at the 'a'.
  State Errorf(std::string message) {
    Item it;
    it.type = ItemType::kError;
    it.pos = static_cast<int>(start_);
    it.line = start_line_;
    it.message = std::move(message);
    items_.push_back(std::move(it));
    return State::kDone;
  }

  // At the right delimiter, possibly preceded by a trim marker?
  bool AtRightDelim(bool* trim) {
    std::string_view rest = input_.substr(pos_);
    // The marker counts only with the delimiter right behind it; in "x -1" the blank and the dash
    // are left to LexSpace and LexNumber.
    if (HasRightTrimMarker(rest) && rest.substr(kTrimMarkerLen).starts_with(right_)) {
      *trim = true;
      return true;
    }
    *trim = false;
    return rest.starts_with(right_);
  }

  // Looks ahead without consuming. A word, field or variable must be followed by one of these, so
  // "a#b" is an error and not three tokens.
  bool AtTerminator() {
    char32_t r = Peek();
    if (IsSpace(r) || IsEndOfLine(r)) return true;
    switch (r) {
      case kEof:
      case '.':
      case ',':
      case '|':
      case ':':
      case ')':
      case '(':
        return true;
      default:
        break;
    }
    // The first character of the right delimiter ends a word too.
    unicode::Decoded d = unicode::DecodeRune(right_);
    return d.rune == r;
  }

  // ---- states ----

  State LexText() {
    // start_ equals pos_ here, because each way into this state ends in Emit or Ignore.
    size_t x = input_.find(left_, pos_);
    if (x != std::string_view::npos) {
      size_t trim = 0;
      if (HasLeftTrimMarker(input_.substr(x + left_.size()))) {
        // Measured from start_, so trimming can't reach back into an earlier action. For "ab  {{-
        // x}}" x is 4, trim is 2 and the token is "ab"; a text of blanks alone yields no token.
        trim = RightTrimLength(input_.substr(start_, x - start_));
      }
      size_t text_end = x - trim;
      if (text_end > start_) {
        Skip(text_end - pos_);
        Emit(ItemType::kText);
      }
      // The trimmed blanks go through Skip so that their line feeds still count.
      Skip(x - pos_);
      Ignore();
      return State::kLeftDelim;
    }
    Skip(input_.size() - pos_);
    if (pos_ > start_) Emit(ItemType::kText);
    Emit(ItemType::kEOF);
    return State::kDone;
  }

  State LexLeftDelim() {
    Skip(left_.size());
    bool trim = HasLeftTrimMarker(input_.substr(pos_));
    size_t after_marker = trim ? kTrimMarkerLen : 0;
    if (input_.substr(pos_ + after_marker).starts_with(kLeftComment)) {
      Skip(after_marker);
      Ignore();
      return State::kComment;
    }
    // Emitted before the marker is skipped, so the token holds the delimiter alone.
    Emit(ItemType::kLeftDelim);
    Skip(after_marker);
    Ignore();
    paren_depth_ = 0;
    return State::kInsideAction;
  }

  State LexComment() {
    Skip(kLeftComment.size());
    size_t i = input_.find(kRightComment, pos_);
    if (i == std::string_view::npos) return Errorf("unclosed comment");
    Skip(i + kRightComment.size() - pos_);
    bool trim = false;
    if (!AtRightDelim(&trim)) return Errorf("comment ends before closing delimiter");
    if (trim) Skip(kTrimMarkerLen);
    Skip(right_.size());
    if (trim) Skip(LeftTrimLength(input_.substr(pos_)));
    Ignore();
    return State::kText;
  }

  // Entered only from LexInsideAction, which has found the delimiter at the cursor. The marker is
  // dropped before the token and the blanks after it are dropped behind it, so LexText resumes at
  // the first character that is kept.
  State LexRightDelim() {
    bool trim = HasRightTrimMarker(input_.substr(pos_));
    if (trim) {
      Skip(kTrimMarkerLen);
      Ignore();
    }
    Skip(right_.size());
    Emit(ItemType::kRightDelim);
    if (trim) {
      Skip(LeftTrimLength(input_.substr(pos_)));
      Ignore();
    }
    return State::kText;
  }

  State LexInsideAction() {
    bool trim = false;
    // Tested before a character is read, because the marker's blank may be a line feed, which
    // would otherwise be reported as an unclosed action.
    if (AtRightDelim(&trim)) {
      if (paren_depth_ == 0) return State::kRightDelim;
      return Errorf("unclosed left paren");
    }
    char32_t r = Next();
    if (r == kEof || IsEndOfLine(r)) return Errorf("unclosed action");
    if (IsSpace(r)) return State::kSpace;
    switch (r) {
      case ':':
        if (Next() != '=') return Errorf("expected :=");
        Emit(ItemType::kColonEquals);
        return State::kInsideAction;
      case '|':
        Emit(ItemType::kPipe);
        return State::kInsideAction;
      case '"':
        return State::kQuote;
      case '`':
        return State::kRawQuote;
      case '$':
        return State::kVariable;
      case '\'':
        return State::kChar;
      case '.':
        // A dot followed by a digit starts a number; otherwise a field or dot.
        if (pos_ < input_.size()) {
          char c = input_[pos_];
          if (c < '0' || c > '9') return State::kField;
        }
        // Gives the dot back so that ScanNumber sees all of a number such as ".5".
        Backup();
        return State::kNumber;
      case '(':
        Emit(ItemType::kLeftParen);
        ++paren_depth_;
        return State::kInsideAction;
      case ')':
        Emit(ItemType::kRightParen);
        --paren_depth_;
        if (paren_depth_ < 0) return Errorf("unexpected right paren " + FormatCodePoint(r));
        return State::kInsideAction;
      default:
        break;
    }
    // Comes before the word test, since IsAlphaNumeric accepts digits too; no identifier starts
    // with a digit.
    if (r == '+' || r == '-' || (r >= '0' && r <= '9')) {
      Backup();
      return State::kNumber;
    }
    if (IsAlphaNumeric(r)) {
      Backup();
      return State::kIdentifier;
    }
    // Takes what no case above claimed, such as ',' or '='.
    if (r < 0x80 && r >= 0x20 && r != 0x7f) {
      Emit(ItemType::kChar);
      return State::kInsideAction;
    }
    return Errorf("unrecognized character in action: " + FormatCodePoint(r));
  }

  State LexSpace() {
    int spaces = 1;  // the one already read
    while (IsSpace(Peek())) {
      Next();
      ++spaces;
    }
    // A trim-marked right delimiter has a dash after a blank: the blank
    // belongs to the marker.
    std::string_view rest = input_.substr(pos_ - 1);
    // In "x   -}}" three blanks are read: the last is given back to the marker and the first two
    // become the kSpace token. With a single blank nothing is left to emit, and LexInsideAction
    // then finds the marker at the cursor.
    if (HasRightTrimMarker(rest) && rest.substr(kTrimMarkerLen).starts_with(right_)) {
      --pos_;  // before the marker's blank
      if (spaces == 1) {
        Ignore();
        return State::kInsideAction;
      }
    }
    Emit(ItemType::kSpace);
    return State::kInsideAction;
  }

  State LexIdentifier() {
    char32_t r;
    for (;;) {
      r = Next();
      if (!IsAlphaNumeric(r)) break;
    }
    // Must precede AtTerminator, whose Peek overwrites width_. r still holds the character that
    // ended the word, for the message.
    Backup();
    std::string_view word = input_.substr(start_, pos_ - start_);
    if (!AtTerminator()) return Errorf("bad character " + FormatCodePoint(r));
    ItemType kw = KeywordType(word);
    if (kw != ItemType::kError) {
      Emit(kw);
    } else if (word == "true" || word == "false") {
      Emit(ItemType::kBool);
    } else {
      Emit(ItemType::kIdentifier);
    }
    return State::kInsideAction;
  }

  // The '.' or '$' has been read.
  State LexFieldOrVariable(ItemType t) {
    // With nothing after it, "." becomes kDot and "$" a variable. As '.' is itself a terminator,
    // ".A.B" comes out as two kField tokens, ".A" and ".B".
    if (AtTerminator()) {
      Emit(t == ItemType::kVariable ? ItemType::kVariable : ItemType::kDot);
      return State::kInsideAction;
    }
    char32_t r;
    for (;;) {
      r = Next();
      if (!IsAlphaNumeric(r)) break;
    }
    Backup();
    if (!AtTerminator()) return Errorf("bad character " + FormatCodePoint(r));
    Emit(t);
    return State::kInsideAction;
  }

  State LexChar() {
    for (;;) {
      char32_t r = Next();
      // The character after a backslash is taken unexamined, so an escaped quote doesn't end the
      // constant. A backslash before a line feed or the end of input falls through to the error.
      if (r == '\\') {
        r = Next();
        if (r != kEof && r != '\n') continue;
      }
      if (r == kEof || r == '\n') return Errorf("unterminated character constant");
      if (r == '\'') break;
    }
    Emit(ItemType::kCharConstant);
    return State::kInsideAction;
  }

  bool ScanNumber() {
    Accept("+-");
    std::string_view digits = "0123456789";
    // A plain leading 0 is consumed here and the decimal digits stay in force. In "0x1e" the 'e'
    // is a hex digit, so AcceptRun takes it before the exponent test.
    if (Accept("0") && Accept("xX")) digits = "0123456789abcdefABCDEF";
    AcceptRun(digits);
    if (Accept(".")) AcceptRun(digits);
    if (Accept("eE")) {
      Accept("+-");
      AcceptRun("0123456789");
    }
    Accept("i");
    if (IsAlphaNumeric(Peek())) {
      // Consumes the offending character so that the caller's message shows it: "3k", not "3".
      Next();
      return false;
    }
    return true;
  }

  State LexNumber() {
    if (!ScanNumber()) {
      return Errorf("bad number syntax: " + Quote(input_.substr(start_, pos_ - start_)));
    }
    char32_t sign = Peek();
    if (sign == '+' || sign == '-') {
      // A complex constant: 1+2i, without blanks, ending in 'i'.
      if (!ScanNumber() || input_[pos_ - 1] != 'i') {
        return Errorf("bad number syntax: " + Quote(input_.substr(start_, pos_ - start_)));
      }
      Emit(ItemType::kComplex);
    } else {
      Emit(ItemType::kNumber);
    }
    return State::kInsideAction;
  }

  State LexQuote() {
    for (;;) {
      char32_t r = Next();
      if (r == '\\') {
        r = Next();
        if (r != kEof && r != '\n') continue;
      }
      if (r == kEof || r == '\n') return Errorf("unterminated quoted string");
      if (r == '"') break;
    }
    Emit(ItemType::kString);
    return State::kInsideAction;
  }

  // Knows no escapes and may span lines; Next counts the line feeds.
  State LexRawQuote() {
    for (;;) {
      char32_t r = Next();
      if (r == kEof) return Errorf("unterminated raw quoted string");
      if (r == '`') break;
    }
    Emit(ItemType::kRawString);
    return State::kInsideAction;
  }

  std::string_view input_;
  std::string_view left_;
  std::string_view right_;
  size_t pos_ = 0;
  size_t start_ = 0;
  size_t width_ = 0;
  int line_ = 1;
  int start_line_ = 1;
  int paren_depth_ = 0;
  std::vector<Item> items_;
};

}  // namespace

bool IsAlphaNumeric(char32_t r) {
  if (r == '_') return true;
  if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9');
  // Makes the scanning loops stop at the end of input.
  if (r == kEof) return false;
  return unicode::IsLetter(r) || unicode::IsDigit(r);
}

std::string FormatCodePoint(char32_t r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(r));
  std::string out = buf;
  if (unicode::IsPrint(r)) {
    out += " '";
    unicode::AppendRune(out, r);
    out += "'";
  }
  return out;
}

std::string Item::Describe() const {
  switch (type) {
    case ItemType::kEOF:
      return "EOF";
    case ItemType::kError:
      return message;
    default:
      break;
  }
  // Depends on the order of the enum: types after kKeyword print in angle brackets, so a bare dot
  // reads <.>.
  if (type > ItemType::kKeyword) {
    std::string out(1, '<');
    out.append(val).append(1, '>');
    return out;
  }
  // The limit is tested in bytes, but the cut is made in whole characters so that none is split.
  if (val.size() > 10) {
    // The first 10 characters, quoted.
    size_t cut = 0;
    for (int n = 0; n < 10 && cut < val.size(); ++n) {
      cut += static_cast<size_t>(unicode::DecodeRune(val.substr(cut)).width);
    }
    return Quote(val.substr(0, cut)) + "...";
  }
  return Quote(val);
}

std::vector<Item> Lex(std::string_view input, std::string_view left_delim,
                      std::string_view right_delim) {
  // The tokens view only the input, so the delimiters need to live no longer than this call.
  return Lexer(input, left_delim, right_delim).Run();
}

}  // namespace vorn::tmpl
