// The registry over the fixture site in testdata/site (layouts and the
// theme "basic"), and over small trees made in a temporary folder for the
// cases that need links, sockets or changing files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ombri/ombri.h"
#include "tpl/log_capture_testing.h"
#include "tpl/template_testing.h"
#include "tpl/tpl.h"

namespace vorn::tpl {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;

// Renders over the set that New made last, not over one passed in, so a test must load its
// registry before calling this.
std::string Render(const Value& data, std::vector<std::string> layouts) {
  return ExecuteTemplateToHTML(data, layouts).AsString();
}

// The smallest page data the fixture layouts need: a map with just a Title.
Value Data(const std::string& title) {
  Map m(types::MapStringAny());
  m.Set("Title", Value::String(title));
  return Value(m);
}

// Sorted, so the result doesn't depend on the order in which the engine lists its templates.
std::vector<std::string> Names(Template& t) {
  std::vector<std::string> names;
  for (const EngineTemplate& e : t.Templates()) names.push_back(e.Name());
  std::sort(names.begin(), names.end());
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

// Points the process-wide settings at the fixture site. The theme is cleared again after each test
// so that it doesn't reach tests of other fixtures; WorkingDir is left and set anew by each SetUp.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = fs::absolute("testdata/site").string();
    ombri::Set("WorkingDir", Value::String(site_));
    ombri::Set("theme", Value::String("basic"));
  }
  void TearDown() override { ombri::Set("theme", Value::String("")); }

  // Starts from a new registry, then loads the site's layouts under plain names and the theme's
  // under "theme/", so both can hold a "_default/single.html" without clashing.
  std::shared_ptr<Template> LoadSite() {
    std::shared_ptr<Template> t = InitializeT();
    t->LoadTemplates(site_ + "/layouts");
    t->LoadTemplatesWithPrefix(site_ + "/themes/basic/layouts", "theme");
    return t;
  }

  std::string site_;
};

TEST_F(RegistryTest, NamesOfTheLoadedLayouts) {
  // Made before loading, so that it catches what the loader logs.
  LogCapture log;
  auto t = LoadSite();
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();  // the built-ins parse
  std::vector<std::string> names = Names(*t);
  for (const char* n :
       {"index.html", "_default/list.html", "_default/single.html", "partials/footer.html",
        "partials/nav.html", "post/single.html", "plain/single.html", "section/fails.html",
        "section/broken.html", "theme/_default/single.html", "theme/partials/header.html",
        "theme/partials/footer.html", "_internal/_default/rss.xml",
        "_internal/shortcodes/youtube.html"}) {
    EXPECT_TRUE(Has(names, n)) << n;
  }
  // Backup files, dot files and base templates must give no template, and an indentation layout
  // must not appear under its source name, only under its ".html" one.
  for (const char* n : {"_default/single.html~", "_default/.hidden.html",
                        "_default/list-baseof.vesk", "_default/list-baseof.html",
                        "_default/baseof.html", "_default/single.zyrn", "post/single.vesk"}) {
    EXPECT_FALSE(Has(names, n)) << n;
  }
}

TEST_F(RegistryTest, IndentationLayoutsRenderUnderHtmlNames) {
  auto t = LoadSite();
  EXPECT_EQ(Render(Data("T"), {"_default/single.html"}), "<p>T</p>\n");
  // The same layout name in the site and in the theme gives different text, which shows that the
  // prefix keeps them apart.
  EXPECT_EQ(Render(Data("T"), {"theme/_default/single.html"}), "theme single T\n");

  // post/single.vesk fills the yield of _default/baseof.vesk.
  std::string post = Render(Data("T"), {"post/single.html"});
  // "<html>" can only come from the base and the article only from the inner file, so finding both
  // proves that the two were joined.
  EXPECT_NE(post.find("<html>"), std::string::npos) << post;
  EXPECT_NE(post.find("<article>T</article>"), std::string::npos) << post;
  // Without "= content", and in a partials folder, a .vesk file stands alone.
  EXPECT_EQ(Render(Data("T"), {"plain/single.html"}), "<p>no base T</p>\n");
  std::string nav = Render(Value::String("x"), {"partials/nav.html"});
  // No "<html>" here: a partial is put into a page that already has its frame, so the base must
  // not wrap it.
  EXPECT_EQ(nav.find("<html>"), std::string::npos) << nav;
  EXPECT_NE(nav.find("<nav>x</nav>"), std::string::npos) << nav;
}

