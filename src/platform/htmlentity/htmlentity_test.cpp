/*
 * Runs UnescapeHTML over a table of inputs and expected UTF-8 bytes, covering named and numeric
 * references and text that must stay unchanged.
 */
#include "platform/htmlentity/htmlentity.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Expected bytes followed by a digit need a split literal, since "\xa92" would read as one hex
// escape.
TEST(UnescapeHTML, References) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"a&quot;b&#34;c&#x22;d&amp;&lt;&gt;&apos;", "a\"b\"c\"d&<>'"},
      {"&eacute;&#233;&#xE9;", "\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"&ampx &notit; &copy2", "&x \xc2\xacit; \xc2\xa9" "2"},  // legacy names without ";"
      {"&NotEqualTilde;", "\xe2\x89\x82\xcc\xb8"},              // two code points
      {"&#128; &#0; &#xD800; &#x110000;", "\xe2\x82\xac \xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd"},
      {"&bogus; &#; &#x; &", "&bogus; &#; &#x; &"},
      {"no references", "no references"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeHTML(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace vorn
