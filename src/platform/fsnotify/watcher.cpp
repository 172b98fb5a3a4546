/*
 * Turns raw inotify records into the stream of notices. The reader thread runs ReadLoop, which
 * polls the inotify descriptor, finds the path for each record in paths_ and passes the result to
 * Deliver; Next and NextUntil take from the other end of the queue. Add and Remove update both
 * maps under mu_, which the reader also takes for its lookups. Close sets closed_, wakes all
 * waiters and the poll, and when called from another thread joins the reader before closing the
 * descriptors it uses.
 */
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/conc/workers.h"
#include "platform/fsnotify/fsnotify.h"
#include "platform/path/path.h"

namespace vorn::fsnotify {

namespace {

// What every watch asks the kernel for.
constexpr uint32_t kWatchMask = IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_ATTRIB | IN_MODIFY |
                                IN_MOVE_SELF | IN_DELETE | IN_DELETE_SELF;

// Several kernel bits fold into one operation, and one mask may set more than one. A mask with
// none of these bits gives 0, which ReadLoop takes as nothing to report.
Op OpOfMask(uint32_t mask) {
  Op op = 0;
  if (mask & (IN_CREATE | IN_MOVED_TO)) op |= kCreate;
  if (mask & (IN_DELETE | IN_DELETE_SELF)) op |= kRemove;
  if (mask & IN_MODIFY) op |= kWrite;
  if (mask & (IN_MOVE_SELF | IN_MOVED_FROM)) op |= kRename;
  if (mask & IN_ATTRIB) op |= kChmod;
  return op;
}

Error ClosedError() { return Error("fsnotify: watcher is closed", ErrorCode::kClosed); }

}  // namespace

std::string OpString(Op op) {
  // The output follows the order of this table, so entries must stay in rising bit order.
  static constexpr std::pair<Op, const char*> kNames[] = {
      {kCreate, "CREATE"}, {kWrite, "WRITE"}, {kRemove, "REMOVE"},
      {kRename, "RENAME"}, {kChmod, "CHMOD"},
  };
  std::string s;
  for (const auto& [bit, name] : kNames) {
    if (!(op & bit)) continue;
    if (!s.empty()) s.push_back('|');
    s += name;
  }
  return s;
}

std::string Event::String() const {
  std::string s = "\"" + Name + "\": ";
  // Inside Event, Op names the field, which hides the type of the same name.
  s += OpString(Op);
  return s;
}

Result<std::unique_ptr<Watcher>> Watcher::New() {
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) return {nullptr, Error::FromErrno(errno, "inotify_init1")};
  // Gives Close something to write to, since the reader polls without a timeout and would
  // otherwise sleep on.
  int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    // The error is built before close, which may overwrite errno.
    Error err = Error::FromErrno(errno, "eventfd");
    close(fd);
    return {nullptr, err};
  }
  std::unique_ptr<Watcher> w(new Watcher(fd, wake));
  // Started only once the object is fully built. The raw pointer stays valid because the
  // destructor goes through Close, which waits for this thread.
  w->reader_ = RunThread([raw = w.get()] { raw->ReadLoop(); }, "fsnotify");
  return {std::move(w), Error()};
}

Watcher::Watcher(int inotify_fd, int wake_fd) : inotify_fd_(inotify_fd), wake_fd_(wake_fd) {}

Watcher::~Watcher() { Close(); }

Error Watcher::Add(std::string_view path_in) {
  const std::string path = path::Clean(path_in);
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return ClosedError();
  uint32_t mask = kWatchMask;
  // For an inode already watched, this flag merges the mask into the existing one instead of
  // replacing it.
  if (watches_.count(path)) mask |= IN_MASK_ADD;
  int wd = inotify_add_watch(inotify_fd_, path.c_str(), mask);
  if (wd < 0) return Error::FromErrno(errno, "inotify_add_watch", path);
  // Two paths that reach one inode share a descriptor; the later path names
  // its events.
  auto old = paths_.find(wd);
  if (old != paths_.end() && old->second != path) watches_.erase(old->second);
  watches_[path] = wd;
  paths_[wd] = path;
  return Error();
}

Error Watcher::Remove(std::string_view path_in) {
  const std::string path = path::Clean(path_in);
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return ClosedError();
  auto it = watches_.find(path);
  if (it == watches_.end()) {
    return Error("can't remove non-existent inotify watch for: " + path, ErrorCode::kNotExist);
  }
  const int wd = it->second;
  // Both maps forget the watch before the kernel does, so records still queued for it find no path
  // in ReadLoop and are skipped.
  watches_.erase(it);
  paths_.erase(wd);
  if (inotify_rm_watch(inotify_fd_, wd) < 0) {
    return Error::FromErrno(errno, "inotify_rm_watch", path);
  }
  return Error();
}