TEST_F(RegistryTest, ParseErrorsAreRecordedWithThePathAndPrintedLater) {
  LogCapture log;
  auto t = LoadSite();
  // Loading itself stays silent about parse errors. They wait in the set until PrintErrors.
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();
  t->PrintErrors();
  ASSERT_EQ(log.Lines().size(), 1u) << log.All();
  std::string line = log.Lines()[0];
  EXPECT_EQ(
      line.rfind(
          "ERROR: " + site_ + "/layouts/section/broken.html: template: section/broken.html:1:", 0),
      0u)
      << line;
  // The files after the broken one were loaded.
  EXPECT_TRUE(t->Lookup("section/fails.html"));
}

TEST_F(RegistryTest, TheFirstExistingLayoutIsExecuted) {
  LogCapture log;
  LoadSite();
  // "index" isn't registered, so it is found as "index.html", and "_default/list.html" is never
  // reached. In the next line "nothing.html" also fails as "nothing.html.html", and the second
  // layout is used.
  EXPECT_EQ(Render(Data("T"), {"index", "_default/list.html"}), "home T\n");
  EXPECT_EQ(Render(Data("T"), {"nothing.html", "_default/list"}), "list T\n");
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();
}

// The render gives an empty text, and both lines list the layouts as they were asked for, without
// the added ".html".
TEST_F(RegistryTest, NoLayoutFoundWritesTwoErrorLines) {
  LogCapture log;
  LoadSite();
  EXPECT_EQ(Render(Data("T"), {"a.html", "b/c.html"}), "");
  std::vector<std::string> want = {
      "ERROR: Unable to render [a.html b/c.html]",
      "ERROR: Expecting to find a template in either the theme/layouts or /layouts in one of the "
      "following relative locations [a.html b/c.html]"};
  EXPECT_EQ(log.Lines(), want);
}

TEST_F(RegistryTest, AFailingLayoutIsLoggedOnceAndTheTextSoFarKept) {
  LogCapture log;
  LoadSite();
  Map d(types::MapStringAny());
  // The list has one element and the layout asks for index 5, so execution fails after "before "
  // has been written. "index.html" exists but must not be run in its place.
  d.Set("List", testing::Ints({1}));
  EXPECT_EQ(Render(Value(d), {"section/fails.html", "index.html"}), "before ");
  ASSERT_EQ(log.Lines().size(), 1u) << log.All();
  std::string line = log.Lines()[0];
  EXPECT_EQ(line.rfind("ERROR: template: section/fails.html:1:", 0), 0u) << line;
  EXPECT_NE(line.find("index out of range: 5 in section/fails.html"), std::string::npos) << line;
}

// A parse error doesn't make the name unknown. The render stops at this layout with an
// "incomplete" error and doesn't fall through to "index.html", although that one would work.
TEST_F(RegistryTest, ALayoutThatFailedToParseStaysRegisteredAndFailsWhenRun) {
  LogCapture log;
  auto t = LoadSite();
  EXPECT_TRUE(t->Lookup("section/broken.html"));
  EXPECT_EQ(Render(Data("T"), {"section/broken.html", "index.html"}), "");
  ASSERT_EQ(log.Lines().size(), 1u) << log.All();
  EXPECT_NE(log.Lines()[0].find("incomplete"), std::string::npos) << log.All();
  EXPECT_NE(log.Lines()[0].find(" in section/broken.html"), std::string::npos) << log.All();
}

