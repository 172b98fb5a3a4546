// Sizing worker groups and starting worker threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vorn {

// The environment variable that holds the processor-thread count.
inline constexpr const char* kWorkerCountVariable = "VORN_MAXPROCS";

// The processor-thread count: the value of VORN_MAXPROCS when it is a
// decimal whole number (digits only) from 1 up to the largest int; 1 in every
// other case (unset, empty, not a number, 0, negative, too large). Read on
// every call; safe from any thread that does not race with setenv.
int WorkerCount();

// The status the process ends with when an exception escapes a thread body.
inline constexpr int kThreadFailureStatus = 2;

// Starts a thread running body. An exception that leaves body is reported
// on standard error ("uncaught exception in thread NAME: MESSAGE") and ends
// the process at once through Exit(kThreadFailureStatus), so no exception
// ever escapes a worker thread. A thread the system refuses to start ends
// the process the same way ("cannot start thread NAME: MESSAGE"). The
// caller joins or detaches the thread.
std::thread RunThread(std::function<void()> body, std::string name = "worker");

// A body running on one of the process's pooled threads. A pooled thread
// that has finished its body waits a while for the next one instead of
// ending: the build starts its worker groups phase after phase, and a new
// thread for each worker would pay for starting the thread and, when it
// ends, for handing its stack back to the system, which interrupts every
// other core. Bodies behave as with RunThread: an escaping exception ends
// the process. join waits until the body has returned and its captures
// are destroyed; the destructor of a task not yet joined joins it.
class Task {
 public:
  Task() = default;
  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool joinable() const { return state_ != nullptr; }
  void join();

  struct State;

 private:
  friend Task RunTask(std::function<void()> body, std::string name);
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Starts body on an idle pooled thread, or on a new one when none is idle.
Task RunTask(std::function<void()> body, std::string name = "worker");

}  // namespace vorn
