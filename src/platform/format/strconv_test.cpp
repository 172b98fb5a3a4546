/*
 * Checks number formatting, number and boolean parsing, and quoting against fixed tables of inputs
 * and exact expected results. Most tests loop over a local array and set a SCOPED_TRACE, so that a
 * failure names the row it came from. The parsers give back a value together with an error, and
 * the numeric tables compare both, because a range error still carries a defined value. The
 * quoting tests cover each direction with its own table, and one test then feeds the output of
 * Quote back through Unquote.
 */
#include "platform/format/strconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorn {
namespace {

// The expected text depends on how the digits are chosen: a prec of -1 asks for the fewest digits
// that read back as the same value, any other prec fixes the count. Fixed counts round on the
// exact binary value, and exact ties go to the even digit: 2.5 with no decimals gives 2, 3.5 gives
// 4, and 0.125 with two decimals gives 0.12.
TEST(FormatFloat, Vectors) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double f;
    char fmt;
    // Digits after the point for 'e' and 'f', but significant digits for 'g': 123.45 with 'g' and
    // 4 gives 123.5. The 'g' rows also drop trailing zeros, so 1.0 with 3 is just 1.
    int prec;
    // The width whose neighbouring values decide how many digits are enough. The double made from
    // 0.1f prints as 0.1 at 32 bits, but needs 0.10000000149011612 at 64 to be told apart from the
    // doubles near it. For 'b' it also sets the mantissa size: 1.0 is 2^23 times 2^-23 at 32 bits,
    // and 2^52 times 2^-52 at 64.
    int bits;
    const char* want;
  } cases[] = {
      // Shortest 'g': exponent form below -4 and from 6 on.
      {100000, 'g', -1, 64, "100000"},
      {1e6, 'g', -1, 64, "1e+06"},
      {123456789.0, 'g', -1, 64, "1.23456789e+08"},
      {0.0001, 'g', -1, 64, "0.0001"},
      {0.00001, 'g', -1, 64, "1e-05"},
      {0.1, 'g', -1, 64, "0.1"},
      {3.14, 'g', -1, 64, "3.14"},
      {-7.0, 'g', -1, 64, "-7"},
      {0, 'g', -1, 64, "0"},
      {-0.0, 'g', -1, 64, "-0"},
      {1e100, 'g', -1, 64, "1e+100"},
      {1.5e-5, 'g', -1, 64, "1.5e-05"},
      {5e-324, 'g', -1, 64, "5e-324"},
      {1.7976931348623157e308, 'g', -1, 64, "1.7976931348623157e+308"},
      {1e23, 'g', -1, 64, "1e+23"},
      {static_cast<double>(0.1f), 'g', -1, 32, "0.1"},
      {static_cast<double>(0.1f), 'g', -1, 64, "0.10000000149011612"},
      {static_cast<double>(16777216.0f), 'g', -1, 32, "1.6777216e+07"},
      {1e-7, 'G', -1, 64, "1E-07"},
      // Shortest 'f' and 'e'.
      {100, 'f', -1, 64, "100"},
      {1.5, 'f', -1, 64, "1.5"},
      {0.000001, 'f', -1, 64, "0.000001"},
      {1e21, 'f', -1, 64, "1000000000000000000000"},
      {1e6, 'e', -1, 64, "1e+06"},
      {1.5e-5, 'e', -1, 64, "1.5e-05"},
      {0, 'e', -1, 64, "0e+00"},
      // Fixed digit counts, rounded half to even on the exact value.
      {1, 'e', 6, 64, "1.000000e+00"},
      {1234567.8, 'e', 6, 64, "1.234568e+06"},
      {1234567.8, 'f', 6, 64, "1234567.800000"},
      {0.000012, 'f', 6, 64, "0.000012"},
      {-1e-9, 'f', 6, 64, "-0.000000"},
      {123.45, 'g', 4, 64, "123.5"},
      {1.0, 'g', 3, 64, "1"},
      {100, 'g', 3, 64, "100"},
      {1000, 'g', 3, 64, "1e+03"},
      {0.5, 'g', 0, 64, "0.5"},
      {2.5, 'f', 0, 64, "2"},
      {3.5, 'f', 0, 64, "4"},
      {0.125, 'f', 2, 64, "0.12"},
      {0.375, 'f', 2, 64, "0.38"},
      {9.99, 'e', 1, 64, "1.0e+01"},
      {0.0001234, 'e', 2, 64, "1.23e-04"},
      {1e-5, 'f', 3, 64, "0.000"},
      {5e-324, 'e', 3, 64, "4.941e-324"},
      {1e300, 'e', 0, 64, "1e+300"},
      // 'b', infinities and not-a-number.
      {1.0, 'b', -1, 64, "4503599627370496p-52"},
      {8.0, 'b', -1, 64, "4503599627370496p-49"},
      {1.0, 'b', -1, 32, "8388608p-23"},
      {0, 'b', -1, 64, "0p-1074"},
      {-inf, 'g', -1, 64, "-Inf"},
      {inf, 'f', 2, 64, "+Inf"},
      {std::nan(""), 'e', -1, 64, "NaN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // Comparing text rather than numbers also catches the sign of zero: -0.0 must give -0, and
    // -1e-9 rounded to six decimals keeps its minus sign.
    EXPECT_EQ(FormatFloat(c.f, c.fmt, c.prec, c.bits), c.want);
  }
  // Many digits: the exact expansion, then zeros.
  std::string long_f = FormatFloat(0.1, 'f', 60, 64);
  // The double nearest to 0.1 has exactly 55 decimal places, so of the 60 requested here the last
  // five must be zeros and not noise.
  EXPECT_EQ(long_f, "0.100000000000000005551115123125782702118158340454101562500000");
  // One digit, the point and 2000 decimals make 2002 characters; the 'e' form on the next line
  // adds the four of e+00. Sizes this large would show up a formatter that cuts its output at a
  // fixed buffer.
  EXPECT_EQ(FormatFloat(1, 'f', 2000, 64).size(), 2002u);
  EXPECT_EQ(FormatFloat(1, 'e', 2000, 64).size(), 2006u);
}

