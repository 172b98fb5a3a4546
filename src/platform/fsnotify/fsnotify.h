// File-change notification for folders and files, over Linux inotify.
//
// A Watcher is told which paths to watch (Add). A watched folder reports
// changes of its entries, one level deep: an entry created, written,
// removed, renamed or given new permissions; a watched file reports its own
// changes. Each change arrives as an Event: the path of the entry (the
// watched path joined with the entry's name) and a set of operation bits:
//
//   kCreate 1   created, or moved into the folder (a save by rename arrives
//               as a create of the saved name)
//   kWrite  2   content written
//   kRemove 4   removed (the watched path itself too)
//   kRename 8   moved away from the folder, or the watched path itself moved
//   kChmod  16  permissions, owner or times changed
//
// Events and errors (a kernel queue overflow, a failing read) come in one
// stream in the order they happened: Next() blocks until one is there and
// gives an empty optional once the watcher is closed; NextUntil() gives up at
// a deadline, which lets a caller batch events on a tick without a second
// thread. One reader thread per watcher reads the kernel's queue and fills a
// bounded buffer; while the buffer is full it waits and the kernel queues
// further changes.
//
// Add, Remove, Next and Close are safe from any thread. Errors of Add and
// Remove come back as vorn::Error naming the path; nothing throws.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/error/error.h"

namespace vorn::fsnotify {

using Op = uint32_t;
inline constexpr Op kCreate = 1;
inline constexpr Op kWrite = 2;
inline constexpr Op kRemove = 4;
inline constexpr Op kRename = 8;
inline constexpr Op kChmod = 16;

// The names of the bits set in op, joined by "|" in bit order
// ("CREATE|WRITE"); "" when none is set.
std::string OpString(Op op);

struct Event {
  std::string Name;  // the path of the changed entry
  fsnotify::Op Op = 0;

  bool Has(fsnotify::Op bit) const { return (Op & bit) != 0; }
  // "\"/site/config.toml\": WRITE"
  std::string String() const;
};

// One item of a watcher's stream: an event, or an error (error set).
struct Notice {
  Event event;
  Error error;
};

class Watcher {
 public:
  // Starts a watcher with its reader thread. Fails when the kernel gives no
  // notification instance (too many open, no inotify support).
  static Result<std::unique_ptr<Watcher>> New();

  ~Watcher();  // closes
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Watches a folder or a file (the path is cleaned first; a path watched
  // already stays watched once). A symbolic link is followed.
  Error Add(std::string_view path);
  // Stops watching a path given to Add.
  Error Remove(std::string_view path);

  // The next event or error, in order; empty once the watcher is closed.
  std::optional<Notice> Next();
  // The same, but empty also when nothing came before the deadline.
  std::optional<Notice> NextUntil(std::chrono::steady_clock::time_point deadline);
  bool closed() const;

  // Stops the reader thread and releases the kernel instance. Events not yet
  // taken are dropped; Next returns empty from then on. Idempotent.
  Error Close();

 private:
  Watcher(int inotify_fd, int wake_fd);
  void ReadLoop();
  void Deliver(Notice n);

  static constexpr size_t kBufferedNotices = 256;

  const int inotify_fd_;
  const int wake_fd_;
  mutable std::mutex mu_;               // guards everything below but reader_
  std::map<std::string, int> watches_;  // path -> watch descriptor
  std::map<int, std::string> paths_;    // watch descriptor -> path
  bool closed_ = false;
  std::deque<Notice> queue_;
  std::condition_variable can_take_;  // a notice queued, or closed
  std::condition_variable can_put_;   // room in the queue, or closed
  std::thread reader_;
};

}  // namespace vorn::fsnotify
