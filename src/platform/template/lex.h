// The lexer of the template language: splits a template text into text runs
// and the tokens of the actions between the delimiters.
//
// Lex works on the whole text at once and returns every token in order; the
// list ends with an EOF token, or with an error token whose text is the
// lexer's message ("unclosed action", "bad character U+0023 '#'", ...). The
// tokens' texts point into the input, which must outlive them. Trim markers
// ("{{- " and " -}}") are applied here: the blanks they remove never appear
// in a text token. Comments produce no token. Pure function, safe from any
// thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::tmpl {

enum class ItemType : unsigned char {
  kError,         // the text is the error message
  kBool,          // true, false
  kChar,          // a printable ASCII character that is not otherwise a token
  kCharConstant,  // 'a', with quotes
  kComplex,       // 1+2i
  kColonEquals,   // :=
  kEOF,
  kField,       // .Alpha
  kIdentifier,  // alphanumeric word that is not a keyword
  kLeftDelim,
  kLeftParen,
  kNumber,
  kPipe,
  kRawString,  // `...`, with quotes
  kRightDelim,
  kRightParen,
  kSpace,   // run of blanks and tabs
  kString,  // "...", with quotes
  kText,    // plain text outside actions
  kVariable,
  // Keywords follow; they print as <word> in messages.
  kKeyword,
  kBlock,
  kDot,
  kDefine,
  kElse,
  kEnd,
  kIf,
  kNil,
  kRange,
  kTemplate,
  kWith,
};

struct Item {
  ItemType type = ItemType::kEOF;
  int pos = 0;           // byte offset of the token in the input
  int line = 1;          // line of the token's first byte, from 1
  std::string_view val;  // the token's text (empty for kError)
  std::string message;   // the message of a kError token

  std::string_view Text() const { return type == ItemType::kError ? message : val; }

  // How the token reads in a parse error: EOF, the lexer's message, <word>
  // for a keyword, else the quoted text (cut to 10 characters and "...").
  std::string Describe() const;
};

// Delimiters that are empty mean the defaults "{{" and "}}".
std::vector<Item> Lex(std::string_view input, std::string_view left_delim = {},
                      std::string_view right_delim = {});

// Identifier characters: '_', Unicode letters and decimal digits.
bool IsAlphaNumeric(char32_t r);

// "U+0023 '#'": the %#U form used in the lexer's messages.
std::string FormatCodePoint(char32_t r);

}  // namespace vorn::tmpl
