#include "platform/exit/exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

namespace {

std::mutex& HooksMutex() {
  static std::mutex m;
  return m;
}

// Never destroyed: Exit may run while static destructors would be racing.
std::vector<std::function<void()>>& Hooks() {
  static auto* hooks = new std::vector<std::function<void()>>();
  return *hooks;
}

std::atomic<bool> exiting{false};
std::atomic<std::thread::id> exiting_thread{};

void FlushStandardStreams() {
  try {
    std::cout.flush();
    std::clog.flush();
  } catch (...) {
  }
  std::fflush(stdout);
}

}  // namespace

void RegisterFlushHook(std::function<void()> hook) {
  if (!hook) return;
  std::lock_guard<std::mutex> lock(HooksMutex());
  Hooks().push_back(std::move(hook));
}

void Exit(int status) {
  bool expected = false;
  if (!exiting.compare_exchange_strong(expected, true)) {
    // Someone is already ending the process. A hook calling Exit on the
    // exiting thread must not wait for itself; any other thread waits
    // for the _exit that is on its way.
    if (exiting_thread.load() == std::this_thread::get_id()) _exit(status);
    for (;;) pause();
  }
  exiting_thread.store(std::this_thread::get_id());

  FlushStandardStreams();
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard<std::mutex> lock(HooksMutex());
    hooks = Hooks();  // a copy, so a hook may register another without deadlock
  }
  for (const auto& hook : hooks) {
    try {
      hook();
    } catch (...) {
    }
  }
  // Hooks may have written to standard output or to other stdio streams.
  FlushStandardStreams();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace vorn
