// The shortcode lexer: turns the raw body of one page into a stream of
// items (plain text, tag delimiters, names, parameters, closing marks, at
// most one error item and an end item), and the three-item look-ahead
// reader that the shortcode extraction reads them through.
//
// Syntax: a tag opens with "{{<" or "{{%" and closes with ">}}" or "%}}"
// respectively; inside it come a name, then positional or named
// ("name=\"value\"") parameters; "/" before the name marks a closing tag;
// "{{</* text */>}}" is the comment form, which stands for its text without
// the comment marks.
//
// The lexer is a pull lexer: it runs its states on the reader's own thread,
// only when the reader asks for an item and none is waiting, and stops as
// soon as the states have produced one. It is therefore never more than one
// state step ahead of its reader, needs no task of its own, and a reader
// that stops early simply drops it. One lexer and one reader belong to one
// task; neither has a lock.
//
// Item texts are views into the lexed input (which the caller keeps alive
// as long as the lexer), except for values rebuilt without their escape
// backslashes and error messages, which the lexer owns.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>

namespace vorn::vornlib {

enum itemType : int {
  itemError = 0,
  itemEOF,
  itemLeftPlainDelim,    // "{{<"
  itemRightPlainDelim,   // ">}}"
  itemLeftMarkupDelim,   // "{{%"
  itemRightMarkupDelim,  // "%}}"
  itemCloseMark,         // "/"
  itemName,
  itemParam,       // a positional value, or the name of a named parameter
  itemParamValue,  // the value of a named parameter
  itemText,
};

struct item {
  itemType typ = itemError;
  int64_t pos = 0;  // byte offset where the item's text begins
  std::string_view val;

  // "EOF"; an error's message; a long text as its first 20 characters
  // quoted and "..."; else the text in square brackets.
  std::string String() const;
};

class pagelexer {
 public:
  // A lexer over input that starts scanning at start_pos; the first text
  // item still begins at offset 0.
  pagelexer(std::string_view name, std::string_view input, int64_t start_pos);
  pagelexer(const pagelexer&) = delete;
  pagelexer& operator=(const pagelexer&) = delete;

  // The next item. After the end item or an error item, that item again.
  item nextItem();
  // 1 plus the number of line feeds before the last item taken.
  int lineNum() const;
  // Where the tag being lexed began (its left delimiter); 0 before any.
  int64_t tagStart() const { return tagStart_; }
  std::string_view input() const { return input_; }

 private:
  enum class stateFn {
    none,
    lexTextOutsideShortcodes,
    lexShortcodeLeftDelim,
    lexShortcodeComment,
    lexInsideShortcode,
    lexIdentifierInShortcode,
    lexEndOfShortcode,
    lexShortcodeRightDelim,
    lexShortcodeParam,
    lexShortcodeQuotedParamVal,
  };

  // Character primitives.
  static constexpr char32_t eof = static_cast<char32_t>(-1);
  char32_t next();
  char32_t peek();
  void backup() { pos_ -= width_; }
  void emit(itemType t);
  void ignoreEscapesAndEmit(itemType t);
  void ignore() { start_ = pos_; }
  std::string_view current() const { return input_.substr(start_, pos_ - start_); }
  bool hasPrefixAtPos(std::string_view prefix) const;
  template <class... A>
  stateFn errorf(std::string_view format, const A&... args);

  std::string_view currentLeftShortcodeDelim() const;
  std::string_view currentRightShortcodeDelim() const;
  itemType currentLeftShortcodeDelimItem() const { return currLeftDelimItem_; }
  itemType currentRightShortcodeDelimItem() const { return currRightDelimItem_; }

  // The states; each gives the next one.
  stateFn step(stateFn state);
  stateFn lexTextOutsideShortcodes();
  stateFn lexShortcodeLeftDelim();
  stateFn lexShortcodeComment();
  stateFn lexInsideShortcode();
  stateFn lexIdentifierInShortcode();
  stateFn lexEndOfShortcode();
  stateFn lexShortcodeRightDelim();
  stateFn lexShortcodeParam(bool escapedQuoteStart);
  stateFn lexShortcodeQuotedParamVal(bool escapedQuotedValuesAllowed, itemType typ);

  std::string_view name_;
  std::string_view input_;
  stateFn state_ = stateFn::lexTextOutsideShortcodes;
  int64_t pos_ = 0;
  int64_t start_ = 0;
  int64_t width_ = 0;
  int64_t lastPos_ = 0;
  int64_t tagStart_ = 0;
  itemType currLeftDelimItem_ = itemLeftPlainDelim;
  itemType currRightDelimItem_ = itemRightPlainDelim;
  std::string currShortcodeName_;
  int closingState_ = 0;
  int elementStepNum_ = 0;
  int paramElements_ = 0;
  std::set<std::string, std::less<>> openShortcodes_;
  // Arguments of the two states that take them.
  bool paramEscapedQuoteStart_ = false;
  bool quotedEscapedAllowed_ = false;
  itemType quotedKind_ = itemParam;

  std::deque<item> items_;        // made by the states, not yet taken
  std::deque<std::string> owned_;  // texts that are not views into input_
  item last_;                      // the end or error item, once taken
  bool done_ = false;
};

// The reader's look-ahead over a lexer: slot 0 holds the item last taken
// from the lexer, slots 1 and 2 items pushed back.
class pageTokens {
 public:
  explicit pageTokens(pagelexer& lexer) : lexer_(lexer) {}

  item next();
  item peek();
  // The item last returned by next comes again.
  void backup() { ++peekCount_; }
  // The reader gets t1, then the item in slot 0.
  void backup2(const item& t1);
  // The reader gets t2, then t1, then the item in slot 0.
  void backup3(const item& t2, const item& t1);
  // Up to n items; an error or end item is pushed back and stops it.
  void consume(int n);
  // Whether the next item is neither an error nor the end.
  bool isValueNext();

  pagelexer& lexer() { return lexer_; }

 private:
  pagelexer& lexer_;
  item token_[3];
  int peekCount_ = 0;
};

}  // namespace vorn::vornlib
