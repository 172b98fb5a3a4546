// The change watcher's parts that need no site: the Batcher, which turns
// the notifier's single events into one list per interval, and the rules
// that sort an event (ignored, static, dynamic).
//
// A Batcher owns a notifier and one run thread. The thread collects events
// and, at each tick that follows at least one event, puts the list into
// Events, which has room for one list: while a list waits there the thread
// takes no further events (the kernel keeps them), so changes made during
// a rebuild arrive as the next list. Ticks missed meanwhile are dropped.
// A notifier error is put into Events as a batch of its own, with error set
// and no events. Add and Close are safe from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/conc/channel.h"
#include "platform/error/error.h"
#include "platform/fsnotify/fsnotify.h"

namespace vorn::commands {

// One item of a Batcher's Events: a list of events, or a notifier error.
struct Batch {
  std::vector<fsnotify::Event> events;
  Error error;
};

class Batcher {
 public:
  // Makes the notifier and starts the run thread. When the notifier cannot
  // be made the Batcher comes back all the same, with the error and no run
  // thread (Events then never delivers anything).
  static std::pair<std::unique_ptr<Batcher>, Error> New(std::chrono::milliseconds interval);

  ~Batcher();
  Batcher(const Batcher&) = delete;
  Batcher& operator=(const Batcher&) = delete;

  // Watches one more folder (its entries, not its sub-folders).
  Error Add(std::string_view path);
  // Ends the run thread and closes the notifier; Events is cancelled, so a
  // receiver waiting on it gets an empty result. Idempotent.
  Error Close();

  Channel<Batch> Events{1};

 private:
  explicit Batcher(std::chrono::milliseconds interval) : interval_(interval) {}
  void run();

  const std::chrono::milliseconds interval_;
  std::unique_ptr<fsnotify::Watcher> watcher_;
  std::atomic<bool> done_{false};
  std::thread runner_;
};

// Whether the change watcher ignores the event: an editor's scratch file
// (an extension that ends in "~", is ".swp", ".swx" or ".tmp", or begins
// with ".goutputstream") or an event with the rename or permission-change
// flag. A save by rename arrives from the notifier as a create of the saved
// name, so it is not ignored.
bool isIgnoredEvent(const fsnotify::Event& ev);

// Whether path is folder itself or lies below it. Paths are compared at a
// folder boundary, so "/site/static-pages/a.md" is not inside
// "/site/static"; a trailing "/" of folder is allowed. An empty folder
// holds nothing.
bool isInFolder(std::string_view path, std::string_view folder);

// Whether a changed path is a static file: inside the site's static folder
// or, when theme_static is not empty, inside the theme's.
bool isStaticChange(std::string_view path, std::string_view site_static,
                    std::string_view theme_static);

}  // namespace vorn::commands
