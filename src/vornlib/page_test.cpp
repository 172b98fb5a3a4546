// The page and node records as templates see them: every member by name,
// the simple members, and errors that stop a template.
#include "vornlib/page.h"

#include <gtest/gtest.h>

#include "ombri/ombri.h"
#include "tpl/tpl.h"
#include "vornlib/pagination.h"
#include "vornlib/scratch.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {
namespace {

// Runs a template text through a fresh registry; the output, or "ERROR: "
// and the message.
std::string RunText(const std::string& text, const Value& data) {
  // Each call builds its own registry, so the fixed name "t.html" can be used again and no
  // template from an earlier call is left over. A text that fails to parse gets the prefix "PARSE
  // ERROR: ", so a case that expects "ERROR: " can't be met by a mere syntax mistake.
  auto registry = tpl::InitializeT();
  if (Error err = registry->AddTemplate("t.html", text)) return "PARSE ERROR: " + err.message();
  std::string out;
  // On failure the message replaces whatever was already written to the output, so a test sees
  // either the full text or the error, never a mix.
  if (Error err = registry->ExecuteTemplate(out, "t.html", data)) return "ERROR: " + err.message();
  return out;
}

// Gives each test a fresh site with two parameters and a way to add pages to it. Pages made here
// are linked to the site in both directions, which is why the fixture needs its own teardown.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The setting lives outside the fixture, so it is set before every test; a page with an empty
    // extension field falls back to it.
    ombri::Set("DefaultExtension", Value::String("html"));
    site_ = MakeRef<SiteInfo>();
    site_->BaseURL = Value::OfString(types::URL(), "http://example.org/");
    // The two keys differ only in letter case and hold different values, so a lookup that folded
    // case would give a visibly wrong answer.
    site_->Params.Set("foo", Value::String("site foo"));
    site_->Params.Set("Foo", Value::String("site Foo"));
  }
  // The site holds its pages and each page holds the site. Dropping the site reference alone would
  // leave that cycle standing, so the links are cut first.
  void TearDown() override { site_->releaseLinks(); }

  // Links the new page both ways: the page can read the site's parameters, and the site lists the
  // page. The returned reference is thus not the only owner; the site keeps the page until its
  // links are released.
  vorn::Ref<Page> MakePage(const std::string& path, const std::string& title) {
    auto p = MakeRef<Page>();
    p->Source.File = source::NewFile(path);
    p->Title = title;
    p->Site = site_;
    site_->Pages.push_back(p);
    return p;
  }

  vorn::Ref<SiteInfo> site_;
};

