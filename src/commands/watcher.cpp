// The change watcher: the folders to watch, and the change-event loop that
// re-syncs static files and rebuilds the site for each list of changes.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include "commands/batcher.h"
#include "commands/build_lock.h"
#include "commands/commands.h"
#include "commands/config_startup.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "livereload/livereload.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/conc/workers.h"

namespace vorn::commands {

namespace {

// The folders below root, root included, parents before their entries and
// each folder's entries in byte order; errors and skipped entries are
// reported as they are met and the walk goes on.
class DirWalker {
 public:
  DirWalker(std::string data_dir, std::string layout_dir)
      : data_dir_(std::move(data_dir)), layout_dir_(std::move(layout_dir)) {}

  void Walk(const std::string& root) {
    struct stat st;
    if (::lstat(root.c_str(), &st) != 0) {
      report(root, Error::FromErrno(errno, "lstat", root));
      return;
    }
    visit(root, st);
  }

  std::vector<std::string> dirs;

 private:
  void report(const std::string& path, const Error& err) {
    if (err.IsNotExist() && path == data_dir_) {
      notewarden::WARN.Println("Skip DataDir:", err);
    } else if (err.IsNotExist() && path == layout_dir_) {
      notewarden::WARN.Println("Skip LayoutDir:", err);
    } else {
      notewarden::ERROR.Println("Walker: ", err);
    }
  }

  void visit(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
      checkLink(path);
      return;
    }
    if (!S_ISDIR(st.st_mode)) return;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name == ".git" || name == "node_modules" || name == "bower_components") return;
    dirs.push_back(path);

    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) {
      report(path, Error::FromErrno(errno, "open", path));
      return;
    }
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(d)) {
      const std::string_view n = e->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      const std::string child = path == "/" ? "/" + n : path + "/" + n;
      struct stat cst;
      if (::lstat(child.c_str(), &cst) != 0) {
        report(child, Error::FromErrno(errno, "lstat", child));
        continue;
      }
      visit(child, cst);
    }
  }

  // A link is never listed nor followed; only a link to a regular file is
  // passed over without a word.
  static void checkLink(const std::string& link) {
    char resolved[PATH_MAX];
    if (::realpath(link.c_str(), resolved) == nullptr) {
      notewarden::ERROR.Printf("Cannot read symbolic link '%s', error was: %s", link,
                               Error::FromErrno(errno, "lstat", link));
      return;
    }
    struct stat st;
    if (::stat(resolved, &st) != 0) {
      notewarden::ERROR.Printf("Cannot stat '%s', error was: %s", std::string(resolved),
                               Error::FromErrno(errno, "stat", resolved));
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      notewarden::ERROR.Printf("Symbolic links for directories not supported, skipping '%s'",
                               link);
    }
  }

  const std::string data_dir_;
  const std::string layout_dir_;
};

// "2015-11-25 14:03 +0100", local time.
std::string localTimeLine() {
  const time_t now = ::time(nullptr);
  struct tm local;
  char text[64] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    ::strftime(text, sizeof text, "%Y-%m-%d %H:%M %z", &local);
  }
  return text;
}

bool isDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string eventsText(const std::vector<fsnotify::Event>& events) {
  std::string text = "[";
  for (size_t i = 0; i < events.size(); ++i) {
    if (i > 0) text += " ";
    text += events[i].String();
  }
  return text + "]";
}

// One list of changes: sorts the events, re-syncs and rebuilds under the
// build lock, then asks browsers to reload.
void handleBatch(Batcher& batcher, const std::vector<fsnotify::Event>& events) {
  notewarden::INFO.Println("File System Event:", eventsText(events));
  bool static_changed = false;
  bool dynamic_changed = false;
  std::set<std::string> static_paths;
  enum class Reload { kNone, kPath, kPage };
  Reload static_reload = Reload::kNone;
  bool page_reload = false;
  {
    // Settings are read under the lock too: the config watch re-reads the
    // config file under it.
    std::lock_guard<std::mutex> lock(buildLock());
    const bool reloads = !BuildWatch && !ombri::GetBool("DisableLiveReload");
    const std::string site_static = helpers::GetStaticDirPath();
    const std::string theme_static = helpers::GetThemesDirPath();
    for (const fsnotify::Event& ev : events) {
      if (isIgnoredEvent(ev)) continue;
      if (isStaticChange(ev.Name, site_static, theme_static)) {
        static_changed = true;
        auto [rel, err] = helpers::MakeStaticPathRelative(ev.Name);
        if (!err) static_paths.insert(rel);
      } else {
        dynamic_changed = true;
      }
      // A folder created (or moved in) is watched from now on; its own
      // sub-folders only as they are created inside it.
      if (ev.Has(fsnotify::kCreate) && isDir(ev.Name)) (void)batcher.Add(ev.Name);
    }

    if (static_changed) {
      notewarden::FEEDBACK.Printf("Static file changed, syncing\n\n");
      if (Error err = copyStatic()) {
        printLine(err.message());
        StopOnErr(err, {"Error copying static files to " +
                        helpers::AbsPathify(ombri::GetString("PublishDir"))});
      }
      if (reloads) static_reload = static_paths.size() == 1 ? Reload::kPath : Reload::kPage;
    }
    if (dynamic_changed) {
      printLine("\nChange detected, rebuilding site");
      printLine(localTimeLine());
      CheckErr(buildSite(true));
      page_reload = reloads;
    }
  }
  if (static_reload == Reload::kPath) livereload::RefreshPath(*static_paths.begin());
  if (static_reload == Reload::kPage) livereload::ForceRefresh();
  if (page_reload) livereload::ForceRefresh();
}

void changeLoop(Batcher* batcher) {
  while (std::optional<Batch> batch = batcher->Events.Receive()) {
    if (batch->error) {
      printLine("error: " + batch->error.message());
      continue;
    }
    handleBatch(*batcher, batch->events);
  }
}

}  // namespace

std::vector<std::string> getDirList() {
  const std::string data_dir = helpers::AbsPathify(ombri::GetString("DataDir"));
  const std::string layout_dir = helpers::AbsPathify(ombri::GetString("LayoutDir"));
  DirWalker walker(data_dir, layout_dir);
  walker.Walk(data_dir);
  walker.Walk(helpers::AbsPathify(ombri::GetString("ContentDir")));
  walker.Walk(layout_dir);
  walker.Walk(helpers::AbsPathify(ombri::GetString("StaticDir")));
  if (helpers::ThemeSet()) {
    walker.Walk(helpers::AbsPathify("themes/" + ombri::GetString("theme")));
  }
  return std::move(walker.dirs);
}

Error NewWatcher(int port) {
  auto [batcher, err] = Batcher::New(std::chrono::seconds(1));
  if (err) {
    printLine(err.message());
    return err;
  }
  for (const std::string& dir : getDirList()) {
    if (!dir.empty()) (void)batcher->Add(dir);
  }
  // The hub runs before the first change can ask it for a reload.
  if (port > 0 && !ombri::GetBool("DisableLiveReload")) livereload::Initialize();

  Batcher* b = batcher.release();  // lives as long as the process
  RunThread([b] { changeLoop(b); }, "change-events").detach();

  if (port > 0) RunThread([port] { serve(port); }, "server").detach();

  // The process runs until it is interrupted.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

}  // namespace vorn::commands
