// The built-in shortcodes and the registry's built-in templates as they are
// registered, and the highlight function. The shortcodes themselves and the
// templates that read pages, nodes and the site run inside real pages in the
// vornlib tests.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ombri/ombri.h"
#include "tpl/tpl.h"

namespace vorn::tpl {
namespace {

Value Html(std::string s) { return Value::OfString(types::HTML(), std::move(s)); }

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

}  // namespace
}  // namespace vorn::tpl
