// The site record: the worker count, the summary lines, neighbours, the
// content folder check and the site information from the settings.
#include "vornlib/site.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "ombri/ombri.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::LogCapture;

// getWorkerProcs reads VORN_MAXPROCS, and every value in the table that is not a positive number
// falls back to one worker.
TEST(SiteTest, WorkerCountFromTheEnvironment) {
  struct Case {
    const char* value;  // null: unset
    int want;
  };
  // Unset and empty are separate cases: both expect 1, as do text, zero and -3, and only "2" is
  // taken as given.
  const Case cases[] = {{nullptr, 1}, {"", 1}, {"abc", 1}, {"0", 1}, {"-3", 1}, {"2", 2}};
  for (const Case& c : cases) {
    if (c.value) {
      setenv("VORN_MAXPROCS", c.value, 1);
    } else {
      unsetenv("VORN_MAXPROCS");
    }
    EXPECT_EQ(getWorkerProcs(), c.want) << (c.value ? c.value : "unset");
  }
  // The environment belongs to the whole process, so the last case's "2" is removed before other
  // tests run.
  unsetenv("VORN_MAXPROCS");
}

TEST(SiteTest, SummaryLines) {
  // The setting maps singular to plural, and the summary prints the plural. "tag" is set first,
  // yet the categories line is expected first, so the order is not that of insertion.
  ombri::Set("Taxonomies", [] {
    Map m(types::MapStringString());
    m.Set("tag", Value::String("tags"));
    m.Set("category", Value::String("categories"));
    return Value(m);
  }());
  struct Case {
    int64_t drafts, future;
    bool build_drafts, build_future;
    std::vector<std::string> want;
  };
  // With none found the line reads "0 draft content". Otherwise it gives rendered of found: 3
  // drafts with building off is "0 of 3 drafts", and 1 with it on is "1 of 1 draft", without the
  // plural s. "future" has no plural form.
  const Case cases[] = {
      {0, 0, false, false, {"0 draft content", "0 future content"}},
      {3, 1, false, false, {"0 of 3 drafts rendered", "0 of 1 future rendered"}},
      {1, 2, true, true, {"1 of 1 draft rendered", "2 of 2 future rendered"}},
  };
  for (const Case& c : cases) {
    ombri::Set("BuildDrafts", Value::Bool(c.build_drafts));
    ombri::Set("BuildFuture", Value::Bool(c.build_future));
    Site s;
    s.draftCount = c.drafts;
    s.futureCount = c.future;
    Taxonomy tags;
    // One term under "tags" gives "1 tags created", while categories, which have no entry in
    // s.Taxonomies, still get a line with 0.
    tags.Add("go", 0, testing::NewSitePage(s.Info, "a.md", "A"), false);
    s.Taxonomies.Set("tags", tags.ToValue());
    s.Info->addToPaginationPageCount(4);
    // The capture has to exist before Stats() runs, or its lines would go unrecorded.
    LogCapture log;
    s.Stats();
    std::vector<std::string> want = c.want;
    // These four lines do not depend on the draft and future switches, so they are added to each
    // case's own two.
    for (const char* line : {"0 pages created", "4 paginator pages created", "0 categories created",
                             "1 tags created"}) {
      want.push_back(line);
    }
    EXPECT_EQ(log.Lines(), want);
  }
  ombri::Set("BuildDrafts", Value::Bool(false));
  ombri::Set("BuildFuture", Value::Bool(false));
}

// The ends stay empty here, unlike WeightedPages::Prev and Next, which wrap around.
TEST(SiteTest, NeighboursWithoutWrapAround) {
  Site s;
  for (const char* t : {"a", "b", "c"}) s.Pages.push_back(testing::NewSitePage(s.Info, "x.md", t));
  s.setupPrevNext();
  EXPECT_FALSE(s.Pages[0]->Position.Prev);
  EXPECT_EQ(s.Pages[0]->Position.Next.get(), s.Pages[1]);
  EXPECT_EQ(s.Pages[1]->Position.Prev.get(), s.Pages[0]);
  EXPECT_EQ(s.Pages[2]->Position.Prev.get(), s.Pages[1]);
  EXPECT_FALSE(s.Pages[2]->Position.Next);
}

// Gives each test its own directory, named after the process id and the test, so that parallel
// runs do not share one. The content folder is left out on purpose: a test that needs it creates
// it.
class SiteFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vorn-site-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ombri::Set("WorkingDir", Value::String(dir_.string()));
    ombri::Set("ContentDir", Value::String("content"));
    ombri::Set("StaticDir", Value::String("static"));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// The same Site is initialised twice: the first call fails on the missing folder, and the second
// succeeds once it exists.
TEST_F(SiteFolderTest, MissingContentFolder) {
  Site s;
  EXPECT_EQ(s.Initialise().message(),
            "No source directory found, expecting to find it at " + (dir_ / "content").string());
  std::filesystem::create_directories(dir_ / "content");
  EXPECT_FALSE(s.Initialise());
  ASSERT_TRUE(s.Source);
}

TEST_F(SiteFolderTest, SiteInformationFromTheSettings) {
  std::filesystem::create_directories(dir_ / "content");
  ombri::Set("BaseURL", Value::String("http://example.org/blog/"));
  ombri::Set("Title", Value::String("My Site"));
  ombri::Set("RSSUri", Value::String("index.xml"));
  ombri::Set("Permalinks", [] {
    Map m(types::MapStringAny());
    m.Set("post", Value::String("/:year/:title/"));
    return Value(m);
  }());
  Site s;
  ASSERT_FALSE(s.Initialise());
  EXPECT_EQ(s.Info->BaseURL.AsString(), "http://example.org/blog/");
  EXPECT_EQ(s.Info->BaseURL.type(), types::URL());
  EXPECT_EQ(s.Info->Title, "My Site");
  // The feed link is RSSUri joined to the base URL, with a single slash between them.
  EXPECT_EQ(s.Info->RSSLink, "http://example.org/blog/index.xml");
  ASSERT_TRUE(s.Info->Permalinks.Find("post"));
  EXPECT_EQ(s.Info->Permalinks.Get("post").AsString(), "/:year/:title/");
  EXPECT_EQ(s.Info->paginationPageCount(), 0u);
  // The site's own list is what templates see.
  s.Pages.push_back(testing::NewSitePage(s.Info, "a.md", "A"));
  EXPECT_EQ(s.Info->Pages.size(), 1u);
  // Settings outlive the Site, so the permalinks and title are emptied again for later tests.
  ombri::Set("Permalinks", Value(Map(types::MapStringAny())));
  ombri::Set("Title", Value::String(""));
}

}  // namespace
}  // namespace vorn::vornlib
