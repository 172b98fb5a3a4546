/*
 * Checks how WorkerCount reads the environment and how RunThread and RunTask run bodies, end the
 * process on an escaping exception, and reuse threads. Bodies report through variables captured by
 * reference, which stay valid because each thread or task is joined before they go out of scope.
 */
#include "platform/conc/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>
#include <cstdlib>
#include <stdexcept>

namespace vorn {
namespace {

TEST(WorkerCount, FromEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    int want;
  };
  // Leading zeros are accepted, so "007" gives 7. The largest int passes and one more falls back
  // to 1. The twenty-digit value is rejected at its tenth digit, before the running total can
  // overflow.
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
  // The environment belongs to the whole process, so the last case must not carry over to later
  // tests.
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
  // No name is passed, so the message shows the default "worker"; an int has no message of its own
  // and is reported as unknown.
  EXPECT_EXIT(
      {
        std::thread t = RunThread([] { throw 1; });
        t.join();
      },
      testing::ExitedWithCode(kThreadFailureStatus),
      "uncaught exception in thread worker: unknown exception");
}

TEST(RunTask, RunsBodiesSideBySideOnReusedThreads) {
  // Eight bodies that each wait for all the others: they only finish if
  // they all run at once.
  constexpr int kTasks = 8;
  std::atomic<int> arrived{0};
  std::vector<Task> tasks;
  for (int i = 0; i < kTasks; ++i) {
    tasks.push_back(RunTask([&] {
      ++arrived;
      while (arrived.load() < kTasks) std::this_thread::yield();
    }));
  }
  for (Task& t : tasks) t.join();
  EXPECT_EQ(arrived.load(), kTasks);

  // Bodies started one after the other find the finished threads idle.
  std::set<std::thread::id> ids;
  for (int i = 0; i < 20; ++i) {
    std::thread::id id;
    Task t = RunTask([&] { id = std::this_thread::get_id(); });
    t.join();
    ids.insert(id);
  }
  // Not exactly one thread: join can return before the finished thread has put itself on the idle
  // list, and the next RunTask then starts a new one. A single reuse in 20 runs is enough.
  EXPECT_LT(ids.size(), 20u);
}

TEST(RunTask, JoinWaitsForTheCapturesToGo) {
  // A capture that counts its own destruction: join returns after it.
  struct Mark {
    std::atomic<int>* gone = nullptr;
    ~Mark() {
      if (gone) ++*gone;
    }
  };
  std::atomic<int> gone{0};
  auto mark = std::make_shared<Mark>();
  mark->gone = &gone;
  Task t = RunTask([mark] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
  // Leaves the task's capture as the last owner, so Mark is destroyed when the body's captures go,
  // which happens before the task counts as done.
  mark.reset();
  t.join();
  EXPECT_EQ(gone.load(), 1);
  EXPECT_FALSE(t.joinable());
  std::atomic<bool> ran{false};
  {
    Task unjoined = RunTask([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ran = true;
    });
  }  // leaving the scope joins
  EXPECT_TRUE(ran.load());
}

TEST(RunTaskDeathTest, EscapingExceptionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process exits on the pooled thread before the task is marked done, so the join inside does
  // not return.
  EXPECT_EXIT(
      {
        Task t = RunTask([] { throw std::runtime_error("boom"); }, "renderer-2");
        t.join();
      },
      testing::ExitedWithCode(kThreadFailureStatus), "uncaught exception in thread renderer-2: boom");
}

}  // namespace
}  // namespace vorn
