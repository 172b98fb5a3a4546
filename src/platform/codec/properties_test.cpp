/*
 * Runs the properties reader over small inputs and compares the Dump of the resulting map, where
 * each value is a text: "a=1" gives "1", not a number. A second test covers a failing input and
 * what remains of the map after it.
 */
#include <gtest/gtest.h>

#include "platform/codec/codec.h"
#include "platform/codec/dump_test.h"

namespace vorn {
namespace {

using codec_test::Dump;

// In the unicode case D83D and DE00 combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one
// character of four bytes, while the lone D800 becomes U+FFFD. In the even backslashes case the
// two cancel out as a continuation and are then unescaped to one.
TEST(Properties, Decode) {
  struct {
    const char* name;
    const char* in;
    const char* want;
  } cases[] = {
      {"separators", "a=1\nb: 2\nc 3\nd\t=\t4\ne   :five\n",
       R"(map[string]interface {}{"a":"1" "b":"2" "c":"3" "d":"4" "e":"five"})"},
      {"blanks around, trailing kept", "   key   =   value  \n",
       R"(map[string]interface {}{"key":"value  "})"},
      {"dotted keys stay flat", "site.title = My Site\nsite.baseurl=/\n",
       R"(map[string]interface {}{"site.baseurl":"/" "site.title":"My Site"})"},
      {"comments and blank lines", "# a comment\n  ! another\n\n \t\nk=v\n#k=w\n",
       R"(map[string]interface {}{"k":"v"})"},
      {"key only", "lonely\nempty=\n", R"(map[string]interface {}{"empty":"" "lonely":""})"},
      {"separator in value", "url = http://x/?a=b\n",
       R"(map[string]interface {}{"url":"http://x/?a=b"})"},
      {"continuation", "list = one, \\\n       two, \\\n  three\nnext = x\n",
       R"(map[string]interface {}{"list":"one, two, three" "next":"x"})"},
      {"continued comment-like line is text", "a = b\\\n# not a comment\n",
       R"(map[string]interface {}{"a":"b# not a comment"})"},
      {"even backslashes do not continue", "a = x\\\\\nb = y\n",
       R"(map[string]interface {}{"a":"x\" "b":"y"})"},
      {"continued at the end", "a = x\\", R"(map[string]interface {}{"a":"x"})"},
      {"escapes", "e = tab\\there\\nnl\\rcr\\fff \\\\ \\q\n",
       "map[string]interface {}{\"e\":\"tab\there\nnl\rcr\fff \\ q\"}"},
      {"unicode escapes", "u = \\u00e9\\u20AC\\uD83D\\uDE00\\uD800x\n",
       "map[string]interface {}{\"u\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbdx\"}"},
      {"escaped separators in keys", "a\\=b = 1\nc\\:d:2\ne\\ f 3\n",
       R"(map[string]interface {}{"a=b":"1" "c:d":"2" "e f":"3"})"},
      {"line ends", "a=1\r\nb=2\rc=3", R"(map[string]interface {}{"a":"1" "b":"2" "c":"3"})"},
      {"later key wins", "a=1\na=2\n", R"(map[string]interface {}{"a":"2"})"},
      {"utf-8 passes through", "t = h\xc3\xa9\n", "map[string]interface {}{\"t\":\"h\xc3\xa9\"}"},
      {"empty", "", "map[string]interface {}{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [m, err] = DecodeProperties(c.in);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Dump(Value(m)), c.want);
  }
}

TEST(Properties, MalformedUnicodeEscape) {
  // The "G" is not a hex digit, so decoding stops at that line and "c" is not read.
  auto [m, err] = DecodeProperties("a = 1\n# c\nb = x\\u12G4\nc = 3\n");
  EXPECT_EQ(err.message(), "properties: line 3: malformed \\uXXXX escape");
  // Entries stored before the error are still returned with it.
  EXPECT_EQ(Dump(Value(m)), R"(map[string]interface {}{"a":"1"})");
}

}  // namespace
}  // namespace vorn
