// The render sequence over sites assembled by hand: layout lookup with the
// theme fallback, content pages, pages that are their own template,
// aliases, list pages with their pagers and feeds, the not-found page, the
// sitemap, and the build plan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ombri/ombri.h"
#include "pelago/fs_testing.h"
#include "pelago/mem_map_fs.h"
#include "tpl/tpl.h"
#include "vornfs/vornfs.h"
#include "vornlib/site.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::LogCapture;

// Builds each site by hand and publishes into memory, so the tests can read the output back
// without touching the disk. The settings and the destination file system are process-wide, so
// SetUp gives every test the same start.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::pair<const char*, Value> settings[] = {
        {"WorkingDir", Value::String("/site")},
        {"PublishDir", Value::String("public")},
        {"BaseURL", Value::String("http://example.org/")},
        {"DefaultExtension", Value::String("html")},
        {"theme", Value::String("")},
        {"UglyURLs", Value::Bool(false)},
        {"CanonifyURLs", Value::Bool(false)},
        {"RelativeURLs", Value::Bool(false)},
        {"DisableRSS", Value::Bool(false)},
        {"DisableSitemap", Value::Bool(false)},
        {"PreserveTaxonomyNames", Value::Bool(false)},
        {"PluralizeListTitles", Value::Bool(true)},
        {"paginate", Value::Int(2)},
        {"paginatePath", Value::String("page")},
        {"RSSUri", Value::String("index.xml")},
        {"Title", Value::String("Site")},
    };
    // With paginate at 2, a list of five pages makes three pagers, which the expectations on list
    // pages rest on.
    for (const auto& [k, v] : settings) ombri::Set(k, v);
    Map taxonomies(types::MapStringString());
    // Maps the singular to the plural; the plural is both the parameter that pages carry and the
    // folder of the lists.
    taxonomies.Set("tag", Value::String("tags"));
    ombri::Set("Taxonomies", Value(taxonomies));
    out_ = std::make_shared<pelago::MemMapFs>();
    vornfs::SetDestinationFS(out_);
    site_.Tmpl = tpl::InitializeT();
    site_.Info->BaseURL = Value::OfString(types::URL(), "http://example.org/");
    site_.Info->Title = "Site";
    site_.Info->Pages = site_.Pages;
  }
  void TearDown() override {
    vornfs::SetDestinationFS(nullptr);
    // These two are the settings that tests of this fixture change, and they would otherwise reach
    // tests that don't use it.
    ombri::Set("theme", Value::String(""));
    ombri::Set("UglyURLs", Value::Bool(false));
  }

  // A failed assertion leaves only this helper, so the test itself goes on without the layout.
  void Layout(const std::string& name, const std::string& text) {
    ASSERT_FALSE(site_.Tmpl->AddTemplate(name, text)) << name;
  }

  // Stores the body as finished content, with no conversion. The list and the caller share the
  // page, so a test can still add aliases, weight or parameters after the call.
  vorn::Ref<Page> AddPage(const std::string& path, const std::string& title,
                          const std::string& body = "<p>body</p>") {
    auto p = testing::NewSitePage(site_.Info, path, title);
    p->renderable = true;
    p->storeContent(body);
    site_.Pages.push_back(p);
    return p;
  }

  // A file that was never written gives "<missing>", which keeps it apart from one written empty.
  std::string Output(const std::string& rel) {
    auto [text, err] = pelago::testing::ReadFile(*out_, "/site/public/" + rel);
    if (err) return "<missing>";
    return text;
  }

  Site site_;
  std::shared_ptr<pelago::MemMapFs> out_;
};

TEST_F(RenderTest, ThemeFallback) {
  const std::vector<std::string> in = {"rss.xml", "_default/rss.xml", "_internal/_default/rss.xml"};
  EXPECT_EQ(site_.appendThemeTemplates(in), in);
  // The name "t" doesn't appear in the candidates: theme layouts are looked up under the fixed
  // prefix "theme/".
  ombri::Set("theme", Value::String("t"));
  EXPECT_EQ(site_.appendThemeTemplates(in),
            (std::vector<std::string>{"rss.xml", "_default/rss.xml", "theme/rss.xml",
                                      "theme/_default/rss.xml", "_internal/_default/rss.xml"}));
}

TEST_F(RenderTest, ContentPagesThroughTheirLayouts) {
  Layout("_default/single.html", "single {{ .Title }}");
  Layout("post/single.html", "post {{ .Title }} {{ .Content }}");
  AddPage("post/a.md", "A");
  AddPage("b.md", "B");
  auto own = AddPage("c.html", "C");
  // Makes the page its own template, so the stored content is executed and neither of the two
  // layouts is used.
  own->renderable = false;
  own->storeContent("own {{ .Title }}");
  ASSERT_FALSE(site_.RenderPages());
  EXPECT_EQ(Output("post/a/index.html"), "post A <p>body</p>");
  EXPECT_EQ(Output("b/index.html"), "single B");
  EXPECT_EQ(Output("c/index.html"), "own C");
}

