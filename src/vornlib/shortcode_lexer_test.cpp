// The shortcode lexer's item streams, positions, line numbers and error
// texts, and the look-ahead reader over it.
#include "vornlib/shortcode_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn::vornlib {
namespace {

// The short codes keep a whole expected stream readable as one string.
std::string kindName(itemType t) {
  switch (t) {
    case itemError: return "ERR";
    case itemEOF: return "EOF";
    case itemLeftPlainDelim: return "L<";
    case itemRightPlainDelim: return "R>";
    case itemLeftMarkupDelim: return "L%";
    case itemRightMarkupDelim: return "R%";
    case itemCloseMark: return "close";
    case itemName: return "name";
    case itemParam: return "param";
    case itemParamValue: return "value";
    case itemText: return "text";
  }
  return "?";
}

// The whole item stream of input, one "kind:text" per item, separated by
// " | "; delimiter items are checked to carry their delimiter text.
std::string Lex(std::string_view input) {
  // The item texts may point into this lexer, so they are copied into the result before it goes
  // away.
  pagelexer lexer("test", input, 0);
  std::string out;
  // The bound turns a lexer that never reaches an end or error item into a failed comparison
  // instead of a hang.
  for (int guard = 0; guard < 1000; ++guard) {
    item it = lexer.nextItem();
    if (!out.empty()) out += " | ";
    out += kindName(it.typ);
    if (it.typ != itemEOF && it.typ != itemLeftPlainDelim && it.typ != itemRightPlainDelim &&
        it.typ != itemLeftMarkupDelim && it.typ != itemRightMarkupDelim &&
        it.typ != itemCloseMark) {
      out += ":" + std::string(it.val);
    }
    // Indexed by the itemType value: the two empty entries stand for itemError and itemEOF, and
    // itemCloseMark is 6. Reordering the enum means reordering this table.
    static const char* const kDelimText[] = {"", "", "{{<", ">}}", "{{%", "%}}", "/"};
    // The range test comes first, so the table is never read past its end.
    if (it.typ >= itemLeftPlainDelim && it.typ <= itemCloseMark && it.val != kDelimText[it.typ]) {
      out += "(bad text " + std::string(it.val) + ")";
    }
    if (it.typ == itemEOF || it.typ == itemError) return out;
  }
  return out + " ... (no end)";
}

TEST(ShortcodeLexerTest, ItemStreams) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
  };
  // The last case depends on state kept between tags. The "/" in the first tag has no name after
  // it, so the second tag's "a" is checked as a closing name; it passes because "a" was read
  // before and only a blank follows it. The raw strings keep the backslashes of the escaped quotes
  // as the lexer sees them.
  const Case cases[] = {
      {"empty", "", "EOF"},
      {"text only", "a {{ b }} c", "text:a {{ b }} c | EOF"},
      {"plain tag", "a {{< b >}} c", "text:a  | L< | name:b | R> | text: c | EOF"},
      {"markup tag, named", "{{% b x=\"1\" %}}",
       "L% | name:b | param:x | value:1 | R% | EOF"},
      {"positional words and quotes", "{{< b c-d \"e f\" 7 >}}",
       "L< | name:b | param:c-d | param:e f | param:7 | R> | EOF"},
      {"blanks of every kind", "{{<\tb\r\n  c\n>}}", "L< | name:b | param:c | R> | EOF"},
      {"unicode name", "{{< ä1_b-c >}}", "L< | name:ä1_b-c | R> | EOF"},
      {"escaped quotes in a quoted value", R"({{< b "a \"q\" c" >}})",
       R"(L< | name:b | param:a "q" c | R> | EOF)"},
      {"backslash without a quote stays", R"({{< b "a\b" >}})", R"(L< | name:b | param:a\b | R> | EOF)"},
      {"value between escaped quotes", R"({{< b \"c d\" >}})", "L< | name:b | param:c d | R> | EOF"},
      {"named value between escaped quotes", R"({{< b x=\"c\" >}})",
       "L< | name:b | param:x | value:c | R> | EOF"},
      {"named value with escaped inner quotes", R"({{< b x="c \"d\"" >}})",
       R"(L< | name:b | param:x | value:c "d" | R> | EOF)"},
      {"closing tag", "{{< a >}}x{{< /a >}}",
       "L< | name:a | R> | text:x | L< | close | name:a | R> | EOF"},
      {"closing tag with blanks before the delimiter", "{{% a %}}{{% /a \t %}}",
       "L% | name:a | R% | L% | close | name:a | R% | EOF"},
      {"closing an already closed name", "{{< a >}}{{< /a >}}{{< /a >}}",
       "L< | name:a | R> | L< | close | name:a | R> | L< | close | name:a | R> | EOF"},
      {"self-closing", "{{< a />}}", "L< | name:a | close | R> | EOF"},
      {"comment", "a{{</* b */>}}c", "text:a | text:{{< | text: b  | text:>}} | text:c | EOF"},
      {"empty comment", "{{%/**/%}}", "text:{{% | text: | text:%}} | EOF"},
      {"closing state carries to the next tag", "{{< a / >}}{{< a >}}",
       "L< | name:a | close | R> | L< | name:a | R> | EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An expected stream covers the order, the kinds and the texts of the items at once; positions
    // have a test of their own.
    EXPECT_EQ(Lex(c.input), c.want);
  }
}

