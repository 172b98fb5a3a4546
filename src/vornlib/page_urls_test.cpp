/*
 * Checks the links, output paths and layout candidates of pages built in memory, with no file
 * written. A small spec is turned into a page with an optional site, and the answers are compared
 * with literal text. The URL tests share a fixture that resets the program-wide settings around
 * each test, since those settings change every link. The pattern tests extend that fixture with a
 * permalink pattern for one section, while the layout tests use no settings and need no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ombri/ombri.h"
#include "vornlib/page.h"
#include "vornlib/permalinks.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {
namespace {

// Returns a new site each time, so a test may change its base URL or patterns without touching
// another's. It has no permalink patterns, so links come from the url, slug or file name until a
// test adds one.
vorn::Ref<SiteInfo> exampleSite() {
  auto site = MakeRef<SiteInfo>();
  site->BaseURL = Value::OfString(types::URL(), "http://example.org/");
  return site;
}

struct PageSpec {
  // The order is path, slug, url, extension, and the trailing ones may be left out. An empty text
  // means "not set", as the page code tests these fields for emptiness. The constructor is not
  // explicit, so the tables can write a page as a plain braced list.
  PageSpec(std::string p, std::string s = "", std::string u = "", std::string e = "")
      : path(std::move(p)), slug(std::move(s)), url(std::move(u)), ext(std::move(e)) {}
  std::string path;
  std::string slug;
  std::string url;
  std::string ext;
};

// The page holds the site, but is not added to the site's pages. No cycle arises, and both are
// freed without releasing links. The site may be null, which gives a page outside any site.
vorn::Ref<Page> makePage(const PageSpec& spec, vorn::Ref<SiteInfo> site) {
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(spec.path);
  p->Title = "A";
  p->URLPath.Slug = spec.slug;
  p->URLPath.URL = spec.url;
  p->extension = spec.ext;
  p->Site = std::move(site);
  return p;
}

class PageURLs : public ::testing::Test {
 protected:
  // Settings outlive a test, so each starts from pretty, non-canonified links whatever ran before
  // it.
  void SetUp() override {
    ombri::Set("DefaultExtension", Value::String("html"));
    setUgly(false);
    setCanonify(false);
  }
  // Puts the switches back even when an expectation failed midway, so that tests outside this
  // fixture don't inherit them.
  void TearDown() override {
    setUgly(false);
    setCanonify(false);
  }
  static void setUgly(bool on) { ombri::Set("UglyURLs", Value::Bool(on)); }
  static void setCanonify(bool on) { ombri::Set("CanonifyURLs", Value::Bool(on)); }
};

TEST_F(PageURLs, PermalinkAndTargetPath) {
  struct Case {
    const char* name;
    PageSpec page;
    bool ugly;
    bool canonify;
    const char* permalink;
    const char* rel_permalink;
    const char* target_path;
  };
  // The pretty form affects the link alone: "post/hello.html" becomes "post/hello/" and
  // "post/feed.xml" becomes "post/feed/index.xml", while the output path keeps the file form. A
  // front-matter url skips that step, so the ugly setting can't change it. "/a" has two characters
  // and the output path needs more than two, so there it falls back to the slug or file name. For
  // "Post/My First.md" the folder is lower-cased and the file name is not; the space is escaped in
  // the link only.
  const Case cases[] = {
      {"file name pretty",
       {"Post/My First.md"},
       false,
       false,
       "http://example.org/post/My%20First/",
       "/post/My%20First/",
       "post/My First.html"},
      {"file name ugly",
       {"Post/My First.md"},
       true,
       false,
       "http://example.org/post/My%20First.html",
       "/post/My%20First.html",
       "post/My First.html"},
      {"slug pretty",
       {"post/a.md", "hello"},
       false,
       false,
       "http://example.org/post/hello/",
       "/post/hello/",
       "post/hello.html"},
      {"slug ugly",
       {"post/a.md", "hello"},
       true,
       false,
       "http://example.org/post/hello.html",
       "/post/hello.html",
       "post/hello.html"},
      {"slug trimmed",
       {"post/a.md", " hello "},
       false,
       false,
       "http://example.org/post/hello/",
       "/post/hello/",
       "post/hello.html"},
      {"url with trailing slash",
       {"post/a.md", "hello", "/about/"},
       false,
       false,
       "http://example.org/about/",
       "/about/",
       "/about/index.html"},
      {"url ugly setting ignored",
       {"post/a.md", "", "/about/"},
       true,
       false,
       "http://example.org/about/",
       "/about/",
       "/about/index.html"},
      {"short url sets the permalink only",
       {"post/a.md", "", "/a"},
       false,
       false,
       "http://example.org/a",
       "/a",
       "post/a.html"},
      {"short url falls back to the slug",
       {"post/a.md", "hello", "/a"},
       false,
       false,
       "http://example.org/a",
       "/a",
       "post/hello.html"},
      {"ext xml pretty",
       {"post/feed.md", "", "", "xml"},
       false,
       false,
       "http://example.org/post/feed/index.xml",
       "/post/feed/index.xml",
       "post/feed.xml"},
      {"ext xml with slug",
       {"post/a.md", "feed", "", "xml"},
       true,
       false,
       "http://example.org/post/feed.xml",
       "/post/feed.xml",
       "post/feed.xml"},
      {"top-level file",
       {"about.md"},
       false,
       false,
       "http://example.org/about/",
       "/about/",
       "about.html"},
      {"canonify pretty",
       {"post/a.md", "hello"},
       false,
       true,
       "http://example.org/post/hello/",
       "/post/hello/",
       "post/hello.html"},
      {"canonify ugly",
       {"post/a.md", "hello"},
       true,
       true,
       "http://example.org/post/hello.html",
       "/post/hello.html",
       "post/hello.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings must be in place before the page is asked, since they are read at the time of
    // each call.
    setUgly(c.ugly);
    setCanonify(c.canonify);
    // A new page for every case also means a new remembered permalink, so no case can be answered
    // from the one before.
    auto p = makePage(c.page, exampleSite());
    auto [link, err] = p->Permalink();
    EXPECT_FALSE(err) << err.message();
    EXPECT_EQ(link, c.permalink);
    auto [rel, rel_err] = p->RelPermalink();
    EXPECT_FALSE(rel_err) << rel_err.message();
    EXPECT_EQ(rel, c.rel_permalink);
    EXPECT_EQ(p->TargetPath(), c.target_path);
  }
}

TEST_F(PageURLs, BaseURLWithPathIsKeptInRelPermalink) {
  auto site = exampleSite();
  site->BaseURL = Value::OfString(types::URL(), "http://example.org/blog/");
  auto p = makePage({"post/a.md", "hello"}, site);
  EXPECT_EQ(p->Permalink().first, "http://example.org/blog/post/hello/");
  // Without canonifying, only the scheme and host are removed, so the base path "/blog" stays in
  // front.
  EXPECT_EQ(p->RelPermalink().first, "/blog/post/hello/");
  setCanonify(true);
  // With canonifying, the link is taken relative to the whole base URL and then rooted, so "/blog"
  // is gone. The same page answers differently at once: the remembered link is the absolute one,
  // and this setting is read on every call.
  EXPECT_EQ(p->RelPermalink().first, "/post/hello/");
}

// A permalink asked for again follows every change of what it is made of.
TEST_F(PageURLs, PermalinkFollowsChangesAfterBeingAsked) {
  auto site = exampleSite();
  auto p = makePage({"post/a.md", "hello"}, site);
  // This first call fills the page's memory of its link. Each step below changes one input and
  // asks the same page again, so a missed input would return the previous text.
  EXPECT_EQ(p->Permalink().first, "http://example.org/post/hello/");
  p->URLPath.Slug = "bye";
  EXPECT_EQ(p->Permalink().first, "http://example.org/post/bye/");
  site->BaseURL = Value::OfString(types::URL(), "http://example.org/blog/");
  EXPECT_EQ(p->Permalink().first, "http://example.org/blog/post/bye/");
  // The setting belongs to neither page nor site, yet it is among the compared inputs, so the
  // remembered pretty link no longer matches.
  ombri::Set("UglyURLs", Value::Bool(true));
  EXPECT_EQ(p->Permalink().first, "http://example.org/blog/post/bye.html");
  ombri::Set("UglyURLs", Value::Bool(false));
  p->URLPath.URL = "/elsewhere/";
  EXPECT_EQ(p->Permalink().first, "http://example.org/blog/elsewhere/");
  // Once the section has a pattern, the remembered link is bypassed and the expansion is computed
  // on every call.
  site->Permalinks.Set("post", Value::OfString(PathPatternType(), "/:section/:title/"));
  p->URLPath.URL = "";
  // With the url cleared, the slug "bye" would give exactly this link if the pattern were
  // overlooked. The test asks only that the answer differs from it.
  EXPECT_NE(p->Permalink().first, "http://example.org/blog/post/bye/");
}

// With no site the base URL is empty, so the absolute link has no scheme or host and equals the
// relative one. The output path does not use the base URL at all.
TEST_F(PageURLs, PageWithoutSiteHasRootRelativeLinks) {
  auto p = makePage({"post/a.md"}, vorn::Ref<SiteInfo>());
  EXPECT_EQ(p->Permalink().first, "/post/a/");
  EXPECT_EQ(p->RelPermalink().first, "/post/a/");
  EXPECT_EQ(p->TargetPath(), "post/a.html");
  // Without a base URL nothing can be made relative to it.
  setCanonify(true);
  // Canonifying needs a base to compute against, and the failure is passed on to the caller.
  EXPECT_TRUE(p->RelPermalink().second);
}

TEST_F(PageURLs, URLNamingAHostIsAnError) {
  // A url that starts with two slashes names a host, which would lead the link away from the
  // site's own base.
  auto p = makePage({"post/a.md", "", "//evil.example/x"}, exampleSite());
  auto [link, err] = p->Permalink();
  EXPECT_TRUE(err);
  // On an error the text is empty, so a caller that looks at the text alone gets no half-built
  // link.
  EXPECT_EQ(link, "");
  // Failed links are not remembered, so this call computes the link again and must meet the same
  // error.
  EXPECT_TRUE(p->RelPermalink().second);
}

// A pattern of another section is never expanded for the page.
TEST_F(PageURLs, OtherSectionsPatternIsIgnored) {
  auto site = exampleSite();
  // The pattern holds an unknown token on purpose: were it expanded for this page, the link would
  // fail instead of falling back to the slug.
  site->Permalinks.Set("blog", Value::OfString(PathPatternType(), "/:nosuchtoken/"));
  auto p = makePage({"post/a.md", "hello"}, site);
  EXPECT_EQ(p->Permalink().first, "http://example.org/post/hello/");
}

TEST(PageLayouts, CandidatesForTypeAndLayout) {
  struct Case {
    const char* type;
    const char* layout;
    std::vector<std::string> want;
  };
  // Candidates run from the full type to its first part, then "_default", and then the same list
  // again under "theme/". The type is lower-cased but the layout name is not, hence "Wide". "a//b"
  // splits into "a", an empty part and "b"; joining drops the empty one, so the three prefixes
  // give "a/b", "a" and "a" again. The repeat is kept, which makes four entries and eight with the
  // theme.
  const Case cases[] = {
      {"post",
       "single",
       {"post/single.html", "_default/single.html", "theme/post/single.html",
        "theme/_default/single.html"}},
      {"blog/Tech",
       "summary",
       {"blog/tech/summary.html", "blog/summary.html", "_default/summary.html",
        "theme/blog/tech/summary.html", "theme/blog/summary.html", "theme/_default/summary.html"}},
      {"A/B",
       "single",
       {"a/b/single.html", "a/single.html", "_default/single.html", "theme/a/b/single.html",
        "theme/a/single.html", "theme/_default/single.html"}},
      {"post",
       "Wide",
       {"post/Wide.html", "_default/Wide.html", "theme/post/Wide.html",
        "theme/_default/Wide.html"}},
      {"a//b",
       "li",
       {"a/b/li.html", "a/li.html", "a/li.html", "_default/li.html", "theme/a/b/li.html",
        "theme/a/li.html", "theme/a/li.html", "theme/_default/li.html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.layout);
    // The comparison covers order as well as content, since the order is the result: the more
    // specific layout stands first.
    EXPECT_EQ(layouts(c.type, c.layout), c.want);
  }
}

TEST(PageLayouts, PageCandidates) {
  const std::vector<std::string> wide = {"post/wide.html", "_default/wide.html",
                                         "theme/post/wide.html", "theme/_default/wide.html"};
  const std::vector<std::string> single = {"post/single.html", "_default/single.html",
                                           "theme/post/single.html", "theme/_default/single.html"};
  const std::vector<std::string> list = {"post/list.html", "_default/list.html",
                                         "theme/post/list.html", "theme/_default/list.html"};
  const std::vector<std::string> caller = {"list"};

  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile("post/a.md");
  // With neither a page layout nor an argument, the name is "single".
  EXPECT_EQ(p->layouts(), single);
  // The caller's first entry replaces that default.
  EXPECT_EQ(p->layouts(caller), list);

  p->Layout = "wide";
  // The page's own layout wins over both the default and the caller's choice, so the argument
  // makes no difference here.
  EXPECT_EQ(p->layouts(), wide);
  EXPECT_EQ(p->layouts(caller), wide);

  // The front-matter type wins over the section; no section gives "page".
  auto q = MakeRef<Page>();
  q->Source.File = source::NewFile("a.md");
  EXPECT_EQ(q->layouts()[0], "page/single.html");
  q->contentType = "Gallery/Photo";
  // Only the first candidate is looked at: it holds the whole type, lower-cased and with both
  // parts kept as folders.
  EXPECT_EQ(q->layouts()[0], "gallery/photo/single.html");
}

// ---- section permalink patterns ---------------------------------------------
// These go through Expand of the permalink patterns.

class PagePermalinkPatterns : public PageURLs {
 protected:
  // The pattern is stored under "post", so it takes effect just for specs whose path lies in that
  // folder.
  vorn::Ref<Page> withPattern(const std::string& pattern, const PageSpec& spec) {
    auto site = exampleSite();
    site->Permalinks.Set("post", Value::OfString(PathPatternType(), pattern));
    return makePage(spec, site);
  }
};

TEST_F(PagePermalinkPatterns, ExpansionGivesTheOutputPath) {
  struct Case {
    const char* pattern;
    const char* target_path;
  };
  // Escapes are undone by query rules, so both "%20" and "+" become a space. "index.html" is added
  // after a trailing slash only; "/2015/flat" stays as it is and gets no extension either. In
  // "/100%/" the "%" is followed by a slash, which is no valid escape.
  const Case cases[] = {
      {"/2015/a%20b/", "/2015/a b/index.html"},
      {"/a+b/", "/a b/index.html"},
      {"/2015/flat", "/2015/flat"},
      // Not valid URL escaping: the expansion is used as written.
      {"/100%/", "/100%/index.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The slug alone would give "post/hello.html", so a pattern that was ignored would show at
    // once.
    auto p = withPattern(c.pattern, {"post/a.md", "hello"});
    EXPECT_EQ(p->TargetPath(), c.target_path);
  }
}

TEST_F(PagePermalinkPatterns, ExpansionGivesThePermalink) {
  // The token is replaced by the page's slug, giving "/2015/hello/", which is joined to the base
  // without the pretty or ugly step.
  auto p = withPattern("/2015/:slug/", {"post/a.md", "hello"});
  EXPECT_EQ(p->Permalink().first, "http://example.org/2015/hello/");
  EXPECT_EQ(p->RelPermalink().first, "/2015/hello/");
  // The slug is read, never written back.
  EXPECT_EQ(p->URLPath.Slug, "hello");
}

TEST_F(PagePermalinkPatterns, UnknownTokenFailsPermalinkButNotTargetPath) {
  auto p = withPattern("/:nosuchtoken/", {"post/a.md", "hello"});
  // The two sides treat a failed expansion differently. The links report the error, while the
  // output path drops the pattern and falls back to the slug, so the page still has a place to be
  // written.
  EXPECT_TRUE(p->Permalink().second);
  EXPECT_TRUE(p->RelPermalink().second);
  EXPECT_EQ(p->TargetPath(), "post/hello.html");
}

TEST_F(PagePermalinkPatterns, URLWinsOverPattern) {
  auto p = withPattern("/2015/:slug/", {"post/a.md", "hello", "/about/"});
  // The url is checked before the pattern in both methods. At seven characters "/about/" is long
  // enough to set the output path too.
  EXPECT_EQ(p->Permalink().first, "http://example.org/about/");
  EXPECT_EQ(p->TargetPath(), "/about/index.html");
}

}  // namespace
}  // namespace vorn::vornlib