TEST_F(RenderTest, APageWithoutALayoutIsWrittenEmpty) {
  AddPage("x/d.md", "D");
  LogCapture log;
  ASSERT_FALSE(site_.RenderPages());
  // Empty and not "<missing>": the page is published although no layout was found.
  EXPECT_EQ(Output("x/d/index.html"), "");
  // The first four names come from the page's layouts(), which lists theme names even with no
  // theme set; the fifth is the fallback that RenderPages adds.
  EXPECT_EQ(log.Count("WARN: Unable to locate layout for page x/d.md: [x/single.html "
                      "_default/single.html theme/x/single.html theme/_default/single.html "
                      "_default/single.html]"),
            1)
      << log.All();
}

TEST_F(RenderTest, OwnTemplatesThatDoNotParseAreCollected) {
  Layout("_default/single.html", "ok");
  for (const char* name : {"a.html", "b.html"}) {
    auto p = AddPage(name, name);
    p->renderable = false;
    // The action is never closed, so adding the template fails before anything is rendered.
    p->storeContent("{{ .Title ");
  }
  AddPage("c.md", "C");
  Error err = site_.RenderPages();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message().rfind("Error(s) rendering pages: ", 0), 0u);
  // Two errors, one a line, are joined by a single newline. Their order depends on which task
  // finishes first, so only the prefix and the count are checked.
  EXPECT_EQ(std::count(err.message().begin(), err.message().end(), '\n'), 1);
  EXPECT_EQ(Output("c/index.html"), "ok");
}

TEST_F(RenderTest, AFailingTemplateWhileWatchingIsLoggedOnceAndWritten) {
  // Keeps the failing template from ending the process, so the test can look at what was written.
  site_.RunMode.Watching = true;
  Layout("_default/single.html", "before {{ .Nope }}");
  AddPage("a.md", "A");
  AddPage("b.md", "B");
  LogCapture log;
  ASSERT_FALSE(site_.RenderPages());
  EXPECT_EQ(Output("a/index.html"), "before ");
  // An upper bound, as each of the two pages has a message of its own, while one already logged
  // earlier in this process isn't logged again.
  EXPECT_LE(log.Count("Error while rendering page "), 2);
}

TEST(RenderDeathTest, AFailingTemplateEndsTheRunOutsideWatching) {
  // The statement runs in a child process, so the exit doesn't take the test program with it. The
  // status is 255 because only the low eight bits of -1 are kept.
  EXPECT_EXIT(
      {
        ombri::Set("WorkingDir", Value::String("/site"));
        vornfs::SetDestinationFS(std::make_shared<pelago::MemMapFs>());
        Site s;
        s.Tmpl = tpl::InitializeT();
        (void)s.Tmpl->AddTemplate("_default/single.html", "{{ .Nope }}");
        auto p = testing::NewSitePage(s.Info, "a.md", "A");
        p->renderable = true;
        s.Pages.push_back(p);
        (void)s.RenderPages();
      },
      ::testing::ExitedWithCode(255), "");
}

TEST_F(RenderTest, AliasesRedirectToThePage) {
  auto p = AddPage("post/a.md", "A");
  p->Aliases.push_back(Value::String("old/a/"));
  ASSERT_FALSE(site_.RenderAliases());
  // The redirect must carry the page's full permalink, not a path relative to the alias.
  EXPECT_NE(Output("old/a/index.html").find("http://example.org/post/a/"), std::string::npos);
}

