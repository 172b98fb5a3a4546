// Processing whole fixture sites: the pages, files, counts, neighbours,
// menus, taxonomies, sections and data a build assembles, and the errors
// of a build that cannot read, decode or write what it is given.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "ombri/ombri.h"
#include "pelago/fs_testing.h"
#include "pelago/mem_map_fs.h"
#include "vornfs/vornfs.h"
#include "vornlib/site.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;

// A site folder in a temporary directory, with the settings of a site
// whose config names it, and the publish folder in memory.
class SiteBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so test processes running side by
    // side never share a site folder.
    dir_ = fs::temp_directory_path() /
           ("vorn-build-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that stopped early may have left a folder of the same name, and its files would be
    // read as content of this site.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "content");
    // These settings are global to the process and outlive each test. Writing the whole list again
    // here gives each test the same start, whatever an earlier one changed. A test that needs
    // another value must set it after this and before it processes its site.
    const std::pair<const char*, Value> settings[] = {
        {"WorkingDir", Value::String(dir_.string())},
        {"ContentDir", Value::String("content")},
        {"LayoutDir", Value::String("layouts")},
        {"DataDir", Value::String("data")},
        {"StaticDir", Value::String("static")},
        {"PublishDir", Value::String("public")},
        {"BaseURL", Value::String("http://example.org/")},
        {"DefaultExtension", Value::String("html")},
        {"theme", Value::String("")},
        {"BuildDrafts", Value::Bool(false)},
        {"BuildFuture", Value::Bool(false)},
        {"UglyURLs", Value::Bool(false)},
        {"CanonifyURLs", Value::Bool(false)},
        {"SectionPagesMenu", Value::String("")},
        {"PreserveTaxonomyNames", Value::Bool(false)},
        {"paginate", Value::Int(10)},
        {"paginatePath", Value::String("page")},
        {"RSSUri", Value::String("index.xml")},
        {"PluralizeListTitles", Value::Bool(true)},
    };
    for (const auto& [k, v] : settings) ombri::Set(k, v);
    // Each entry maps a singular name to its plural. The plural is the key the tests use in front
    // matter ("tags", "categories") and the one under which the assembled terms are looked up.
    Map taxonomies(types::MapStringString());
    taxonomies.Set("tag", Value::String("tags"));
    taxonomies.Set("category", Value::String("categories"));
    ombri::Set("Taxonomies", Value(taxonomies));
    ombri::Set("menu", Value(Map(types::MapStringAny())));
    // Each test gets an empty file system of its own, so an output file found by a test was
    // written by that test. The sources are still read from the real disk.
    out_ = std::make_shared<pelago::MemMapFs>();
    vornfs::SetDestinationFS(out_);
  }
  // Undoes the global state that would outlast the fixture: the destination file system, a theme
  // and a menu. The folder on disk goes last.
  void TearDown() override {
    vornfs::SetDestinationFS(nullptr);
    ombri::Set("theme", Value::String(""));
    ombri::Set("menu", Value(Map(types::MapStringAny())));
    fs::remove_all(dir_);
  }

  // Writes a source file below the site folder, making its parent folders first. The stream is a
  // temporary, so it is flushed and closed when the statement ends and a build started afterwards
  // reads the full text. Binary mode keeps line ends as given.
  void Write(const std::string& rel, const std::string& text) {
    fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  // Reads a published file by its path below "public". The full path includes the temporary
  // folder, because WorkingDir is absolute and the build writes under it even in memory. A failed
  // read comes back as text starting with "<missing: ", so a comparison prints the cause and a
  // test can check that a file is absent.
  std::string Output(const std::string& rel) {
    auto [text, err] = pelago::testing::ReadFile(*out_, (dir_ / "public" / rel).string());
    if (err) return "<missing: " + err.message() + ">";
    return text;
  }

  std::string Titles(const Pages& pages) { return testing::Titles(pages); }

  fs::path dir_;
  std::shared_ptr<pelago::MemMapFs> out_;
};

// A front matter in TOML with the given lines.
std::string Toml(const std::string& fields, const std::string& body = "Body text.\n") {
  // The last field needs no line end of its own. The fields title = "A" give "+++", the title
  // line, "+++" and then the body, each on its own line.
  return "+++\n" + fields + "\n+++\n" + body;
}