TEST_F(RegistryTest, OutputIsEscapedByContextAndTrustedHTMLIsNot) {
  auto t = InitializeT();
  // AddTemplate returns an Error that is true on failure, hence ASSERT_FALSE for success.
  ASSERT_FALSE(t->AddTemplate("partials/bold.html", "<b>{{ . }}</b>"));
  ASSERT_FALSE(
      t->AddTemplate("page.html",
                     "{{ .X }}|{{ partial \"bold\" .X }}|{{ delimit .L \"&\" }}|{{ index .L 0 }}|"
                     "<a href=\"/?q={{ .X }}\">"));
  Map d(types::MapStringAny());
  d.Set("X", Value::String("<i>"));
  d.Set("L", testing::Strings({"<u>", "x"}));
  // The parts in order: a plain string is escaped; the partial escapes inside and its HTML result
  // isn't escaped again; delimit gives HTML, so "<u>&x" passes as it is; index gives a plain
  // string, which is escaped; inside the link's query the same "<i>" is percent-encoded.
  EXPECT_EQ(Render(Value(d), {"page.html"}),
            "&lt;i&gt;|<b>&lt;i&gt;</b>|<u>&x|&lt;u&gt;|<a href=\"/?q=%3ci%3e\">");
}

// Eight threads each add 50 templates with names of their own and render right after each
// addition, so additions and executions overlap on one set. Failures are counted in an atomic and
// checked once all threads have joined.
TEST_F(RegistryTest, ConcurrentRendersWhileTemplatesAreAdded) {
  auto t = LoadSite();
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int j = 0; j < 50; ++j) {
        std::string own = "own/" + std::to_string(i) + "-" + std::to_string(j) + ".html";
        // Each own template calls the partial "footer", so a render also looks up a shared
        // template while other threads add theirs.
        if (t->AddTemplate(own, "{{ partial \"footer\" .Title }}")) ++bad;
        if (Render(Data("T"), {own}) != "footer T\n") ++bad;
        if (Render(Data("T"), {"index.html"}) != "home T\n") ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(RegistryTest, Partials) {
  LogCapture log;
  auto t = LoadSite();
  ASSERT_FALSE(
      t->AddTemplate("p.html",
                     "{{ partial \"footer.html\" \"x\" }}|{{ partial \"partials/footer.html\" "
                     "\"x\" }}|{{ partial \"footer\" \"x\" }}|{{ partial \"header\" \"y\" }}"));
  // The three spellings of the footer's name reach the same site partial, though the theme has a
  // footer too. The header exists only in the theme and is found by the second layout tried.
  EXPECT_EQ(Render(Value(), {"p.html"}), "footer x\n|footer x\n|footer x\n|theme header y\n");
  // Without a context the partial sees no data and takes its "absent" branch. With two contexts,
  // below, only the first is used.
  EXPECT_EQ(Partial("ctx", {}).AsString(), "absent\n");
  const Value ctx[] = {Value::String("a"), Value::String("ignored")};
  EXPECT_EQ(Partial("partials/ctx.html", ctx).AsString(), "has a\n");
  EXPECT_EQ(Partial("ctx", ctx).type(), types::HTML());
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();

  // A partial that doesn't exist gives an empty text and the same two error lines as a missing
  // layout; it doesn't stop the render.
  EXPECT_EQ(Partial("nowhere", {}).AsString(), "");
  EXPECT_EQ(log.Count("ERROR: Unable to render [partials/nowhere theme/partials/nowhere]"), 1)
      << log.All();
  EXPECT_EQ(log.Lines().size(), 2u);
}

// InitializeT replaces the registry that T returns, so a template added to the first one is gone
// from the second, while the embedded ones are loaded again.
TEST_F(RegistryTest, EveryBuildStartsFromTheBuiltIns) {
  auto first = InitializeT();
  ASSERT_FALSE(first->AddTemplate("extra.html", "x"));
  EXPECT_TRUE(T()->Lookup("extra.html"));
  auto second = InitializeT();
  EXPECT_EQ(T(), second);
  EXPECT_FALSE(second->Lookup("extra.html"));
  EXPECT_TRUE(second->Lookup("_internal/_default/sitemap.xml"));
}

TEST_F(RegistryTest, InternalNamesAndTemplateErrors) {
  // The cast gives access to errors() and the internal adders on the concrete set.
  auto t = std::static_pointer_cast<HTMLTemplateSet>(InitializeT());
  EXPECT_FALSE(t->AddInternalTemplate("", "x.html", "x"));
  EXPECT_FALSE(t->AddInternalTemplate("p", "y.html", "y"));
  EXPECT_FALSE(t->AddInternalShortcode("z.html", "z"));
  EXPECT_TRUE(t->Lookup("_internal/x.html"));
  EXPECT_TRUE(t->Lookup("_internal/p/y.html"));
  EXPECT_TRUE(t->Lookup("_internal/shortcodes/z.html"));
  EXPECT_TRUE(t->errors().empty());

  Error err = t->AddTemplate("bad.html", "{{ nosuchfunction }}");
  ASSERT_TRUE(err);
  ASSERT_EQ(t->errors().size(), 1u);
  EXPECT_EQ(t->errors()[0].name, "bad.html");
  // AddTemplate passes no path, so the recorded message equals the returned one. With a path it
  // would start with that path.
  EXPECT_EQ(t->errors()[0].err.message(), err.message());
  // The template name is the file's path without the layouts folder and the slash after it.
  EXPECT_EQ(t->GenerateTemplateNameFrom("/a/layouts", "/a/layouts/_default/x.html"),
            "_default/x.html");
}

// A tree in a temporary folder.
class LoaderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/vorn-tpl-layouts-XXXXXX";
    root_ = mkdtemp(tmpl);
    ombri::Set("WorkingDir", Value::String(root_));
    // Must match the "themes/t" folder that the base template test writes.
    ombri::Set("theme", Value::String("t"));
  }
  void TearDown() override {
    ombri::Set("theme", Value::String(""));
    fs::remove_all(root_);
  }
  // Makes the parent folders as needed, so a test can name a deep path directly.
  void Write(const std::string& rel, const std::string& content) {
    fs::path p = fs::path(root_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << content;
  }
  // Loads only the site's layouts, not the theme's, into a new registry.
  std::shared_ptr<Template> Load() {
    auto t = InitializeT();
    t->LoadTemplates(root_ + "/layouts");
    return t;
  }
  std::string root_;
};