// Each expected stream also lists the items that come before the error, since those are handed out
// as usual. Lex stops at the first error item, so nothing can follow it.
TEST(ShortcodeLexerTest, Errors) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
  };
  const Case cases[] = {
      {"comment not closed", "a{{</* b", "text:a | ERR:comment must be closed"},
      {"comment marks overlap", "{{</*/>}}", "ERR:comment must be closed"},
      {"comment without the right delimiter", "{{</* b */ >}}",
       "text:{{< | text: b  | ERR:comment ends before the right shortcode delimiter"},
      {"end inside a tag", "{{< a", "L< | name:a | ERR:unclosed shortcode action"},
      {"closing mark first", "{{< / >}}", "L< | ERR:got closing shortcode, but none is open"},
      {"blank before a comment, no name yet", "{{< /* b */ >}}",
       "L< | ERR:got closing shortcode, but none is open"},
      {"blank before a comment after a name", "{{< a >}}{{< /* b */ >}}",
       "L< | name:a | R> | L< | close | ERR:unrecognized character in shortcode action: U+002A "
       "'*'. Note: Parameters with non-alphanumeric args must be quoted"},
      {"full stop after the name", "{{< a.b >}}",
       "L< | name:a | ERR:unrecognized character in shortcode action: U+002E '.'. Note: "
       "Parameters with non-alphanumeric args must be quoted"},
      {"right delimiter of the other form", "{{< a %}}",
       "L< | name:a | ERR:unrecognized character in shortcode action: U+0025 '%'. Note: "
       "Parameters with non-alphanumeric args must be quoted"},
      {"closing tag for a name never read", "{{< a >}}{{< /b >}}",
       "L< | name:a | R> | L< | close | ERR:closing tag for shortcode 'b' does not match start "
       "tag"},
      {"tag of only a closing mark", "{{< a >}}{{< / >}}{{< b >}}",
       "L< | name:a | R> | L< | close | R> | L< | ERR:closing tag for shortcode 'b' does not "
       "match start tag"},
      {"line feed before a closing tag's delimiter", "{{< a >}}{{< /a\n>}}",
       "L< | name:a | R> | L< | close | name:a | ERR:unclosed shortcode"},
      {"quoted after named", "{{< a x=\"1\" \"y\" >}}",
       "L< | name:a | param:x | value:1 | ERR:got quoted positional parameter. Cannot mix named "
       "and positional parameters"},
      {"named after positional", "{{< a y x=\"1\" >}}",
       "L< | name:a | param:y | ERR:got named parameter 'x'. Cannot mix named and positional "
       "parameters"},
      {"bare word after named", "{{< a x=\"1\" y >}}",
       "L< | name:a | param:x | value:1 | ERR:got positional parameter 'y'. Cannot mix named and "
       "positional parameters"},
      {"unquoted named value", "{{< a x=1\n>}}",
       "L< | name:a | param:x | ERR:unterminated quoted string in shortcode parameter-argument: "
       "'1\n'"},
      {"quoted value to the end", "{{< a \"b",
       "L< | name:a | ERR:unterminated quoted string in shortcode parameter-argument: 'b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lex(c.input), c.want);
  }
}