// One site that touches each part of Process at once. The fixtures depend on each other: a page
// added here also changes the order, the neighbours, the counts and the section sizes checked
// below.
TEST_F(SiteBuildTest, AWholeSite) {
  // The only page with a weight. The others count as 0, so this one sorts last although the list
  // is otherwise ordered by date.
  Write("content/about.md", Toml("title = \"About\"\nweight = 1\nmenu = \"main\""));
  Write("content/post/first.md",
        Toml("title = \"First\"\ndate = 2015-01-02T10:00:00Z\ntags = [\"Go\", \"Web Dev\"]\n"
             "categories = \"news\""));
  // The lower-case "go" must fall under the same term as "Go" of the first post. The tag weight of
  // 5 puts this page behind the first post in that term, although it is the newer of the two.
  Write("content/post/second.md",
        Toml("title = \"Second\"\ndate = 2015-03-04T10:00:00Z\ntags = [\"go\"]\n"
             "tags_weight = 5"));
  // The draft and the page dated 2999 are left out because BuildDrafts and BuildFuture are false.
  // Each raises its own counter by one.
  Write("content/post/draft.md", Toml("title = \"Draft\"\ndraft = true"));
  Write("content/post/future.md", Toml("title = \"Future\"\npublishdate = 2999-01-01T00:00:00Z"));
  Write("content/news/item.html", Toml("title = \"Item\"\ndate = 2014-05-06T00:00:00Z",
                                       "<p>Hello <b>world</b></p>\n"));
  // The image and the style sheet are the two entries expected in Files. The data files below lie
  // outside the content folder and don't count.
  Write("content/img/logo.png", "PNG");
  Write("content/css/site.css", "a  {  color : red ; }\n");
  Write("data/site.toml", "title = \"From data\"\n");
  Write("data/authors/jane.yaml", "name: Jane\n");
  Map main_menu_entry(types::MapStringAny());
  main_menu_entry.Set("name", Value::String("Home"));
  main_menu_entry.Set("url", Value::String("/"));
  // A negative weight puts this entry ahead of the one that the front matter of the about page
  // adds to the same menu.
  main_menu_entry.Set("weight", Value::Int(-10));
  Map menu(types::MapStringAny());
  menu.Set("main", Value(List(types::ListOfAny(), {Value(main_menu_entry)})));
  ombri::Set("menu", Value(menu));

  Site s;
  ASSERT_FALSE(s.Process());

  // Drafts and future pages are counted, not built; pages in the default
  // order (weight, then newest first).
  EXPECT_EQ(Titles(s.Pages), "Second First Item About");
  EXPECT_EQ(s.draftCount, 1);
  EXPECT_EQ(s.futureCount, 1);
  EXPECT_EQ(s.Files.size(), 2u);
  EXPECT_EQ(s.Info->Pages.size(), s.Pages.size());

  // Neighbours follow the list, without wrapping.
  EXPECT_FALSE(s.Pages[0]->Position.Prev);
  // Next leads down the list, from index 0 to index 1, and the first page has no Prev.
  EXPECT_EQ(s.Pages[0]->Position.Next.get(), s.Pages[1]);

  // Content is converted; plain files are written.
  EXPECT_NE(s.Pages[0]->Content().AsString().find("Body text."), std::string::npos);
  EXPECT_EQ(Output("img/logo.png"), "PNG");
  // The source has runs of two spaces and the output has none, so style sheets are rewritten on
  // the way out, while the image above keeps its exact bytes.
  EXPECT_EQ(Output("css/site.css").find("  "), std::string::npos);

  // Menus from the config and from front matter.
  const Value* main = s.Info->Menus.Find("main");
  ASSERT_TRUE(main);
  List entries = main->Elem().AsList();
  // Stops the test here on a wrong size, since the next lines index both entries.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(AsMenuEntry(entries[0])->Name, "Home");
  EXPECT_EQ(AsMenuEntry(entries[1])->Name, "About");

  // Taxonomies: terms normalised, weights from "tags_weight".
  ASSERT_TRUE(s.Info->Taxonomies.IsValid());
  Taxonomy tags(s.Info->Taxonomies.AsMap().Get("tags").AsMap());
  // "Go" and "go" are counted together, and "Web Dev" is found as "web-dev".
  EXPECT_EQ(tags.Count("go"), 2);
  EXPECT_EQ(tags.Count("web-dev"), 1);
  EXPECT_EQ(tags.Get("go")[1]->Weight, 5);
  Taxonomy categories(s.Info->Taxonomies.AsMap().Get("categories").AsMap());
  // The front matter gives a single string here instead of a list, and it still makes one term.
  EXPECT_EQ(categories.Count("news"), 1);

  // Sections, with pages directly in the content folder under "".
  Taxonomy sections(s.Info->Sections.AsMap());
  // Two, not four: the draft and the future page in the same folder are in no section.
  EXPECT_EQ(sections.Count("post"), 2);
  EXPECT_EQ(sections.Count("news"), 1);

  // Data from the data folder, nested by folder.
  EXPECT_EQ(testing::RunTemplate("{{ .Data.site.title }} {{ .Data.authors.jane.name }}",
                                 RecordPtr(s.Info)),
            "From data Jane");
  EXPECT_FALSE(s.Info->LastChange.IsZero());
}

