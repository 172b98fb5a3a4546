// The built-in shortcodes and templates, executed against small stand-ins
// for the site model's records (site_records_testing.h).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ombri/ombri.h"
#include "platform/url/url.h"
#include "platform/value/record.h"
#include "tpl/log_capture_testing.h"
#include "tpl/site_records_testing.h"
#include "tpl/tpl.h"

namespace vorn::tpl {
namespace {

using testing::LogCapture;
using namespace testing::site;  // the stand-in records

std::string Exec(const std::string& name, const Value& data) {
  std::string out;
  Error err = T()->ExecuteTemplate(out, name, data);
  if (err) return "ERROR: " + err.message();
  return out;
}

size_t Count(const std::string& s, const std::string& sub) {
  size_t n = 0;
  for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + 1)) ++n;
  return n;
}

bool Contains(const std::string& s, const std::string& sub) {
  return s.find(sub) != std::string::npos;
}

class BuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeT();
    ombri::Set("BaseURL", Value::String("http://example.org/"));
    site_ = MakeRef<FakeSite>();
  }
  // Pages point at the site and the site's taxonomies at pages: the cycle
  // is cut so the test leaves nothing behind.
  void TearDown() override { site_->Taxonomies = Value(); }

  Ref<FakeNode> NewPage(const std::string& title) {
    auto p = MakeRef<FakeNode>();
    p->Title = title;
    p->Permalink = "http://example.org/" + title + "/";
    p->site = site_;
    return p;
  }

  Ref<FakeSite> site_;
};

TEST_F(BuiltinsTest, EveryBuiltInIsRegistered) {
  for (const char* n : {"ref", "relref", "highlight", "test", "figure", "speakerdeck", "youtube",
                        "vimeo", "gist", "tweet"}) {
    EXPECT_TRUE(T()->Lookup("_internal/shortcodes/" + std::string(n) + ".html")) << n;
  }
  for (const char* n : {"_default/rss.xml", "_default/sitemap.xml", "pagination.html",
                        "disqus.html", "opengraph.html", "twitter_cards.html", "google_news.html",
                        "schema.html", "google_analytics.html"}) {
    EXPECT_TRUE(T()->Lookup("_internal/" + std::string(n))) << n;
  }
}

