/*
 * Checks the URL helpers with tables of input and expected text, from single cleaning steps up to
 * the functions that combine them. The helpers read their settings from the shared ombri store at
 * each call, so a test can change a setting halfway and see the next call follow it. The fixture
 * puts the same five settings back before each test, which keeps the tests independent of their
 * order.
 */
#include "helpers/url.h"

#include <gtest/gtest.h>

#include "ombri/ombri.h"

namespace vorn::helpers {
namespace {

class URLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ombri::Set("DisablePathToLower", Value::Bool(false));
    ombri::Set("RemovePathAccents", Value::Bool(false));
    ombri::Set("UglyURLs", Value::Bool(false));
    ombri::Set("canonifyURLs", Value::Bool(false));
    // The base has a path and a trailing slash, so the link tests can see whether "/blog" is
    // added, trimmed or left out.
    ombri::Set("BaseURL", Value::String("http://host/blog/"));
  }
};

struct Pair {
  const char* in;
  const char* want;
};

TEST_F(URLTest, Sanitize) {
  // In the first row "/a/./b/../c//d/" loses its dot segments to become "/a/c//d/", then the
  // doubled slash, then the last one, ending as "/a/c/d". A ".." above the root is dropped, an
  // escaped slash comes out plain, and hex digits come out in upper case.
  const Pair cases[] = {
      {"HTTP://HOST:80/a/./b/../c//d/", "http://host/a/c/d"},
      {"/", ""},
      {"a/b", "/a/b"},
      {"https://Example.com:443/x/", "https://example.com/x"},
      {"http://host:8080/", "http://host:8080"},
      {"http://.host.:/p", "http://host/p"},
      {"http://host/a%2fb%c3%a9?q=%c3%a9#frag", "http://host/a/b%C3%A9?q=%C3%A9#frag"},
      {"http://host/p?", "http://host/p"},
      {"/x/../../y/", "/y"},
      {"mailto:me@example.org", "mailto:me@example.org"},
      {"http://host/%zz", "http://host/%zz"},  // unparsable: unchanged
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SanitizeURL(c.in), c.want);
  }
  EXPECT_EQ(SanitizeURLKeepTrailingSlash("HTTP://HOST:80/a/./b/../c//d/"), "http://host/a/c/d/");
  EXPECT_EQ(SanitizeURLKeepTrailingSlash("http://host/blog/"), "http://host/blog/");
}

TEST_F(URLTest, URLize) {
  // Lower-casing comes before escaping, so "Ü" is written as the bytes of "ü", C3 BC. A "#" with
  // nothing after it vanishes, while "a#b" keeps its fragment.
  const Pair cases[] = {
      {"Hello World", "hello-world"},
      {"Ünïcode", "%C3%BCn%C3%AFcode"},
      {"X#", "x"},
      {"a#b", "a#b"},
      {"404.html", "404.html"},
      {"back\\slash", "back%5Cslash"},
      {"Tags: a/b?", "tags-a/b"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(URLize(c.in), c.want);
  }
  ombri::Set("RemovePathAccents", Value::Bool(true));
  EXPECT_EQ(URLize("Ünïcode"), "unicode");
}

TEST_F(URLTest, PrettyAndUgly) {
  // Only ".xml" is spared the added slash: "/a/b.json" becomes "/a/b/index.json" and then gains
  // one.
  const Pair pretty[] = {
      {"/section/name.html", "/section/name/"},
      {"/section/name/", "/section/name/"},
      {"/section/name/index.html", "/section/name/"},
      {"/", "/"},
      {"", "/"},
      {"/index.xml", "/index.xml"},
      {"/a/b.xml", "/a/b/index.xml"},
      {"/a/b.json", "/a/b/index.json/"},  // as the rules give it
  };
  for (const Pair& c : pretty) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(URLPrep(false, c.in), c.want);
  }
  // The "/" row passes through an empty string, since sanitising removes its slash and Uglify
  // turns "" back into "/".
  const Pair ugly[] = {
      {"/section/name/", "/section/name.html"},           {"/", "/"},
      {"/section/name/index.html", "/section/name.html"}, {"/index.html", "/index.html"},
      {"/section/name.html", "/section/name.html"},       {"/a/b.xml", "/a/b.xml"},
  };
  for (const Pair& c : ugly) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(URLPrep(true, c.in), c.want);
  }
  // Called directly, PrettifyURL adds no trailing slash; that is the work of URLPrep.
  EXPECT_EQ(PrettifyURL("/a/b.html"), "/a/b");
  EXPECT_EQ(PrettifyURL(""), "/");
  EXPECT_EQ(PrettifyURLPath("/a/b.html"), "/a/b/index.html");
  EXPECT_EQ(Uglify("/a/b/index.html"), "/a/b.html");
  // "My Post" becomes "my-post", is rooted by the sanitiser, and then takes the pretty or ugly
  // ending.
  EXPECT_EQ(URLizeAndPrep("My Post"), "/my-post/");
  ombri::Set("UglyURLs", Value::Bool(true));
  EXPECT_EQ(URLizeAndPrep("My Post"), "/my-post.html");
}