// Looks names up on the record types alone, with no page and no template run, so a missing member
// shows up as its own name rather than as a failed template somewhere else.
TEST_F(PageTest, EveryMemberIsReachableByName) {
  const Type* page = types::PointerTo(Page::RecordType());
  for (const char* name :
       {// own fields
        "Params", "Content", "Summary", "Aliases", "Status", "Images", "Videos", "TableOfContents",
        "Truncated", "Draft", "PublishDate", "Tmpl", "Markup", "Layout",
        // embedded records and their fields
        "PageMeta", "WordCount", "FuzzyWordCount", "ReadingTime", "Weight", "Source",
        "Frontmatter", "File", "Position", "Prev", "Next", "PrevInSection", "NextInSection", "Node",
        "RSSLink", "Site", "Data", "Title", "Description", "Keywords", "Date", "Lastmod", "Sitemap",
        "URLPath", "URL", "Slug", "IsHome",
        // methods of the page, the source file and the node
        "IsNode", "IsPage", "Param", "Authors", "Author", "UniqueID", "Section", "Type",
        "Extension", "LinkTitle", "IsRenderable", "RawContent", "FullFilePath", "Ref", "RelRef",
        "GetParam", "IsDraft", "IsFuture", "ShouldBuild", "Permalink", "RelPermalink",
        "TargetPath", "Plain", "PlainWords", "Render", "Menus", "HasMenuCurrent", "IsMenuCurrent",
        "Paginator", "Paginate", "BaseFileName", "Bytes", "Dir", "Ext", "LogicalName", "Path",
        "String", "Contents", "Now", "Vorn", "RSSlink", "Scratch"}) {
    EXPECT_TRUE(page->Lookup(name)) << name;
  }
  // A page's own members come before those of the records it embeds.
  EXPECT_TRUE(page->Lookup("Permalink").method);  // not the URLPath field
  // The source file has a Section as well. The lookup must give the page's method, and an empty
  // via says it was found on the page itself and not reached through an embedded record.
  EXPECT_TRUE(page->Lookup("Section").method);
  EXPECT_TRUE(page->Lookup("Section").via.empty());
  EXPECT_TRUE(page->Lookup("Params").via.empty());
  EXPECT_EQ(page->Lookup("Content").field->type, types::HTML());  // not the source bytes
  EXPECT_TRUE(page->Lookup("Extension").via.empty());  // the output extension, not the file's

  // The node is checked on its own because it can be handed to templates without a page around it;
  // its names must not depend on the page's members.
  const Type* node = types::PointerTo(Node::RecordType());
  for (const char* name : {"RSSLink", "Site", "Data", "Title", "Description", "Keywords", "Params",
                           "Date", "Lastmod", "Sitemap", "URLPath", "URL", "Permalink", "Slug",
                           "Section", "IsHome", "Now", "Param", "Vorn", "RSSlink", "IsNode",
                           "IsPage", "Ref", "RelRef", "Scratch", "Paginator", "Paginate",
                           "HasMenuCurrent", "IsMenuCurrent"}) {
    EXPECT_TRUE(node->Lookup(name)) << name;
  }
  const Type* site = types::PointerTo(SiteInfo::RecordType());
  for (const char* name : {"BaseURL", "Taxonomies", "Authors", "Social", "Sections", "Pages",
                           "Files", "Menus", "Vorn", "Title", "RSSLink", "Author", "LanguageCode",
                           "DisqusShortname", "GoogleAnalytics", "Copyright", "LastChange",
                           "Permalinks", "Params", "BuildDrafts", "Data", "GetParam", "Ref",
                           "RelRef"}) {
    EXPECT_TRUE(site->Lookup(name)) << name;
  }
}