TEST(FormatInt, Bases) {
  EXPECT_EQ(FormatInt(-255, 16), "-ff");
  // The lowest value has no positive counterpart in int64_t, so a formatter that simply negates
  // its argument would overflow here.
  EXPECT_EQ(FormatInt(INT64_MIN, 10), "-9223372036854775808");
  // Base 2 gives the longest digit string a 64-bit value can have, 64 characters.
  EXPECT_EQ(FormatUint(UINT64_MAX, 2), std::string(64, '1'));
  EXPECT_EQ(FormatUint(35, 36), "z");
  EXPECT_EQ(FormatInt(0, 8), "0");
  EXPECT_EQ(FormatInt(12, 99), "12");  // a bad base is taken as 10
}

// Base 0 takes the base from the prefix: 0x means 16 and a leading 0 means 8, so 010 is 8 while
// 089 is a syntax error, as 8 and 9 are not octal digits. The prefix 0b and underscores are
// refused. A value outside the width comes back as the nearest limit along with the error, so 128
// at 8 bits gives 127 and -129 gives -128; syntax and base errors give 0.
TEST(ParseInt, ValuesAndErrors) {
  struct {
    const char* s;
    int base;
    int bits;
    int64_t want;
    // The whole message, or empty when parsing must succeed. The input inside it is escaped, so
    // the byte 0xFF appears as the four characters \xff.
    const char* err;
  } cases[] = {
      {"12345", 10, 64, 12345, ""},
      {"-12345", 10, 64, -12345, ""},
      {"+7", 10, 64, 7, ""},
      {"0x1F", 0, 64, 31, ""},
      {"0X1f", 0, 64, 31, ""},
      {"010", 0, 64, 8, ""},
      {"0", 0, 64, 0, ""},
      {"-0x10", 0, 64, -16, ""},
      {"zz", 36, 64, 1295, ""},
      {"9223372036854775807", 10, 64, INT64_MAX, ""},
      {"-9223372036854775808", 10, 64, INT64_MIN, ""},
      {"127", 10, 8, 127, ""},
      {"-128", 10, 8, -128, ""},
      {"x", 10, 64, 0, "strconv.ParseInt: parsing \"x\": invalid syntax"},
      {"", 10, 64, 0, "strconv.ParseInt: parsing \"\": invalid syntax"},
      {"-", 10, 64, 0, "strconv.ParseInt: parsing \"-\": invalid syntax"},
      {"0x", 0, 64, 0, "strconv.ParseInt: parsing \"0x\": invalid syntax"},
      {"089", 0, 64, 0, "strconv.ParseInt: parsing \"089\": invalid syntax"},
      {"1_000", 0, 64, 0, "strconv.ParseInt: parsing \"1_000\": invalid syntax"},
      {"0b101", 0, 64, 0, "strconv.ParseInt: parsing \"0b101\": invalid syntax"},
      {" 1", 10, 64, 0, "strconv.ParseInt: parsing \" 1\": invalid syntax"},
      {"12a", 10, 64, 0, "strconv.ParseInt: parsing \"12a\": invalid syntax"},
      {"9223372036854775808", 10, 64, INT64_MAX,
       "strconv.ParseInt: parsing \"9223372036854775808\": value out of range"},
      {"-9223372036854775809", 10, 64, INT64_MIN,
       "strconv.ParseInt: parsing \"-9223372036854775809\": value out of range"},
      {"99999999999999999999999", 10, 64, INT64_MAX,
       "strconv.ParseInt: parsing \"99999999999999999999999\": value out of range"},
      {"128", 10, 8, 127, "strconv.ParseInt: parsing \"128\": value out of range"},
      {"-129", 10, 8, -128, "strconv.ParseInt: parsing \"-129\": value out of range"},
      {"1", 1, 64, 0, "strconv.ParseInt: parsing \"1\": invalid base 1"},
      {"\xFF", 10, 64, 0, "strconv.ParseInt: parsing \"\\xff\": invalid syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    auto [v, err] = ParseInt(c.s, c.base, c.bits);
    EXPECT_EQ(v, c.want);
    // An unset error is mapped to the empty string, so one comparison covers both the good and the
    // failing rows.
    EXPECT_EQ(err ? err.message() : "", c.err);
  }
}

// Without a sign in the grammar, -1 is a syntax error and gives 0, not a range error. Only the
// upper limit can be passed: 256 at 8 bits comes back as 255 with the range error.
TEST(ParseUint, ValuesAndErrors) {
  struct {
    const char* s;
    int base;
    int bits;
    uint64_t want;
    const char* err;
  } cases[] = {
      {"18446744073709551615", 10, 64, UINT64_MAX, ""},
      {"0xff", 0, 8, 255, ""},
      {"18446744073709551616", 10, 64, UINT64_MAX,
       "strconv.ParseUint: parsing \"18446744073709551616\": value out of range"},
      {"256", 10, 8, 255, "strconv.ParseUint: parsing \"256\": value out of range"},
      {"-1", 10, 64, 0, "strconv.ParseUint: parsing \"-1\": invalid syntax"},
      {"12", 37, 64, 0, "strconv.ParseUint: parsing \"12\": invalid base 37"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    auto [v, err] = ParseUint(c.s, c.base, c.bits);
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err ? err.message() : "", c.err);
  }
}

// The two ends of the range differ. Too large a number gives infinity with its sign and a range
// error, while 1e-400, far below the smallest double of about 4.9e-324, becomes 0 with no error.
// Between them, 4e-320 must survive as a subnormal value.
TEST(ParseFloat, ValuesAndErrors) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    const char* s;
    // At 32 the text is rounded to float and then widened, so 0.1 must equal 0.1f and not the
    // double 0.1. The range shrinks too: 1e39 fits a double but is above the largest float, about
    // 3.4e38.
    int bits;
    double want;
    const char* err;
  } cases[] = {
      {"1.5", 64, 1.5, ""},
      {"-1.5e3", 64, -1500, ""},
      {"+.5", 64, 0.5, ""},
      {"5.", 64, 5, ""},
      {"1E-2", 64, 0.01, ""},
      {"0.1", 64, 0.1, ""},
      {"0.1", 32, static_cast<double>(0.1f), ""},
      {"inf", 64, inf, ""},
      {"-Infinity", 64, -inf, ""},
      {"+INF", 64, inf, ""},
      {"1e-400", 64, 0, ""},
      {"4e-320", 64, 4e-320, ""},
      {"1e400", 64, inf, "strconv.ParseFloat: parsing \"1e400\": value out of range"},
      {"-1e400", 64, -inf, "strconv.ParseFloat: parsing \"-1e400\": value out of range"},
      {"1e39", 32, inf, "strconv.ParseFloat: parsing \"1e39\": value out of range"},
      {"x", 64, 0, "strconv.ParseFloat: parsing \"x\": invalid syntax"},
      {"", 64, 0, "strconv.ParseFloat: parsing \"\": invalid syntax"},
      {"1e", 64, 0, "strconv.ParseFloat: parsing \"1e\": invalid syntax"},
      {".", 64, 0, "strconv.ParseFloat: parsing \".\": invalid syntax"},
      {"0x1p4", 64, 0, "strconv.ParseFloat: parsing \"0x1p4\": invalid syntax"},
      {"nan(1)", 64, 0, "strconv.ParseFloat: parsing \"nan(1)\": invalid syntax"},
      {"+nan", 64, 0, "strconv.ParseFloat: parsing \"+nan\": invalid syntax"},
      {"1.5 ", 64, 0, "strconv.ParseFloat: parsing \"1.5 \": invalid syntax"},
      {"--1", 64, 0, "strconv.ParseFloat: parsing \"--1\": invalid syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    auto [v, err] = ParseFloat(c.s, c.bits);
    // This is exact equality, not a tolerance, so a parser that is off by one in the last bit
    // fails.
    EXPECT_EQ(v, c.want);
    EXPECT_EQ(err ? err.message() : "", c.err);
  }
  // Not-a-number is unequal even to itself, so it cannot be a row of the table above and needs
  // isnan.
  auto [nan, err] = ParseFloat("NaN", 64);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_FALSE(err);
}

