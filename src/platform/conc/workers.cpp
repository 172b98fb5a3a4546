#include "platform/conc/workers.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/exit/exit.h"

namespace vorn {

int WorkerCount() {
  const char* env = std::getenv(kWorkerCountVariable);
  if (env == nullptr) return 1;
  std::string_view s(env);
  if (s.empty()) return 1;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 1;
    n = n * 10 + (c - '0');
    if (n > INT_MAX) return 1;
  }
  return n > 0 ? static_cast<int>(n) : 1;
}

namespace {

[[noreturn]] void ThreadFailed(const std::string& name, const char* what) {
  std::fprintf(stderr, "uncaught exception in thread %s: %s\n", name.c_str(), what);
  std::fflush(stderr);
  Exit(kThreadFailureStatus);
}

// The system refused another thread; a worker group cannot run short.
[[noreturn]] void CannotStart(const std::string& name, const char* what) {
  std::fprintf(stderr, "cannot start thread %s: %s\n", name.c_str(), what);
  std::fflush(stderr);
  Exit(kThreadFailureStatus);
}

// Runs body; an exception that leaves it ends the process.
void RunGuarded(const std::function<void()>& body, const std::string& name) {
  try {
    body();
  } catch (const std::exception& e) {
    ThreadFailed(name, e.what());
  } catch (...) {
    ThreadFailed(name, "unknown exception");
  }
}

}  // namespace

std::thread RunThread(std::function<void()> body, std::string name) {
  try {
    return std::thread([body = std::move(body), name]() noexcept { RunGuarded(body, name); });
  } catch (const std::exception& e) {
    CannotStart(name, e.what());
  }
}

// ---- pooled threads -----------------------------------------------------------

struct Task::State {
  std::mutex mu;
  std::condition_variable finished;
  bool done = false;

  void finish() {
    {
      std::lock_guard lock(mu);
      done = true;
    }
    finished.notify_all();
  }
};

namespace {

// Idle threads kept at most, and how long one waits for a body before it
// ends: long enough to span the phases of a build and the rebuilds of a
// session of edits.
constexpr size_t kMaxIdleThreads = 128;
constexpr auto kIdleWait = std::chrono::seconds(30);

struct PooledThread {
  std::mutex mu;
  std::condition_variable wake;
  std::function<void()> job;  // set by the starter, taken by the thread
  bool has_job = false;

  void give(std::function<void()> j) {
    {
      std::lock_guard lock(mu);
      job = std::move(j);
      has_job = true;
    }
    wake.notify_one();
  }
};

struct ThreadPool {
  std::mutex mu;
  std::vector<PooledThread*> idle;  // threads waiting for a body
};

ThreadPool& Pool() {
  static ThreadPool* pool = new ThreadPool;  // lives for the process
  return *pool;
}

// Whether the thread went idle (false: the pool is full, it should end).
bool Park(PooledThread* self) {
  ThreadPool& pool = Pool();
  std::lock_guard lock(pool.mu);
  if (pool.idle.size() >= kMaxIdleThreads) return false;
  pool.idle.push_back(self);
  return true;
}

// Takes the thread off the idle list unless a starter took it first.
bool Unpark(PooledThread* self) {
  ThreadPool& pool = Pool();
  std::lock_guard lock(pool.mu);
  auto it = std::find(pool.idle.begin(), pool.idle.end(), self);
  if (it == pool.idle.end()) return false;
  pool.idle.erase(it);
  return true;
}

void PooledLoop(PooledThread* self) {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(self->mu);
      self->wake.wait(lock, [&] { return self->has_job; });
      job = std::move(self->job);
      self->job = nullptr;
      self->has_job = false;
    }
    job();
    job = nullptr;
    if (!Park(self)) break;
    std::unique_lock lock(self->mu);
    if (self->wake.wait_for(lock, kIdleWait, [&] { return self->has_job; })) continue;
    lock.unlock();
    // Waited long enough: end, unless a starter took the thread meanwhile
    // and is handing it a body.
    if (Unpark(self)) break;
  }
  delete self;
}

}  // namespace

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (joinable()) join();
    state_ = std::move(other.state_);
  }
  return *this;
}

Task::~Task() {
  if (joinable()) join();
}

void Task::join() {
  if (!state_) return;
  std::unique_lock lock(state_->mu);
  state_->finished.wait(lock, [&] { return state_->done; });
  lock.unlock();
  state_.reset();
}

Task RunTask(std::function<void()> body, std::string name) {
  auto state = std::make_shared<Task::State>();
  std::function<void()> job = [body = std::move(body), name, state]() mutable {
    {
      // Moved out, so the captures are gone before the task counts as done.
      std::function<void()> run = std::move(body);
      RunGuarded(run, name);
    }
    state->finish();
  };
  PooledThread* thread = nullptr;
  {
    ThreadPool& pool = Pool();
    std::lock_guard lock(pool.mu);
    if (!pool.idle.empty()) {
      thread = pool.idle.back();
      pool.idle.pop_back();
    }
  }
  if (thread) {
    thread->give(std::move(job));
    return Task(std::move(state));
  }
  thread = new PooledThread;
  thread->give(std::move(job));
  try {
    std::thread(PooledLoop, thread).detach();
  } catch (const std::exception& e) {
    CannotStart(name, e.what());
  }
  return Task(std::move(state));
}

}  // namespace vorn
