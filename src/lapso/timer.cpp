/*
 * Measures by adding up stretches: a start notes the clock and the heap counts, and a stop adds
 * the differences to the timer's totals. Step stops, prints, resets and starts again in that
 * order, which keeps the cost of the report out of both neighbouring steps. All timers share one
 * buffer for heap readings, so they must not be used from several threads at once.
 */
#include <cstdio>
#include <string>

#include "lapso/lapso.h"
#include "platform/exit/exit.h"
#include "platform/format/format.h"

namespace vorn::lapso {

namespace {

// Refilled at every reading; used by the build sequence only.
MemStats memStats;

Duration Since(std::chrono::steady_clock::time_point t) {
  auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t);
  return Duration(ns.count());
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushing shows each step as it ends, and gets the error text out before NilTimer ends the
  // process.
  std::fflush(stdout);
}

[[noreturn]] void NilTimer(const char* op) {
  Print(std::string("ERROR: can't call ") + op + " on a nil value\n");
  vorn::Exit(-1);
}

}  // namespace

std::string R::toString() const {
  std::string first = Sprintf("%v (%5v)\t", Value::Duration(T), Value::Duration(C));
  // A megabyte here is 1,000,000 bytes, so 2,500,000 prints as 2.50.
  std::string second =
      Sprintf("%7.2f MB \t%v Allocs", static_cast<double>(MemBytes) / 1000000, MemAllocs);
  return "\t" + first + " " + second;
}

double R::mbPerSec() const {
  if (MemBytes == 0 || T.count() <= 0) return 0;
  return (static_cast<double>(MemBytes) / 1000000) / T.Seconds();
}

void B::startTimer(B* b) {
  if (!b) NilTimer("startTimer");
  if (b->timerOn) return;
  ReadMemStats(&memStats);
  b->startAllocs = memStats.Mallocs;
  b->startBytes = memStats.TotalAlloc;
  // The clock is read last here and first in stopTimer, so reading the counters is not timed.
  b->start = Clock::now();
  b->timerOn = true;
}

void B::stopTimer(B* b) {
  if (!b) NilTimer("stopTimer");
  if (!b->timerOn) return;
  b->duration = b->duration + Since(b->start);
  ReadMemStats(&memStats);
  b->netAllocs += memStats.Mallocs - b->startAllocs;
  b->netBytes += memStats.TotalAlloc - b->startBytes;
  b->timerOn = false;
}

void B::resetTimer(B* b) {
  if (!b) return;
  // A running timer needs a new starting point, or the next stop would add what happened before
  // the reset.
  if (b->timerOn) {
    ReadMemStats(&memStats);
    b->startAllocs = memStats.Mallocs;
    b->startBytes = memStats.TotalAlloc;
    b->start = Clock::now();
  }
  b->duration = Duration();
  b->netAllocs = 0;
  b->netBytes = 0;
}

R B::results() const {
  R r;
  r.C = Since(initialTime);
  // A stretch still running is not in T or the heap figures; they change at a stop or reset.
  r.T = duration;
  r.MemAllocs = netAllocs;
  r.MemBytes = netBytes;
  return r;
}

void B::Step(B* b, std::string_view name) {
  if (!AnalysisOn) return;
  stopTimer(b);
  Print(std::string(name) + ":\n");
  Print(b->results().toString() + "\n");
  resetTimer(b);
  startTimer(b);
}

std::unique_ptr<B> Initialize() {
  // The root command's own "stepAnalysis" flag writes AnalysisOn; there is
  // no separate program-wide option set to offer it to. There is no
  // collector to run either: C++ frees memory as it goes.
  std::unique_ptr<B> b(new B());
  // Set once and untouched by resets, so C covers all steps.
  b->initialTime = B::Clock::now();
  B::resetTimer(b.get());
  B::startTimer(b.get());
  return b;
}

std::unique_ptr<B> Initalize() { return Initialize(); }

}  // namespace vorn::lapso
