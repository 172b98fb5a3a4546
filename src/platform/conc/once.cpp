/*
 * Holds the locked path behind OnceGuard::Do: the first caller runs the function, and the others
 * wait for or pick up its stored result.
 */
#include "platform/conc/once.h"

#include <exception>
#include <string>

namespace vorn {

Error OnceGuard::Run(const std::function<Error()>& f) {
  std::unique_lock<std::mutex> lock(mu_);
  if (state_ == State::kRunning) {
    if (runner_ == std::this_thread::get_id()) {
      return Error("run-once function called again from inside itself", ErrorCode::kInvalid);
    }
    finished_.wait(lock, [&] { return state_ == State::kDone; });
  }
  if (state_ == State::kDone) return result_;

  state_ = State::kRunning;
  runner_ = std::this_thread::get_id();
  // f runs unlocked, so a nested call can take mu_ and get the error above.
  lock.unlock();
  Error err;
  try {
    err = f();
  } catch (const std::exception& e) {
    err = Error(e.what());
  } catch (...) {
    err = Error("unknown exception");
  }
  lock.lock();
  result_ = err;
  state_ = State::kDone;
  // Set after result_, which Do then reads without the lock.
  done_.store(true, std::memory_order_release);
  finished_.notify_all();
  return err;
}

}  // namespace vorn