TEST(ShortcodeLexerTest, PositionsAndLineNumbers) {
  const std::string input = "a\n{{< b x=\"1\" >}}\nc";
  // Scanning starts at the tag, at offset 2, yet the first text item still covers the two bytes
  // before it.
  pagelexer lexer("test", input, 2);
  struct Want {
    itemType typ;
    int64_t pos;
    int line;
  };
  // The value's position is 11, after its opening quote at 10. The last text begins with the line
  // feed at 17, which isn't counted until the end item at 19, so the line changes from 2 to 3 only
  // there.
  const Want want[] = {{itemText, 0, 1},  {itemLeftPlainDelim, 2, 2}, {itemName, 6, 2},
                       {itemParam, 8, 2}, {itemParamValue, 11, 2},   {itemRightPlainDelim, 14, 2},
                       {itemText, 17, 2}, {itemEOF, 19, 3}};
  for (const Want& w : want) {
    item it = lexer.nextItem();
    EXPECT_EQ(it.typ, w.typ) << w.pos;
    EXPECT_EQ(it.pos, w.pos) << static_cast<int>(w.typ);
    EXPECT_EQ(lexer.lineNum(), w.line) << w.pos;
  }
  // After the end, the end again.
  EXPECT_EQ(lexer.nextItem().typ, itemEOF);

  // An error item stands where the element in error began.
  pagelexer bad("test", "x\n\n{{< a\n  b.c >}}", 3);
  item it;
  // Stops at the end item as well, so the loop finishes even if no error comes.
  while ((it = bad.nextItem()).typ != itemError && it.typ != itemEOF) {
  }
  // Fatal on a mismatch, because the checks below make sense only for an error item.
  ASSERT_EQ(it.typ, itemError);
  EXPECT_EQ(it.pos, 12);  // the "."
  // Line feeds at offsets 1, 2 and 8 come before the full stop at 12, and 1 plus 3 is 4.
  EXPECT_EQ(bad.lineNum(), 4);
  EXPECT_EQ(bad.tagStart(), 3);
}

TEST(ShortcodeLexerTest, ItemTextForms) {
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ((item{itemEOF, 0, ""}).String(), "EOF");
  EXPECT_EQ((item{itemError, 0, "bad thing"}).String(), "bad thing");
  EXPECT_EQ((item{itemText, 0, "short"}).String(), "[short]");
  // Exactly 20 bytes is still the short form; only a longer text is quoted and cut.
  EXPECT_EQ((item{itemText, 0, "exactly twenty bytes"}).String(), "[exactly twenty bytes]");
  // The cut comes before the escaping: each quote and the line feed count as one character, so 20
  // characters reach to the end of "that".
  EXPECT_EQ((item{itemText, 0, "a \"quoted\"\nline that is long"}).String(),
            "\"a \\\"quoted\\\"\\nline that\"...");
  // Twenty characters, not bytes.
  EXPECT_EQ((item{itemText, 0, "ääääääääääääääääääääää"}).String(),
            "\"ääääääääääääääääääää\"...");
}

// Follows the look-ahead slots through each way of pushing items back, on a tag whose items can be
// told apart by kind or text.
TEST(ShortcodeLexerTest, TheReaderLooksAheadAndPushesBack) {
  const std::string input = "t{{< a b c >}}";
  pagelexer lexer("test", input, 1);
  pageTokens pt(lexer);
  EXPECT_EQ(pt.peek().typ, itemText);
  EXPECT_EQ(pt.next().typ, itemText);
  item left = pt.next();
  EXPECT_EQ(left.typ, itemLeftPlainDelim);
  // Peeking puts the name in slot 0 without taking it, which is the situation backup2 needs.
  item name = pt.peek();
  EXPECT_EQ(name.val, "a");
  // The delimiter again, then the peeked name.
  pt.backup2(left);
  EXPECT_EQ(pt.next().typ, itemLeftPlainDelim);
  EXPECT_EQ(pt.next().val, "a");
  pt.backup();
  EXPECT_EQ(pt.next().val, "a");
  item b = pt.next();
  item c = pt.next();
  // Slot 0 still holds c, the item last taken from the lexer. So b comes from slot 2, c from slot
  // 1 and then c once more from slot 0.
  pt.backup3(b, c);
  EXPECT_EQ(pt.next().val, "b");
  EXPECT_EQ(pt.next().val, "c");
  EXPECT_EQ(pt.next().val, "c");  // slot 0
  EXPECT_TRUE(pt.isValueNext());
  // The first round takes the delimiter, the second meets the end item, puts it back and leaves
  // the loop with three rounds unused.
  pt.consume(5);  // the right delimiter; stops at the end item
  EXPECT_FALSE(pt.isValueNext());
  // Neither consume nor isValueNext has used up the end item, so it is still handed out.
  EXPECT_EQ(pt.next().typ, itemEOF);
}

}  // namespace
}  // namespace vorn::vornlib
