// The built-in templates that read the site model (feed, sitemap,
// pagination, the head templates, comments and analytics), executed over
// real pages, nodes, pagers and site records, and the built-in shortcodes
// run inside the content of real pages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ombri/ombri.h"
#include "platform/url/url.h"
#include "tpl/tpl.h"
#include "vornlib/page.h"
#include "vornlib/pages.h"
#include "vornlib/pagination.h"
#include "vornlib/shortcodes.h"
#include "vornlib/site_info.h"
#include "vornlib/taxonomy.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::AnyTexts;
using testing::NewTestSite;
using testing::SetTexts;

// An error replaces the output, so a failed Contains or EXPECT_EQ shows the cause; whatever the
// template wrote before failing is dropped.
std::string Exec(const std::string& name, const Value& data) {
  std::string out;
  Error err = tpl::T()->ExecuteTemplate(out, name, data);
  if (err) return "ERROR: " + err.message();
  return out;
}

size_t Count(const std::string& s, const std::string& sub) {
  size_t n = 0;
  // The search goes on one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa".
  for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + 1)) ++n;
  return n;
}

bool Contains(const std::string& s, const std::string& sub) {
  return s.find(sub) != std::string::npos;
}

// Sets up the templates and a new site for each test. Pages and nodes should be made through the
// methods here, since TearDown can release only what is recorded in nodes_.
class BuiltinTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before anything in a test body, because Exec and InPage both take their templates
    // from tpl::T().
    tpl::InitializeT();
    site_ = NewTestSite();
  }
  // Pages, nodes and pagers point at the site and the site's pages and
  // taxonomies at pages: the links are cut so the test leaves nothing
  // behind.
  void TearDown() override {
    for (const auto& n : nodes_) n->releaseLinks();
    site_->releaseLinks();
  }

  // A page of the site from the source path, titled after the file's name
  // ("blog/post.md" gives "post"), in the site's pages.
  Ref<Page> NewPage(const std::string& path) {
    // For a path without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is
    // kept. The next line cuts at the first dot: "about.md" gives "about".
    std::string title = path.substr(path.rfind('/') + 1);
    title = title.substr(0, title.find('.'));
    auto p = testing::NewSitePage(site_, path, title);
    // The page enters two lists: the site's, which makes it visible to lookups such as ref, and
    // nodes_, which is for the cleanup.
    site_->Pages.push_back(p);
    nodes_.push_back(p);
    return p;
  }
  // Makes a node that is no page and is not added to the site's pages; it is recorded only so that
  // its links are released.
  Ref<Node> NewListNode(const std::string& title) {
    auto n = NewNode();
    n->Title = title;
    n->Site = site_;
    nodes_.push_back(n);
    return n;
  }

  Ref<SiteInfo> site_;
  std::vector<Ref<Node>> nodes_;
};

// ---- built-in shortcodes -------------------------------------------------

class BuiltinShortcodesTest : public BuiltinTemplatesTest {
 protected:
  // The content's shortcodes rendered in a page of the site and put back
  // in place, without markup rendering.
  std::string InPage(const std::string& content, const std::string& path = "sc/page.md") {
    auto page = NewPage(path);
    page->setRawContent(content);
    // Processing swaps each shortcode in the raw content for a placeholder and keeps the rendered
    // text with the page. The call after it puts those texts back, so it has to come second.
    page->ProcessShortcodes(tpl::T());
    auto [out, err] = replaceShortcodeTokens(page->rawContent(), kShortcodePlaceholderPrefix,
                                             page->contentShortCodes());
    // The prefix "ERR " cannot match any wanted output, so a failed replacement shows up with its
    // message.
    if (err) return "ERR " + err.message();
    return out;
  }
};

TEST_F(BuiltinShortcodesTest, RefShortcodes) {
  // The target page must be in the site before the shortcodes run, as both look it up by its file
  // name. ref gives the absolute address and relref the one relative to the host.
  NewPage("about.md");
  EXPECT_EQ(InPage("{{< ref \"about.md\" >}} {{< relref \"about.md\" >}}", "post/a.md"),
            "http://example.org/about/ /about/");
}

