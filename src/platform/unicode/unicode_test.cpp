#include "platform/unicode/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace vorn::unicode {
namespace {

TEST(Utf8, DecodeRune) {
  struct Case {
    const char* name;
    std::string in;
    char32_t rune;
    int width;
  };
  const Case cases[] = {
      {"empty", "", kRuneError, 0},
      {"ascii", "a", 'a', 1},
      {"nul", std::string(1, '\0'), 0, 1},
      {"two bytes", "\xC3\xA9x", 0xE9, 2},
      {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"literal replacement char", "\xEF\xBF\xBD", kRuneError, 3},
      {"max rune", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"lone continuation", "\x80", kRuneError, 1},
      {"overlong two", "\xC0\xAF", kRuneError, 1},
      {"overlong C1", "\xC1\xBF", kRuneError, 1},
      {"overlong three", "\xE0\x80\xAF", kRuneError, 1},
      {"overlong four", "\xF0\x80\x80\xAF", kRuneError, 1},
      {"surrogate", "\xED\xA0\x80", kRuneError, 1},
      {"above max", "\xF4\x90\x80\x80", kRuneError, 1},
      {"lead F5", "\xF5\x80\x80\x80", kRuneError, 1},
      {"truncated three", "\xE2\x82", kRuneError, 1},
      {"truncated four", "\xF0\x9F\x98", kRuneError, 1},
      {"bad third byte", "\xE2\x82x", kRuneError, 1},
      {"byte FF", "\xFF", kRuneError, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = DecodeRune(c.in);
    EXPECT_EQ(d.rune, c.rune);
    EXPECT_EQ(d.width, c.width);
  }
}

TEST(Utf8, DecodeLastRune) {
  struct Case {
    const char* name;
    std::string in;
    char32_t rune;
    int width;
  };
  const Case cases[] = {
      {"empty", "", kRuneError, 0},
      {"ascii", "ab", 'b', 1},
      {"euro after text", "a\xE2\x82\xAC", 0x20AC, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"trailing continuation", "a\x80", kRuneError, 1},
      {"truncated tail", "a\xE2\x82", kRuneError, 1},
      {"too many continuations", "\xE2\x82\xAC\xAC", kRuneError, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = DecodeLastRune(c.in);
    EXPECT_EQ(d.rune, c.rune);
    EXPECT_EQ(d.width, c.width);
  }
}

TEST(Utf8, EncodeRoundTripsEveryCodePoint) {
  for (char32_t r = 0; r <= kMaxRune + 1; ++r) {
    std::string enc = EncodeRune(r);
    Decoded d = DecodeRune(enc);
    if (ValidRune(r)) {
      ASSERT_EQ(d.rune, r);
      ASSERT_EQ(static_cast<size_t>(d.width), enc.size());
      ASSERT_EQ(RuneLen(r), d.width);
    } else {
      ASSERT_EQ(enc, "\xEF\xBF\xBD") << "invalid code point " << static_cast<uint32_t>(r);
      ASSERT_EQ(RuneLen(r), -1);
    }
  }
}

TEST(Utf8, ValidityAndCounts) {
  struct Case {
    const char* name;
    std::string in;
    bool valid;
    size_t runes;
  };
  const Case cases[] = {
      {"empty", "", true, 0},
      {"ascii", "hello", true, 5},
      {"mixed", "h\xC3\xA9llo \xE4\xB8\x96", true, 7},
      {"one bad byte counts once", "a\xFFz", false, 3},
      {"truncated sequence counts per byte", "\xE2\x82z", false, 3},
      {"surrogate bytes", "\xED\xA0\x80", false, 3},
      {"literal replacement char is valid", "\xEF\xBF\xBD", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValidUTF8(c.in), c.valid);
    EXPECT_EQ(RuneCount(c.in), c.runes);
    EXPECT_EQ(ToRunes(c.in).size(), c.runes);
  }
}

TEST(Utf8, ForEachRuneReportsOffsets) {
  std::string s = "a\xC3\xA9\xFF\xE2\x82\xAC";
  std::vector<std::tuple<char32_t, size_t, int>> seen;
  ForEachRune(s, [&](char32_t r, size_t at, int w) { seen.emplace_back(r, at, w); });
  std::vector<std::tuple<char32_t, size_t, int>> want = {
      {'a', 0, 1}, {0xE9, 1, 2}, {kRuneError, 3, 1}, {0x20AC, 4, 3}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(FromRunes(ToRunes(s)), "a\xC3\xA9\xEF\xBF\xBD\xE2\x82\xAC");
}

TEST(Classes, Table) {
  struct Case {
    char32_t r;
    const char* classes;  // letters of the classes that hold
  };
  // L letter, D digit, N number, M mark, n nonspacing mark, P punct,
  // S symbol, U upper, l lower, T title, W space, R printable, C CJK.
  const Case cases[] = {
      {'a', "LlR"},       {'Z', "LUR"},
      {'7', "DNR"},       {'_', "PR"},
      {'$', "SR"},        {'+', "SR"},
      {' ', "WR"},        {'\t', "W"},
      {'\v', "W"},        {0x0, ""},
      {0x7F, ""},         {0x85, "W"},
      {0xA0, "W"},       // no-break space: space, not printable
      {0xAD, ""},        // soft hyphen (Cf)
      {0xE9, "LlR"},     // é
      {0xDF, "LlR"},     // ß
      {0x1C5, "LTR"},    // Dž title case
      {0x300, "MnR"},    // combining grave
      {0x903, "MR"},     // Devanagari visarga (Mc)
      {0x20DD, "MR"},    // enclosing circle (Me)
      {0x660, "DNR"},    // Arabic-Indic zero
      {0xBD, "NR"},      // ½ (No)
      {0x2163, "NR"},    // Roman numeral four (Nl, not Lu)
      {0x2028, "W"},     // line separator
      {0x2029, "W"},     // paragraph separator
      {0x2003, "W"},     // em space
      {0x3000, "W"},     // ideographic space
      {0x180E, ""},      // Mongolian vowel separator: no longer a space
      {0x200B, ""},      // zero width space (Cf)
      {0xFEFF, ""},      // byte order mark (Cf)
      {0x20AC, "SR"},    // €
      {0x2014, "PR"},    // em dash
      {0xE000, ""},      // private use
      {0xD800, ""},      // surrogate
      {0x378, ""},       // unassigned
      {0x4E16, "LRC"},   // 世 Han
      {0x3005, "LRC"},   // 々 Han iteration mark
      {0x3042, "LRC"},   // あ Hiragana
      {0x30AB, "LRC"},   // カ Katakana
      {0x30FC, "LR"},    // ー prolonged sound mark: common script
      {0xFF76, "LRC"},   // halfwidth Katakana
      {0xAC00, "LRC"},   // 가 Hangul
      {0x1100, "LRC"},   // Hangul jamo
      {0x3001, "PR"},    // 、 ideographic comma: common script
      {0x20000, "LRC"},  // Han extension B
      {0x1F600, "SR"},   // emoji
      {kMaxRune + 1, ""}, {static_cast<char32_t>(-1), ""},  // end marker of lexers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.r));
    std::string want = c.classes;
    std::string got;
    if (IsLetter(c.r)) got += 'L';
    if (IsDigit(c.r)) got += 'D';
    if (IsNumber(c.r)) got += 'N';
    if (IsMark(c.r)) got += 'M';
    if (IsNonspacingMark(c.r)) got += 'n';
    if (IsPunct(c.r)) got += 'P';
    if (IsSymbol(c.r)) got += 'S';
    if (IsUpper(c.r)) got += 'U';
    if (IsLower(c.r)) got += 'l';
    if (IsTitle(c.r)) got += 'T';
    if (IsSpace(c.r)) got += 'W';
    if (IsPrint(c.r)) got += 'R';
    if (IsCJK(c.r)) got += 'C';
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
}

TEST(Classes, AsciiFastPathsAgreeWithCategories) {
  // Every ASCII answer must match the general-category rule the class
  // states; this pins the shortcut tables against the character data.
  for (char32_t r = 0; r < 0x80; ++r) {
    SCOPED_TRACE(static_cast<int>(r));
    bool alpha = (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
    EXPECT_EQ(IsLetter(r), alpha);
    EXPECT_EQ(IsDigit(r), r >= '0' && r <= '9');
    EXPECT_EQ(IsPrint(r), r >= 0x20 && r < 0x7F);
    EXPECT_EQ(IsPrint(r), r == ' ' || IsLetter(r) || IsNumber(r) || IsPunct(r) || IsSymbol(r));
  }
}

TEST(Classes, ContainsCJK) {
  EXPECT_FALSE(ContainsCJK(""));
  EXPECT_FALSE(ContainsCJK("plain text, caf\xC3\xA9"));
  EXPECT_FALSE(ContainsCJK("\xE3\x83\xBC\xFF"));  // ー and a bad byte
  EXPECT_TRUE(ContainsCJK("Hello \xE4\xB8\x96\xE7\x95\x8C"));
  EXPECT_TRUE(ContainsCJK("\xFF\xED\x95\x9C"));  // bad byte, then 한
}

TEST(Case, Runes) {
  struct Case {
    char32_t r, upper, lower, title;
  };
  const Case cases[] = {
      {'a', 'A', 'a', 'A'},
      {'Q', 'Q', 'q', 'Q'},
      {'1', '1', '1', '1'},
      {0xE9, 0xC9, 0xE9, 0xC9},        // é
      {0xDF, 0xDF, 0xDF, 0xDF},        // ß has no one-to-one upper case
      {0x1E9E, 0x1E9E, 0xDF, 0x1E9E},  // ẞ lower-cases to ß
      {0x1C5, 0x1C4, 0x1C6, 0x1C5},    // Dž
      {0x1C6, 0x1C4, 0x1C6, 0x1C5},    // dž
      {0x3C3, 0x3A3, 0x3C3, 0x3A3},    // σ
      {0x3C2, 0x3A3, 0x3C2, 0x3A3},    // final ς
      {0x130, 0x130, 'i', 0x130},      // İ
      {0x4E16, 0x4E16, 0x4E16, 0x4E16},
      {kMaxRune + 5, kMaxRune + 5, kMaxRune + 5, kMaxRune + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.r));
    EXPECT_EQ(ToUpper(c.r), c.upper);
    EXPECT_EQ(ToLower(c.r), c.lower);
    EXPECT_EQ(ToTitle(c.r), c.title);
  }
}

TEST(Case, Texts) {
  EXPECT_EQ(ToUpper("Crème brûlée, straße!"), "CRÈME BRÛLÉE, STRAßE!");
  EXPECT_EQ(ToLower("ΑΒΓ Hello ÀÉ"), "αβγ hello àé");
  EXPECT_EQ(ToTitle("\xC7\x86 ab"), "\xC7\x85 AB");  // dž -> ǅ
  EXPECT_EQ(ToUpper(""), "");
  // Bytes that are no characters survive unchanged.
  EXPECT_EQ(ToUpper("a\xFF\xC3z"), "A\xFF\xC3Z");
  EXPECT_EQ(ToLower(std::string("A\0B", 3)), std::string("a\0b", 3));
}

TEST(Fields, Table) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"only space", " \t\n ", {}},
      {"simple", "a b  c", {"a", "b", "c"}},
      {"leading and trailing", "  one two\n", {"one", "two"}},
      {"unicode spaces", "x\xC2\xA0y\xE3\x80\x80z\xE2\x80\xA8w", {"x", "y", "z", "w"}},
      {"next line", "x\xC2\x85y", {"x", "y"}},
      {"zero width space is no space", "x\xE2\x80\x8By", {"x\xE2\x80\x8By"}},
      {"invalid bytes stay", "\xFF a\xC2", {"\xFF", "a\xC2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fields(c.in), c.want);
  }
}

TEST(Normalize, Forms) {
  const std::string composed = "\xC3\xA9";     // é
  const std::string decomposed = "e\xCC\x81";  // e + combining acute
  EXPECT_EQ(NFD(composed), decomposed);
  EXPECT_EQ(NFC(decomposed), composed);
  EXPECT_EQ(NFC(composed), composed);
  EXPECT_EQ(NFD("plain"), "plain");
  EXPECT_EQ(NFD(""), "");
  // Marks are put in canonical order: dot below (220) before acute (230).
  EXPECT_EQ(NFD("q\xCC\x81\xCC\xA3"), "q\xCC\xA3\xCC\x81");
  // Hangul syllables decompose into jamo and compose back.
  EXPECT_EQ(NFD("\xEA\xB0\x80"), "\xE1\x84\x80\xE1\x85\xA1");
  EXPECT_EQ(NFC("\xE1\x84\x80\xE1\x85\xA1"), "\xEA\xB0\x80");
  // Invalid bytes split the text; both sides are still normalised.
  EXPECT_EQ(NFC("e\xCC\x81\xFF"
                "e\xCC\x81"),
            composed + "\xFF" + composed);
  EXPECT_EQ(NFD(composed + "\xC3"), decomposed + "\xC3");
  EXPECT_EQ(NFD(std::string("\xC3\xA9\0x", 4)), decomposed + std::string("\0x", 2));
}

TEST(Normalize, RemoveAccents) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"french", "Crème Brûlée", "Creme Brulee"},
      {"decomposed input", "e\xCC\x81t\xC3\xA9", "ete"},
      {"vietnamese stacked marks", "Việt", "Viet"},
      {"letters without a decomposition stay", "øł", "øł"},
      {"spacing marks stay", "\xE0\xA4\x95\xE0\xA4\x83", "\xE0\xA4\x95\xE0\xA4\x83"},
      {"hangul is recomposed", "\xEA\xB0\x80", "\xEA\xB0\x80"},
      {"invalid byte kept", "\xC3\xA9\xFF", "e\xFF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveAccents(c.in), c.want);
  }
  EXPECT_EQ(RemoveIf("a1b2", [](char32_t r) { return IsDigit(r); }), "ab");
}

}  // namespace
}  // namespace vorn::unicode
