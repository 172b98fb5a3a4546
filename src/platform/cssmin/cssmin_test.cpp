/*
 * Puts tables of CSS text through Minify and compares the results, then feeds it random input. The
 * tables go through RunCases, which minifies both the input and the expected text, so the expected
 * text of a row must itself be something Minify leaves unchanged. The random test has no expected
 * text and relies on that same property alone. The tests share no state and can run in any order.
 */
#include "platform/cssmin/cssmin.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorn::cssmin {
namespace {

struct Case {
  const char* name;
  std::string in;
  std::string want;
};

// A mismatch is reported at the line inside this helper whichever table it came from, so the trace
// with the row's name is what identifies the row. EXPECT rather than ASSERT lets the remaining
// rows run after a failure.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Minify(c.in), c.want);
    // Minified text is already as small as the minifier makes it.
    EXPECT_EQ(Minify(c.want), c.want);
  }
}

// Two rules are easy to break here. The blanks around "+" and "-" stay, since calc(1px + 2px)
// needs them, and so "a + b" in a selector keeps its own too. Only semicolons directly before "}"
// go: "a{b:c;;d:e;}" loses its last one but keeps the pair in the middle.
TEST(Minify, WhiteSpaceAndPunctuation) {
  RunCases({
      {"empty", "", ""},
      {"blank only", " \n\t ", ""},
      {"rule", "a {\n  color : red ;\n}\n", "a{color:red}"},
      {"two declarations", "p { margin: 0 ; padding: 1px 2px; }", "p{margin:0;padding:1px 2px}"},
      {"value blanks collapse to one", "p{border:1px   \n\t solid    #000}",
       "p{border:1px solid #000}"},
      {"descendant selector kept", "ul   li  a { x: y }", "ul li a{x:y}"},
      {"selector list", "h1 , h2 ,\nh3 { x: y }", "h1,h2,h3{x:y}"},
      {"child combinator", "ul > li { x: y }", "ul>li{x:y}"},
      {"sibling combinators kept", "a + b ~ c { x: y }", "a + b ~ c{x:y}"},
      {"list in a value", "p { font-family: Georgia , serif; }", "p{font-family:Georgia,serif}"},
      {"calc keeps its operators", "p { width: calc(100% - 2px); height: calc(1px + 2px) }",
       "p{width:calc(100% - 2px);height:calc(1px + 2px)}"},
      {"important", "p { color: red !important; }", "p{color:red !important}"},
      {"empty rule", "a { }", "a{}"},
      {"only the last semicolon", "a{b:c;;d:e;}", "a{b:c;;d:e}"},
      {"empty declarations at the end", "a{b:c; ; /* x */ ;}", "a{b:c}"},
      {"rules in a row", "a{x:y;}\n\nb{x:y;}\n", "a{x:y}b{x:y}"},
      {"at-rule statement", "@charset \"UTF-8\" ;\n@import url(a.css) screen ;",
       "@charset \"UTF-8\";@import url(a.css) screen;"},
  });
}

// The same ":" is treated differently by position. In "a{color:red;b :hover{x:y}}" the first one
// ends a property name and loses its blanks, while the one in "b :hover" belongs to a nested
// selector, which shows only by the "{" that follows it.
TEST(Minify, ColonsInSelectorsAndPreludes) {
  RunCases({
      {"pseudo-class", "a:hover { color : red }", "a:hover{color:red}"},
      {"descendant pseudo-class keeps its blank", "a :hover { x : y }", "a :hover{x:y}"},
      {"pseudo-element", "p  ::first-line { x: y }", "p ::first-line{x:y}"},
      {"not()", "a:not( :hover ) { x: y }", "a:not( :hover ){x:y}"},
      {"media feature", "@media screen and (min-width: 10px) { a :hover { x : y ; } }",
       "@media screen and (min-width: 10px){a :hover{x:y}}"},
      {"nested rule after a declaration", "a { color : red ; b :hover { x : y } }",
       "a{color:red;b :hover{x:y}}"},
      {"only the first colon of a declaration", "a { --grid : a : b ; }", "a{--grid:a : b}"},
      {"escaped colon in a class", ".md\\:flex :hover { x: y }", ".md\\:flex :hover{x:y}"},
      {"top-level colon kept", "a : b", "a : b"},
  });
}