TEST_F(BuiltinShortcodesTest, SimpleShortcodes) {
  struct Case {
    const char* content;
    const char* want;
  };
  // Positional parameters go straight into the markup: "abc" becomes the data-id, and "user 123"
  // becomes the path user/123.js.
  const Case cases[] = {
      {"{{< test >}}", "This is a simple Test"},
      {"{{< speakerdeck abc >}}",
       "<script async class=\"speakerdeck-embed\" data-id=\"abc\" data-ratio=\"1.33333333333333\" "
       "src=\"//speakerdeck.com/assets/embed.js\"></script>"},
      {"{{< gist user 123 >}}", "<script src=\"//gist.github.com/user/123.js\"></script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(InPage(c.content), c.want);
  }
}

// A highlighter script on a private search path: it shows its arguments
// and the code it was given.
class HighlightShortcodeTest : public BuiltinShortcodesTest {
 protected:
  void SetUp() override {
    BuiltinShortcodesTest::SetUp();
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/vorn-vornlib-highlight-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/bin");
    std::string prog = dir_ + "/bin/pygmentize";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and run. It uses only commands built into the shell, since the search
    // path set below holds nothing else.
    std::ofstream(prog)
        << "#!/bin/sh\necho \"[$*]\"\nwhile read -r line; do echo \"$line\"; done\n";
    chmod(prog.c_str(), 0755);
    const char* path = getenv("PATH");
    // getenv gives null when the variable is unset, and a std::string must not be built from null.
    saved_path_ = path ? path : "";
    // The search path is replaced, not extended, so that a highlighter installed on the machine
    // can never be picked up in place of the script.
    setenv("PATH", (dir_ + "/bin").c_str(), 1);
    // The cache lies in the private directory too, so anything stored there is removed together
    // with it.
    ombri::Set("CacheDir", Value::String(dir_ + "/"));
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the old search path has to return before
    // other tests run.
    setenv("PATH", saved_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
    BuiltinShortcodesTest::TearDown();
  }
  std::string dir_, saved_path_;
};

TEST_F(HighlightShortcodeTest, OptionsPassOnlyWithTwoParameters) {
  // With exactly a language and an options text, the options reach the command line. The script
  // echoes its arguments in brackets and then its input, so both can be checked in the output.
  std::string two =
      InPage("{{< highlight go \"linenos=table\" >}}a &lt; b\n{{< /highlight >}}");
  EXPECT_TRUE(Contains(two, "-lgo -fhtml -O")) << two;
  EXPECT_TRUE(Contains(two, "linenos=table")) << two;
  EXPECT_TRUE(Contains(two, "a < b")) << two;  // decoded before highlighting

  // A third parameter makes the template ignore the options, even though the second is the same as
  // before; only the fixed arguments remain.
  std::string three = InPage("{{< highlight go \"linenos=table\" x >}}x\n{{< /highlight >}}");
  EXPECT_TRUE(Contains(three, "-lgo -fhtml -O")) << three;
  EXPECT_FALSE(Contains(three, "linenos")) << three;
}

TEST_F(BuiltinShortcodesTest, VideoShortcodes) {
  // The inline styles used when no class is given: this one for the div around the video, the next
  // for the iframe inside it.
  const std::string box =
      "style=\"position: relative; padding-bottom: 56.25%; padding-top: 30px; height: 0; overflow: "
      "hidden;\"";
  const std::string frame =
      "style=\"position: absolute; top: 0; left: 0; width: 100%; height: 100%;\"";
  // class_box tells whether the div carries the given class in place of the inline style, and
  // frame_style whether the iframe has its own style.
  struct Case {
    const char* name;
    const char* params;
    bool class_box;
    bool frame_style;
  };
  // A class counts only as the second of exactly two positional parameters or by name. With three,
  // "wide" is ignored and the div falls back to the inline style, but the iframe goes without its
  // style, so the two flags are not simply opposites.
  const Case cases[] = {
      {"one positional", "vid", false, true},
      {"two positional", "vid wide", true, false},
      {"three positional", "vid wide x", false, false},
      {"named with class", "id=\"vid\" class=\"wide\"", true, false},
      {"named without class", "id=\"vid\"", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string yt = InPage(std::string("{{< youtube ") + c.params + " >}}");
    EXPECT_TRUE(Contains(yt, "<iframe src=\"//www.youtube.com/embed/vid\"")) << yt;
    EXPECT_EQ(Contains(yt, "<div class=\"wide\">"), c.class_box) << yt;
    EXPECT_EQ(Contains(yt, "<div " + box + ">"), !c.class_box) << yt;
    EXPECT_EQ(Contains(yt, frame), c.frame_style) << yt;
    EXPECT_TRUE(Contains(yt, "allowfullscreen frameborder=\"0\"></iframe>")) << yt;

    // The same parameters go to the second player. Here only the iframe's source, style and
    // attributes are compared.
    std::string vimeo = InPage(std::string("{{< vimeo ") + c.params + " >}}");
    EXPECT_TRUE(Contains(vimeo, "<iframe src=\"//player.vimeo.com/video/vid\"")) << vimeo;
    EXPECT_EQ(Contains(vimeo, frame), c.frame_style) << vimeo;
    EXPECT_TRUE(Contains(vimeo, "webkitallowfullscreen mozallowfullscreen allowfullscreen>"))
        << vimeo;
  }
}

TEST_F(BuiltinShortcodesTest, Figure) {
  // All parameters at once: the link goes around the image, title and caption go into the caption
  // block, and the attribution follows the caption inside its own link.
  std::string all = InPage(
      "{{< figure class=\"c\" link=\"/big.png\" src=\"/small.png\" alt=\"A\" caption=\"Cap\" "
      "width=\"300\" title=\"T\" attr=\"by me\" attrlink=\"/me\" >}}");
  EXPECT_TRUE(Contains(all, "<figure class=\"c\">")) << all;
  EXPECT_TRUE(Contains(all, "<a href=\"/big.png\">")) << all;
  EXPECT_TRUE(Contains(all, "<img src=\"/small.png\" alt=\"A\" width=\"300\" />")) << all;
  EXPECT_TRUE(Contains(all, "<h4>T</h4>")) << all;
  EXPECT_TRUE(Contains(all, "<p>Cap <a href=\"/me\">by me</a></p>")) << all;

  // The exact comparison shows that absent parameters leave no trace: no empty attributes, no link
  // and no caption block.
  EXPECT_EQ(InPage("{{< figure src=\"/x.png\" >}}"), "<figure>\n  <img src=\"/x.png\" />\n</figure>");

  std::string captioned = InPage("{{< figure src=\"/x.png\" caption=\"Cap\" >}}");
  // Without an alt parameter the caption serves as the alternative text too; in the first case
  // above the given "A" was used instead.
  EXPECT_TRUE(Contains(captioned, "alt=\"Cap\"")) << captioned;
  EXPECT_TRUE(Contains(captioned, "<figcaption>")) << captioned;
  EXPECT_FALSE(Contains(captioned, "<h4>")) << captioned;
  EXPECT_TRUE(Contains(captioned, "<p>Cap</p>")) << captioned;
}

TEST_F(BuiltinShortcodesTest, ShortcodeWithTheWrongFormOfParameters) {
  // The capture must exist before InPage runs, since the messages are logged while the shortcode
  // is processed.
  testing::LogCapture log;
  // What the template wrote before it failed stays.
  EXPECT_EQ(InPage("a {{< gist a=\"b\" >}} b"), "a <script src=\"//gist.github.com/ b");
  // Only the start of the message is compared, up to the line number in the template; the details
  // after it are left open.
  EXPECT_EQ(log.Count("ERROR: error processing shortcode _internal/shortcodes/gist.html \n ERR: "
                      "template: _internal/shortcodes/gist.html:1:"),
            1)
      << log.All();
  // The warning prints the shortcode itself, where the parameters appear as a map because a named
  // one was given to a template that reads them by position.
  EXPECT_EQ(log.Count("WARN: &{map[a:b] "), 1) << log.All();
}

TEST_F(BuiltinShortcodesTest, TweetReadsTheOEmbedAnswer) {
  namespace fs = std::filesystem;
  fs::path cache = fs::temp_directory_path() / "vorn-vornlib-tweet-cache";
  fs::create_directories(cache);
  // The answer is planted in the cache beforehand, so the test needs no network. The cache has to
  // be in use for this, hence IgnoreCache is set to false below.
  ombri::Set("CacheDir", Value::String(cache.string() + "/"));
  ombri::Set("IgnoreCache", Value::Bool(false));
  std::string address = "https://api.twitter.com/1/statuses/oembed.json?id=123";
  // The file name is the query-escaped request address, so it must match exactly what the
  // shortcode asks for; any difference would miss the planted file. The stream closes at the end
  // of the statement, before the shortcode reads it.
  std::ofstream(cache / url::QueryEscape(address)) << R"({"html": "<blockquote>hi</blockquote>"})";
  EXPECT_EQ(InPage("{{< tweet 123 >}}"), "<blockquote>hi</blockquote>");
  fs::remove_all(cache);
}

class FeedTemplatesTest : public BuiltinTemplatesTest {
 protected:
  // A list node with n pages.
  Ref<Node> ListNode(int n) {
    auto node = NewListNode("Posts");
    node->URLPath.URL = "/posts/index.xml";
    // The offset of 3600 seconds has to appear as +0100 in the feed. It has an empty name, so only
    // the number can be written.
    node->Date = Time::Date(2015, 11, 8, 10, 20, 30, 0, Location::Fixed("", 3600));
    Pages pages;
    for (int i = 0; i < n; ++i) {
      auto p = NewPage("p" + std::to_string(i) + ".md");
      // Page i is dated 1 + i January, which ties each date in the feed to one page: p1 has 2
      // January.
      p->Date = Time::Date(2015, 1, 1 + i, 0, 0, 0, 0, nullptr);
      // The content has both tags and a bare ampersand, to show that the feed escapes it as text.
      p->storeContent("<p>x & y</p>");
      pages.push_back(p);
    }
    // The templates find the list under the "Pages" key of the node's data, not through the site's
    // pages.
    node->Data.Set("Pages", pages.ToValue());
    return node;
  }
};

TEST_F(FeedTemplatesTest, RSS) {
  site_->Author.Set("email", Value::String("me@example.org"));
  site_->LanguageCode = "en-us";
  site_->Copyright = "(c) me";
  std::string rss = Exec("_internal/_default/rss.xml", RecordPtr(ListNode(20)));
  // The feed stops after 15 items out of 20 pages, p0 to p14, which is why "p15" must be missing
  // below.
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
  EXPECT_TRUE(Contains(rss, "<link>http://example.org/p1/</link>")) << rss;
  EXPECT_TRUE(Contains(rss, "<guid>http://example.org/p1/</guid>")) << rss;
  EXPECT_TRUE(Contains(rss, "<author>me@example.org</author>")) << rss;
  EXPECT_TRUE(Contains(rss, "<description>&lt;p&gt;x &amp; y&lt;/p&gt;</description>")) << rss;
  EXPECT_FALSE(Contains(rss, "p15")) << rss;

  // With a name set as well, the address is followed by the name in parentheses, both for the feed
  // and for each item. A new node is made, but the site record is the same one, so the address set
  // above still holds.
  site_->Author.Set("name", Value::String("Me"));
  rss = Exec("_internal/_default/rss.xml", RecordPtr(ListNode(1)));
  EXPECT_TRUE(Contains(rss, "<managingEditor>me@example.org (Me)</managingEditor>")) << rss;
  EXPECT_TRUE(Contains(rss, "<author>me@example.org (Me)</author>")) << rss;
}

TEST_F(FeedTemplatesTest, RSSWithoutTitleAuthorOrDate) {
  auto node = ListNode(1);
  // With no title the feed uses the site's title alone, and the description drops its "in Posts"
  // part.
  node->Title = "";
  node->Date = Time();
  std::string rss = Exec("_internal/_default/rss.xml", RecordPtr(node));
  EXPECT_TRUE(Contains(rss, "<title>Site</title>")) << rss;
  EXPECT_TRUE(Contains(rss, "<description>Recent content on Site</description>")) << rss;
  // Missing values leave out the whole element instead of writing an empty one. The zero date
  // counts as missing, so there is no build date either.
  for (const char* absent : {"<managingEditor>", "<webMaster>", "<author>", "<language>",
                             "<copyright>", "<lastBuildDate>"}) {
    EXPECT_FALSE(Contains(rss, absent)) << absent;
  }
}

TEST_F(FeedTemplatesTest, Sitemap) {
  auto node = ListNode(3);
  // The list is read back from the node's data, and the changes below go to the page objects
  // themselves, which is how the template comes to see them.
  Pages pages(node->Data.Get("Pages").AsList());
  Page* p0 = pages[0];
  p0->Lastmod = Time::Date(2015, 3, 4, 5, 6, 7, 0, Location::Fixed("", -5 * 3600));
  p0->Sitemap->ChangeFreq = "weekly";
  p0->Sitemap->Priority = 0.5;
  // Zero is a priority in its own right and is written. The third page keeps its default of -1, so
  // three pages give two priority elements.
  pages[1]->Sitemap->Priority = 0;
  std::string sm = Exec("_internal/_default/sitemap.xml", RecordPtr(node));
  EXPECT_EQ(Count(sm, "<url>"), 3u) << sm;
  EXPECT_TRUE(Contains(sm, "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">")) << sm;
  EXPECT_TRUE(Contains(sm, "<loc>http://example.org/p0/</loc>")) << sm;
  EXPECT_TRUE(Contains(sm, "<lastmod>2015-03-04T05:06:07-05:00</lastmod>")) << sm;
  // Only p0 has a modification date; the zero dates of the other two write nothing.
  EXPECT_EQ(Count(sm, "<lastmod>"), 1u) << sm;
  EXPECT_TRUE(Contains(sm, "<changefreq>weekly</changefreq>")) << sm;
  EXPECT_TRUE(Contains(sm, "<priority>0.5</priority>")) << sm;
  EXPECT_TRUE(Contains(sm, "<priority>0</priority>")) << sm;
  EXPECT_EQ(Count(sm, "<priority>"), 2u) << sm;  // -1 writes none
}

class PaginationTemplateTest : public BuiltinTemplatesTest {
 protected:
  void SetUp() override {
    BuiltinTemplatesTest::SetUp();
    // One page a pager makes the number of pagers equal to the number of pages. The path word
    // "page" gives addresses such as /posts/page/2/.
    ombri::Set("paginate", Value::Int(1));
    ombri::Set("paginatePath", Value::String("page"));
  }

  // The node that renders pager `current` of a list at /posts/ with one
  // page a pager: the list node itself for the first, else a node the
  // pager is set on, as the renderer makes them.
  Value NodeWithPagers(int total, int current) {
    auto node = NewListNode("Posts");
    node->URLPath.URL = "/posts/";
    Pages pages;
    for (int i = 0; i < total; ++i) pages.push_back(NewPage("posts/p" + std::to_string(i) + ".md"));
    node->Data.Set("Pages", pages.ToValue());
    // The pages must be in the node's data by now, as the pagers are cut from them. An empty
    // argument list leaves the pager size to the setting.
    auto [first, err] = node->Paginator({});
    EXPECT_FALSE(err) << err.message();
    // The first pager is the one the list node gets by itself, so that node can be used as it is.
    // After an error it is returned too, the failure being recorded already.
    if (err || current == 1) return RecordPtr(node);
    auto* pager = first.As<Pager>();
    auto other = NewListNode("Posts");
    other->URLPath.URL = node->URLPath.URL;
    other->Data = node->Data;
    // Numbers start at 1, so NodeWithPagers(3, 2) gives the middle of three pagers. The second
    // node has the same address and data as the first, so its links are built from /posts/ as
    // well.
    other->setPaginator(MakeRef<Pager>(current, pager->p));
    return RecordPtr(other);
  }
};

TEST_F(PaginationTemplateTest, NothingForOnePager) {
  // A single pager needs no navigation, and not even an empty list is written.
  EXPECT_EQ(Exec("_internal/pagination.html", NodeWithPagers(1, 1)), "");
  EXPECT_EQ(site_->paginationPageCount(), 1u);
}

// From the middle pager, First and Previous both lead to pager 1, which has the plain list address
// without a number, while Next and Last both lead to pager 3.
TEST_F(PaginationTemplateTest, ThreePagers) {
  std::string out = Exec("_internal/pagination.html", NodeWithPagers(3, 2));
  EXPECT_TRUE(Contains(out, "<ul class=\"pagination\">")) << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/posts/\" aria-label=\"First\"><span "
                       "aria-hidden=\"true\">&laquo;</span></a></li>"))
      << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/posts/\" aria-label=\"Previous\"><span "
                       "aria-hidden=\"true\">&lsaquo;</span></a></li>"))
      << out;
  EXPECT_TRUE(Contains(out, "<li><a href=\"/posts/\">1</a></li>")) << out;
  EXPECT_TRUE(Contains(out, "<li class=\"active\"><a href=\"/posts/page/2/\">2</a></li>")) << out;
  // Exactly one link is marked as the current one.
  EXPECT_EQ(Count(out, "active"), 1u) << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/posts/page/3/\" aria-label=\"Next\"><span "
                       "aria-hidden=\"true\">&rsaquo;</span></a></li>"))
      << out;
  EXPECT_TRUE(Contains(out,
                       "<li><a href=\"/posts/page/3/\" aria-label=\"Last\"><span "
                       "aria-hidden=\"true\">&raquo;</span></a></li>"))
      << out;
  // The site counts every pager, the first one included: three here, and one in the test above.
  EXPECT_EQ(site_->paginationPageCount(), 3u);
}

