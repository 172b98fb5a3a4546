/*
 * Checks the rules behind the change watcher. Two tables pass literal events and paths to
 * isIgnoredEvent and isStaticChange and compare the yes or no that comes back. The other two tests
 * work on real temporary folders: one writes files and receives change lists from a running
 * Batcher, the other lays out a small site and compares what getDirList returns and logs. That
 * last test goes through process-wide settings and log output, so it must not overlap with other
 * code that uses them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "commands/batcher.h"
#include "commands/commands.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"

namespace vorn::commands {
namespace {

namespace fs = std::filesystem;

// mkdtemp overwrites the X's inside tmpl, so the string returned is the real folder name. EXPECT
// is used because ASSERT would not compile in a function that returns a value.
std::string MakeTempDir(const char* name) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
  EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
  return tmpl;
}

// The rows pin two separate rules. A rename or permission bit makes an event ignored even when a
// write or create bit is set beside it. Otherwise the text after the last dot of the file name
// decides, so "notes.md~" is ignored while "notes~", which has no dot, is not, and a dot in a
// folder name such as "con.tmp" has no effect.
TEST(ChangeRules, IgnoredEvents) {
  using fsnotify::kChmod;
  using fsnotify::kCreate;
  using fsnotify::kRemove;
  using fsnotify::kRename;
  using fsnotify::kWrite;
  struct Case {
    const char* name;
    const char* path;
    fsnotify::Op op;
    bool ignored;
  };
  const Case cases[] = {
      {"content write", "/s/content/post.md", kWrite, false},
      {"create", "/s/content/post.md", kCreate, false},
      {"remove", "/s/content/post.md", kRemove, false},
      {"create of a save by rename", "/s/content/post.md", kCreate | kWrite, false},
      {"backup with a dot", "/s/content/notes.md~", kWrite, true},
      {"backup without a dot counts", "/s/content/notes~", kWrite, false},
      {"swap file", "/s/content/.post.md.swp", kWrite, true},
      {"swx file", "/s/content/.post.md.swx", kCreate, true},
      {"tmp file", "/s/content/post.md.tmp", kCreate, true},
      {"gnome stream file", "/s/content/.goutputstream-X1Y2", kCreate, true},
      {"stream suffix only at the extension", "/s/content/goutputstream.md", kWrite, false},
      {"dot in a folder name only", "/s/con.tmp/post", kWrite, false},
      {"rename", "/s/content/post.md", kRename, true},
      {"rename with write", "/s/content/post.md", kRename | kWrite, true},
      {"permission change", "/s/content/post.md", kChmod, true},
      {"permission change with create", "/s/content/post.md", kChmod | kCreate, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isIgnoredEvent(fsnotify::Event{c.path, c.op}), c.ignored);
  }
}

// A plain prefix comparison would fail here: "/s/static-pages/a.md" begins with "/s/static" but
// lies outside it, so a match has to end at a path boundary. An empty theme_static means there is
// no theme folder and must match nothing, although an empty string is a prefix of every path.
TEST(ChangeRules, StaticFolderBoundary) {
  struct Case {
    const char* name;
    const char* path;
    const char* site_static;
    const char* theme_static;
    bool is_static;
  };
  const Case cases[] = {
      {"file in static", "/s/static/css/site.css", "/s/static", "", true},
      {"the static folder itself", "/s/static", "/s/static", "", true},
      {"trailing slash on the folder", "/s/static/a.png", "/s/static/", "", true},
      {"sibling with the same prefix", "/s/static-pages/a.md", "/s/static", "", false},
      {"sibling file with the same prefix", "/s/staticfile", "/s/static", "", false},
      {"content", "/s/content/post.md", "/s/static", "", false},
      {"theme static", "/s/themes/t/static/js/a.js", "/s/static", "/s/themes/t/static", true},
      {"theme layouts", "/s/themes/t/layouts/_default/single.html", "/s/static",
       "/s/themes/t/static", false},
      {"theme sibling with the same prefix", "/s/themes/t/static2/a.js", "/s/static",
       "/s/themes/t/static", false},
      {"no theme static folder", "/s/themes/t/static/a.js", "/s/static", "", false},
      {"static at the root", "/anything", "/", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isStaticChange(c.path, c.site_static, c.theme_static), c.is_static);
  }
}

// Runs against real file notifications with a 50 millisecond interval, so the test may rely on
// which paths arrive but not on how they are grouped.
TEST(Batcher, CollectsEventsIntoLists) {
  const std::string dir = MakeTempDir("vorn_batcher");
  auto [batcher, err] = Batcher::New(std::chrono::milliseconds(50));
  ASSERT_FALSE(err) << err.message();
  ASSERT_FALSE(batcher->Add(dir));
  std::ofstream(dir + "/a.md") << "a";
  std::ofstream(dir + "/b.md") << "b";
  // Every event arrives in some list, no list is empty, each path once or
  // more; how the events fall on ticks is the clock's business.
  std::set<std::string> seen;
  // Counts distinct paths, not events, because creating and writing one file can be reported
  // separately. Receive blocks, so a notification that never came would show up as a hang here,
  // not as a failed check.
  while (seen.size() < 2) {
    std::optional<Batch> batch = batcher->Events.Receive();
    ASSERT_TRUE(batch.has_value());
    ASSERT_FALSE(batch->error) << batch->error.message();
    ASSERT_FALSE(batch->events.empty());
    for (const fsnotify::Event& ev : batch->events) seen.insert(ev.Name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{dir + "/a.md", dir + "/b.md"}));
  // Close releases a receiver and ends the run thread.
  EXPECT_FALSE(batcher->Close());
  EXPECT_FALSE(batcher->Events.Receive().has_value());
  fs::remove_all(dir);
}

// The site has no "data" or "layouts" folder, which exercises the two "Skip" warnings. Each folder
// name that the walk prunes appears once, and "elsewhere" lies outside the walked roots, so it
// could only be reached through the link.
TEST(WatchedFolders, WalkOrderAndSkips) {
  const std::string site = MakeTempDir("vorn_dirlist");
  for (const char* d : {"content/b", "content/a/deep", "content/.git/objects",
                        "content/node_modules/x", "static/bower_components", "static/css",
                        "themes/t/layouts", "themes/t/static", "elsewhere"}) {
    fs::create_directories(site + "/" + d);
  }
  std::ofstream(site + "/content/a/post.md") << "x";
  // Three kinds of link: to a folder, to a regular file and to nothing. The first and last must
  // each be logged, the middle one passed over in silence.
  fs::create_directory_symlink(site + "/elsewhere", site + "/content/linked");
  fs::create_symlink(site + "/content/a/post.md", site + "/content/filelink.md");
  fs::create_symlink(site + "/missing", site + "/content/dangling");

  ombri::Set("WorkingDir", Value::String(site));
  ombri::Set("DataDir", Value::String("data"));
  ombri::Set("ContentDir", Value::String("content"));
  ombri::Set("LayoutDir", Value::String("layouts"));
  ombri::Set("StaticDir", Value::String("static"));
  ombri::Set("theme", Value::String("t"));

  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  // The "Skip" lines are logged as warnings, so the threshold has to be lowered to kWarn before
  // the walk for the buffer to catch them.
  notewarden::SetStdoutThreshold(notewarden::Level::kWarn);
  const std::vector<std::string> dirs = getDirList();
  notewarden::SetStdoutThreshold(notewarden::Level::kError);
  notewarden::SetOutHandle(nullptr);
  ombri::Set("theme", Value::String(""));

  // Order matters in this comparison. The content root comes before its entries, and
  // "content/a/deep" before "content/b" because each subtree is finished before the next sibling.
  // The roots follow in the order content, static, theme, with the missing data and layout folders
  // adding nothing.
  const std::vector<std::string> want = {
      site + "/content",        site + "/content/a",  site + "/content/a/deep",
      site + "/content/b",      site + "/static",     site + "/static/css",
      site + "/themes/t",       site + "/themes/t/layouts", site + "/themes/t/static",
  };
  EXPECT_EQ(dirs, want);
  const std::string log = out->str();
  EXPECT_NE(log.find("Skip DataDir:"), std::string::npos) << log;
  EXPECT_NE(log.find("Skip LayoutDir:"), std::string::npos) << log;
  EXPECT_NE(log.find("Symbolic links for directories not supported, skipping '" + site +
                     "/content/linked'"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Cannot read symbolic link '" + site + "/content/dangling'"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("filelink"), std::string::npos) << log;
  fs::remove_all(site);
}

}  // namespace
}  // namespace vorn::commands