// A site without content is no error. The taxonomies stay absent even though two are configured,
// and Stats still prints a line for each of them.
TEST_F(SiteBuildTest, AnEmptyContentFolder) {
  Site s;
  ASSERT_FALSE(s.Process());
  EXPECT_EQ(s.Pages.size(), 0u);
  EXPECT_TRUE(s.Info->Taxonomies.IsAbsent());
  EXPECT_TRUE(s.Info->LastChange.IsZero());
  // Capturing starts after Process, so the exact comparison sees the lines of Stats alone.
  LogCapture log;
  s.Stats();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"0 draft content", "0 future content",
                                                   "0 pages created", "0 paginator pages created",
                                                   "0 categories created", "0 tags created"}));
}

// The static folder is moved below the content folder, where a walk of the content meets it. Its
// page must end up neither among the pages nor among the plain files.
TEST_F(SiteBuildTest, AStaticFolderInsideTheContentIsNotContent) {
  ombri::Set("StaticDir", Value::String("content/static"));
  Write("content/static/page.md", Toml("title = \"Not a page\""));
  Write("content/a.md", Toml("title = \"A\""));
  Site s;
  ASSERT_FALSE(s.Process());
  EXPECT_EQ(Titles(s.Pages), "A");
  EXPECT_TRUE(s.Files.empty());
  ombri::Set("StaticDir", Value::String("static"));
}

// Each case builds a small site with one bad file and compares the start of the error. What
// follows that start is the decoder's own wording, which the test leaves open.
TEST_F(SiteBuildTest, FailingBuilds) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> files;
    std::string want;
  };
  // In the data cases a.md is plain text without front matter, so the data file is the only thing
  // that can fail. An empty JSON file counts as an error too, not as empty data.
  const Case cases[] = {
      {"a front matter that does not decode",
       {{"content/a.md", "+++\ntitle = \n+++\nx\n"}, {"content/b.md", "+++\ntitle = \"B\"\n+++\n"}},
       "Errors reading pages: Error:"},
      {"a data file that does not decode",
       {{"content/a.md", "x\n"}, {"data/bad.json", "{"}},
       "Failed to read data from bad.json: "},
      {"an empty JSON data file", {{"content/a.md", "x\n"}, {"data/empty.json", ""}},
       "Failed to read data from empty.json: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one site folder. Without this, bad.json of the second case would still be
    // there in the third and could fail it with the wrong name.
    fs::remove_all(dir_ / "content");
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "content");
    for (const auto& [path, text] : c.files) Write(path, text);
    Site s;
    LogCapture log;
    Error err = s.Process();
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message().substr(0, c.want.size()), c.want) << err.message();
  }
}

