// The built-in shortcodes and the registry's built-in templates as they are
// registered; the shortcodes run over a test record of shortcode data. The
// templates that read pages, nodes and the site run over the site model's
// records in the vornlib tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ombri/ombri.h"
#include "platform/url/url.h"
#include "platform/value/record.h"
#include "tpl/shortcode_testing.h"
#include "tpl/tpl.h"

namespace vorn::tpl {
namespace {

using testing::Named;
using testing::Positional;

Value Html(std::string s) { return Value::OfString(types::HTML(), std::move(s)); }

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
  }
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

// A highlighter script on a private search path: it shows its arguments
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

}  // namespace
}  // namespace vorn::tpl
