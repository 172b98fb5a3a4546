// The program-wide routing state: the writers, the two thresholds, the
// seven note pads, and the operations that change them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

#include "notewarden/internal.h"
#include "notewarden/notewarden.h"
#include "platform/exit/exit.h"

namespace vorn::notewarden {

namespace {

// One per level: where its lines go now and the logger variable the routing
// fills.
struct NotePad {
  std::shared_ptr<Writer> Handle;
  notewarden::Level Level;
  const char* Prefix;
  const notewarden::Logger* Logger;
};

struct State {
  std::mutex mu;
  std::shared_ptr<Writer> discard = std::make_shared<DiscardWriter>();
  std::shared_ptr<Writer> stdout_writer = std::make_shared<StdoutWriter>();
  std::shared_ptr<Writer> LogHandle = discard;
  std::shared_ptr<Writer> OutHandle = stdout_writer;
  std::shared_ptr<Writer> BothHandle;
  Level logThreshold = Level::kWarn;
  Level outputThreshold = Level::kError;
  std::array<NotePad, 7> NotePads{{
      {nullptr, Level::kTrace, "TRACE: ", &TRACE},
      {nullptr, Level::kDebug, "DEBUG: ", &DEBUG},
      {nullptr, Level::kInfo, "INFO: ", &INFO},
      {nullptr, Level::kWarn, "WARN: ", &WARN},
      {nullptr, Level::kError, "ERROR: ", &ERROR},
      {nullptr, Level::kCritical, "CRITICAL: ", &CRITICAL},
      {nullptr, Level::kFatal, "FATAL: ", &FATAL},
  }};
  // Every line logger ever made. They are never freed: a thread may still
  // hold the previous logger of a level while the routing replaces it, and
  // a holder that kept one goes on writing through it. A routing makes
  // eight, and the routing runs a few times per command.
  std::vector<std::unique_ptr<LineLogger>> made;
};

void Store(State& s, const Logger& var, std::shared_ptr<Writer> handle, const char* prefix,
           unsigned flags) {
  auto l = std::make_unique<LineLogger>(std::move(handle), prefix, flags);
  var.Replace(l.get());
  s.made.push_back(std::move(l));
}

// Called with s.mu held (or before anyone else can see s).
void initialize(State& s) {
  s.BothHandle = std::make_shared<BothWriter>(s.LogHandle, s.OutHandle);
  for (NotePad& pad : s.NotePads) {
    bool to_out = pad.Level >= s.outputThreshold;
    bool to_log = pad.Level >= s.logThreshold;
    if (to_out && to_log) {
      pad.Handle = s.BothHandle;
    } else if (to_out) {
      pad.Handle = s.OutHandle;
    } else if (to_log) {
      pad.Handle = s.LogHandle;
    } else {
      pad.Handle = s.discard;
    }
  }
  for (NotePad& pad : s.NotePads) Store(s, *pad.Logger, pad.Handle, pad.Prefix, kDate);
  Store(s, LOG, s.LogHandle, "LOG:   ", kDate | kTime | kShortFile);
}

Level Clamp(Level level) {
  int l = static_cast<int>(level);
  return static_cast<Level>(
      std::clamp(l, static_cast<int>(Level::kTrace), static_cast<int>(Level::kFatal)));
}

// Never destroyed: loggers are used until the process ends, also from
// other threads while static destructors run.
State& S() {
  static State* s = [] {
    auto* st = new State;
    for (NotePad& pad : st->NotePads) pad.Handle = st->OutHandle;
    st->outputThreshold = Level::kError;  // as SetStdoutThreshold(ERROR) does
    initialize(*st);
    return st;
  }();
  return *s;
}

void SetLogHandle(std::shared_ptr<Writer> w) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.LogHandle = std::move(w);
  initialize(s);
}

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string d = (dir && *dir) ? dir : "/tmp";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

}  // namespace

LineLogger* Logger::Bootstrap() const {
  S();
  return current_.load(std::memory_order_acquire);
}

void Logger::FatalExit() { vorn::Exit(1); }

void SetLogThreshold(Level level) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.logThreshold = Clamp(level);
  initialize(s);
}

void SetStdoutThreshold(Level level) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.outputThreshold = Clamp(level);
  initialize(s);
}

void SetLogFile(std::string_view path) {
  std::string name(path);
  int fd = ::open(name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    Error err = Error::FromErrno(errno, "open", name);
    CRITICAL.Println("Failed to open log file:", name, err);
    vorn::Exit(-1);
  }
  INFO.Println("Logging to", name);
  SetLogHandle(std::make_shared<FileWriter>(fd, name));
}

void UseTempLogFile(std::string_view prefix) {
  const std::string dir = TempFolder();
  std::mt19937_64 rng(
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<uint64_t>(::getpid()) << 32));
  Error err;
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string name = dir + "/" + std::string(prefix) + std::to_string(rng() % 1000000000);
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      INFO.Println("Logging to", name);
      SetLogHandle(std::make_shared<FileWriter>(fd, name));
      return;
    }
    err = Error::FromErrno(errno, "open", name);
    if (errno != EEXIST) break;
  }
  CRITICAL.Println(err);
  vorn::Exit(-1);
}

void DiscardLogging() { SetLogHandle(S().discard); }

void SetOutHandle(std::shared_ptr<Writer> out) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.OutHandle = out ? std::move(out) : s.stdout_writer;
  initialize(s);
}

std::shared_ptr<Writer> internal::OutHandle() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.OutHandle;
}

}  // namespace vorn::notewarden
