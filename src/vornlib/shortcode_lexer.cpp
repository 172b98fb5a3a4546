// The shortcode lexer's states and the look-ahead reader (see the header).
#include "vornlib/shortcode_lexer.h"

#include "platform/format/format.h"
#include "platform/unicode/unicode.h"
#include "platform/value/type.h"

namespace vorn::vornlib {

namespace {

constexpr std::string_view kLeftDelimPlain = "{{<";
constexpr std::string_view kLeftDelimMarkup = "{{%";
constexpr std::string_view kRightDelimPlain = ">}}";
constexpr std::string_view kRightDelimMarkup = "%}}";
constexpr std::string_view kLeftComment = "/*";
constexpr std::string_view kRightComment = "*/";

bool isSpace(char32_t r) { return r == ' ' || r == '\t'; }
bool isEndOfLine(char32_t r) { return r == '\r' || r == '\n'; }
bool isAlphaNumeric(char32_t r) { return r == '_' || unicode::IsLetter(r) || unicode::IsDigit(r); }
// The hyphen is kept apart because a shortcode's name may contain one but not begin with one: the
// first character of a name is tested with isAlphaNumeric.
bool isAlphaNumericOrHyphen(char32_t r) { return r == '-' || isAlphaNumeric(r); }

}  // namespace

// ---- item --------------------------------------------------------------------

std::string item::String() const {
  switch (typ) {
    case itemEOF:
      return "EOF";
    case itemError:
      return std::string(val);
    default:
      break;
  }
  // The length test counts bytes, while the precision in the format counts characters.
  if (val.size() > 20) return Sprintf("%.20q...", val);
  return Sprintf("[%s]", val);
}

// ---- primitives ----------------------------------------------------------------

pagelexer::pagelexer(std::string_view name, std::string_view input, int64_t start_pos)
    : name_(name), input_(input), pos_(start_pos) {}

// Records the width of the character read so that backup can undo exactly one read. At the end of
// the input the width is 0, which makes a backup after eof harmless.
char32_t pagelexer::next() {
  if (pos_ >= static_cast<int64_t>(input_.size())) {
    width_ = 0;
    return eof;
  }
  unicode::Decoded d = unicode::DecodeRune(input_.substr(pos_));
  width_ = d.width;
  pos_ += width_;
  return d.rune;
}

// Leaves width_ at the peeked character's width, so a backup after a peek steps back by that width
// and not by that of the character read before it.
char32_t pagelexer::peek() {
  char32_t r = next();
  backup();
  return r;
}

// The item runs from start_ to pos_ and may be empty. Moving start_ up makes the next item begin
// where this one ended.
void pagelexer::emit(itemType t) {
  items_.push_back(item{t, start_, input_.substr(start_, pos_ - start_)});
  start_ = pos_;
}

// Drops every backslash in the value, not just those before quotes: a\b \"c\" becomes ab "c".
void pagelexer::ignoreEscapesAndEmit(itemType t) {
  std::string val;
  for (char c : current()) {
    if (c != '\\') val += c;
  }
  // The item's view points into this string. Growing a deque at its end doesn't move its elements,
  // so earlier views stay valid; in a vector, short strings would move.
  owned_.push_back(std::move(val));
  items_.push_back(item{t, start_, owned_.back()});
  start_ = pos_;
}

// pos_ may equal the input's size, which gives an empty view, but must not exceed it, or substr
// throws.
bool pagelexer::hasPrefixAtPos(std::string_view prefix) const {
  return input_.substr(static_cast<size_t>(pos_)).starts_with(prefix);
}

// Queues the message as an item placed at start_, where the faulty element begins, and ends the
// lexing: with state none no further state runs.
template <class... A>
pagelexer::stateFn pagelexer::errorf(std::string_view format, const A&... args) {
  owned_.push_back(Sprintf(format, args...));
  items_.push_back(item{itemError, start_, owned_.back()});
  return stateFn::none;
}

std::string_view pagelexer::currentLeftShortcodeDelim() const {
  return currLeftDelimItem_ == itemLeftMarkupDelim ? kLeftDelimMarkup : kLeftDelimPlain;
}

std::string_view pagelexer::currentRightShortcodeDelim() const {
  return currRightDelimItem_ == itemRightMarkupDelim ? kRightDelimMarkup : kRightDelimPlain;
}

// ---- reading -------------------------------------------------------------------

item pagelexer::nextItem() {
  while (items_.empty() && state_ != stateFn::none) state_ = step(state_);
  if (items_.empty()) {
    // The states have stopped and their last item was taken: the end or
    // error item stands for everything after it.
    lastPos_ = last_.pos;
    return last_;
  }
  item it = items_.front();
  items_.pop_front();
  // Both kinds are the final item the states make, so a copy is kept to answer later calls.
  if (it.typ == itemEOF || it.typ == itemError) last_ = it;
  lastPos_ = it.pos;
  return it;
}

// Counts from the start of the input on each call, so the cost grows with the position. Line feeds
// inside the item itself don't count, since lastPos_ is where it begins.
int pagelexer::lineNum() const {
  int lines = 1;
  for (char c : input_.substr(0, static_cast<size_t>(lastPos_))) lines += c == '\n';
  return lines;
}

// ---- states --------------------------------------------------------------------

pagelexer::stateFn pagelexer::step(stateFn state) {
  switch (state) {
    case stateFn::none:
      return stateFn::none;
    case stateFn::lexTextOutsideShortcodes:
      return lexTextOutsideShortcodes();
    case stateFn::lexShortcodeLeftDelim:
      return lexShortcodeLeftDelim();
    case stateFn::lexShortcodeComment:
      return lexShortcodeComment();
    case stateFn::lexInsideShortcode:
      return lexInsideShortcode();
    case stateFn::lexIdentifierInShortcode:
      return lexIdentifierInShortcode();
    case stateFn::lexEndOfShortcode:
      return lexEndOfShortcode();
    case stateFn::lexShortcodeRightDelim:
      return lexShortcodeRightDelim();
    case stateFn::lexShortcodeParam:
      // A state value can't carry arguments, so lexInsideShortcode leaves them in members before
      // it chooses this state or the next one.
      return lexShortcodeParam(paramEscapedQuoteStart_);
    case stateFn::lexShortcodeQuotedParamVal:
      return lexShortcodeQuotedParamVal(quotedEscapedAllowed_, quotedKind_);
  }
  return stateFn::none;
}

// Scans for a left delimiter; a "{{" followed by anything but "<" or "%" stays text. The delimiter
// is left unread for the next state, and any text before it goes out first.
pagelexer::stateFn pagelexer::lexTextOutsideShortcodes() {
  while (true) {
    if (hasPrefixAtPos(kLeftDelimMarkup) || hasPrefixAtPos(kLeftDelimPlain)) {
      if (pos_ > start_) emit(itemText);
      if (hasPrefixAtPos(kLeftDelimMarkup)) {
        // The right delimiter is fixed together with the left one, so a tag opened with "{{<"
        // can't be closed by "%}}".
        currLeftDelimItem_ = itemLeftMarkupDelim;
        currRightDelimItem_ = itemRightMarkupDelim;
      } else {
        currLeftDelimItem_ = itemLeftPlainDelim;
        currRightDelimItem_ = itemRightPlainDelim;
      }
      tagStart_ = pos_;
      return stateFn::lexShortcodeLeftDelim;
    }
    if (next() == eof) break;
  }
  if (pos_ > start_) emit(itemText);
  emit(itemEOF);
  return stateFn::none;
}

// The comment mark must follow the delimiter directly; after a blank, "/" is read as a closing
// mark. For a comment the delimiter isn't emitted here, because it becomes text. The two counters
// start afresh with each tag, while closingState_ and openShortcodes_ carry over.
pagelexer::stateFn pagelexer::lexShortcodeLeftDelim() {
  pos_ += static_cast<int64_t>(currentLeftShortcodeDelim().size());
  if (hasPrefixAtPos(kLeftComment)) return stateFn::lexShortcodeComment;
  emit(currentLeftShortcodeDelimItem());
  elementStepNum_ = 0;
  paramElements_ = 0;
  return stateFn::lexInsideShortcode;
}

pagelexer::stateFn pagelexer::lexShortcodeComment() {
  size_t pos_right_comment = input_.substr(static_cast<size_t>(pos_)).find(kRightComment);
  if (pos_right_comment == std::string_view::npos || pos_right_comment <= 1) {
    return errorf("comment must be closed");
  }
  // Everything but the comment marks comes out as text.
  emit(itemText);
  pos_ += static_cast<int64_t>(kLeftComment.size());
  ignore();
  pos_ += static_cast<int64_t>(pos_right_comment - kLeftComment.size());
  emit(itemText);
  pos_ += static_cast<int64_t>(kRightComment.size());
  ignore();
  if (!hasPrefixAtPos(currentRightShortcodeDelim())) {
    return errorf("comment ends before the right shortcode delimiter");
  }
  pos_ += static_cast<int64_t>(currentRightShortcodeDelim().size());
  emit(itemText);
  return stateFn::lexTextOutsideShortcodes;
}

// The right delimiter is tested before a character is read, since ">" or "%" alone would end in
// the error below. Line feeds count as blanks here, so an opening tag may span lines.
pagelexer::stateFn pagelexer::lexInsideShortcode() {
  if (hasPrefixAtPos(currentRightShortcodeDelim())) return stateFn::lexShortcodeRightDelim;
  char32_t r = next();
  if (r == eof) return errorf("unclosed shortcode action");
  if (isSpace(r) || isEndOfLine(r)) {
    ignore();
  } else if (r == '=') {
    ignore();
    // A value that opens with \" also closes with \", so escaped quotes can't be part of it.
    quotedEscapedAllowed_ = peek() != '\\';
    quotedKind_ = itemParamValue;
    return stateFn::lexShortcodeQuotedParamVal;
  } else if (r == '/') {
    // The name is never cleared, so this error can occur only before the first name in the whole
    // input.
    if (currShortcodeName_.empty()) return errorf("got closing shortcode, but none is open");
    // Stays set until the next name is read, even in a later tag: after "{{< a / >}}" the name in
    // the following tag is checked as a closing one.
    ++closingState_;
    emit(itemCloseMark);
  } else if (r == '\\') {
    ignore();
    if (peek() == '"') {
      paramEscapedQuoteStart_ = true;
      return stateFn::lexShortcodeParam;
    }
  } else if (elementStepNum_ > 0 && (isAlphaNumericOrHyphen(r) || r == '"')) {
    // A positive elementStepNum_ means the tag's name has been read, so this word is a parameter.
    // The character is put back because the next state reads it from its start.
    backup();
    paramEscapedQuoteStart_ = false;
    return stateFn::lexShortcodeParam;
  } else if (isAlphaNumeric(r)) {
    backup();
    return stateFn::lexIdentifierInShortcode;
  } else {
    return errorf(
        "unrecognized character in shortcode action: %#U. Note: Parameters with "
        "non-alphanumeric args must be quoted",
        Value::OfInt(types::Int32(), static_cast<int64_t>(r)));
  }
  return stateFn::lexInsideShortcode;
}

pagelexer::stateFn pagelexer::lexIdentifierInShortcode() {
  while (isAlphaNumericOrHyphen(next())) {
  }
  backup();
  std::string_view word = current();
  // A closing name need only have been read somewhere earlier. Names are never taken out of the
  // set, so closing "a" twice passes; pairing the tags is not done here.
  if (closingState_ > 0 && openShortcodes_.find(word) == openShortcodes_.end()) {
    return errorf("closing tag for shortcode '%s' does not match start tag", word);
  }
  const bool look_for_end = closingState_ > 0;
  closingState_ = 0;
  currShortcodeName_ = std::string(word);
  openShortcodes_.insert(currShortcodeName_);
  ++elementStepNum_;
  emit(itemName);
  // A closing tag goes to a state that accepts only blanks and the right delimiter, so it can't
  // have parameters.
  return look_for_end ? stateFn::lexEndOfShortcode : stateFn::lexInsideShortcode;
}

pagelexer::stateFn pagelexer::lexEndOfShortcode() {
  if (hasPrefixAtPos(currentRightShortcodeDelim())) return stateFn::lexShortcodeRightDelim;
  // Takes spaces and tabs but no line feed, unlike lexInsideShortcode.
  if (!isSpace(next())) return errorf("unclosed shortcode");
  ignore();
  return stateFn::lexEndOfShortcode;
}

pagelexer::stateFn pagelexer::lexShortcodeRightDelim() {
  pos_ += static_cast<int64_t>(currentRightShortcodeDelim().size());
  emit(currentRightShortcodeDelimItem());
  return stateFn::lexTextOutsideShortcodes;
}

// Reads one parameter and holds the tag to one style: paramElements_ is 0 while undecided, 1 for
// positional and 2 for named. For x="1" it reads x, sees "=", puts it back, records 2 and emits x;
// lexInsideShortcode then meets the "=" and has the value read.
pagelexer::stateFn pagelexer::lexShortcodeParam(bool escapedQuoteStart) {
  bool first = true;
  bool next_eq = false;
  while (true) {
    char32_t r = next();
    if (first) {
      if (r == '"') {
        // A quoted positional parameter.
        if (paramElements_ == 2) {
          return errorf(
              "got quoted positional parameter. Cannot mix named and positional parameters");
        }
        paramElements_ = 1;
        backup();
        return lexShortcodeQuotedParamVal(!escapedQuoteStart, itemParam);
      }
      first = false;
    } else if (r == '=') {
      // The name of a named parameter; "=" is left for the next state.
      backup();
      next_eq = true;
      break;
    }
    // The character that ends the word is left for lexInsideShortcode, which skips a blank and
    // reports something like a full stop.
    if (!isAlphaNumericOrHyphen(r)) {
      backup();
      break;
    }
  }
  if (paramElements_ == 0) {
    paramElements_ = next_eq ? 2 : 1;
  } else if (next_eq && paramElements_ == 1) {
    return errorf("got named parameter '%s'. Cannot mix named and positional parameters",
                  current());
  } else if (!next_eq && paramElements_ == 2) {
    return errorf("got positional parameter '%s'. Cannot mix named and positional parameters",
                  current());
  }
  emit(itemParam);
  return stateFn::lexInsideShortcode;
}

// Reads up to the closing quote, emits what lies between the quotes and then skips the closing
// one. In the plain form \" inside the value stands for a quote; when the value itself opened with
// \", the next \" closes it.
pagelexer::stateFn pagelexer::lexShortcodeQuotedParamVal(bool escapedQuotedValuesAllowed,
                                                         itemType typ) {
  bool open_quote_found = false;
  bool escaped_inner_quote_found = false;
  bool escaped_quote_state = false;
  while (true) {
    char32_t r = next();
    if (r == '\\') {
      if (peek() == '"') {
        if (open_quote_found && !escapedQuotedValuesAllowed) {
          // The width is that of the peeked quote, but quote and backslash are one byte each, so
          // this lands on the backslash and keeps it out of the value.
          backup();
          break;
        }
        if (open_quote_found) {
          // The quote that follows belongs to the value.
          escaped_inner_quote_found = true;
          escaped_quote_state = true;
        }
      }
    } else if (r == eof || r == '\n') {
      // The line feed has already been read, so it shows up in the message's text.
      return errorf("unterminated quoted string in shortcode parameter-argument: '%s'",
                    current());
    } else if (r == '"') {
      if (escaped_quote_state) {
        escaped_quote_state = false;
      } else if (open_quote_found) {
        backup();
        break;
      } else {
        open_quote_found = true;
        // Moves the item's start past the quote, which also drops anything read since the "=",
        // such as a blank.
        ignore();
      }
    }
  }
  // Only a value with escaped quotes is rebuilt; otherwise it stays a view into the input, and a
  // backslash before another character is kept.
  if (escaped_inner_quote_found) {
    ignoreEscapesAndEmit(typ);
  } else {
    emit(typ);
  }
  char32_t r = next();
  if (r == '\\') {
    if (peek() == '"') {
      // The escaped closing quote.
      ignore();
      next();
      ignore();
    }
  } else if (r == '"') {
    ignore();
  } else {
    backup();
  }
  return stateFn::lexInsideShortcode;
}

// ---- the look-ahead reader ---------------------------------------------------

item pageTokens::next() {
  // Pushed back items come out from the highest slot down to slot 0. After the decrement
  // peekCount_ is the index of the item returned, which is why a plain backup can offer it again.
  if (peekCount_ > 0) {
    --peekCount_;
  } else {
    token_[0] = lexer_.nextItem();
  }
  return token_[peekCount_];
}

item pageTokens::peek() {
  if (peekCount_ > 0) return token_[peekCount_ - 1];
  peekCount_ = 1;
  token_[0] = lexer_.nextItem();
  return token_[0];
}

// Meant for when slot 0 holds an item that was peeked but not taken: with the name peeked,
// backup2(left) gives left and then the name. The count is overwritten, so anything else still
// pushed back is lost.
void pageTokens::backup2(const item& t1) {
  token_[1] = t1;
  peekCount_ = 2;
}

// The arguments are in reading order, while the slots are emptied from 2 down to 0. Slot 0 is left
// as it is and comes last.
void pageTokens::backup3(const item& t2, const item& t1) {
  token_[1] = t1;
  token_[2] = t2;
  peekCount_ = 3;
}

void pageTokens::consume(int n) {
  for (int i = 0; i < n; ++i) {
    item token = next();
    if (token.typ == itemError || token.typ == itemEOF) {
      // Putting the item back lets the caller still see the error or the end.
      backup();
      break;
    }
  }
}

// Peeks only, so the item is still there for next.
bool pageTokens::isValueNext() {
  item i = peek();
  return i.typ != itemError && i.typ != itemEOF;
}

}  // namespace vorn::vornlib
