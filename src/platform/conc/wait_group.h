// WaitGroup: a count of tasks still running. Add before starting tasks,
// Done as each ends, Wait until the count is zero. Thread-safe.
#pragma once

#include <condition_variable>
#include <mutex>

namespace vorn {

class WaitGroup {
 public:
  WaitGroup() = default;
  WaitGroup(const WaitGroup&) = delete;
  WaitGroup& operator=(const WaitGroup&) = delete;

  // Adds n (which may be negative) to the count. A count below zero is a
  // fault in the caller and ends the process with a message.
  void Add(int n = 1);
  void Done() { Add(-1); }
  // Blocks until the count is zero; returns at once when it is.
  void Wait();

 private:
  std::mutex mu_;
  std::condition_variable zero_;
  long count_ = 0;
};

}  // namespace vorn