TEST_F(LoaderTreeTest, TheWalkIsDepthFirstInByteOrder) {
  // a/x.html comes before b.html, so b.html's definition is the second one.
  Write("layouts/a/x.html", "{{ define \"d\" }}A{{ end }}");
  Write("layouts/b.html", "{{ define \"d\" }}B{{ end }}");
  auto t = std::static_pointer_cast<HTMLTemplateSet>(Load());
  // Defining "d" twice is an error recorded for the file that came second, and the first
  // definition stays in force. The recorded name therefore shows the order of the walk.
  ASSERT_EQ(t->errors().size(), 1u);
  EXPECT_EQ(t->errors()[0].name, "b.html");
  EXPECT_EQ(Render(Value(), {"d"}), "A");
}

// The folder's own name becomes part of the template name. Only files that start with a dot are
// left out, as the fixture site shows.
TEST_F(LoaderTreeTest, DotFoldersAreEnteredLikeAnyOther) {
  Write("layouts/.git/x.html", "git");
  auto t = Load();
  EXPECT_TRUE(t->Lookup(".git/x.html"));
}

// Links to a file, to a folder and to nothing each have their own message. The real layout beside
// them must still load, so a link is skipped without ending the walk.
TEST_F(LoaderTreeTest, SymbolicLinksLoadNothing) {
  Write("outside/file.html", "outside");
  Write("outside/dir/in.html", "inside");
  Write("layouts/real.html", "real");
  fs::create_symlink(root_ + "/outside/file.html", root_ + "/layouts/file.html");
  fs::create_symlink(root_ + "/outside/dir", root_ + "/layouts/dir");
  fs::create_symlink(root_ + "/outside/none", root_ + "/layouts/dangling.html");
  LogCapture log;
  auto t = Load();
  EXPECT_TRUE(t->Lookup("real.html"));
  EXPECT_FALSE(t->Lookup("file.html"));
  EXPECT_FALSE(t->Lookup("dir/in.html"));
  EXPECT_EQ(log.Count("ERROR: Symbolic links for directories not supported, skipping '" + root_ +
                      "/layouts/dir'"),
            1)
      << log.All();
  EXPECT_EQ(log.Count("ERROR: Symbolic links for files not supported, skipping '" + root_ +
                      "/layouts/file.html'"),
            1)
      << log.All();
  EXPECT_EQ(log.Count("ERROR: Cannot read symbolic link '" + root_ + "/layouts/dangling.html'"), 1)
      << log.All();
}