// Process returns an error for the broken page and still leaves the readable ones in Pages, in
// order. The message has to stay on one line and name the file.
TEST_F(SiteBuildTest, AReadErrorNamesItsFileAndTheOthersAreBuilt) {
  Write("content/a.md", "+++\ntitle = \"A\"\n+++\n");
  Write("content/bad.md", "+++\ntitle = = \n+++\n");
  Write("content/c.md", "+++\ntitle = \"C\"\n+++\n");
  Site s;
  LogCapture log;
  Error err = s.Process();
  ASSERT_TRUE(err);
  const std::string m = err.message();
  EXPECT_EQ(m.find('\n'), std::string::npos) << m;  // one line
  EXPECT_NE(m.find(" for bad.md"), std::string::npos) << m;
  EXPECT_EQ(Titles(s.Pages), "A C");
}

// A publish folder that refuses every file.
class FullDisk final : public target::Output {
 public:
  // Fails without touching the reader, so the error can't depend on the file's content.
  Error Publish(std::string_view, helpers::Reader&) override { return Error("disk full"); }
  // Hands the path back unchanged and without error, which leaves Publish as the only step that
  // fails.
  Result<std::string> Translate(std::string_view path) override { return {std::string(path), Error()}; }
};

TEST_F(SiteBuildTest, AFileThatCannotBeWrittenFailsTheBuild) {
  Write("content/img/logo.png", "PNG");
  Write("content/a.md", "+++\ntitle = \"A\"\n+++\n");
  Site s;
  // Put in place before Process, because the image is written during it. The site owns the target
  // from here on.
  s.Targets.File = std::make_unique<FullDisk>();
  Error build_err = s.Process();
  ASSERT_TRUE(build_err);
  EXPECT_EQ(build_err.message(), "Errors rendering pages: disk full");
}

// A shortcode that reads other pages while they convert: each reader sees
// a page's values before its conversion or after it, never half of one.
TEST_F(SiteBuildTest, ShortcodesReadPagesThatAreConverting) {
  // Set before the build so that several pages convert at the same time, even on a machine with
  // few cores.
  setenv("VORN_MAXPROCS", "4", 1);
  // The template reads four values of each page of the site, its own page included. With 40 pages
  // that makes 40 * 40 = 1600 visits, many of them to pages that another worker is converting.
  Write("layouts/shortcodes/others.html",
        "{{ range .Page.Site.Pages }}{{ len .Content }}{{ .Summary }}{{ len .Plain }}"
        "{{ .WordCount }}{{ end }}");
  for (int i = 0; i < 40; ++i) {
    Write("content/post/p" + std::to_string(i) + ".md",
          Toml("title = \"P" + std::to_string(i) + "\"",
               "Some words here.\n\n{{< others >}}\n\nMore words after.\n"));
  }
  Site s;
  ASSERT_FALSE(s.Process());
  unsetenv("VORN_MAXPROCS");
  ASSERT_EQ(s.Pages.size(), 40u);
  for (size_t i = 0; i < s.Pages.size(); ++i) {
    const std::string content = s.Pages[i]->Content().AsString();
    // The text after the shortcode shows that the page was converted to its end and not cut off at
    // the call.
    EXPECT_NE(content.find("More words after."), std::string::npos) << content;
    EXPECT_EQ(content.find("DEDUZEVOVUZOD"), std::string::npos) << content;
  }
}

// Every output path of a built site, relative to the publish folder.
std::vector<std::string> Tree(pelago::Fs& fs, const std::string& root) {
  std::vector<std::string> out;
  // A std::function, because the lambda calls itself for each subfolder. A folder or file that
  // can't be opened or examined is passed over, so a root that doesn't exist gives an empty list.
  std::function<void(const std::string&)> walk = [&](const std::string& dir) {
    auto [f, err] = fs.Open(dir);
    if (err) return;
    auto [names, rerr] = f->Readdirnames(-1);
    for (const std::string& name : names) {
      std::string p = dir + "/" + name;
      auto [info, serr] = fs.Stat(p);
      if (serr) continue;
      if (info.IsDir()) {
        walk(p);
      } else {
        // Cuts the root and the slash after it: with root "/t/public", the path
        // "/t/public/post/index.html" becomes "post/index.html". The root must therefore be passed
        // without a trailing slash.
        out.push_back(p.substr(root.size() + 1));
      }
    }
  };
  walk(root);
  // Sorting makes the result independent of the order in which folders list their names. Expected
  // lists must be written in the same byte order, with "404.html" ahead of the letters.
  std::sort(out.begin(), out.end());
  return out;
}

