// The config-file watch: re-reads the config file when it changes and then
// calls the change callback.
//
// The watch follows the config file in use by watching its folder and
// picking the events of the file's own path: an editor that saves by
// writing a temporary file and renaming it over the config file replaces
// the file, and a watch on the file itself would see nothing after the
// first such save. A write to the file, or the file created anew (the
// rename of such a save), is a change. With no config file in use it
// watches each search folder, where a write to any file counts.
//
// Events that follow each other within a short quiet time (an editor's
// truncate and write, the steps of a save) make one re-read and one
// callback, so the re-read does not see a file cut short and the site is
// rebuilt once per save.

#include <time.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "ombri/internal.h"
#include "ombri/ombri.h"
#include "platform/conc/workers.h"
#include "platform/exit/exit.h"
#include "platform/path/path.h"

namespace vorn::ombri {

namespace {

// How long the watch waits for a further event of the same change, and
// the longest it lets a stream of events postpone the re-read.
constexpr auto kQuietTime = std::chrono::milliseconds(100);
constexpr auto kLongestSettle = std::chrono::seconds(1);

}  // namespace

void StderrPrintln(std::string_view text) {
  char stamp[32] = "";
  const time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) != nullptr) {
    strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  }
  std::string line = stamp;
  line.append(text);
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

struct Ombri::Watch {
  std::unique_ptr<fsnotify::Watcher> watcher;
  std::string file;  // the config file followed; empty: search folders
  std::thread events;
};

void Ombri::OnConfigChange(ChangeCallback callback) {
  WriteLock lock(*this);
  onConfigChange_ = std::move(callback);
}

void Ombri::SetWatchGuard(WatchGuard guard) {
  WriteLock lock(*this);
  watchGuard_ = std::move(guard);
}

void Ombri::WatchConfig() {
  auto [watcher, err] = fsnotify::Watcher::New();
  if (err) {
    StderrPrintln(err.message());
    Exit(1);
  }
  auto watch = std::make_shared<Watch>();
  watch->watcher = std::move(watcher);

  std::string file;
  std::vector<std::string> folders;
  {
    std::shared_lock lock(mu_);
    file = configFile_;
    folders = configPaths_;
  }
  if (!file.empty()) {
    auto [abs, abs_err] = path::Abs(file);
    watch->file = abs_err ? path::Clean(file) : abs;
    // A folder that cannot be watched only means no events will come.
    (void)watch->watcher->Add(path::Dir(watch->file));
  } else {
    for (const std::string& folder : folders) {
      Error add = watch->watcher->Add(folder);
      if (add) {
        StderrPrintln(add.message());
        Exit(1);
      }
    }
  }

  auto counts = [w = watch.get()](const fsnotify::Event& ev) {
    if (w->file.empty()) return ev.Has(fsnotify::kWrite);
    return ev.Name == w->file && (ev.Has(fsnotify::kWrite) || ev.Has(fsnotify::kCreate));
  };

  Watch* w = watch.get();
  watch->events = RunThread(
      [this, w, counts] {
        for (;;) {
          std::optional<fsnotify::Notice> n = w->watcher->Next();
          if (!n) return;  // closed
          if (n->error) {
            StderrPrintln("error: " + n->error.message());
            continue;
          }
          if (!counts(n->event)) continue;
          fsnotify::Event event = n->event;

          const auto settle_end = std::chrono::steady_clock::now() + kLongestSettle;
          for (;;) {
            const auto until = std::min(std::chrono::steady_clock::now() + kQuietTime, settle_end);
            std::optional<fsnotify::Notice> more = w->watcher->NextUntil(until);
            if (!more) {
              if (w->watcher->closed()) return;
              break;
            }
            if (more->error) {
              StderrPrintln("error: " + more->error.message());
            } else if (counts(more->event)) {
              event = more->event;
            }
          }

          WatchGuard guard;
          {
            std::shared_lock lock(mu_);
            guard = watchGuard_;
          }
          auto work = [this, &event] {
            Error err = ReadInConfig();
            if (err) StderrPrintln("error: " + err.message());
            ChangeCallback callback;
            {
              std::shared_lock lock(mu_);
              callback = onConfigChange_;
            }
            if (callback) callback(event);
          };
          if (guard) {
            guard(work);
          } else {
            work();
          }
        }
      },
      "config-watch");

  WriteLock lock(*this);
  watches_.push_back(std::move(watch));
}

Ombri::~Ombri() {
  std::vector<std::shared_ptr<Watch>> watches;
  {
    WriteLock lock(*this);
    watches.swap(watches_);
  }
  for (auto& w : watches) {
    w->watcher->Close();
    if (w->events.joinable()) {
      if (w->events.get_id() == std::this_thread::get_id()) {
        w->events.detach();
      } else {
        w->events.join();
      }
    }
  }
}

}  // namespace vorn::ombri
