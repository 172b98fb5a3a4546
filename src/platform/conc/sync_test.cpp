/*
 * Checks WaitGroup and OnceGuard with several threads meeting on one object. The WaitGroup tests
 * count tasks and released waiters through atomics; the OnceGuard tests count runs and compare the
 * Error each caller gets, both for the first call and for later ones.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/conc/once.h"
#include "platform/conc/wait_group.h"

namespace vorn {
namespace {

TEST(WaitGroup, WaitReturnsWhenAllTasksAreDone) {
  WaitGroup wg;
  wg.Wait();  // a zero count does not block
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  // The whole count is added before any thread starts. If each thread added its own 1, Wait could
  // see zero before the first had run.
  wg.Add(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      ++finished;
      wg.Done();
    });
  }
  wg.Wait();
  EXPECT_EQ(finished.load(), 8);
  // Wait covers only the count; the threads may still be returning from Done, and wg must outlive
  // that.
  for (auto& t : threads) t.join();
}

TEST(WaitGroup, SeveralWaiters) {
  WaitGroup wg;
  wg.Add();
  std::vector<std::thread> waiters;
  std::atomic<int> released{0};
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      wg.Wait();
      ++released;
    });
  }
  // A waiter that gets to Wait after this finds zero and does not block, so all three are released
  // in either order.
  wg.Done();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 3);
}

TEST(WaitGroupDeathTest, NegativeCountEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        WaitGroup wg;
        wg.Done();
      },
      "WaitGroup: negative counter");
}

TEST(OnceGuard, ConcurrentCallersShareOneRun) {
  OnceGuard once;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  std::vector<Error> results(8);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      results[i] = once.Do([&] {
        ++runs;
        // Gives the other callers a chance to arrive while the function is still running and take
        // the waiting path.
        std::this_thread::yield();
        return Error("init failed", ErrorCode::kInvalid);
      });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs.load(), 1);
  for (const Error& e : results) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e.message(), "init failed");
    EXPECT_TRUE(e.Is(ErrorCode::kInvalid));
  }
  EXPECT_TRUE(once.done());
  // Later callers get the stored error without running anything.
  EXPECT_EQ(once.Do([&] { ++runs; }).message(), "init failed");
  EXPECT_EQ(runs.load(), 1);
}

TEST(OnceGuard, VoidFunctionsAndExceptions) {
  struct Case {
    const char* name;
    std::function<void()> f;
    const char* want;  // "" for success
  };
  const Case cases[] = {
      {"success", [] {}, ""},
      {"std exception", [] { throw std::runtime_error("bad config"); }, "bad config"},
      {"other exception", [] { throw 42; }, "unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnceGuard once;
    EXPECT_FALSE(once.done());
    Error first = once.Do(c.f);
    EXPECT_EQ(first.ok() ? "" : first.message(), std::string(c.want));
    // This function would store a different message if it ran, so an unchanged result shows that
    // it was skipped.
    Error second = once.Do([] { throw std::runtime_error("must not run"); });
    EXPECT_EQ(second.ok() ? "" : second.message(), std::string(c.want));
    EXPECT_TRUE(once.done());
  }
}

TEST(OnceGuard, CallFromInsideItselfIsAnErrorNotADeadlock) {
  OnceGuard once;
  Error inner;
  // The inner call finds the guard running on its own thread and returns an error at once. The
  // outer function returns nothing, so its own result is still success.
  Error outer = once.Do([&] { inner = once.Do([] {}); });
  EXPECT_TRUE(outer.ok());
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner.message(), "run-once function called again from inside itself");
}

}  // namespace
}  // namespace vorn
