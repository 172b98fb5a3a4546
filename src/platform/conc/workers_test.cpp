#include "platform/conc/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace vorn {
namespace {

TEST(WorkerCount, FromEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    int want;
  };
  const Case cases[] = {
      {nullptr, 1},
      {"", 1},
      {"2", 2},
      {"16", 16},
      {"007", 7},
      {"0", 1},
      {"-3", 1},
      {"abc", 1},
      {"2x", 1},
      {" 2", 1},
      {"+2", 1},
      {"1.5", 1},
      {"2147483647", 2147483647},
      {"2147483648", 1},
      {"99999999999999999999", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) {
      setenv(kWorkerCountVariable, c.value, 1);
    } else {
      unsetenv(kWorkerCountVariable);
    }
    EXPECT_EQ(WorkerCount(), c.want);
  }
  unsetenv(kWorkerCountVariable);
}

TEST(RunThread, RunsTheBody) {
  std::atomic<int> ran{0};
  std::thread t = RunThread([&] { ++ran; }, "counter");
  t.join();
  EXPECT_EQ(ran.load(), 1);
}

TEST(RunThreadDeathTest, EscapingExceptionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread t = RunThread([] { throw std::runtime_error("boom"); }, "reader-3");
        t.join();
      },
      testing::ExitedWithCode(kThreadFailureStatus), "uncaught exception in thread reader-3: boom");
  EXPECT_EXIT(
      {
        std::thread t = RunThread([] { throw 1; });
        t.join();
      },
      testing::ExitedWithCode(kThreadFailureStatus),
      "uncaught exception in thread worker: unknown exception");
}

}  // namespace
}  // namespace vorn