TEST_F(BuiltinsTest, SimpleShortcodes) {
  struct Case {
    const char* name;
    Value data;
    const char* want;
  };
  const Case cases[] = {
      {"test", Positional({}), "This is a simple Test"},
      {"speakerdeck", Positional({"abc"}),
       "<script async class=\"speakerdeck-embed\" data-id=\"abc\" data-ratio=\"1.33333333333333\" "
       "src=\"//speakerdeck.com/assets/embed.js\"></script>"},
      {"gist", Positional({"user", "123"}),
       "<script src=\"//gist.github.com/user/123.js\"></script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exec("_internal/shortcodes/" + std::string(c.name) + ".html", c.data), c.want);
  }
}

// A stand-in highlighter on a private search path: it shows its arguments
// and the code it was given.
class HighlightTest : public BuiltinsTest {
 protected:
  void SetUp() override {
    BuiltinsTest::SetUp();
    char pattern[] = "/tmp/vorn-tpl-highlight-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/bin");
    std::string prog = dir_ + "/bin/pygmentize";
    std::ofstream(prog)
        << "#!/bin/sh\necho \"[$*]\"\nwhile read -r line; do echo \"$line\"; done\n";
    chmod(prog.c_str(), 0755);
    const char* path = getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", (dir_ + "/bin").c_str(), 1);
    ombri::Set("CacheDir", Value::String(dir_ + "/"));
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, saved_path_;
};

TEST_F(HighlightTest, TheShortcodePassesItsOptionsOnlyWithTwoParameters) {
  std::string two = Exec("_internal/shortcodes/highlight.html",
                         Positional({"go", "linenos=table"}, "a &lt; b\n"));
  EXPECT_TRUE(Contains(two, "-lgo -fhtml -O")) << two;
  EXPECT_TRUE(Contains(two, "linenos=table")) << two;
  EXPECT_TRUE(Contains(two, "a < b")) << two;  // decoded before highlighting

  std::string three =
      Exec("_internal/shortcodes/highlight.html", Positional({"go", "linenos=table", "x"}, "x\n"));
  EXPECT_TRUE(Contains(three, "-lgo -fhtml -O")) << three;
  EXPECT_FALSE(Contains(three, "linenos")) << three;
}

TEST_F(HighlightTest, TheFunctionTakesAnyTextKind) {
  Map d(types::MapStringAny());
  d.Set("code", Html("if a &amp;&amp; b\n"));
  d.Set("number", Value::Int(3));
  std::string out;
  ASSERT_FALSE(T()->AddTemplate(
      "h.html", "{{ highlight .code \"sh\" \"\" }}|{{ highlight .number \"sh\" \"\" }}"));
  ASSERT_FALSE(T()->ExecuteTemplate(out, "h.html", Value(d)));
  EXPECT_TRUE(Contains(out, "if a && b")) << out;
  EXPECT_TRUE(Contains(out, "-lsh -fhtml")) << out;
  EXPECT_EQ(Count(out, "-lsh"), 2u) << out;
}

TEST_F(BuiltinsTest, RefShortcodes) {
  class Linked : public Object {
   public:
    Result<std::string> RefLink(std::string r) const {
      return {"http://example.org/" + r, Error()};
    }
    Result<std::string> RelRefLink(std::string r) const { return {"/" + r, Error()}; }
    static const Type* RecordType() {
      static const Type* t = RecordBuilder<Linked>("vornlib.Page")
                                 .Method("Ref", &Linked::RefLink)
                                 .Method("RelRef", &Linked::RelRefLink)
                                 .Build();
      return t;
    }
  };
  Value sc = Positional({"about.md"});
  sc.As<FakeShortcode>()->Page = RecordPtr(MakeRef<Linked>());
  EXPECT_EQ(Exec("_internal/shortcodes/ref.html", sc), "http://example.org/about.md");
  EXPECT_EQ(Exec("_internal/shortcodes/relref.html", sc), "/about.md");
}

TEST_F(BuiltinsTest, VideoShortcodes) {
  const std::string box =
      "style=\"position: relative; padding-bottom: 56.25%; padding-top: 30px; height: 0; overflow: "
      "hidden;\"";
  const std::string frame =
      "style=\"position: absolute; top: 0; left: 0; width: 100%; height: 100%;\"";
  struct Case {
    const char* name;
    Value data;
    bool class_box;
    bool frame_style;
  };
  const Case cases[] = {
      {"one positional", Positional({"vid"}), false, true},
      {"two positional", Positional({"vid", "wide"}), true, false},
      {"three positional", Positional({"vid", "wide", "x"}), false, false},
      {"named with class", Named({{"id", "vid"}, {"class", "wide"}}), true, false},
      {"named without class", Named({{"id", "vid"}}), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string yt = Exec("_internal/shortcodes/youtube.html", c.data);
    EXPECT_TRUE(Contains(yt, "<iframe src=\"//www.youtube.com/embed/vid\"")) << yt;
    EXPECT_EQ(Contains(yt, "<div class=\"wide\">"), c.class_box) << yt;
    EXPECT_EQ(Contains(yt, "<div " + box + ">"), !c.class_box) << yt;
    EXPECT_EQ(Contains(yt, frame), c.frame_style) << yt;
    EXPECT_TRUE(Contains(yt, "allowfullscreen frameborder=\"0\"></iframe>")) << yt;

    std::string vimeo = Exec("_internal/shortcodes/vimeo.html", c.data);
    EXPECT_TRUE(Contains(vimeo, "<iframe src=\"//player.vimeo.com/video/vid\"")) << vimeo;
    EXPECT_EQ(Contains(vimeo, frame), c.frame_style) << vimeo;
    EXPECT_TRUE(Contains(vimeo, "webkitallowfullscreen mozallowfullscreen allowfullscreen>"))
        << vimeo;
  }
}

TEST_F(BuiltinsTest, Figure) {
  std::string all = Exec("_internal/shortcodes/figure.html", Named({{"class", "c"},
                                                                    {"link", "/big.png"},
                                                                    {"src", "/small.png"},
                                                                    {"alt", "A"},
                                                                    {"caption", "Cap"},
                                                                    {"width", "300"},
                                                                    {"title", "T"},
                                                                    {"attr", "by me"},
                                                                    {"attrlink", "/me"}}));
  EXPECT_TRUE(Contains(all, "<figure class=\"c\">")) << all;
  EXPECT_TRUE(Contains(all, "<a href=\"/big.png\">")) << all;
  EXPECT_TRUE(Contains(all, "<img src=\"/small.png\" alt=\"A\" width=\"300\" />")) << all;
  EXPECT_TRUE(Contains(all, "<h4>T</h4>")) << all;
  EXPECT_TRUE(Contains(all, "<p>Cap <a href=\"/me\">by me</a></p>")) << all;

  std::string bare = Exec("_internal/shortcodes/figure.html", Named({{"src", "/x.png"}}));
  EXPECT_EQ(bare, "<figure>\n  <img src=\"/x.png\" />\n</figure>");

  std::string captioned =
      Exec("_internal/shortcodes/figure.html", Named({{"src", "/x.png"}, {"caption", "Cap"}}));
  EXPECT_TRUE(Contains(captioned, "alt=\"Cap\"")) << captioned;
  EXPECT_TRUE(Contains(captioned, "<figcaption>")) << captioned;
  EXPECT_FALSE(Contains(captioned, "<h4>")) << captioned;
  EXPECT_TRUE(Contains(captioned, "<p>Cap</p>")) << captioned;
}

TEST_F(BuiltinsTest, ShortcodeWithTheWrongFormOfParameters) {
  std::string out = Exec("_internal/shortcodes/gist.html", Named({{"a", "b"}}));
  EXPECT_EQ(out.rfind("ERROR: template: _internal/shortcodes/gist.html:1:", 0), 0u) << out;
}

TEST_F(BuiltinsTest, TweetReadsTheOEmbedAnswer) {
  namespace fs = std::filesystem;
  fs::path cache = fs::temp_directory_path() / "vorn-tpl-tweet-cache";
  fs::create_directories(cache);
  ombri::Set("CacheDir", Value::String(cache.string() + "/"));
  ombri::Set("IgnoreCache", Value::Bool(false));
  std::string address = "https://api.twitter.com/1/statuses/oembed.json?id=123";
  std::ofstream(cache / url::QueryEscape(address)) << R"({"html": "<blockquote>hi</blockquote>"})";
  EXPECT_EQ(Exec("_internal/shortcodes/tweet.html", Positional({"123"})),
            "<blockquote>hi</blockquote>");
  fs::remove_all(cache);
}

class FeedTest : public BuiltinsTest {
 protected:
  // A list node with n pages.
  Ref<FakeNode> ListNode(int n) {
    auto node = NewPage("Posts");
    node->page = false;
    node->URL = "/posts/index.xml";
    node->Date = Time::Date(2015, 11, 8, 10, 20, 30, 0, Location::Fixed("", 3600));
    List pages(PagesType());
    for (int i = 0; i < n; ++i) {
      auto p = NewPage("p" + std::to_string(i));
      p->Date = Time::Date(2015, 1, 1 + i, 0, 0, 0, 0, nullptr);
      p->Content = Html("<p>x & y</p>");
      pages.push_back(RecordPtr(p));
    }
    node->Data.AsMap().Set("Pages", Value(pages));
    return node;
  }
};

TEST_F(FeedTest, RSS) {
  site_->Author.AsMap().Set("email", Value::String("me@example.org"));
  site_->LanguageCode = "en-us";
  site_->Copyright = "(c) me";
  std::string rss = Exec("_internal/_default/rss.xml", RecordPtr(ListNode(20)));
  EXPECT_EQ(Count(rss, "<item>"), 15u) << rss;
  EXPECT_TRUE(Contains(rss, "<title>Posts on Site</title>")) << rss;
  EXPECT_TRUE(Contains(rss, "<description>Recent content in Posts on Site</description>")) << rss;
  EXPECT_TRUE(Contains(rss, "<generator>Vorn -- https://vorn.dev/</generator>")) << rss;
  EXPECT_TRUE(Contains(rss, "<language>en-us</language>")) << rss;
  EXPECT_TRUE(Contains(rss, "<managingEditor>me@example.org</managingEditor>")) << rss;
  EXPECT_TRUE(Contains(rss, "<webMaster>me@example.org</webMaster>")) << rss;
  EXPECT_TRUE(Contains(rss, "<copyright>(c) me</copyright>")) << rss;
  EXPECT_TRUE(Contains(rss, "<lastBuildDate>Sun, 08 Nov 2015 10:20:30 +0100</lastBuildDate>"))
      << rss;
  EXPECT_TRUE(Contains(
      rss, "<atom:link href=\"/posts/index.xml\" rel=\"self\" type=\"application/rss+xml\" />"))
      << rss;
  EXPECT_TRUE(Contains(rss, "<pubDate>Fri, 02 Jan 2015 00:00:00 +0000</pubDate>")) << rss;
  EXPECT_TRUE(Contains(rss, "<guid>http://example.org/p1/</guid>")) << rss;
  EXPECT_TRUE(Contains(rss, "<author>me@example.org</author>")) << rss;
  EXPECT_TRUE(Contains(rss, "<description>&lt;p&gt;x &amp; y&lt;/p&gt;</description>")) << rss;
  EXPECT_FALSE(Contains(rss, "p15")) << rss;

  site_->Author.AsMap().Set("name", Value::String("Me"));
  rss = Exec("_internal/_default/rss.xml", RecordPtr(ListNode(1)));
  EXPECT_TRUE(Contains(rss, "<managingEditor>me@example.org (Me)</managingEditor>")) << rss;
  EXPECT_TRUE(Contains(rss, "<author>me@example.org (Me)</author>")) << rss;
}

TEST_F(FeedTest, RSSWithoutTitleAuthorOrDate) {
  auto node = ListNode(1);
  node->Title = "";
  node->Date = Time();
  std::string rss = Exec("_internal/_default/rss.xml", RecordPtr(node));
  EXPECT_TRUE(Contains(rss, "<title>Site</title>")) << rss;
  EXPECT_TRUE(Contains(rss, "<description>Recent content on Site</description>")) << rss;
  for (const char* absent : {"<managingEditor>", "<webMaster>", "<author>", "<language>",
                             "<copyright>", "<lastBuildDate>"}) {
    EXPECT_FALSE(Contains(rss, absent)) << absent;
  }
}

TEST_F(FeedTest, Sitemap) {
  auto node = ListNode(3);
  List pages = node->Data.AsMap().Get("Pages").AsList();
  auto* p0 = pages[0].As<FakeNode>();
  p0->Lastmod = Time::Date(2015, 3, 4, 5, 6, 7, 0, Location::Fixed("", -5 * 3600));
  p0->sitemap->ChangeFreq = "weekly";
  p0->sitemap->Priority = 0.5;
  pages[1].As<FakeNode>()->sitemap->Priority = 0;
  std::string sm = Exec("_internal/_default/sitemap.xml", RecordPtr(node));
  EXPECT_EQ(Count(sm, "<url>"), 3u) << sm;
  EXPECT_TRUE(Contains(sm, "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">")) << sm;
  EXPECT_TRUE(Contains(sm, "<loc>http://example.org/p0/</loc>")) << sm;
  EXPECT_TRUE(Contains(sm, "<lastmod>2015-03-04T05:06:07-05:00</lastmod>")) << sm;
  EXPECT_EQ(Count(sm, "<lastmod>"), 1u) << sm;
  EXPECT_TRUE(Contains(sm, "<changefreq>weekly</changefreq>")) << sm;
  EXPECT_TRUE(Contains(sm, "<priority>0.5</priority>")) << sm;
  EXPECT_TRUE(Contains(sm, "<priority>0</priority>")) << sm;
  EXPECT_EQ(Count(sm, "<priority>"), 2u) << sm;  // -1 writes none
}

class PaginationTest : public BuiltinsTest {
 protected:
  Value NodeWithPagers(int total, int current) {
    for (int i = 1; i <= total; ++i) {
      auto p = MakeRef<FakePager>();
      p->Number = i;
      p->all = &all_;
      keep_.push_back(p);
      all_.push_back(p.get());
    }
    auto node = NewPage("list");
    node->paginator = RecordPtr(keep_[static_cast<size_t>(current - 1)]);
    return RecordPtr(node);
  }
  std::vector<FakePager*> all_;
  std::vector<Ref<FakePager>> keep_;
};

TEST_F(PaginationTest, NothingForOnePager) {
  EXPECT_EQ(Exec("_internal/pagination.html", NodeWithPagers(1, 1)), "");
}

TEST_F(PaginationTest, ThreePagers) {
  std::string out = Exec("_internal/pagination.html", NodeWithPagers(3, 2));
  EXPECT_TRUE(Contains(out, "<ul class=\"pagination\">")) << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/page/1/\" aria-label=\"First\"><span "
                       "aria-hidden=\"true\">&laquo;</span></a></li>"))
      << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/page/1/\" aria-label=\"Previous\"><span "
                       "aria-hidden=\"true\">&lsaquo;</span></a></li>"))
      << out;
  EXPECT_TRUE(Contains(out, "<li><a href=\"/page/1/\">1</a></li>")) << out;
  EXPECT_TRUE(Contains(out, "<li class=\"active\"><a href=\"/page/2/\">2</a></li>")) << out;
  EXPECT_EQ(Count(out, "active"), 1u) << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/page/3/\" aria-label=\"Next\"><span "
                       "aria-hidden=\"true\">&rsaquo;</span></a></li>"))
      << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/page/3/\" aria-label=\"Last\"><span "
                       "aria-hidden=\"true\">&raquo;</span></a></li>"))
      << out;
}