// Uses two contrasting pages: p takes its type, extension and link title from its path, title and
// settings, while top overrides all three. Running the same member on both shows the fallback and
// the override.
TEST_F(PageTest, SimpleMembersThroughTemplates) {
  // The path has a folder, a space and capitals so that its parts can be told apart: section
  // "post", folder "post/", base name "My First", extension "md". None of them is lower-cased or
  // escaped.
  auto p = MakePage("post/My First.md", "Hello");
  p->Params.Set("foo", Value::String("page foo"));
  auto top = MakePage("about.md", "About");
  // These are the stored fields behind the LinkTitle, Extension and Type methods. Left empty, as
  // on p, they make the methods fall back.
  top->linkTitle = "About us";
  top->extension = "xml";
  top->contentType = "special";

  struct Case {
    const char* name;
    vorn::Ref<Page> page;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"kind", p, "{{ .IsPage }} {{ .IsNode }}", "true false"},
      {"source members", p, "{{ .Section }}|{{ .BaseFileName }}|{{ .LogicalName }}|{{ .Dir }}|{{ .Ext }}",
       "post|My First|My First.md|post/|md"},
      {"file through the source record", p, "{{ .Source.File.Path }} {{ .File.Section }}",
       "post/My First.md post"},
      {"full file path", p, "{{ .FullFilePath }}", "post/My First.md"},
      {"unique id", p, "{{ eq .UniqueID .File.UniqueID }}", "true"},
      {"type from section", p, "{{ .Type }}", "post"},
      {"type from front matter", top, "{{ .Type }}", "special"},
      {"link title falls back", p, "{{ .LinkTitle }}", "Hello"},
      {"link title", top, "{{ .LinkTitle }}", "About us"},
      {"default extension", p, "{{ .Extension }}", "html"},
      {"front-matter extension", top, "{{ .Extension }}", "xml"},
      {"page parameter", p, "{{ .Param \"foo\" }}", "page foo"},
      {"no lower-casing: site parameter", p, "{{ .Param \"Foo\" }}", "site Foo"},
      {"site parameter", top, "{{ .Param \"foo\" }}", "site foo"},
      {"missing parameter", top, "[{{ .Param \"nope\" }}]", "[]"},
      {"parameter key of another kind", top, "{{ .Param .Params }}",
       "ERROR: template: t.html:1:3: executing \"t.html\" at <.Param>: error calling Param: Unable "
       "to Cast map[string]interface {}{} to string"},
      {"no authors", p, "{{ len .Authors }} {{ printf \"%T\" .Author }}", "0 vornlib.Author"},
      {"generator", p, "{{ .Vorn.Generator }} {{ .Vorn.Version }}",
       "<meta name=\"generator\" content=\"Vorn 0.15\" /> 0.15"},
      {"node fields", p, "{{ .Node.Title }} {{ .Site.Params.foo }}", "Hello site foo"},
      {"sitemap defaults", p, "{{ .Sitemap.Priority }}[{{ .Sitemap.ChangeFreq }}]", "-1[]"},
      {"no neighbours", p, "[{{ .Prev }}{{ .Position.Next }}]", "[]"},
      {"empty media", p, "{{ len .Images }}{{ len .Videos }}", "00"},
      {"content pages do not paginate", p, "{{ .Paginator }}",
       "ERROR: template: t.html:1:3: executing \"t.html\" at <.Paginator>: error calling "
       "Paginator: Paginators not supported for content pages."},
      {"nor paginate", p, "{{ .Paginate .Site.Pages }}",
       "ERROR: template: t.html:1:3: executing \"t.html\" at <.Paginate>: error calling Paginate: "
       "Paginators not supported for content pages."},
  };
  // A failed expectation does not stop the loop, so the remaining cases still run, and the case
  // name tells which one failed.
  for (const Case& c : cases) {
    EXPECT_EQ(RunText(c.text, PageValue(c.page)), c.want) << c.name;
  }
}

// An author needs two things to appear: the page names it and the site has a record for it.
TEST_F(PageTest, AuthorsNamedByThePageAndKnownToTheSite) {
  auto p = MakePage("a.md", "A");
  auto ann = MakeRef<Author>();
  ann->Social.Set("twitter", Value::String("@ann"));
  site_->Authors.Set("ann", RecordVal(ann));
  // Two names are listed but the site knows just "ann", so "bob" is skipped without an error and
  // the length is 1. Author then yields the record that was found, which the twitter value proves.
  p->Params.Set("authors", Value(List(types::ListOfString(), {Value::String("ann"),
                                                             Value::String("bob")})));
  EXPECT_EQ(RunText("{{ len .Authors }} {{ .Author.Social.twitter }}", PageValue(p)), "1 @ann");
  // A single name instead of a list still names its author.
  p->Params.Set("authors", Value::String("ann"));
  // Setting the key again replaces the list with plain text, so this 1 comes from the single name
  // and not from the earlier list.
  EXPECT_EQ(RunText("{{ len .Authors }}", PageValue(p)), "1");
}

TEST_F(PageTest, OneScratchpadPerNodeAndOneVornRecord) {
  auto p = MakePage("a.md", "A");
  // Set prints nothing, so the whole output "2" comes from Get. The two expressions ask for the
  // scratchpad separately and work only if both reach the same one.
  EXPECT_EQ(RunText("{{ .Scratch.Set \"x\" 2 }}{{ .Scratch.Get \"x\" }}", PageValue(p)), "2");
  EXPECT_EQ(p->scratch().get(), p->scratch().get());
  auto n = NewNode();
  EXPECT_EQ(n->scratch().get(), n->scratch().get());
  // Asking twice must give the same pad, yet two nodes must not share one, or values set while
  // rendering one would show up in the other.
  EXPECT_NE(n->scratch().get(), p->scratch().get());
  EXPECT_EQ(AsNode(n->Vorn()), nullptr);  // not a node: AsNode refuses other records
}