std::optional<Notice> Watcher::Next() {
  std::unique_lock<std::mutex> lock(mu_);
  can_take_.wait(lock, [&] { return closed_ || !queue_.empty(); });
  if (closed_) return std::nullopt;
  Notice n = std::move(queue_.front());
  queue_.pop_front();
  can_put_.notify_one();
  return n;
}

std::optional<Notice> Watcher::NextUntil(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mu_);
  // With a predicate, wait_until returns its final value, so a notice that arrives right at the
  // deadline is still taken, and a deadline already past makes this a check without waiting.
  if (!can_take_.wait_until(lock, deadline, [&] { return closed_ || !queue_.empty(); })) {
    return std::nullopt;
  }
  if (closed_) return std::nullopt;
  Notice n = std::move(queue_.front());
  queue_.pop_front();
  can_put_.notify_one();
  return n;
}

bool Watcher::closed() const {
  std::lock_guard<std::mutex> lock(mu_);
  return closed_;
}

Error Watcher::Close() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The flag is tested and set under one lock, so just one caller goes on to close the
    // descriptors.
    if (closed_) return Error();
    closed_ = true;
    queue_.clear();
  }
  can_take_.notify_all();
  can_put_.notify_all();  // releases the reader when it waits for room
  const uint64_t one = 1;
  // Nothing ever reads this counter, so the descriptor stays readable and the reader sees it even
  // if it reaches poll later.
  ssize_t n = write(wake_fd_, &one, sizeof one);
  (void)n;
  if (reader_.joinable()) {
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();
    } else {
      // mu_ must be free by now: the reader may need it to notice closed_ and finish.
      reader_.join();
    }
  }
  Error err;
  if (close(inotify_fd_) < 0) err = Error::FromErrno(errno, "close");
  close(wake_fd_);
  return err;
}

// Takes mu_ itself, so it must be called without it; ReadLoop ends its locked block before coming
// here.
void Watcher::Deliver(Notice n) {
  std::unique_lock<std::mutex> lock(mu_);
  can_put_.wait(lock, [&] { return closed_ || queue_.size() < kBufferedNotices; });
  if (closed_) return;
  queue_.push_back(std::move(n));
  can_take_.notify_one();
}

void Watcher::ReadLoop() {
  // Room for many events; aligned for struct inotify_event.
  alignas(struct inotify_event) char buf[64 * 1024];
  for (;;) {
    struct pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Deliver({Event(), Error::FromErrno(errno, "poll")});
      return;
    }
    if (fds[1].revents) return;  // Close
    if (!(fds[0].revents & POLLIN)) continue;
    ssize_t len = read(inotify_fd_, buf, sizeof buf);
    if (len < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Deliver({Event(), Error::FromErrno(errno, "read inotify")});
      continue;
    }
    for (ssize_t off = 0; off + static_cast<ssize_t>(sizeof(inotify_event)) <= len;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
      // Moved on before any continue, so a skipped record is not read again. The step is the
      // header plus the padded name: 16 + 16 = 32 bytes when len is 16.
      off += sizeof(inotify_event) + ev->len;
      // An overflow record belongs to no watch and has descriptor -1, so it must be handled before
      // the path lookup, which would drop it.
      if (ev->mask & IN_Q_OVERFLOW) {
        Deliver({Event(), Error("fsnotify queue overflow")});
        continue;
      }
      std::string name;
      {
        std::lock_guard<std::mutex> lock(mu_);
        auto it = paths_.find(ev->wd);
        if (it == paths_.end()) continue;  // a watch removed meanwhile
        name = it->second;
        if (ev->mask & IN_IGNORED) {
          // The kernel dropped the watch (its path was removed). The path
          // may be watched again already, under a new descriptor.
          auto w = watches_.find(it->second);
          // If descriptor 1 is dropped after Add gave the path descriptor 2, the entry for 2 stays
          // and only paths_[1] goes.
          if (w != watches_.end() && w->second == ev->wd) watches_.erase(w);
          paths_.erase(it);
          continue;
        }
      }
      // No name means the change is to the watched path itself, which is then reported as it is.
      if (ev->len > 0) {
        // Only the root folder keeps a trailing slash after cleaning; this avoids a double one
        // there.
        if (name.empty() || name.back() != '/') name.push_back('/');
        // The kernel pads the name with zero bytes, which must not end up in the path.
        name.append(ev->name, strnlen(ev->name, ev->len));
      }
      const Op op = OpOfMask(ev->mask);
      if (op == 0) continue;
      Deliver({Event{std::move(name), op}, Error()});
    }
  }
}

}  // namespace vorn::fsnotify
