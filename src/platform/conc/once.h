// OnceGuard: runs a function once and keeps its Error for every caller.
//
// The first Do runs the function on the caller's thread; callers that come
// while it runs wait for it; all of them, and every later caller, get the
// same stored Error (empty on success). An exception thrown by the function
// is caught and stored as an Error with its message; the guard counts as
// done either way. A Do of the same guard from inside its own function
// gives an error instead of waiting for itself. Thread-safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/error/error.h"

namespace vorn {

class OnceGuard {
 public:
  OnceGuard() = default;
  OnceGuard(const OnceGuard&) = delete;
  OnceGuard& operator=(const OnceGuard&) = delete;

  // f returns Error or nothing (void).
  template <class F>
  Error Do(F&& f) {
    if (done_.load(std::memory_order_acquire)) return result_;
    return Run([&]() -> Error {
      if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        f();
        return Error();
      } else {
        return f();
      }
    });
  }

  // Whether the function has run to its end (or thrown).
  bool done() const { return done_.load(std::memory_order_acquire); }

 private:
  Error Run(const std::function<Error()>& f);

  enum class State { kIdle, kRunning, kDone };
  std::mutex mu_;
  std::condition_variable finished_;
  State state_ = State::kIdle;
  std::thread::id runner_;
  Error result_;  // written once, before done_ is set
  std::atomic<bool> done_{false};
};

}  // namespace vorn
