// Lapso: the step timer of the build.
//
// One timer, made at start-up with Initalize, runs from step to step. At
// each named step the build calls Step; with AnalysisOn set (the root flag
// "stepAnalysis") Step prints the step's name, the time the step took, the
// time since the timer was made, and the megabytes and allocations the step
// used, then starts the next measurement. With AnalysisOn off, Step does
// nothing and the measurement goes on.
//
//   auto timer = lapso::Initalize();
//   ...
//   lapso::B::Step(timer.get(), "render pages");  // or timer->Step(...)
//
// Heap figures count the program's own C++ allocations (operator new), see
// ReadMemStats. A timer has no lock: it is used by the build sequence alone,
// one step after another. Nothing here returns errors; a missing timer
// (null) when the measurement is started or stopped ends the process.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/time/time.h"

namespace vorn::lapso {

// The switch of step analysis; the command layer binds its root flag to it.
inline bool AnalysisOn = false;

// The result of one step.
struct R {
  Duration C;              // since the timer was made
  Duration T;              // the step
  uint64_t MemAllocs = 0;  // allocations during the step
  uint64_t MemBytes = 0;   // bytes allocated during the step

  // "\t1s (  3ms)\t    2.50 MB \t1200 Allocs"
  std::string toString() const;
  // MemBytes in megabytes per second of T; 0 without bytes or time.
  double mbPerSec() const;
};

// Cumulative heap statistics; both counts only grow.
struct MemStats {
  uint64_t Mallocs = 0;     // allocations made
  uint64_t TotalAlloc = 0;  // bytes requested by them
};

// Fills m with the counts of the program's own C++ allocations so far: every
// call of a global operator new (all its forms). Allocations that C
// libraries make with malloc directly are not seen.
void ReadMemStats(MemStats* m);

class B {
 public:
  B(const B&) = delete;
  B& operator=(const B&) = delete;

  // With AnalysisOn: stops the measurement, prints "NAME:" and the report
  // line on standard output, then resets and starts the next measurement.
  // The static form takes the timer by pointer: a null timer ends the
  // process with status -1 (when analysis is on).
  static void Step(B* b, std::string_view name);
  void Step(std::string_view name) { Step(this, name); }

  // The measurement itself. startTimer on a running timer and stopTimer on
  // a stopped one do nothing; a null timer prints "ERROR: can't call
  // startTimer on a nil value" (or stopTimer) and ends the process with -1.
  static void startTimer(B* b);
  static void stopTimer(B* b);
  static void resetTimer(B* b);

  R results() const;

 private:
  using Clock = std::chrono::steady_clock;
  B() = default;
  friend std::unique_ptr<B> Initialize();

  Clock::time_point initialTime;
  Clock::time_point start;
  Duration duration;
  bool timerOn = false;
  R result;  // kept with the timer; results() builds its own
  uint64_t startAllocs = 0;
  uint64_t startBytes = 0;
  uint64_t netAllocs = 0;
  uint64_t netBytes = 0;
};

// A new timer, reset and started, with initialTime now.
std::unique_ptr<B> Initialize();
// The same; the name through which the site model makes its timer.
std::unique_ptr<B> Initalize();

}  // namespace vorn::lapso