TEST_F(RenderTest, ListPagesPagersFeedsNotFoundAndSitemap) {
  Layout("_default/list.html",
         "{{ .Title }}:{{ range .Paginator.Pages }}{{ .Title }},{{ end }}"
         "{{ with .Paginator.Next }}next={{ .URL }}{{ end }}");
  Layout("404.html", "not found {{ .Title }} {{ len .Data.Pages }}");
  for (int i = 0; i < 5; ++i) {
    auto p = AddPage("post/p" + std::to_string(i) + ".md", "P" + std::to_string(i));
    // The weights fix the order P0 to P4. By the parity of i, "go" gets P0, P2 and P4, and "Web
    // Dev" gets P1 and P3.
    p->Weight = i;
    List tags(types::ListOfString());
    tags.push_back(Value::String(i % 2 ? "Web Dev" : "go"));
    p->Params.Set("tags", Value(tags));
  }
  // Must follow the last page and its parameters, as the sections and taxonomies that the list
  // steps render are gathered from them.
  site_.BuildSiteMeta();

  ASSERT_FALSE(site_.RenderTaxonomiesLists());
  ASSERT_FALSE(site_.RenderSectionLists());
  ASSERT_FALSE(site_.RenderHomePage());
  ASSERT_FALSE(site_.RenderSitemap());

  // Two pages fill one pager exactly, so there is no next link. The term becomes "web-dev" in the
  // path but keeps its spelling in the title.
  EXPECT_EQ(Output("tags/web-dev/index.html"), "Web Dev:P1,P3,");
  // Three pages at two a pager: P0 and P2 here, P4 on page 2.
  EXPECT_EQ(Output("tags/go/index.html"), "Go:P0,P2,next=/tags/go/page/2/");
  EXPECT_EQ(Output("tags/go/page/2/index.html"), "Go:P4,");
  // Page 1 has no list of its own to show; its address must lead to the list's main address.
  EXPECT_NE(Output("tags/go/page/1/index.html").find("http://example.org/tags/go/"),
            std::string::npos);
  EXPECT_NE(Output("tags/go/index.xml").find("<title>Go on Site</title>"), std::string::npos);
  // The section is "post", and PluralizeListTitles makes its title "Posts".
  EXPECT_EQ(Output("post/index.html"), "Posts:P0,P1,next=/post/page/2/");
  EXPECT_EQ(Output("post/page/3/index.html"), "Posts:P4,");
  EXPECT_EQ(Output("post/index.xml").rfind("<?xml version=\"1.0\" encoding=\"utf-8\"", 0), 0u);
  EXPECT_EQ(Output("index.html"), "Site:P0,P1,next=/page/2/");
  EXPECT_EQ(Output("page/2/index.html"), "Site:P2,P3,next=/page/3/");
  EXPECT_NE(Output("index.xml").find("<link>http://example.org/</link>"), std::string::npos);
  // Written as a plain 404.html at the root even with ugly URLs off, and its data holds all five
  // pages.
  EXPECT_EQ(Output("404.html"), "not found 404 Page not found 5");
  const std::string sitemap = Output("sitemap.xml");
  EXPECT_NE(sitemap.find("<loc>http://example.org/post/p0/</loc>"), std::string::npos) << sitemap;
  EXPECT_NE(sitemap.find("<priority>0</priority>"), std::string::npos) << sitemap;
  // Pagers: go 2, web-dev 1, the section 3, the home page 3.
  EXPECT_EQ(site_.Info->paginationPageCount(), 2u + 1u + 3u + 3u);
}

// The ".0" looks like a file extension; if it were cut off, the list would land under "v1".
TEST_F(RenderTest, ASectionNamedWithADotKeepsItsFolder) {
  Layout("_default/list.html", "{{ .Title }}");
  AddPage("v1.0/a.md", "A");
  site_.BuildSiteMeta();
  ASSERT_FALSE(site_.RenderSectionLists());
  EXPECT_EQ(Output("v1.0/index.html"), "V1.0");
  ombri::Set("UglyURLs", Value::Bool(true));
  // A new Site makes its own targets after UglyURLs is switched on. Templates, Info and sections
  // are shared with the first one, so nothing has to be built again.
  Site ugly;
  ugly.Tmpl = site_.Tmpl;
  ugly.Info = site_.Info;
  ugly.Sections = site_.Sections;
  ASSERT_FALSE(ugly.RenderSectionLists());
  EXPECT_EQ(Output("v1.0.html"), "V1.0");
}

TEST_F(RenderTest, ThePlanOfAProcessedSite) {
  auto p = AddPage("post/a.md", "A");
  p->Aliases.push_back(Value::String("old/"));
  std::string plan;
  // Without a page target the plan ends each page early, so the alias isn't listed yet. The
  // missing source only adds the first line and doesn't stop the plan.
  ASSERT_FALSE(site_.ShowPlan(plan));
  EXPECT_EQ(plan,
            "No source files provided.\n"
            "post/a.md (renderer: markdown) (layout: post/single.html, exists: false) (layout: "
            "_default/single.html, exists: false) (layout: theme/post/single.html, exists: false) "
            "(layout: theme/_default/single.html, exists: false)\n"
            " canonical => !no target specified!\n\n");
  // Makes the targets without rendering, so the second plan can show output paths though no file
  // was written.
  site_.initTargetList();
  plan.clear();
  ASSERT_FALSE(site_.ShowPlan(plan));
  EXPECT_NE(plan.find(" canonical => /site/public/post/a/index.html\n old/ => "
                      "/site/public/old/index.html\n\n"),
            std::string::npos)
      << plan;
}

}  // namespace
}  // namespace vorn::vornlib
