// The site as templates see it: parameters, content references and the
// URLs of menu entries.
#include "vornlib/site_info.h"

#include <gtest/gtest.h>

#include "ombri/ombri.h"

namespace vorn::vornlib {
namespace {

// Works on a bare SiteInfo without running a build. Its pages have just a source file and a link
// to the site, which is enough to work out their links.
class SiteInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ombri::Set("UglyURLs", Value::Bool(false));
    ombri::Set("CanonifyURLs", Value::Bool(false));
    ombri::Set("DefaultExtension", Value::String("html"));
    site_ = MakeRef<SiteInfo>();
    // The base has a path of its own, so the tests can see whether "/blog" is added to a link or
    // left out.
    site_->BaseURL = Value::OfString(types::URL(), "http://example.org/blog/");
  }
  void TearDown() override {
    // The pages go first, because they are reached through the site's list, which the site's own
    // releaseLinks replaces with an empty one.
    for (size_t i = 0; i < site_->Pages.size(); ++i) site_->Pages[i]->releaseLinks();
    site_->releaseLinks();
  }

  // Pages are listed in the order of the calls, and that order decides which page a bare file name
  // finds.
  vorn::Ref<Page> AddPage(const std::string& path) {
    auto p = MakeRef<Page>();
    p->Source.File = source::NewFile(path);
    p->Site = site_;
    site_->Pages.push_back(p);
    return p;
  }

  vorn::Ref<SiteInfo> site_;
};

TEST_F(SiteInfoTest, GetParamNormalisesByKind) {
  Map& params = site_->Params;
  params.Set("text", Value::String("Some Text"));
  // A narrow integer and a narrow float show that the type is widened while the value stays the
  // same.
  params.Set("small", Value::OfInt(types::Int8(), 7));
  params.Set("ratio", Value::Float32(0.5f));
  params.Set("flag", Value::Bool(true));
  params.Set("tags", Value(List(types::ListOfString(), {Value::String("A")})));
  params.Set("map", Value(Map(types::MapStringAny())));
  // Stored with a capital, so the lower-cased lookup of "Upper" asks for "upper" and finds
  // nothing.
  params.Set("Upper", Value::String("never found"));

  EXPECT_EQ(site_->GetParam("TEXT").AsString(), "Some Text");  // the name is lower-cased, the value not
  EXPECT_EQ(site_->GetParam("small").type(), types::Int());
  EXPECT_EQ(site_->GetParam("small").AsInt(), 7);
  EXPECT_EQ(site_->GetParam("ratio").type(), types::Float64());
  EXPECT_TRUE(site_->GetParam("flag").AsBool());
  EXPECT_EQ(site_->GetParam("tags").type(), types::ListOfString());
  EXPECT_TRUE(site_->GetParam("map").IsAbsent());
  EXPECT_TRUE(site_->GetParam("Upper").IsAbsent());
  EXPECT_TRUE(site_->GetParam("missing").IsAbsent());
}

TEST_F(SiteInfoTest, RefFindsPagesByPathOrNameWithFragments) {
  auto a = AddPage("post/a.md");
  auto b = AddPage("other/a.md");
  auto c = AddPage("c.md");
  // Only this page asks for plain anchors. The other two take the default options, under which the
  // page id is added to an anchor.
  c->Params.Set("scrivane", [] {
    Map m(types::MapStringAny());
    m.Set("plainIDAnchors", Value::Bool(true));
    return Value(m);
  }());

  // A null "from" means that no page makes the call, so only the target can supply an id.
  struct Case {
    const char* ref;
    const Page* from;
    bool relative;
    std::string want;
  };
  // The id is asked from the page and not spelled out, so the table holds whatever form ids take.
  const std::string aid = a->UniqueID();
  const Case cases[] = {
      {"post/a.md", nullptr, false, "http://example.org/blog/post/a/"},
      {"post/a.md", nullptr, true, "/blog/post/a/"},
      {"other/a.md", nullptr, true, "/blog/other/a/"},
      {"a.md", nullptr, true, "/blog/post/a/"},  // the first page of that name in list order
      {"post/a.md#intro", nullptr, true, "/blog/post/a/#intro:" + aid},
      {"#intro", a.get(), true, "#intro:" + aid},
      {"#intro", c.get(), true, "#intro"},
      {"#intro", nullptr, true, "#intro"},
      // The target's options keep its anchors plain; the calling page's id is used then.
      {"c.md#intro", a.get(), true, "/blog/c/#intro:" + aid},
  };
  for (const Case& t : cases) {
    auto [link, err] = site_->refLink(t.ref, t.from, t.relative);
    EXPECT_FALSE(err) << t.ref << ": " << err.message();
    EXPECT_EQ(link, t.want) << t.ref;
  }
  (void)b;

  auto [none, err] = site_->refLink("post/none.md", nullptr, false);
  EXPECT_EQ(none, "");
  // The message ends with a line break, which is part of the comparison.
  EXPECT_EQ(err.message(), "No page found with path or logical name \"post/none.md\".\n");
  // "%zz" is an escape without hex digits, so parsing fails before any page is looked at.
  EXPECT_TRUE(site_->refLink("%zz", nullptr, false).second);  // not a URL
}

TEST_F(SiteInfoTest, MenuEntryURLs) {
  EXPECT_EQ(site_->createNodeMenuEntryURL("http://other.org/x"), "http://other.org/x");
  EXPECT_EQ(site_->createNodeMenuEntryURL("about"), "about");
  EXPECT_EQ(site_->createNodeMenuEntryURL("/About Us/"), "/blog/about-us/");
  // The flag is read on each call, so changing it on the same object is enough. The path is still
  // cleaned up, but "/blog" is no longer put in front.
  site_->canonifyURLs = true;
  EXPECT_EQ(site_->createNodeMenuEntryURL("/About Us/"), "/about-us/");
}

TEST_F(SiteInfoTest, PaginationCounterAddsAtomically) {
  site_->addToPaginationPageCount(3);
  site_->addToPaginationPageCount(4);
  // Each call adds to the count instead of replacing it: 0 + 3 + 4 = 7.
  EXPECT_EQ(site_->paginationPageCount(), 7u);
}

}  // namespace
}  // namespace vorn::vornlib