// On the first pager the Previous link stays in place but is disabled and has an empty target,
// while Next leads to pager 2.
TEST_F(PaginationTemplateTest, FirstPagerHasNoPrevious) {
  std::string out = Exec("_internal/pagination.html", NodeWithPagers(2, 1));
  EXPECT_TRUE(Contains(out, "<li class=\"disabled\"><a href=\"\" aria-label=\"Previous\">")) << out;
  EXPECT_TRUE(Contains(out, "<li class=\"active\"><a href=\"/posts/\">1</a></li>")) << out;
  EXPECT_TRUE(Contains(out, "<li><a href=\"/posts/page/2/\" aria-label=\"Next\">")) << out;
}

class HeadTemplatesTest : public BuiltinTemplatesTest {
 protected:
  // Builds a page whose lists are longer than the templates' limits: seven images and tags where
  // six are written, and eleven news keywords where ten are. Tests count the results, so these
  // lengths must stay above the limits.
  Ref<Page> RichPage() {
    auto p = NewPage("blog/post.md");
    p->storeSummary("the summary", false);
    p->storeCounts(42, 42, 1);
    // The two dates differ on purpose, to tell the modified time, taken from Date, from the
    // published time, taken from PublishDate.
    p->Date = Time::Date(2015, 11, 8, 10, 20, 30, 0, Location::Fixed("CET", 3600));
    p->PublishDate = Time::Date(2015, 11, 7, 9, 0, 0, 0, Location::Fixed("CET", 3600));
    p->Params.Set("images",
                  AnyTexts({"/1.png", "/2.png", "/3.png", "/4.png", "/5.png", "/6.png", "/7.png"}));
    p->Params.Set("videos", AnyTexts({"/a.mp4", "http://v.example.org/b.mp4"}));
    p->Params.Set("tags", AnyTexts({"t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
    p->Params.Set("audio", Value::String("/a.mp3"));
    p->Params.Set("locale", Value::String("en_US"));
    // "absent" is a series that no test puts in the taxonomies, so the templates also meet a term
    // without pages.
    p->Params.Set("series", AnyTexts({"s", "absent"}));
    p->Params.Set("news_keywords",
                  AnyTexts({"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "k10", "k11"}));
    return p;
  }
  // Only the social accounts are filled in; the name serves as the key in the site's authors.
  void AddAuthor(const char* name, std::initializer_list<std::pair<const char*, const char*>> social) {
    auto author = MakeRef<Author>();
    SetTexts(author->Social, social);
    site_->Authors.Set(name, RecordVal(author));
  }
  // Sets the site's taxonomies: plural name -> term -> pages (weight 0).
  void SetTaxonomies(
      std::initializer_list<
          std::pair<const char*, std::initializer_list<std::pair<const char*, std::vector<Ref<Page>>>>>>
          taxonomies) {
    // The result is nested three deep, from plural name to term to weighted pages, and replaces
    // any taxonomies set before. A term may have an empty page list.
    Map list(TaxonomyListType());
    for (const auto& [plural, terms] : taxonomies) {
      Map taxonomy(TaxonomyType());
      for (const auto& [term, pages] : terms) {
        WeightedPages wp;
        for (const auto& p : pages) wp.push_back(0, p);
        taxonomy.Set(term, wp.ToValue());
      }
      list.Set(plural, Value(taxonomy));
    }
    site_->Taxonomies = Value(list);
  }
};

TEST_F(HeadTemplatesTest, OpenGraphOfAPage) {
  // The site name in the output is taken from this parameter, not from the site's own title, which
  // is "Site" in the feed tests.
  site_->Params.Set("title", Value::String("My Site"));
  SetTexts(site_->Social, {{"facebook", "site.fb"}, {"facebook_admin", "admin1"}});
  AddAuthor("me", {{"facebook", "author.fb"}});
  auto page = RichPage();
  // The series "s" holds this page and two others.
  SetTaxonomies({{"series", {{"s", {page, NewPage("other1.md"), NewPage("other2.md")}}}}});

  std::string og = Exec("_internal/opengraph.html", PageValue(page));
  EXPECT_TRUE(Contains(og, "<meta property=\"og:title\" content=\"post\" />")) << og;
  EXPECT_TRUE(Contains(og, "<meta property=\"og:description\" content=\"the summary\" />")) << og;
  EXPECT_TRUE(Contains(og, "<meta property=\"og:type\" content=\"article\" />")) << og;
  EXPECT_TRUE(
      Contains(og, "<meta property=\"og:url\" content=\"http://example.org/blog/post/\" />"))
      << og;
  // Seven images are given and six written. The path /1.png is made absolute with the site's
  // address, whereas the audio path below stays as it is.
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
  // The series holds three pages, but the page itself is left out, which leaves the two others;
  // the series "absent" adds none.
  EXPECT_EQ(Count(og, "og:see_also"), 2u) << og;
  EXPECT_TRUE(Contains(og, "og:see_also\" content=\"http://example.org/other1/\"")) << og;
  EXPECT_TRUE(Contains(og, "og:see_also\" content=\"http://example.org/other2/\"")) << og;
  // Account names are completed to full addresses, with the author's used for the article and the
  // site's for the publisher.
  EXPECT_TRUE(Contains(og, "article:author\" content=\"https://www.facebook.com/author.fb\""))
      << og;
  EXPECT_TRUE(Contains(og, "article:publisher\" content=\"https://www.facebook.com/site.fb\""))
      << og;
  // Published and modified times are written in the long form with the zone name, unlike the
  // updated time above.
  EXPECT_TRUE(
      Contains(og, "article:published_time\" content=\"2015-11-07 09:00:00 &#43;0100 CET\""))
      << og;
  EXPECT_TRUE(Contains(og, "article:modified_time\" content=\"2015-11-08 10:20:30 &#43;0100 CET\""))
      << og;
  // The section is the first directory of the page's path, "blog" for blog/post.md.
  EXPECT_TRUE(Contains(og, "article:section\" content=\"blog\"")) << og;
  EXPECT_EQ(Count(og, "article:tag"), 6u) << og;
  EXPECT_TRUE(Contains(og, "fb:admins\" content=\"admin1\"")) << og;
}

TEST_F(HeadTemplatesTest, OpenGraphOfANode) {
  // A node without a description falls back to the site's parameter. Once its own is set further
  // down, that one wins.
  site_->Params.Set("description", Value::String("About the site"));
  auto node = NewListNode("home");
  std::string og = Exec("_internal/opengraph.html", RecordPtr(node));
  EXPECT_TRUE(Contains(og, "og:description\" content=\"About the site\"")) << og;
  EXPECT_TRUE(Contains(og, "og:type\" content=\"website\"")) << og;
  EXPECT_FALSE(Contains(og, "article:")) << og;
  EXPECT_FALSE(Contains(og, "og:updated_time")) << og;  // the zero date
  node->Description = "Own description";
  og = Exec("_internal/opengraph.html", RecordPtr(node));
  EXPECT_TRUE(Contains(og, "og:description\" content=\"Own description\"")) << og;
}

TEST_F(HeadTemplatesTest, TwitterCards) {
  SetTexts(site_->Social, {{"twitter", "site"}, {"twitter_domain", "example.org"}});
  AddAuthor("me", {{"twitter", "writer"}});
  // A page with images gets the large card, and only its first image is used, made absolute.
  // Account names get an "@" in front.
  std::string tc = Exec("_internal/twitter_cards.html", PageValue(RichPage()));
  EXPECT_TRUE(Contains(tc, "twitter:card\" content=\"summary_large_image\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:image:src\" content=\"http://example.org/1.png\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:title\" content=\"post\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:description\" content=\"the summary\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:site\" content=\"@site\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:domain\" content=\"example.org\"")) << tc;
  EXPECT_TRUE(Contains(tc, "twitter:creator\" content=\"@writer\"")) << tc;

  // Without images the card is the plain summary kind and no image element is written.
  std::string plain = Exec("_internal/twitter_cards.html", PageValue(NewPage("p.md")));
  EXPECT_TRUE(Contains(plain, "twitter:card\" content=\"summary\"")) << plain;
  EXPECT_FALSE(Contains(plain, "twitter:image")) << plain;

  // A node that is no page gets no card at all, even though the site's accounts are still set.
  EXPECT_EQ(Exec("_internal/twitter_cards.html", RecordPtr(NewListNode("n"))), "");
}

TEST_F(HeadTemplatesTest, GoogleNewsAndSchema) {
  // Eleven keywords are given and ten are written, joined by commas without one at the end; "k11"
  // is cut. A page without keywords gives an empty output.
  std::string news = Exec("_internal/google_news.html", PageValue(RichPage()));
  EXPECT_TRUE(
      Contains(news, "<meta name=\"news_keywords\" content=\"k1,k2,k3,k4,k5,k6,k7,k8,k9,k10\" />"))
      << news;
  EXPECT_EQ(Exec("_internal/google_news.html", PageValue(NewPage("p.md"))), "");

  SetTexts(site_->Social, {{"GooglePlus", "https://plus.example.org/me"}});
  // The terms are given out of order, and without pages, to show that the keywords list every term
  // of the site sorted by taxonomy and then by term: "news" from categories, then "alpha" and
  // "zeta" from tags. Each is followed by a comma, the last one too.
  SetTaxonomies({{"tags", {{"zeta", {}}, {"alpha", {}}}}, {"categories", {{"news", {}}}}});
  std::string schema = Exec("_internal/schema.html", PageValue(RichPage()));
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
  // The number is the one put in by storeCounts, so nothing is counted from the content here.
  EXPECT_TRUE(Contains(schema, "itemprop=\"wordCount\" content=\"42\"")) << schema;
  EXPECT_EQ(Count(schema, "itemprop=\"image\""), 6u) << schema;
  EXPECT_TRUE(Contains(schema, "itemprop=\"keywords\" content=\"news,alpha,zeta,\"")) << schema;
}

TEST_F(HeadTemplatesTest, DisqusAndAnalytics) {
  auto page = NewPage("p.md");
  // Both templates write nothing until the site has the matching setting.
  EXPECT_EQ(Exec("_internal/disqus.html", PageValue(page)), "");
  EXPECT_EQ(Exec("_internal/google_analytics.html", PageValue(page)), "");

  site_->DisqusShortname = "short";
  site_->GoogleAnalytics = "UA-1";
  std::string d = Exec("_internal/disqus.html", PageValue(page));
  EXPECT_TRUE(Contains(d, "<div id=\"disqus_thread\"></div>")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_shortname = 'short';")) << d;
  // Values in script strings are escaped for them.
  EXPECT_TRUE(Contains(d, "var disqus_identifier = 'http:\\/\\/example.org\\/p\\/';")) << d;
  // Without parameters of its own the page's title is used, and its permanent address serves as
  // both the identifier and the URL.
  EXPECT_TRUE(Contains(d, "var disqus_title = 'p';")) << d;
  EXPECT_TRUE(Contains(d, "var disqus_url = 'http:\\/\\/example.org\\/p\\/';")) << d;
  EXPECT_TRUE(Contains(d, "'.disqus.com/embed.js'")) << d;

  // Parameters on the page take the place of all three defaults; the site's short name stays as it
  // was.
  page->Params.Set("disqus_identifier", Value::String("id-1"));
  page->Params.Set("disqus_title", Value::String("Own"));
  page->Params.Set("disqus_url", Value::String("http://x.org/?a=1&b=2"));
  d = Exec("_internal/disqus.html", PageValue(page));
  EXPECT_TRUE(Contains(d, "var disqus_identifier = 'id-1';")) << d;
  // GetParam gives text parameters lower-cased.
  EXPECT_TRUE(Contains(d, "var disqus_title = 'own';")) << d;
  // The ampersand comes out as the script escape \x26 followed by "amp;", and the slashes are
  // escaped as well.
  EXPECT_TRUE(Contains(d, "var disqus_url = 'http:\\/\\/x.org\\/?a=1\\x26amp;b=2';")) << d;

  std::string ga = Exec("_internal/google_analytics.html", PageValue(page));
  // The tracking code is placed in the script as set on the site; the page's parameters play no
  // part here.
  EXPECT_TRUE(Contains(ga, "ga('create', 'UA-1', 'auto');")) << ga;
  EXPECT_TRUE(Contains(ga, "ga('send', 'pageview');")) << ga;
  EXPECT_TRUE(Contains(ga, "'//www.google-analytics.com/analytics.js','ga'")) << ga;
}

}  // namespace
}  // namespace vorn::vornlib