// The pagers of a long list are rendered by several workers: each is
// written once, at its own path, with its own chunk of the list.
TEST_F(SiteBuildTest, PagersOfALongListRenderedInParallel) {
  setenv("VORN_MAXPROCS", "4", 1);
  ombri::Set("paginate", Value::Int(2));
  // Each pager prints its number, the total and its titles, so a chunk written to the wrong path
  // or mixed with another shows in the text.
  Write("layouts/_default/list.html",
        "{{ .Paginator.PageNumber }}/{{ .Paginator.TotalPages }}:"
        "{{ range .Paginator.Pages }}{{ .Title }},{{ end }}");
  Write("layouts/index.html",
        "home {{ .Paginator.PageNumber }}:{{ range .Paginator.Pages }}{{ .Title }},{{ end }}");
  Write("layouts/_default/single.html", "{{ .Title }}");
  // 41 posts at two to a pager make 21 pagers, the last with a single post. The weights rise with
  // the number, so the list runs from p00 to p40.
  for (int i = 0; i < 41; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "p%02d", i);
    Write(std::string("content/post/") + name + ".md",
          Toml(std::string("title = \"") + name + "\"\nweight = " + std::to_string(i + 1)));
  }
  Site s;
  // Build and not Process, since the pagers are only written when the site is rendered.
  ASSERT_FALSE(s.Build());
  unsetenv("VORN_MAXPROCS");
  ombri::Set("paginate", Value::Int(10));
  for (int n = 1; n <= 21; ++n) {
    char want[64];
    if (n < 21) {
      // Pager n starts at post 2n - 2: pager 3 holds p04 and p05. The last one would start at 2 *
      // 21 - 2 = 40 and has no second post, hence its own branch.
      std::snprintf(want, sizeof want, "%d/21:p%02d,p%02d,", n, 2 * n - 2, 2 * n - 1);
    } else {
      std::snprintf(want, sizeof want, "21/21:p40,");
    }
    // The first pager is the list page itself; only later ones have a numbered folder.
    const std::string rel = n == 1 ? "post/index.html" : "post/page/" + std::to_string(n) + "/index.html";
    EXPECT_EQ(Output(rel), want) << rel;
    const std::string home = n == 1 ? "index.html" : "page/" + std::to_string(n) + "/index.html";
    // Compares just "home " and the number, 5 characters plus the digits: for pager 12 that is the
    // 7 characters "home 12".
    EXPECT_EQ(Output(home).substr(0, 5 + std::to_string(n).size()), "home " + std::to_string(n)) << home;
  }
  EXPECT_EQ(Output("post/page/22/index.html").substr(0, 9), "<missing:");
}

// Adds a small themed site with two entries to a pager. A test calls WriteSite first, changes
// settings if it needs to, and then builds, since the files and settings must be in place by then.
class SiteRenderTest : public SiteBuildTest {
 protected:
  void WriteSite() {
    ombri::Set("theme", Value::String("simple"));
    ombri::Set("paginate", Value::Int(2));
    // The root-relative link is there for the tests to watch: it stays as it is by default and
    // becomes absolute with CanonifyURLs.
    Write("themes/simple/layouts/_default/single.html",
          "<html><body>{{ .Title }}|{{ .Content }}|<a href=\"/about/\">about</a></body></html>");
    Write("themes/simple/layouts/_default/list.html",
          "{{ .Title }}:{{ range .Paginator.Pages }}{{ .Title }},{{ end }}");
    // Posts take this layout of the site, while the about page falls back to the default one of
    // the theme.
    Write("layouts/post/single.html", "post {{ .Title }} {{ .Permalink }}");
    Write("layouts/404.html", "gone");
    Write("content/post/one.md",
          Toml("title = \"One\"\ndate = 2015-01-01T00:00:00Z\ntags = [\"go\"]\n"
               "aliases = [\"/old/one/\"]"));
    // With the dates rising from One to Three, newest first puts Three and Two on the first pager
    // of the section and One on the second.
    Write("content/post/two.md", Toml("title = \"Two\"\ndate = 2015-02-01T00:00:00Z\ntags = [\"go\"]"));
    Write("content/post/three.md", Toml("title = \"Three\"\ndate = 2015-03-01T00:00:00Z"));
    Write("content/about.md", Toml("title = \"About\"\nurl = \"/about/\""));
    // Climbs two levels up, out of the publish folder. The page is still listed by the site; only
    // its output file is refused.
    Write("content/escape.md", Toml("title = \"Out\"\nurl = \"../../outside.html\""));
  }
};

