// The root command: the static copy, one build with its summary and, with
// --watch, the change watcher; the config-file watch that rebuilds when the
// config file changes.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

#include "commands/build_lock.h"
#include "commands/commands.h"
#include "commands/config_startup.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "livereload/livereload.h"
#include "mirrow/mirrow.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "vornfs/vornfs.h"
#include "vornlib/site.h"

namespace vorn::commands {

namespace {

// Set by the config-change callback when browsers are to reload; read by
// the watch guard once the build lock is released. Written and read only
// under the build lock.
bool config_reload_wanted = false;

// Set by the one-shot build of the root command: the process ends right
// after it, so the built site is not taken apart page by page (a tenth of
// the build's time for a large site). The kept pointer leaves the site
// reachable, so leak checkers see it in use; it is volatile because it is
// stored and never read.
bool keep_built_site = false;
vornlib::Site* volatile kept_site = nullptr;

void onConfigChange(const fsnotify::Event& ev) {
  printLine("Config file changed: " + ev.Name);
  CheckErr(buildSite(true));
  if (!BuildWatch && !ombri::GetBool("DisableLiveReload")) config_reload_wanted = true;
}

}  // namespace

std::mutex& buildLock() {
  static std::mutex lock;
  return lock;
}

void printLine(std::string_view text) {
  flockfile(stdout);
  fwrite_unlocked(text.data(), 1, text.size(), stdout);
  fputc_unlocked('\n', stdout);
  fflush_unlocked(stdout);
  funlockfile(stdout);
}

void buildCommand(tresk::Command*, const tresk::Args&) {
  InitializeConfig();
  watchConfig();
  keep_built_site = !BuildWatch;
  build();
}

void build(bool watching) {
  {
    std::lock_guard<std::mutex> lock(buildLock());
    if (Error err = copyStatic()) {
      printLine(err.message());
      StopOnErr(err, {"Error copying static files to " +
                      helpers::AbsPathify(ombri::GetString("PublishDir"))});
    }
    if (Error err = buildSite(BuildWatch || watching)) StopOnErr(err);
  }
  if (BuildWatch) {
    notewarden::FEEDBACK.Println("Watching for changes in",
                                 helpers::AbsPathify(ombri::GetString("ContentDir")));
    notewarden::FEEDBACK.Println("Press Ctrl+C to stop");
    CheckErr(NewWatcher(0));
  }
}

Error copyStatic() {
  std::string publish_dir = helpers::AbsPathify(ombri::GetString("PublishDir")) + "/";
  // Publishing to the file-system root.
  if (publish_dir == "//") publish_dir = "/";

  mirrow::Syncer syncer;
  syncer.Delete = false;
  syncer.NoTimes = ombri::GetBool("notimes");
  syncer.SrcFs = vornfs::SourceFs();
  syncer.DestFs = vornfs::DestinationFS();

  auto [theme_dir, theme_err] = helpers::GetThemeStaticDirPath();
  if (theme_err) {
    notewarden::ERROR.Println(theme_err);
    return Error();
  }
  if (!theme_dir.empty()) {
    notewarden::INFO.Println("syncing from", theme_dir, "to", publish_dir);
    CheckErr(syncer.Sync(publish_dir, theme_dir),
             {"Error copying static files of theme to " + publish_dir});
  }

  const std::string static_dir = helpers::AbsPathify(ombri::GetString("StaticDir")) + "/";
  struct stat st;
  if (::stat(static_dir.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      notewarden::WARN.Println("Unable to find Static Directory:", static_dir);
    }
    return Error();
  }
  notewarden::INFO.Println("syncing from", static_dir, "to", publish_dir);
  return syncer.Sync(publish_dir, static_dir);
}

Error buildSite(bool watching) {
  const auto start = std::chrono::steady_clock::now();
  auto site = std::make_unique<vornlib::Site>();
  if (watching) site->RunMode.Watching = true;
  if (Error err = site->Build()) return err;
  site->Stats();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  notewarden::FEEDBACK.Printf("in %v ms\n", ms);
  if (keep_built_site && !watching) kept_site = site.release();
  return Error();
}

void watchConfig() {
  ombri::SetWatchGuard([](const std::function<void()>& work) {
    bool reload = false;
    {
      std::lock_guard<std::mutex> lock(buildLock());
      config_reload_wanted = false;
      work();
      reload = config_reload_wanted;
    }
    if (reload) livereload::ForceRefresh();
  });
  ombri::OnConfigChange(onConfigChange);
  ombri::WatchConfig();
}

}  // namespace vorn::commands
