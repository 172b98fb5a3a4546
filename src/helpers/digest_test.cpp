/*
 * Checks the digests, Base64 in both directions and HTMLUnescape against fixed expected texts.
 * Encoding and decoding share one table, so each row proves the round trip as well as the exact
 * encoded form. Decoding failures are compared by their full message, which pins down the reported
 * byte offset.
 */
#include "helpers/digest.h"

#include <gtest/gtest.h>

#include "helpers/html.h"

namespace vorn::helpers {
namespace {

TEST(DigestTest, HexDigests) {
  EXPECT_EQ(Md5String("first.md"), "e8fb9c67eba912c72729806db31eaa1b");
  EXPECT_EQ(Md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Sha1String("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Base64Test, EncodeDecode) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"hello, world", "aGVsbG8sIHdvcmxk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Base64Encode(c.plain), c.encoded);
    auto [plain, err] = Base64Decode(c.encoded);
    EXPECT_FALSE(err);
    EXPECT_EQ(plain, c.plain);
  }
  // The explicit length keeps the NUL inside the text; built from the bare literal, the string
  // would end after "a".
  std::string with_nul("a\0b", 3);
  EXPECT_EQ(Base64Decode(Base64Encode(with_nul)).first, with_nul);
  EXPECT_EQ(Base64Decode("Zm9v\r\nYg==").first, "foob");
}

TEST(Base64Test, DecodeErrors) {
  // The offset is where the check gives up: in "Zg==Zm9v" it is the first data byte after the
  // padding, and in "not base64" the blank, which is not skipped as line breaks are.
  struct Case {
    const char* in;
    const char* err;
  } cases[] = {
      {"Zm9v!", "illegal base64 data at input byte 4"},
      {"Zg=", "illegal base64 data at input byte 3"},
      {"Z===", "illegal base64 data at input byte 1"},
      {"Zg==Zm9v", "illegal base64 data at input byte 4"},
      {"Zm9", "illegal base64 data at input byte 3"},
      {"not base64", "illegal base64 data at input byte 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto [plain, err] = Base64Decode(c.in);
    EXPECT_EQ(err.message(), c.err);
  }
}

TEST(HTMLUnescapeTest, Table) {
  // Numeric references work without the semicolon but need at least one digit. Zero, a surrogate
  // and 1114112, one past the last code point, all become U+FFFD. A legacy name may match as a
  // prefix, so "&notit;" keeps "it;", yet the longer "&notin;" wins when it is complete.
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"plain text", "plain text"},
      {"&lt;b&gt; &amp;amp;", "<b> &amp;"},
      {"&eacute;&#233;&#xE9;&#XE9;", "ééé\xC3\xA9"},
      {"&copy2 &notit; &notin;", "©2 ¬it; ∉"},  // legacy names match without ";"
      {"&amp", "&"},
      {"&ampx", "&x"},
      {"&lt", "<"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"& a", "& a"},
      {"a&&b", "a&&b"},
      {"&unknown;", "&unknown;"},
      {"&#128;&#0;&#xD800;&#1114112;", "€\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#x81;", "\xC2\x81"},
      {"&#65", "A"},
      {"&#99999999999999999999;", "\xEF\xBF\xBD"},
      {"&NotNestedGreaterGreater;", "\u2AA2\u0338"},
      {"&CounterClockwiseContourIntegral;", "\u2233"},
      {"x&acE;y", "x\u223E\u0333y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(HTMLUnescape(c.in), c.want);
  }
}

}  // namespace
}  // namespace vorn::helpers