TEST_F(SiteRenderTest, PrettyURLs) {
  WriteSite();
  Site s;
  LogCapture log;
  ASSERT_FALSE(s.Build());
  const std::string root = (dir_ / "public").string();
  // The whole tree is compared, so an extra file fails as well as a missing one. The home list has
  // five pages, the refused one included, and so three pagers; the section has three pages and two
  // pagers, the tag two pages and one.
  EXPECT_EQ(Tree(*out_, root),
            (std::vector<std::string>{
                "404.html", "about/index.html", "index.html", "index.xml", "old/one/index.html",
                "page/1/index.html", "page/2/index.html", "page/3/index.html", "post/index.html",
                "post/index.xml", "post/one/index.html", "post/page/1/index.html",
                "post/page/2/index.html", "post/three/index.html", "post/two/index.html",
                "sitemap.xml", "tags/go/index.html", "tags/go/index.xml",
                "tags/go/page/1/index.html"}));
  EXPECT_EQ(Output("post/one/index.html"), "post One http://example.org/post/one/");
  EXPECT_EQ(Output("about/index.html"),
            "<html><body>About|<p>Body text.</p>\n|<a href=\"/about/\">about</a></body></html>");
  // The section folder is "post"; the plural title comes with PluralizeListTitles being on.
  EXPECT_EQ(Output("post/index.html"), "Posts:Three,Two,");
  EXPECT_EQ(Output("post/page/2/index.html"), "Posts:One,");
  EXPECT_EQ(Output("tags/go/index.html"), "Go:Two,One,");
  EXPECT_EQ(Output("404.html"), "gone");
  EXPECT_NE(Output("old/one/index.html").find("http://example.org/post/one/"), std::string::npos);
  EXPECT_NE(Output("sitemap.xml").find("<loc>http://example.org/about/</loc>"), std::string::npos);
  // The url that climbs out of the publish folder is refused; the rest is built.
  EXPECT_EQ(log.Count("outside the publish folder"), 1) << log.All();
}

TEST_F(SiteRenderTest, UglyAndCanonicalURLs) {
  WriteSite();
  // Both flags must be set before the site is made and after SetUp, which turns them off.
  ombri::Set("UglyURLs", Value::Bool(true));
  ombri::Set("CanonifyURLs", Value::Bool(true));
  Site s;
  LogCapture log;
  ASSERT_FALSE(s.Build());
  const std::string root = (dir_ / "public").string();
  std::vector<std::string> tree = Tree(*out_, root);
  // Checks a selection of paths and not the full tree. The about page keeps its folder form even
  // here, because its front matter gives the url with a trailing slash.
  for (const char* path : {"post/one.html", "post.html", "post/page/2.html", "tags/go.html",
                           "page/2.html", "about/index.html", "index.html", "404.html"}) {
    EXPECT_NE(std::find(tree.begin(), tree.end(), path), tree.end()) << path;
  }
  // Root-relative links are made absolute against the base URL.
  EXPECT_EQ(Output("about/index.html"),
            "<html><body>About|<p>Body text.</p>\n|<a href=\"http://example.org/about/\">about</a>"
            "</body></html>");
  // The permalink printed by the page follows the ugly file name, so links and files agree.
  EXPECT_EQ(Output("post/one.html"), "post One http://example.org/post/one.html");
  ombri::Set("UglyURLs", Value::Bool(false));
  ombri::Set("CanonifyURLs", Value::Bool(false));
}

}  // namespace
}  // namespace vorn::vornlib
