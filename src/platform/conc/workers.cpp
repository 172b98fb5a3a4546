#include "platform/conc/workers.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <utility>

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

}  // namespace

std::thread RunThread(std::function<void()> body, std::string name) {
  try {
    return std::thread([body = std::move(body), name]() noexcept {
      try {
        body();
      } catch (const std::exception& e) {
        ThreadFailed(name, e.what());
      } catch (...) {
        ThreadFailed(name, "unknown exception");
      }
    });
  } catch (const std::exception& e) {
    // The system refused another thread; a worker group cannot run short.
    std::fprintf(stderr, "cannot start thread %s: %s\n", name.c_str(), e.what());
    std::fflush(stderr);
    Exit(kThreadFailureStatus);
  }
}

}  // namespace vorn