TEST_F(PaginationTest, FirstPagerHasNoPrevious) {
  std::string out = Exec("_internal/pagination.html", NodeWithPagers(2, 1));
  EXPECT_TRUE(Contains(out, "<li class=\"disabled\"><a href=\"\" aria-label=\"Previous\">")) << out;
  EXPECT_TRUE(Contains(out, "<li><a href=\"/page/2/\" aria-label=\"Next\">")) << out;
}

class HeadTest : public BuiltinsTest {
 protected:
  Ref<FakeNode> RichPage() {
    auto p = NewPage("post");
    p->Summary = Html("the summary");
    p->Section = "blog";
    p->WordCount = 42;
    p->Date = Time::Date(2015, 11, 8, 10, 20, 30, 0, Location::Fixed("CET", 3600));
    p->PublishDate = Time::Date(2015, 11, 7, 9, 0, 0, 0, Location::Fixed("CET", 3600));
    Map params = p->Params.AsMap();
    params.Set("images",
               AnyList({"/1.png", "/2.png", "/3.png", "/4.png", "/5.png", "/6.png", "/7.png"}));
    params.Set("videos", AnyList({"/a.mp4", "http://v.example.org/b.mp4"}));
    params.Set("tags", AnyList({"t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
    params.Set("audio", Value::String("/a.mp3"));
    params.Set("locale", Value::String("en_US"));
    params.Set("series", AnyList({"s", "absent"}));
    params.Set("news_keywords",
               AnyList({"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11"}));
    return p;
  }
};

TEST_F(HeadTest, OpenGraphOfAPage) {
  site_->Params.AsMap().Set("title", Value::String("My Site"));
  site_->Social = TextMap({{"facebook", "site.fb"}, {"facebook_admin", "admin1"}});
  auto author = MakeRef<FakeAuthor>();
  author->Social = TextMap({{"facebook", "author.fb"}});
  site_->Authors.AsMap().Set("me", RecordPtr(author));
  auto page = RichPage();
  // The series "s" holds this page and two others.
  List series_pages(WeightedPagesType());
  series_pages.push_back(RecordPtr(page));
  series_pages.push_back(RecordPtr(NewPage("other1")));
  series_pages.push_back(RecordPtr(NewPage("other2")));
  Map series(TaxonomyType());
  series.Set("s", Value(series_pages));
  site_->Taxonomies.AsMap().Set("series", Value(series));

  std::string og = Exec("_internal/opengraph.html", RecordPtr(page));
  EXPECT_TRUE(Contains(og, "<meta property=\"og:title\" content=\"post\" />")) << og;
  EXPECT_TRUE(Contains(og, "<meta property=\"og:description\" content=\"the summary\" />")) << og;
  EXPECT_TRUE(Contains(og, "<meta property=\"og:type\" content=\"article\" />")) << og;
  EXPECT_TRUE(Contains(og, "<meta property=\"og:url\" content=\"http://example.org/post/\" />"))
      << og;
  EXPECT_EQ(Count(og, "og:image"), 6u) << og;
  EXPECT_TRUE(Contains(og, "<meta property=\"og:image\" content=\"http://example.org/1.png\" />"))
      << og;
  // The escaper writes the "+" of an attribute value as a character reference.
  EXPECT_TRUE(Contains(og, "og:updated_time\" content=\"2015-11-08T10:20:30&#43;01:00\"")) << og;
  EXPECT_TRUE(Contains(og, "og:audio\" content=\"/a.mp3\"")) << og;
  EXPECT_TRUE(Contains(og, "og:locale\" content=\"en_US\"")) << og;
  EXPECT_TRUE(Contains(og, "og:site_name\" content=\"My Site\"")) << og;
  EXPECT_EQ(Count(og, "og:video"), 2u) << og;
  EXPECT_TRUE(Contains(og, "og:video\" content=\"http://v.example.org/b.mp4\"")) << og;
  EXPECT_EQ(Count(og, "og:see_also"), 2u) << og;
  EXPECT_TRUE(Contains(og, "og:see_also\" content=\"http://example.org/other1/\"")) << og;
  EXPECT_TRUE(Contains(og, "article:author\" content=\"https://www.facebook.com/author.fb\""))
      << og;
  EXPECT_TRUE(Contains(og, "article:publisher\" content=\"https://www.facebook.com/site.fb\""))
      << og;
  EXPECT_TRUE(
      Contains(og, "article:published_time\" content=\"2015-11-07 09:00:00 &#43;0100 CET\""))
      << og;
  EXPECT_TRUE(Contains(og, "article:modified_time\" content=\"2015-11-08 10:20:30 &#43;0100 CET\""))
      << og;
  EXPECT_TRUE(Contains(og, "article:section\" content=\"blog\"")) << og;
  EXPECT_EQ(Count(og, "article:tag"), 6u) << og;
  EXPECT_TRUE(Contains(og, "fb:admins\" content=\"admin1\"")) << og;
}

TEST_F(HeadTest, OpenGraphOfANode) {
  site_->Params.AsMap().Set("description", Value::String("About the site"));
  auto node = NewPage("home");
  node->page = false;
  std::string og = Exec("_internal/opengraph.html", RecordPtr(node));
  EXPECT_TRUE(Contains(og, "og:description\" content=\"About the site\"")) << og;
  EXPECT_TRUE(Contains(og, "og:type\" content=\"website\"")) << og;
  EXPECT_FALSE(Contains(og, "article:")) << og;
  EXPECT_FALSE(Contains(og, "og:updated_time")) << og;  // the zero date
  node->Description = "Own description";
  og = Exec("_internal/opengraph.html", RecordPtr(node));
  EXPECT_TRUE(Contains(og, "og:description\" content=\"Own description\"")) << og;
}

TEST_F(HeadTest, TwitterCards) {
  site_->Social = TextMap({{"twitter", "site"}, {"twitter_domain", "example.org"}});
  auto author = MakeRef<FakeAuthor>();
  author->Social = TextMap({{"twitter", "writer"}});
  site_->Authors.AsMap().Set("me", RecordPtr(author));
  std::string tc = Exec("_internal/twitter_cards.html", RecordPtr(RichPage()));
  EXPECT_TRUE(Contains(tc, "twitter:card\" content=\"summary_large_image\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:image:src\" content=\"http://example.org/1.png\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:title\" content=\"post\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:description\" content=\"the summary\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:site\" content=\"@site\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:domain\" content=\"example.org\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:creator\" content=\"@writer\"")) << tc;

  std::string plain = Exec("_internal/twitter_cards.html", RecordPtr(NewPage("p")));
  EXPECT_TRUE(Contains(plain, "twitter:card\" content=\"summary\"")) << plain;
  EXPECT_FALSE(Contains(plain, "twitter:image")) << plain;

  auto node = NewPage("n");
  node->page = false;
  EXPECT_EQ(Exec("_internal/twitter_cards.html", RecordPtr(node)), "");
}

TEST_F(HeadTest, GoogleNewsAndSchema) {
  std::string news = Exec("_internal/google_news.html", RecordPtr(RichPage()));
  EXPECT_TRUE(
      Contains(news, "<meta name=\"news_keywords\" content=\"k1,k2,k3,k4,k5,k6,k7,k8,k9,k10\" />"))
      << news;
  EXPECT_EQ(Exec("_internal/google_news.html", RecordPtr(NewPage("p"))), "");

  site_->Social = TextMap({{"GooglePlus", "https://plus.example.org/me"}});
  Map tags(TaxonomyType());
  tags.Set("zeta", Value(List(WeightedPagesType())));
  tags.Set("alpha", Value(List(WeightedPagesType())));
  Map cats(TaxonomyType());
  cats.Set("news", Value(List(WeightedPagesType())));
  site_->Taxonomies.AsMap().Set("tags", Value(tags));
  site_->Taxonomies.AsMap().Set("categories", Value(cats));
  std::string schema = Exec("_internal/schema.html", RecordPtr(RichPage()));
  EXPECT_TRUE(Contains(schema, "<link rel=\"publisher\" href=\"https://plus.example.org/me\" />"))
      << schema;
  EXPECT_TRUE(Contains(schema, "itemprop=\"name\" content=\"post\"")) << schema;
  EXPECT_TRUE(Contains(schema, "itemprop=\"description\" content=\"the summary\"")) << schema;
  EXPECT_TRUE(
      Contains(schema, "itemprop=\"datePublished\" content=\"2015-11-07T09:00:00&#43;01:00\""))
      << schema;
  EXPECT_TRUE(
      Contains(schema, "itemprop=\"dateModified\" content=\"2015-11-08T10:20:30&#43;01:00\""))
      << schema;
  EXPECT_TRUE(Contains(schema, "itemprop=\"wordCount\" content=\"42\"")) << schema;
  EXPECT_EQ(Count(schema, "itemprop=\"image\""), 6u) << schema;
  EXPECT_TRUE(Contains(schema, "itemprop=\"keywords\" content=\"news,alpha,zeta,\"")) << schema;
}

TEST_F(HeadTest, DisqusAndAnalytics) {
  auto page = NewPage("p");
  EXPECT_EQ(Exec("_internal/disqus.html", RecordPtr(page)), "");
  EXPECT_EQ(Exec("_internal/google_analytics.html", RecordPtr(page)), "");

  site_->DisqusShortname = "short";
  site_->GoogleAnalytics = "UA-1";
  std::string d = Exec("_internal/disqus.html", RecordPtr(page));
  EXPECT_TRUE(Contains(d, "<div id=\"disqus_thread\"></div>")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_shortname = 'short';")) << d;
  // Values in script strings are escaped for them.
  EXPECT_TRUE(Contains(d, "var disqus_identifier = 'http:\\/\\/example.org\\/p\\/';")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_title = 'p';")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_url = 'http:\\/\\/example.org\\/p\\/';")) << d;
  EXPECT_TRUE(Contains(d, "'.disqus.com/embed.js'")) << d;

  page->Params.AsMap().Set("disqus_identifier", Value::String("id-1"));
  page->Params.AsMap().Set("disqus_title", Value::String("Own"));
  page->Params.AsMap().Set("disqus_url", Value::String("http://x.org/?a=1&b=2"));
  d = Exec("_internal/disqus.html", RecordPtr(page));
  EXPECT_TRUE(Contains(d, "var disqus_identifier = 'id-1';")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_title = 'Own';")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_url = 'http:\\/\\/x.org\\/?a=1\\x26amp;b=2';")) << d;

  std::string ga = Exec("_internal/google_analytics.html", RecordPtr(page));
  EXPECT_TRUE(Contains(ga, "ga('create', 'UA-1', 'auto');")) << ga;
  EXPECT_TRUE(Contains(ga, "ga('send', 'pageview');")) << ga;
  EXPECT_TRUE(Contains(ga, "'//www.google-analytics.com/analytics.js','ga'")) << ga;
}

}  // namespace
}  // namespace vorn::tpl
