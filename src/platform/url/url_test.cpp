#include "platform/url/url.h"

#include <gtest/gtest.h>

namespace vorn::url {
namespace {

TEST(Url, ParseAndPrint) {
  struct {
    const char* in;
    const char* path;
    const char* printed;  // nullptr: same as the input
  } cases[] = {
      {"http://www.example.com", "", nullptr},
      {"http://www.example.com/file%20one%26two", "/file one&two", nullptr},
      {"http://www.example.com/a%20b?q=c+d", "/a b", nullptr},
      {"ftp://john%20doe@www.example.com/", "/", nullptr},
      {"http://j@ne:password@example.com", "", "http://j%40ne:password@example.com"},
      {"http://www.example.com/?q=some+words#foo%26bar", "/",
       "http://www.example.com/?q=some+words#foo&bar"},
      {"http:www.example.com/?q=some+words", "", nullptr},
      {"MaIlTo:webmaster@example.org", "", "mailto:webmaster@example.org"},
      {"/foo?query=http://bad", "/foo", nullptr},
      {"//foo", "", nullptr},
      {"///threeslashes", "///threeslashes", nullptr},
      {"file:///home/user/notes", "/home/user/notes", nullptr},
      {"a/b/c", "a/b/c", nullptr},
      {"http://[fe80::1%25en0]:8080/", "/", nullptr},
      {"http://rest.example.io/foo%2fbar/baz%2Fquux?alt=media", "/foo/bar/baz/quux", nullptr},
      {"http://host/!$&'()*+,;=:@[hello]", "/!$&'()*+,;=:@[hello]", nullptr},
      {"scheme://!$&'()*+,;=hello!:port/path", "/path", nullptr},
      {"/a b/\xc3\xbc", "/a b/\xc3\xbc", "/a%20b/%C3%BC"},
  };
  for (const auto& c : cases) {
    auto [u, err] = Parse(c.in);
    ASSERT_FALSE(err) << c.in << ": " << err.message();
    EXPECT_EQ(u.path, c.path) << c.in;
    EXPECT_EQ(u.String(), c.printed ? c.printed : c.in) << c.in;
  }
  auto [u, err] = Parse("http://j@ne:password@example.com");
  EXPECT_EQ(u.user->username, "j@ne");
  EXPECT_EQ(u.host, "example.com");
  EXPECT_EQ(Parse("http://[fe80::1%25en0]:8080/").first.host, "[fe80::1%en0]:8080");
  EXPECT_EQ(Parse("localhost:1313").first.scheme, "localhost");
}

TEST(Url, ParseErrors) {
  EXPECT_EQ(Parse("http://host/%zz").second.message(),
            "parse http://host/%zz: invalid URL escape \"%zz\"");
  EXPECT_EQ(Parse(":foo").second.message(), "parse :foo: missing protocol scheme");
  EXPECT_EQ(Parse("http://[::1/").second.message(), "parse http://[::1/: missing ']' in host");
  EXPECT_EQ(Parse("http://a%41/").second.message(),
            "parse http://a%41/: percent-encoded characters in host");
}

TEST(Url, QueryEscaping) {
  EXPECT_EQ(QueryEscape("one two"), "one+two");
  EXPECT_EQ(QueryEscape("10%"), "10%25");
  EXPECT_EQ(QueryEscape(" ?&=#+%!<>#\"{}|\\^[]`\xe2\x98\xba\t:/@$'()*,;"),
            "+%3F%26%3D%23%2B%25%21%3C%3E%23%22%7B%7D%7C%5C%5E%5B%5D%60%E2%98%BA%09%3A%2F%40%24%27%28%29%2A%2C%3B");
  struct {
    const char* in;
    const char* want;  // nullptr: error
    const char* err;
  } cases[] = {
      {"1%41", "1A", nullptr},     {"1%41%42%43", "1ABC", nullptr}, {"%4a", "J", nullptr},
      {"%6F", "o", nullptr},       {"a+b", "a b", nullptr},          {"%", nullptr, "\"%\""},
      {"%a", nullptr, "\"%a\""},   {"123%45%6", nullptr, "\"%6\""},  {"%zzzzz", nullptr, "\"%zz\""},
  };
  for (const auto& c : cases) {
    auto [got, err] = QueryUnescape(c.in);
    if (c.want) {
      EXPECT_EQ(got, c.want) << c.in;
    } else {
      EXPECT_EQ(err.message(), std::string("invalid URL escape ") + c.err) << c.in;
    }
  }
}

TEST(Url, HostPort) {
  EXPECT_EQ(SplitHostPort("localhost:1313").first,
            std::make_pair(std::string("localhost"), std::string("1313")));
  EXPECT_EQ(SplitHostPort("[::1]:80").first, std::make_pair(std::string("::1"), std::string("80")));
  EXPECT_EQ(SplitHostPort("localhost").second.message(), "missing port in address localhost");
  EXPECT_EQ(SplitHostPort("a:b:c").second.message(), "too many colons in address a:b:c");
  EXPECT_EQ(JoinHostPort("::1", "80"), "[::1]:80");
  EXPECT_EQ(JoinHostPort("localhost", "1313"), "localhost:1313");
}

}  // namespace
}  // namespace vorn::url
