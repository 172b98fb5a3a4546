// The batching notifier and the rules that sort change events.
#include "commands/batcher.h"

#include "platform/conc/workers.h"

namespace vorn::commands {

// The watcher is stored before the thread starts because run() uses watcher_ without a null check.
// The thread keeps a raw pointer, which stays valid since the Batcher lives on the heap and its
// destructor goes through Close, which joins the thread.
std::pair<std::unique_ptr<Batcher>, Error> Batcher::New(std::chrono::milliseconds interval) {
  std::unique_ptr<Batcher> b(new Batcher(interval));
  auto [watcher, err] = fsnotify::Watcher::New();
  if (err) return {std::move(b), err};
  b->watcher_ = std::move(watcher);
  Batcher* self = b.get();
  b->runner_ = RunThread([self] { self->run(); }, "batcher");
  return {std::move(b), Error()};
}

Batcher::~Batcher() { Close(); }

Error Batcher::Add(std::string_view path) {
  if (!watcher_) return Error("watcher: no notifier");
  return watcher_->Add(path);
}

// done_ and the cancelled channel come before the join: the first ends the loop, the second frees
// a run thread that is blocked in Send on a full Events.
Error Batcher::Close() {
  done_ = true;
  Events.Cancel();
  Error err;
  if (watcher_) err = watcher_->Close();
  // A thread cannot join itself, so a call made on the run thread skips the join. joinable() is
  // false when New started no thread or an earlier Close has already joined it.
  if (runner_.joinable() && runner_.get_id() != std::this_thread::get_id()) runner_.join();
  return err;
}

// Waits for notices until the next tick and gathers their events in list. If the interval is 500
// ms and a Send due at 500 returns at 1300, next_tick moves on to 1000 and then 1500, so the tick
// at 1000 is skipped.
void Batcher::run() {
  using clock = std::chrono::steady_clock;
  auto next_tick = clock::now() + interval_;
  std::vector<fsnotify::Event> list;
  while (!done_) {
    std::optional<fsnotify::Notice> notice = watcher_->NextUntil(next_tick);
    if (notice) {
      if (notice->error) {
        // An error goes out at once, ahead of events already gathered, which stay in list for the
        // next tick. A false Send ends the thread, as Events has been cancelled.
        if (!Events.Send(Batch{{}, notice->error})) return;
      } else {
        list.push_back(std::move(notice->event));
      }
    } else if (watcher_->closed()) {
      return;
    }
    // The tick is checked after every notice too, so a steady stream of
    // events cannot hold a list back.
    const auto now = clock::now();
    if (now < next_tick) continue;
    if (!list.empty()) {
      if (!Events.Send(Batch{std::move(list), Error()})) return;
      // The list was moved from, so clear() puts it back into a known empty state before it is
      // filled again.
      list.clear();
    }
    // Ticks that passed while the list waited are dropped, not queued.
    const auto after = clock::now();
    while (next_tick <= after) next_tick += interval_;
  }
}

bool isIgnoredEvent(const fsnotify::Event& ev) {
  if (ev.Has(fsnotify::kRename) || ev.Has(fsnotify::kChmod)) return true;
  std::string_view name = ev.Name;
  const size_t slash = name.rfind('/');
  // Only the last path element is examined, so the dot in "/a.tmp/notes" does not make "notes" an
  // ignored file.
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // The extension keeps its dot and starts at the last one: "post.md~" gives ".md~", which is
  // ignored for its ending.
  const std::string_view ext = name.substr(dot);
  return ext.ends_with('~') || ext == ".swp" || ext == ".swx" || ext == ".tmp" ||
         ext.starts_with(".goutputstream");
}

bool isInFolder(std::string_view path, std::string_view folder) {
  if (folder.empty()) return false;
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  // The root needs its own case: for "/a" the boundary test below would look at 'a', not at a
  // slash, and say no.
  if (folder == "/") return path.starts_with('/');
  if (!path.starts_with(folder)) return false;
  // The size test comes first so that the index is in range when path equals folder.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

bool isStaticChange(std::string_view path, std::string_view site_static,
                    std::string_view theme_static) {
  return isInFolder(path, site_static) || (!theme_static.empty() && isInFolder(path, theme_static));
}

}  // namespace vorn::commands