TEST_F(LoaderTreeTest, AFileThatCannotBeReadIsReportedAndLoadingGoesOn) {
  Write("layouts/a.html", "a");
  Write("layouts/c.html", "c");
  // A socket among the layouts: no file to read.
  std::string sock = root_ + "/layouts/b.html";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copies at most one byte less than the field holds. The struct was zeroed, so the path always
  // ends in a null byte.
  strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
  // bind creates the socket's entry in the folder. It stays there after close, so the second load
  // below meets it again.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  LogCapture log;
  auto t = Load();
  close(fd);
  EXPECT_TRUE(t->Lookup("a.html"));
  EXPECT_TRUE(t->Lookup("c.html"));
  EXPECT_EQ(log.Count("ERROR: Not a regular file, skipping layout '" + sock + "'"), 1) << log.All();

  if (geteuid() != 0) {  // the superuser reads every file
    Write("layouts/locked.html", "x");
    chmod((root_ + "/layouts/locked.html").c_str(), 0);
    // Drops the lines of the first load. The socket is reported again, so the check below counts
    // one exact line instead of comparing the whole log.
    log.Clear();
    auto t2 = Load();
    t2->PrintErrors();
    EXPECT_EQ(log.Count("ERROR: open " + root_ + "/layouts/locked.html: permission denied"), 1)
        << log.All();
    EXPECT_TRUE(t2->Lookup("c.html"));
  }
}

// No layouts folder is ever written here. A site without one is normal and must cause neither a
// log line nor a recorded error.
TEST_F(LoaderTreeTest, AMissingFolderLoadsNothingSilently) {
  LogCapture log;
  auto t = Load();
  t->PrintErrors();
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(LoaderTreeTest, ZyrnErrorsNameTheFile) {
  Write("layouts/bad.zyrn", "p\n  1 not a line\n");
  Write("layouts/good.zyrn", "p ok\n");
  LogCapture log;
  auto t = Load();
  t->PrintErrors();
  EXPECT_TRUE(t->Lookup("good.html"));
  ASSERT_EQ(log.Lines().size(), 1u) << log.All();
  // The bad line is the second of its file, so the message must have ":2:" after the path. It
  // names the source file, not the ".html" template made from it.
  EXPECT_EQ(log.Lines()[0].rfind("ERROR: " + root_ + "/layouts/bad.zyrn:2: ", 0), 0u) << log.All();
}

TEST_F(LoaderTreeTest, BaseTemplateOfAVeskLayoutInItsOrder) {
  Write("layouts/post/single.vesk", "= content\n  | inner\n");
  const char* bases[] = {
      "layouts/post/single-baseof.vesk",
      "layouts/post/baseof.vesk",
      "layouts/_default/single-baseof.vesk",
      "layouts/_default/baseof.vesk",
      "themes/t/layouts/_default/single-baseof.vesk",
      "themes/t/layouts/_default/baseof.vesk",
  };
  // All six bases exist at first, and each carries its index in the output, so the page shows
  // which one was picked.
  for (int i = 0; i < 6; ++i)
    Write(bases[i], "div(data-base=\"" + std::to_string(i) + "\")\n  = yield\n");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(bases[i]);
    // Layouts are joined with their base while loading, so each round needs a new load to notice
    // the removed file.
    Load();
    std::string out = Render(Value(), {"post/single.html"});
    EXPECT_NE(out.find("data-base=\"" + std::to_string(i) + "\""), std::string::npos) << out;
    EXPECT_NE(out.find("inner"), std::string::npos) << out;
    // Removing the base that just won makes the next in the list the best one left, so six rounds
    // check the whole order.
    fs::remove(fs::path(root_) / bases[i]);
  }
  Load();
  // With all bases gone the layout is compiled alone and its content still shows.
  std::string alone = Render(Value(), {"post/single.html"});
  EXPECT_EQ(alone.find("data-base"), std::string::npos) << alone;
  EXPECT_NE(alone.find("inner"), std::string::npos) << alone;
}

}  // namespace
}  // namespace vorn::tpl