TEST_F(URLTest, Permalinks) {
  struct Case {
    const char* base;
    const char* link;
    const char* want;  // or the error
  } cases[] = {
      {"http://host/", "post/x/", "http://host/post/x/"},
      {"http://host/", "post/x?a=1#f", "http://host/post/x"},
      {"http://host/blog/", "", "http://host/blog/"},
      {"http://host/blog", "", "http://host/blog"},
      {"http://host/?q=1#top", "a b", "http://host/a%20b?q=1#top"},
      {"http://host/", "/é/", "http://host/%C3%A9/"},
      {"http://host/", "http://other/x",
       "Can't make permalink from absolute link \"http://other/x\""},
      {"http://host/", "//other/x", "Can't make permalink from absolute link \"//other/x\""},
      {"http://host/", "%zz", "parse %zz: invalid URL escape \"%zz\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.link);
    auto [u, err] = MakePermalink(c.base, c.link);
    // One expected string serves both outcomes, so an unexpected error shows its message in the
    // mismatch.
    EXPECT_EQ(err ? err.message() : u.String(), c.want);
  }
}

TEST_F(URLTest, AbsAndRel) {
  // A rooted link such as "/css/a.css" still lands under "/blog", because the paths are joined and
  // not resolved as a browser would do it.
  const Pair abs[] = {
      {"/css/a.css", "http://host/blog/css/a.css"},
      {"", "http://host/blog/"},
      {"https://other/x", "https://other/x"},
      {"//cdn/x", "//cdn/x"},
      {"httpdocs/x", "httpdocs/x"},  // begins with "http": unchanged
      {"post/", "http://host/blog/post/"},
  };
  for (const Pair& c : abs) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(AbsURL(c.in), c.want);
  }
  const Pair rel[] = {
      {"http://host/blog/post/", "/blog/post/"}, {"css/a.css", "/blog/css/a.css"}, {"", "/blog/"},
      {"https://other/x", "https://other/x"},    {"//cdn/x", "//cdn/x"},
  };
  for (const Pair& c : rel) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RelURL(c.in), c.want);
  }
  // With canonifyURLs on, the base path is trimmed from a link but not put in front again.
  ombri::Set("canonifyURLs", Value::Bool(true));
  EXPECT_EQ(RelURL("css/a.css"), "/css/a.css");
  EXPECT_EQ(RelURL("http://host/blog/post/"), "/post/");
  // AddContextRoot takes its base as an argument and ignores canonifyURLs; the root must not
  // become "//".
  EXPECT_EQ(AddContextRoot("http://host/", ""), "/");
  EXPECT_EQ(AddContextRoot("http://host/sub", "a/"), "/sub/a/");
  EXPECT_EQ(AddContextRoot("%zz", "a/b"), "a/b");
}

}  // namespace
}  // namespace vorn::helpers