TEST(Minify, CommentsAreRemoved) {
  RunCases({
      {"between rules", "/* head */\na { x: y } /* tail */", "a{x:y}"},
      {"inside a declaration", "a { color: /* c */ red; }", "a{color:red}"},
      {"before the closing brace", "a { x: y; /* c */ }", "a{x:y}"},
      {"between numbers it still separates", "a { margin: 1px/**/2px }", "a{margin:1px 2px}"},
      {"next to punctuation it does not", "a/**/,/**/b/**/{x/**/:/**/y}", "a,b{x:y}"},
      {"between a name and a pseudo-class", "a/**/:hover{x:y}", "a:hover{x:y}"},
      {"between a name and a class", "a/**/.b{x:y}", "a.b{x:y}"},
      {"does not open a new comment", "a{x:1//**/*2}", "a{x:1/ *2}"},
      {"slash alone is kept", "a{grid-area:1 / 2}", "a{grid-area:1 / 2}"},
      {"comment marker in a string", "a{content:\"/* no */\"}", "a{content:\"/* no */\"}"},
      {"unterminated comment keeps the rest", "a { x: y }  /* open\n b  {  }",
       "a{x:y}/* open\n b  {  }"},
  });
}

// In ".\31 0" the blank ends the hex escape; without it the escape would read on into the 0. The
// blanks after the 0 are ordinary and collapse to one.
TEST(Minify, StringsURLsAndEscapesKeptByteForByte) {
  RunCases({
      {"double-quoted", "a { content: \"  x ; }  { \" ; }", "a{content:\"  x ; }  { \"}"},
      {"single-quoted with escapes", "a{content:'it\\'s  ;  '  ;}", "a{content:'it\\'s  ;  '}"},
      {"attribute selector", "a[title=\"a  b\"] , b { x: y }", "a[title=\"a  b\"],b{x:y}"},
      {"unquoted url", "a { background: url( a b;c.png ) no-repeat ; }",
       "a{background:url( a b;c.png ) no-repeat}"},
      {"quoted url with a parenthesis", "a{b:URL( \"x).png\" ) }", "a{b:URL( \"x).png\" )}"},
      {"url after a comma", "a{b:image-set(url(a  .png) 1x,url(b.png) 2x)}",
       "a{b:image-set(url(a  .png) 1x,url(b.png) 2x)}"},
      {"name ending in url is a plain function", "a{b:myurl( x  y )}", "a{b:myurl( x y )}"},
      {"hex escape keeps its terminating blank", ".\\31 0  a { x: y }", ".\\31 0 a{x:y}"},
      {"escaped blank", ".a\\  b{x:y}", ".a\\  b{x:y}"},
      {"unterminated string keeps the rest", "a { content: \"open ;  }\n b {  }",
       "a{content:\"open ;  }\n b {  }"},
      {"unterminated url keeps the rest", "a { b: url( x  ;  }", "a{b:url( x  ;  }"},
      {"backslash at the end", "a{x:y}\\", "a{x:y}\\"},
  });
}

// A ";" is dropped only when it ends a declaration in an open block, so the one before a stray "}"
// and the one at the end of an unclosed block both stay. The rule after the stray "}" is still
// minified as usual.
TEST(Minify, UnbalancedBracesAreNotCorrupted) {
  RunCases({
      {"stray closing brace", "a;  }  b { x: y; }", "a;}b{x:y}"},
      {"unclosed block", "a { x: y;", "a{x:y;"},
      {"nested blocks close", "@media print { a { x: y; } }", "@media print{a{x:y}}"},
  });
}

// Inputs made of the bytes the scanner reacts to, in random order: the
// minifier must not fail on any of them, and what it gives must come back
// unchanged from a second pass.
TEST(Minify, ArbitraryInputIsStable) {
  // The fixed seed gives the same inputs on each run, and the remainders are taken from the
  // generator directly because the standard distributions may differ between libraries.
  std::mt19937 rng(7);
  // Holds the letters of "url" in both cases, so url( can turn up in mixed case, and hex digits
  // that can follow a backslash as an escape.
  const std::string alphabet = "{}:;,> \n\t/*\"'\\()urlURL0a-.#+%12";
  for (int i = 0; i < 20000; ++i) {
    std::string in;
    // Lengths run from 0 to 23, so the empty input is covered too.
    const size_t n = rng() % 24;
    for (size_t j = 0; j < n; ++j) in += alphabet[rng() % alphabet.size()];
    const std::string once = Minify(in);
    ASSERT_EQ(Minify(once), once) << "input: " << in;
  }
}

}  // namespace
}  // namespace vorn::cssmin