// The accepted spellings are a closed list, not a case-insensitive match: True passes but tRUE
// does not, and surrounding spaces are not trimmed.
TEST(ParseBool, ValuesAndErrors) {
  for (const char* s : {"1", "t", "T", "TRUE", "true", "True"}) {
    auto [v, err] = ParseBool(s);
    EXPECT_TRUE(v) << s;
    EXPECT_FALSE(err) << s;
  }
  for (const char* s : {"0", "f", "F", "FALSE", "false", "False"}) {
    auto [v, err] = ParseBool(s);
    EXPECT_FALSE(v) << s;
    EXPECT_FALSE(err) << s;
  }
  for (const char* s : {"yes", "tRUE", "", " true"}) {
    auto [v, err] = ParseBool(s);
    // The expected message is built with Quote itself, so this check also depends on Quote
    // handling these plain inputs correctly.
    EXPECT_EQ(err.message(),
              std::string("strconv.ParseBool: parsing ") + Quote(s) + ": invalid syntax");
  }
}

TEST(Quote, Texts) {
  struct {
    // A C string ends at its first zero byte, so that byte cannot be tested here; RoundTrip covers
    // it.
    const char* in;
    bool ascii;
    const char* want;
  } cases[] = {
      {"abc", false, R"("abc")"},
      {"a\"b\\c", false, R"("a\"b\\c")"},
      {"\a\b\f\r\n\t\v", false, R"("\a\b\f\r\n\t\v")"},
      {"\x01\x1f", false, R"("\x01\x1f")"},
      {"abc\xFF"
       "def",
       false, R"("abc\xffdef")"},
      {"\xE2\x98", false, R"("\xe2\x98")"},  // a cut sequence: each byte
      {"☺", false, "\"☺\""},
      {"☺", true, R"("\u263a")"},
      {"\U0001F600", true, R"("\U0001f600")"},
      {"\x7F", false, R"("\u007f")"},
      {"\u0080\u009f", false, R"("\u0080\u009f")"},
      {"\u00a0\u00ad", false, R"("\u00a0\u00ad")"},
      {"\u3000\u2028\ufeff", false, R"("\u3000\u2028\ufeff")"},
      {"\U000C2345", false, R"("\U000c2345")"},
      {"\uE000", false, R"("\ue000")"},  // private use
      {"é日本", false, "\"é日本\""},
      {"'", false, R"("'")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Quote(c.in, c.ascii), c.want);
  }
}

// The delimiter is now the single quote, so the escaping is swapped: the single quote gets a
// backslash and the double quote stays bare, the reverse of the text form.
TEST(Quote, Characters) {
  struct {
    // Signed, so that -1 can be passed. Numbers that are not valid code points, which are
    // negatives, surrogates such as 0xD800 and anything above 0x10FFFF, are all shown as U+FFFD.
    int32_t r;
    bool ascii;
    const char* want;
  } cases[] = {
      {'x', false, "'x'"},
      {'\'', false, R"('\'')"},
      {'"', false, "'\"'"},
      {'\\', false, R"('\\')"},
      {'\n', false, R"('\n')"},
      {0, false, R"('\x00')"},
      {0x0E00, false, R"('\u0e00')"},
      {0xC2345, false, R"('\U000c2345')"},
      {0x263A, false, "'☺'"},
      {0x263A, true, R"('\u263a')"},
      {0xD800, false, "'\uFFFD'"},
      {0x110000, false, "'\uFFFD'"},
      {-1, false, "'\uFFFD'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(QuoteRune(c.r, c.ascii), c.want);
  }
}

// Backquoted text has no escapes, so a string qualifies only if it can be written there unchanged.
// Tab is the one control character let through; a newline, a backquote, a byte order mark or
// invalid UTF-8 rules the text out.
TEST(Quote, CanBackquote) {
  struct {
    const char* in;
    bool want;
  } cases[] = {
      {"abc", true},   {"a\tb", true},  {"日本", true},  {"", true},        {"a`b", false},
      {"a\nb", false}, {"\x7F", false}, {"\xFF", false}, {"\uFEFF", false}, {"\x01", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CanBackquote(c.in), c.want);
  }
}

// Each delimiter has its own rules. Double quotes decode escapes and refuse a raw newline;
// backquotes keep everything, so a backslash and an n stay two characters; single quotes must hold
// exactly one character. A quote may be escaped only inside its own kind. Octal escapes take three
// digits and must fit a byte: \377 is 255, but \400 would be 256 and fails.
TEST(Unquote, Literals) {
  using namespace std::string_view_literals;
  struct {
    std::string_view in;
    bool ok;  // else "invalid syntax"
    // A view with its own length, because the row for \000 expects a single zero byte, which a
    // plain C string would turn into an empty text.
    std::string_view want;
  } cases[] = {
      {R"("abc")", true, "abc"},
      {R"("")", true, ""},
      {R"("a\"b")", true, "a\"b"},
      {R"("\a\b\f\n\r\t\v\\")", true, "\a\b\f\n\r\t\v\\"},
      {R"("\x41\xff")", true, "A\xFF"},
      {R"("\u263a")", true, "☺"},
      {R"("\U0001F600")", true, "\U0001F600"},
      {R"("\101\377")", true, "A\xFF"},
      {R"("\000")", true, "\0"sv},
      {"\"日本\"", true, "日本"},
      {"\"\xFF\\n\"", true, "\xFF\n"},  // a byte that is not UTF-8 stays as it is
      {"`a\\nb`", true, "a\\nb"},
      {"`a\nb`", true, "a\nb"},
      {"'a'", true, "a"},
      {R"('\'')", true, "'"},
      {"'\"'", true, "\""},
      {"'☺'", true, "☺"},
      {R"('\n')", true, "\n"},
      {R"('\x80')", true, "\x80"},
      // Errors.
      {R"("\'")", false, ""},
      {R"('\"')", false, ""},
      {R"("a"b")", false, ""},
      {"\"a\nb\"", false, ""},
      {R"("\q")", false, ""},
      {R"("\x4")", false, ""},
      {R"("\x4g")", false, ""},
      {R"("\u12")", false, ""},
      {R"("\U00110000")", false, ""},
      {R"("\400")", false, ""},
      {R"("\18")", false, ""},
      {R"("\")", false, ""},
      {R"("abc)", false, ""},
      {R"(abc)", false, ""},
      {"\"", false, ""},
      {"", false, ""},
      {"`a`b`", false, ""},
      {"''", false, ""},
      {"'ab'", false, ""},
      {"'☺x'", false, ""},
      {R"('\n\n')", false, ""},
      {"'a\"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto [s, err] = Unquote(c.in);
    if (!c.ok) {
      EXPECT_EQ(err.message(), "invalid syntax");
      // A failure must not hand back the part decoded before the bad character.
      EXPECT_EQ(s, "");
    } else {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(s, c.want);
    }
  }
}

// UnquoteChar decodes one character from the front and hands back the rest, so it can be called
// step by step along a literal.
TEST(Unquote, CharValues) {
  struct {
    const char* in;
    char32_t value;
    bool multibyte;
    // Bytes left unread: in the first row the closing quote remains, so the count is 1.
    size_t tail;
  } cases[] = {
      {"a'", 'a', false, 1},         {R"(\x80')", 0x80, false, 1}, {R"(\377)", 0xFF, false, 0},
      {R"(\u00e9x)", 0xE9, true, 1}, {"é", 0xE9, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto [ch, err] = UnquoteChar(c.in, '\'');
    ASSERT_FALSE(err);
    EXPECT_EQ(ch.value, c.value);
    EXPECT_EQ(ch.multibyte, c.multibyte);
    EXPECT_EQ(ch.tail.size(), c.tail);
  }
  // Nothing to read, a bare closing quote and a backslash with nothing after it must each fail
  // rather than yield a character.
  EXPECT_TRUE(UnquoteChar("", '\'').second);
  EXPECT_TRUE(UnquoteChar("'", '\'').second);
  EXPECT_TRUE(UnquoteChar("\\", '\'').second);
}

// Quote and Unquote are inverse on any text, valid UTF-8 or not.
TEST(Quote, RoundTrip) {
  std::string all;
  // Every byte value once, in rising order. That includes zero, and from 0x80 up no byte is
  // followed by what it would need to form valid UTF-8, so the upper half exercises the
  // single-byte escapes.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (const std::string& s : {all, std::string("日本\U0001F600\u00a0\u2028")}) {
    for (bool ascii : {false, true}) {
      auto [back, err] = Unquote(Quote(s, ascii));
      EXPECT_FALSE(err);
      EXPECT_EQ(back, s);
    }
  }
}

}  // namespace
}  // namespace vorn
