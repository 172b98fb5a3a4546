/*
 * Keeps one process-wide set of file-system handles, created on first use and guarded by one
 * mutex; getters hand out shared copies, setters swap the source or destination.
 */
#include "vornfs/vornfs.h"

#include <mutex>

#include "pelago/os_fs.h"

namespace vorn::vornfs {

namespace {

struct Handles {
  std::mutex mu;
  std::shared_ptr<pelago::Fs> source;
  std::shared_ptr<pelago::Fs> destination;
  // Const after construction and without a setter, so OsFs reads it without the lock.
  const std::shared_ptr<pelago::Fs> os;

  Handles()
      : source(std::make_shared<pelago::OsFs>()),
        destination(std::make_shared<pelago::OsFs>()),
        os(std::make_shared<pelago::OsFs>()) {}
};

Handles& TheHandles() {
  static Handles* h = new Handles;  // never destroyed: usable while exiting
  return *h;
}

}  // namespace

std::shared_ptr<pelago::Fs> SourceFs() {
  Handles& h = TheHandles();
  std::lock_guard lock(h.mu);
  return h.source;
}

std::shared_ptr<pelago::Fs> DestinationFS() {
  Handles& h = TheHandles();
  std::lock_guard lock(h.mu);
  return h.destination;
}

std::shared_ptr<pelago::Fs> OsFs() { return TheHandles().os; }

void SetSourceFs(std::shared_ptr<pelago::Fs> fs) {
  // Ignoring null keeps the handles non-null, so callers can dereference them unchecked.
  if (!fs) return;
  Handles& h = TheHandles();
  std::lock_guard lock(h.mu);
  h.source = std::move(fs);
}

void SetDestinationFS(std::shared_ptr<pelago::Fs> fs) {
  if (!fs) return;
  Handles& h = TheHandles();
  std::lock_guard lock(h.mu);
  h.destination = std::move(fs);
}

}  // namespace vorn::vornfs
