/*
 * Runs a table of URLs through NormalizeURLString, mostly with one flag per row so that a step is
 * seen alone. Rows with no flags pin down what parsing and printing change by themselves, such as
 * "%7e" coming back as "~".
 */
#include "platform/url/normalize.h"

#include <gtest/gtest.h>

namespace vorn::url {
namespace {

// The two ":443" rows show the scheme deciding: https drops the port, http keeps it. The ".." rows
// cover a pop in the middle, one at the end and one at the root.
TEST(NormalizeURLString, Steps) {
  struct Case {
    const char* in;
    uint32_t flags;
    const char* want;  // or the error
  } cases[] = {
      {"HTTP://WWW.Example.COM/", kFlagLowercaseScheme | kFlagLowercaseHost,
       "http://www.example.com/"},
      {"http://host:80/", kFlagRemoveDefaultPort, "http://host/"},
      {"https://host:443/", kFlagRemoveDefaultPort, "https://host/"},
      {"http://host:443/", kFlagRemoveDefaultPort, "http://host:443/"},
      {"http://host/a/./b/../c", kFlagRemoveDotSegments, "http://host/a/c"},
      {"http://host/a/b/..", kFlagRemoveDotSegments, "http://host/a/"},
      {"http://host/../a", kFlagRemoveDotSegments, "http://host/a"},
      {"a/./b", kFlagRemoveDotSegments, "a/b"},
      {"http://host//a///b", kFlagRemoveDuplicateSlashes, "http://host/a/b"},
      {"http://..host..:8080/", kFlagRemoveUnnecessaryHostDots, "http://host:8080/"},
      {"http://host:/", kFlagRemoveEmptyPortSeparator, "http://host/"},
      {"http://host/a/", kFlagRemoveTrailingSlash, "http://host/a"},
      {"http://host/", kFlagRemoveTrailingSlash, "http://host"},
      {"http://host/a", kFlagAddTrailingSlash, "http://host/a/"},
      {"http://host", kFlagAddTrailingSlash, "http://host/"},
      {"/a/b", kFlagAddTrailingSlash, "/a/b/"},
      {"", kFlagAddTrailingSlash, ""},
      {"http://host/%7euser/%c3%a9", 0, "http://host/~user/%C3%A9"},
      {"http://host/p?a=%c3%a9", 0, "http://host/p?a=%C3%A9"},
      {"http://host/p?", 0, "http://host/p"},
      {"http://host/a b", 0, "http://host/a%20b"},
      {"http://host/%zz", 0, "parse http://host/%zz: invalid URL escape \"%zz\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto [out, err] = NormalizeURLString(c.in, c.flags);
    // One want field serves both outcomes: if parsing fails, the message is compared instead of
    // the URL.
    EXPECT_EQ(err ? err.message() : out, c.want);
  }
}

}  // namespace
}  // namespace vorn::url
