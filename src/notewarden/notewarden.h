// Notewarden: the program-wide level loggers and the FEEDBACK printer.
//
// Seven level loggers, TRACE, DEBUG, INFO, WARN, ERROR, CRITICAL and FATAL,
// write lines ("ERROR: 2015/11/08 message") to the console (standard
// output), to the log destination, to both or nowhere, as two thresholds
// decide: a level at or above the console threshold (initially ERROR) goes
// to standard output, a level at or above the log threshold (initially WARN)
// goes to the log destination, which discards everything until a log file is
// set. FEEDBACK prints messages meant for the user on standard output and
// copies each into the log destination as a "LOG:   " line with date, time
// and source position, whatever the thresholds.
//
//   notewarden::ERROR.Printf("Unable to locate layout for %q: %s", name, err);
//   notewarden::INFO.Println("found", n, "pages");
//   if (notewarden::DEBUG.enabled()) notewarden::DEBUG.Println(Expensive());
//   notewarden::FEEDBACK.Println("processing", n, "content files");
//
// Operands are C++ values (texts, numbers, bools, errors, times, durations)
// or dynamic Values, formatted by the format verbs. A logger routed nowhere
// formats nothing, so a disabled level costs one atomic load and a test; an
// operand expression itself is still evaluated by the caller, so guard
// costly ones with enabled().
//
// The loggers exist from the first use on, also in other packages' static
// initialisers, and may be used from any thread; each writes whole lines
// under its own lock. Thresholds and the log destination are changed by the
// command layer at the start of a command. Changing them replaces each
// level's line logger by a new one; a caller that kept the previous one
// (current()) keeps writing to the previous destination. Writes that fail
// are not reported. Fatal, Fatalln and Fatalf end the process with status 1
// through vorn::Exit, on any level, even when the line went nowhere.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "notewarden/line_logger.h"
#include "notewarden/writer.h"
#include "platform/format/format.h"
#include "platform/value/value.h"

namespace vorn::notewarden {

enum class Level : int {
  kTrace = 0,
  kDebug = 1,
  kInfo = 2,
  kWarn = 3,
  kError = 4,
  kCritical = 5,
  kFatal = 6,
};

// A program-wide logger variable: holds the line logger that the routing put
// there last. Constant-initialised, so it is usable before any dynamic
// initialisation has run.
class Logger {
 public:
  constexpr Logger() = default;
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // The line logger in force now.
  LineLogger* current() const {
    LineLogger* l = current_.load(std::memory_order_acquire);
    return l ? l : Bootstrap();
  }
  // True when this logger's lines go somewhere.
  bool enabled() const { return current()->enabled(); }

  template <class... A>
  void Print(const A&... args) const {
    LineLogger* l = current();
    if (!l->enabled()) return;
    const Value vals[] = {FmtArg(args)..., Value()};
    l->PrintValues(std::span<const Value>(vals, sizeof...(A)));
  }
  template <class... A>
  void Println(const A&... args) const {
    LineLogger* l = current();
    if (!l->enabled()) return;
    const Value vals[] = {FmtArg(args)..., Value()};
    l->PrintlnValues(std::span<const Value>(vals, sizeof...(A)));
  }
  template <class... A>
  void Printf(std::string_view format, const A&... args) const {
    LineLogger* l = current();
    if (!l->enabled()) return;
    const Value vals[] = {FmtArg(args)..., Value()};
    l->PrintfValues(format, std::span<const Value>(vals, sizeof...(A)));
  }

  // Write the line as Print, Println and Printf do, then end the process
  // with status 1.
  template <class... A>
  [[noreturn]] void Fatal(const A&... args) const {
    Print(args...);
    FatalExit();
  }
  template <class... A>
  [[noreturn]] void Fatalln(const A&... args) const {
    Println(args...);
    FatalExit();
  }
  template <class... A>
  [[noreturn]] void Fatalf(std::string_view format, const A&... args) const {
    Printf(format, args...);
    FatalExit();
  }

  // The same over operands already made values.
  void PrintValues(std::span<const Value> args) const { current()->PrintValues(args); }
  void PrintlnValues(std::span<const Value> args) const { current()->PrintlnValues(args); }
  void PrintfValues(std::string_view format, std::span<const Value> args) const {
    current()->PrintfValues(format, args);
  }

  // Used by the routing only.
  void Replace(LineLogger* l) const { current_.store(l, std::memory_order_release); }

 private:
  [[noreturn]] static void FatalExit();
  LineLogger* Bootstrap() const;

  mutable std::atomic<LineLogger*> current_{nullptr};
};

// The level loggers.
inline constinit Logger TRACE;
inline constinit Logger DEBUG;
inline constinit Logger INFO;
inline constinit Logger WARN;
inline constinit Logger ERROR;
inline constinit Logger CRITICAL;
inline constinit Logger FATAL;
// The line logger behind FEEDBACK: the log destination only, prefix
// "LOG:   ", date, time and source position.
inline constinit Logger LOG;

// Both clamp level to TRACE..FATAL, store it and re-route.
void SetLogThreshold(Level level);
void SetStdoutThreshold(Level level);

// Opens path for appending (created with mode 0666 before the process's
// file-creation mask), reports "Logging to" and the path at INFO under the
// routing in force before the call, and makes it the log destination. When
// the file cannot be opened, writes "Failed to open log file:", the path and
// the error at CRITICAL and ends the process with status -1.
void SetLogFile(std::string_view path);

// Creates a new file in the temporary folder ($TMPDIR, else /tmp) named
// prefix and a unique number (created exclusively, mode 0600), reports
// "Logging to" and its full path at INFO, and makes it the log destination.
// When no file can be created, writes the error at CRITICAL and ends the
// process with status -1, as SetLogFile does: the file logging asked for
// cannot be had.
void UseTempLogFile(std::string_view prefix);

// Makes the discarding writer the log destination.
void DiscardLogging();

// Replaces the console writer (standard output by default) and re-routes.
// A seam for tests that capture the console; null restores standard output.
void SetOutHandle(std::shared_ptr<Writer> out);

// The FEEDBACK printer: its text always reaches standard output, and its
// LOG line always reaches the log destination.
struct Feedback {
  // The operands joined by single blanks and a line feed on standard
  // output, and the same as a LOG line.
  template <class... A>
  void Println(const A&... args) const {
    const Value vals[] = {FmtArg(args)..., Value()};
    PrintlnValues(std::span<const Value>(vals, sizeof...(A)));
  }
  // The formatted text unchanged on standard output (no line feed added),
  // and the same as a LOG line (which ends with a line feed).
  template <class... A>
  void Printf(std::string_view format, const A&... args) const {
    const Value vals[] = {FmtArg(args)..., Value()};
    PrintfValues(format, std::span<const Value>(vals, sizeof...(A)));
  }

  void PrintlnValues(std::span<const Value> args) const;
  void PrintfValues(std::string_view format, std::span<const Value> args) const;
};

inline constexpr Feedback FEEDBACK{};

}  // namespace vorn::notewarden