TEST_F(PageTest, ConvertedValuesArePublishedWhole) {
  auto p = MakePage("a.md", "A");
  // This must be asked before anything is stored, as it shows that a new page does not already
  // count as converted.
  EXPECT_FALSE(p->contentConverted());
  p->storeContent("<p>x</p>");
  // The second argument comes back in templates as Truncated.
  p->storeSummary("<p>s</p>", true);
  // The arguments are the word count, the rounded count and the reading time, printed in that
  // order as "1 100 1".
  p->storeCounts(1, 100, 1);
  EXPECT_TRUE(p->contentConverted());
  EXPECT_EQ(RunText("{{ .Content }}|{{ .Summary }}|{{ .Truncated }}|{{ .WordCount }} {{ "
                ".FuzzyWordCount }} {{ .ReadingTime }}",
                PageValue(p)),
            "<p>x</p>|<p>s</p>|true|1 100 1");
}

TEST_F(PageTest, PagesCompareByIdentity) {
  // Both pages carry the same title, so a comparison by title would wrongly find them equal.
  auto a = MakePage("a.md", "Same");
  auto b = MakePage("b.md", "Same");
  Map d(types::MapStringAny());
  d.Set("a", PageValue(a));
  // Page a is wrapped a second time instead of reusing the first value, so the result "true" shows
  // that eq looks at the page behind the value and not at the wrapper.
  d.Set("a2", PageValue(a));
  d.Set("b", PageValue(b));
  EXPECT_EQ(RunText("{{ eq .a .a2 }} {{ eq .a .b }}", Value(d)), "true false");
}

// A page that says when it is freed.
class TracedPage : public Page {
 public:
  // The counter is borrowed, not owned: it must outlive the page, since the destructor writes to
  // it.
  explicit TracedPage(int* freed) : freed_(freed) {}
  ~TracedPage() override { ++*freed_; }

 private:
  int* freed_;
};

// Pages reach each other through the site, their neighbours and their
// scratchpads; cutting those links at the end of a build frees them all.
TEST(PageOwnership, ReleasingLinksFreesABuildsPages) {
  // Declared outside the inner block so that it is still there when the pages are destroyed at the
  // block's end and can be read afterwards.
  int freed = 0;
  {
    auto site = MakeRef<SiteInfo>();
    // The reference is to the base type, yet the virtual destructor still runs the counting one.
    vorn::Ref<Page> a(new TracedPage(&freed));
    vorn::Ref<Page> b(new TracedPage(&freed));
    for (const auto& p : {a, b}) {
      p->Source.File = source::NewFile("x.md");
      p->Site = site;
      site->Pages.push_back(p);
    }
    // From here the pages hold each other twice over, as neighbours and through their scratchpads,
    // on top of the cycle each forms with the site. A single link left uncut in a cycle can keep a
    // page alive.
    a->Position.Next = b;
    b->Position.Prev = a;
    a->scratch()->Set("other", PageValue(b));
    b->scratch()->Set("other", PageValue(a));
    // Pages let go of their own links first, then the site drops its list. The local references
    // still hold both pages at this point, so they are freed at the closing brace and not in the
    // middle of the loop.
    for (const auto& p : {a, b}) p->releaseLinks();
    site->releaseLinks();
  }
  // Two means that each page was destroyed; a page kept alive by a remaining cycle would leave the
  // count lower.
  EXPECT_EQ(freed, 2);
}

}  // namespace
}  // namespace vorn::vornlib
