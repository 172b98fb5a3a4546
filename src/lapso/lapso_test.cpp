/*
 * Tests the step timer from the text of its report to the process exit on a null timer. Allocation
 * counts are compared exactly, so the tests reserve their vectors before measuring and keep other
 * uses of operator new out of the measured stretch. Times vary from run to run and are checked
 * only for shape and order. AnalysisOn is shared by the whole process, so the tests that switch it
 * on leave it off at the end.
 */
#include "lapso/lapso.h"

#include <gtest/gtest.h>
#include <regex.h>
#include <unistd.h>

#include <sstream>
#include <vector>

namespace vorn::lapso {
namespace {

Duration Ms(int64_t n) { return Duration(n * kMillisecond.count()); }

TEST(Report, Line) {
  struct Case {
    const char* name;
    R r;
    std::string want;
  };
  // The fields are given as C, T, allocations, bytes, but the line prints T first and C in
  // brackets. The width of 5 counts characters, not bytes, so the two-byte "µ" in "2µs" still
  // leaves two spaces of padding. Longer values are not cut: "1m0.5s" simply pushes the rest
  // along.
  const Case cases[] = {
      {"megabytes and allocations",
       {Ms(3), Duration(kSecond.count()), 1200, 2500000},
       "\t1s (  3ms)\t    2.50 MB \t1200 Allocs"},
      {"zero", {Duration(), Duration(), 0, 0}, "\t0 (    0)\t    0.00 MB \t0 Allocs"},
      {"wide fields push out",
       {Duration(60 * kSecond.count() + 500 * kMillisecond.count()), Duration(1500000), 7,
        123456789},
       "\t1.5ms (1m0.5s)\t  123.46 MB \t7 Allocs"},
      {"nanoseconds and microseconds",
       {Duration(2000), Duration(250), 1, 999},
       "\t250ns (  2\u00b5s)\t    0.00 MB \t1 Allocs"},
      {"hours",
       {Duration(kHour.count()), Duration(2250 * kMillisecond.count()), 3, 12345678901},
       "\t2.25s (1h0m0s)\t 12345.68 MB \t3 Allocs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.toString(), c.want);
  }
}

TEST(Report, MegabytesPerSecond) {
  // 4,000,000 bytes are 4 MB, over 2 seconds gives 2.0; the rows below reach the guard for no
  // bytes and for a time of zero or less.
  EXPECT_EQ((R{Duration(), Duration(2 * kSecond.count()), 1, 4000000}.mbPerSec()), 2.0);
  EXPECT_EQ((R{Duration(), Duration(2 * kSecond.count()), 1, 0}.mbPerSec()), 0.0);
  EXPECT_EQ((R{Duration(), Duration(), 1, 4000000}.mbPerSec()), 0.0);
  EXPECT_EQ((R{Duration(), Duration(-1), 1, 4000000}.mbPerSec()), 0.0);
}

// Makes exactly n allocations of size bytes each.
void Allocate(std::vector<char*>& keep, int n, size_t size) {
  // Callers reserve keep beforehand, since a growing vector would itself call operator new and
  // spoil the exact count.
  for (int i = 0; i < n; ++i) keep.push_back(new char[size]);
}

void Free(std::vector<char*>& keep) {
  for (char* p : keep) delete[] p;
  keep.clear();
}

TEST(Counters, CountOperatorNew) {
  std::vector<char*> keep;
  keep.reserve(100);
  MemStats before, after;
  ReadMemStats(&before);
  Allocate(keep, 100, 1000);
  ReadMemStats(&after);
  EXPECT_EQ(after.Mallocs - before.Mallocs, 100u);
  EXPECT_EQ(after.TotalAlloc - before.TotalAlloc, 100000u);
  Free(keep);
  MemStats freed;
  ReadMemStats(&freed);
  EXPECT_EQ(freed.Mallocs, after.Mallocs);  // frees do not count

  // An alignment this large goes through the aligned form of operator new, which has its own
  // allocation path.
  struct alignas(128) Wide {
    char c[256];
  };
  ReadMemStats(&before);
  Wide* w = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 128, 0u);
  delete w;
  ReadMemStats(&after);
  EXPECT_EQ(after.Mallocs - before.Mallocs, 1u);
  EXPECT_EQ(after.TotalAlloc - before.TotalAlloc, sizeof(Wide));
}

TEST(Timer, StartAndStopAreIdempotent) {
  std::vector<char*> keep;
  keep.reserve(20);
  auto b = Initialize();
  Allocate(keep, 5, 10);
  B::startTimer(b.get());  // already running: the start counts stay
  Allocate(keep, 5, 10);
  B::stopTimer(b.get());
  B::stopTimer(b.get());  // already stopped: nothing added
  Allocate(keep, 3, 10);
  B::stopTimer(b.get());
  R r = b->results();
  // Five allocations before the repeated start and five after it make 10, at 10 bytes each 100;
  // the three made after the stop are left out.
  EXPECT_EQ(r.MemAllocs, 10u);
  EXPECT_EQ(r.MemBytes, 100u);
  // C runs on until results is called, while T ended at the stop.
  EXPECT_GE(r.C, r.T);
  B::resetTimer(b.get());
  EXPECT_EQ(b->results().MemAllocs, 0u);
  EXPECT_EQ(b->results().T, Duration());
  Free(keep);
}

struct Reported {
  std::string name;
  uint64_t allocs;
};

// Each step prints "NAME:" and the report line; the allocation counts.
std::vector<Reported> ParseSteps(const std::string& out) {
  regex_t re;
  // The only group captures the allocation count; the time since the start may have padding after
  // its bracket.
  EXPECT_EQ(regcomp(&re, "^\t[^ ]+ \\( *[^ ]+\\)\t +[0-9]+\\.[0-9]{2} MB \t([0-9]+) Allocs$",
                    REG_EXTENDED),
            0);
  std::vector<Reported> got;
  std::stringstream ss(out);
  // Lines are taken in pairs, the name first and then its report.
  for (std::string name, line; std::getline(ss, name) && std::getline(ss, line);) {
    regmatch_t m[2];
    if (name.empty() || name.back() != ':' || regexec(&re, line.c_str(), 2, m, 0) != 0) {
      ADD_FAILURE() << "not a step report: " << name << "\n" << line;
      continue;
    }
    name.pop_back();
    got.push_back({name, std::stoull(line.substr(m[1].rm_so, m[1].rm_eo - m[1].rm_so))});
  }
  regfree(&re);
  // getline accepts a last line without a newline, so the ending is checked separately.
  EXPECT_EQ(out.empty() ? '\n' : out.back(), '\n');
  return got;
}

TEST(Timer, Steps) {
  std::vector<char*> keep;
  keep.reserve(100);
  ::testing::internal::CaptureStdout();
  // Made after the capture begins, so that the capture's own allocations stay out of the first
  // step.
  auto b = Initalize();
  AnalysisOn = false;
  Allocate(keep, 7, 8);
  b->Step("quiet");  // prints nothing, resets nothing
  Allocate(keep, 4, 8);
  AnalysisOn = true;
  b->Step("first");
  Allocate(keep, 20, 8);
  B::Step(b.get(), "second");
  // Step builds strings for its report, yet this count is 0 because they are made while the timer
  // is stopped.
  B::Step(b.get(), "third");
  AnalysisOn = false;
  std::string out = ::testing::internal::GetCapturedStdout();
  Free(keep);

  std::vector<Reported> steps = ParseSteps(out);
  ASSERT_EQ(steps.size(), 3u) << out;
  EXPECT_EQ(steps[0].name, "first");
  EXPECT_EQ(steps[0].allocs, 11u);  // everything since the timer was made
  EXPECT_EQ(steps[1].name, "second");
  EXPECT_EQ(steps[1].allocs, 20u);  // only what happened in the step
  EXPECT_EQ(steps[2].name, "third");
  EXPECT_EQ(steps[2].allocs, 0u);
}

TEST(Timer, NilTimerEnds) {
  // Exit tests match standard error, but the message goes to standard output, so the child points
  // descriptor 1 at descriptor 2.
  auto to_stderr = [] { dup2(2, 1); };
  // An exit status keeps only its low eight bits, so -1 is seen as 255.
  EXPECT_EXIT(
      {
        to_stderr();
        B::startTimer(nullptr);
      },
      ::testing::ExitedWithCode(255), "^ERROR: can't call startTimer on a nil value\n$");
  EXPECT_EXIT(
      {
        to_stderr();
        B::stopTimer(nullptr);
      },
      ::testing::ExitedWithCode(255), "^ERROR: can't call stopTimer on a nil value\n$");
  // Step stops the timer before anything else, hence the message names stopTimer.
  EXPECT_EXIT(
      {
        to_stderr();
        AnalysisOn = true;
        B::Step(nullptr, "x");
      },
      ::testing::ExitedWithCode(255), "^ERROR: can't call stopTimer on a nil value\n$");
  AnalysisOn = false;
  B::Step(nullptr, "x");  // analysis off: nothing happens
}

}  // namespace
}  // namespace vorn::lapso
