/*
 * Table-driven tests that pass literal HTML and word lists to the content helpers and compare the
 * returned text exactly. The table of contents cases check both halves of the returned pair, and
 * the truncation cases check the text together with the flag for dropped words. Each loop names
 * its row through SCOPED_TRACE, and the EXPECT checks let later rows run after a mismatch.
 */
#include <gtest/gtest.h>

#include "helpers/content_renderer.h"

namespace vorn::helpers {
namespace {

TEST(ExtractTOCTest, Cases) {
  struct Case {
    const char* name;
    const char* in;
    const char* content;
    const char* toc;
  };
  // A link must lie wholly within the 70 bytes that start at the opening nav. In the nested case
  // it begins at byte 21 and is 14 bytes long, so it fits, while the run of dots pushes the other
  // one out and the content comes back uncut. The nested inner list does not end the cut early,
  // because the end looked for is the list end, a line feed and the nav end together.
  const Case cases[] = {
      {"a table of contents",
       "<nav>\n<ul>\n<li><a href=\"#a\">A</a></li>\n</ul>\n</nav>\n\n<h1>A</h1>", "\n\n<h1>A</h1>",
       "<nav id=\"TableOfContents\">\n<ul>\n<li><a href=\"#a\">A</a></li>\n</ul>\n</nav>"},
      {"nested start",
       "x<nav>\n<ul>\n<li>\n<ul>\n<li><a href=\"#b\">B</a></li>\n</ul></li>\n</ul>\n</nav>y", "xy",
       "<nav id=\"TableOfContents\">\n<ul>\n<li>\n<ul>\n<li><a href=\"#b\">B</a></li>\n</ul></li>\n"
       "</ul>\n</nav>"},
      {"only an empty nav", "<nav>\n</nav>\n\n<p>a</p><nav>\n</nav>\n\n", "<p>a</p>", ""},
      {"nothing", "<p>a</p>", "<p>a</p>", ""},
      {"no link within 70 bytes",
       "<nav>\n<ul>\n<li>..................................................................<li><a "
       "href=\"#x\">x</a></li>\n</ul>\n</nav>",
       "<nav>\n<ul>\n<li>..................................................................<li><a "
       "href=\"#x\">x</a></li>\n</ul>\n</nav>",
       ""},
      {"no end", "<nav>\n<ul>\n<li><a href=\"#a\">A</a>", "<nav>\n<ul>\n<li><a href=\"#a\">A</a>",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [content, toc] = ExtractTOC(c.in);
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(toc, c.toc);
  }
}

TEST(ContentTextTest, StripHTMLAndDividers) {
  struct Case {
    const char* in;
    const char* want;
  };
  // Text without angle brackets is returned at once, so its line feed stays, while the same line
  // feed beside a paragraph tag becomes a blank. In "a<br>>b<</p>c" the second "<" opens a tag,
  // the paragraph end is then swallowed without closing it, and so "c" is lost too.
  const Case cases[] = {
      {"a\nb", "a\nb"},
      {"<p>a\nb</p>", "a b\n"},
      {"x > y", "x  y"},
      {"<p>one<br>two<br />three</p><p>4</p>", "one\ntwo\nthree\n4\n"},
      {"<a href=\"x\">link</a> &amp; {@{@DEDUZEVOVUZOD-1@}@}",
       "link &amp; {@{@DEDUZEVOVUZOD-1@}@}"},
      {"unclosed <b", "unclosed "},
      // Replacements inside a tag are dropped with it; a stray ">" ends no
      // tag but goes; "<" before a paragraph end still opens a tag.
      {"<p a\n</p>b", ""},
      {"a<br>>b<</p>c", "a\nb"},
      {"x<br />y>z<p>w", "x\nyzw"},
      {"<br", ""},
      {"t\n<i>u</i>\n", "t u "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripHTML(c.in), c.want);
  }
  EXPECT_EQ(RemoveSummaryDivider("a<!--more-->b<!--more-->"), "ab");
  // The second nav is followed by one line feed instead of two, so it does not match and stays.
  EXPECT_EQ(StripEmptyNav("<nav>\n</nav>\n\nx<nav>\n</nav>\n"), "x<nav>\n</nav>\n");
}

TEST(ContentTextTest, Truncation) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* name;
    Words words;
    int max;
    bool whole_sentence;  // else by rune
    const char* want;
    bool truncated;
  };
  // The sentence search starts at the word with index max, so with a limit of 2 the first word
  // tested is "c". By rune, an ASCII word counts as one and a wide word as its runes: with a limit
  // of 5, three ASCII words leave room for two runes of the fourth.
  const Case cases[] = {
      {"sentence end after the limit", {"a", "b", "c", "d.", "e"}, 2, true, "a b c d.", true},
      {"no more words than the limit", {"a", "b", "c", "d.", "e"}, 5, true, "a b c d. e", false},
      {"no sentence end", {"a", "b", "c", "d", "e"}, 2, true, "a b", true},
      {"sentence end is the last word", {"a", "b", "c?"}, 1, true, "a b c?", false},
      {"quoted end", {"a", "b", "said.\"", "x"}, 1, true, "a b said.\"", true},
      {"runes: limit before a wide word", {"a", "b", "c", "日本語だ"}, 3, false, "a b c", true},
      {"runes: wide word cut", {"a", "b", "c", "日本語だ"}, 5, false, "a b c 日本", true},
      {"runes: wide word fits", {"日本", "x"}, 5, false, "日本 x", false},
      {"runes: cut first word", {"日本語だ"}, 2, false, "日本", true},
      {"runes: all fit", {"a", "b"}, 5, false, "a b", false},
      {"runes: exact count", {"a", "b"}, 2, false, "a b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [text, truncated] = c.whole_sentence ? TruncateWordsToWholeSentence(c.words, c.max)
                                              : TruncateWordsByRune(c.words, c.max);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(truncated, c.truncated);
  }
}

}  // namespace
}  // namespace vorn::helpers
