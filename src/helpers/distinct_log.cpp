// The once-per-message error log.
#include <mutex>

#include "helpers/general.h"

namespace vorn::helpers {

void DistinctErrorLogger::PrintfValues(std::string_view format, std::span<const Value> args) {
  std::string msg = Sprintf(format, args);
  {
    std::shared_lock read(mu_);
    if (m_.count(msg) > 0) return;
  }
  std::unique_lock write(mu_);
  // Another task may have logged it between the two locks.
  if (m_.count(msg) > 0) return;
  notewarden::ERROR.Print(msg);
  m_.insert(std::move(msg));
}

std::unique_ptr<DistinctErrorLogger> NewDistinctErrorLogger() {
  return std::make_unique<DistinctErrorLogger>();
}

DistinctErrorLogger& DistinctErrorLog() {
  static DistinctErrorLogger* log = new DistinctErrorLogger;  // never destroyed
  return *log;
}

}  // namespace vorn::helpers
