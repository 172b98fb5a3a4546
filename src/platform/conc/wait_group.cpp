#include "platform/conc/wait_group.h"

#include <cstdio>
#include <cstdlib>

namespace vorn {

void WaitGroup::Add(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  count_ += n;
  if (count_ < 0) {
    // More Done than Add: waiters may already have gone on while tasks
    // still run, so nothing that follows can be trusted.
    std::fputs("WaitGroup: negative counter\n", stderr);
    std::abort();
  }
  if (count_ == 0) zero_.notify_all();
}

void WaitGroup::Wait() {
  std::unique_lock<std::mutex> lock(mu_);
  zero_.wait(lock, [&] { return count_ == 0; });
}

}  // namespace vorn
