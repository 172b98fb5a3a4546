/*
 * Builds each line in full and hands it to the destination in one Write. The print forms turn
 * their operands into text and pass it to Output, which takes the lock, has AppendHeader put the
 * header in front and closes the line. Whether the destination discards is asked once, in the
 * constructor, and that answer short-cuts every later call.
 */
#include "notewarden/line_logger.h"

#include <time.h>

#include <cstdio>

#include "platform/format/format.h"

namespace vorn::notewarden {

LineLogger::LineLogger(std::shared_ptr<Writer> out, std::string prefix, unsigned flags)
    : out_(std::move(out)), prefix_(std::move(prefix)), flags_(flags) {
  // A null destination becomes a discarding one, so the next line and Output can use out_ without
  // a null test.
  if (!out_) out_ = std::make_shared<DiscardWriter>();
  enabled_ = !out_->discards();
}

void LineLogger::AppendHeader(std::string& line, const std::source_location& where) const {
  line += prefix_;
  if (flags_ & (kDate | kTime)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    localtime_r(&now.tv_sec, &local);
    char buf[32];
    if (flags_ & kDate) {
      // tm_year counts from 1900 and tm_mon from 0: 115, 10 and 8 print as "2015/11/08 ".
      snprintf(buf, sizeof buf, "%04d/%02d/%02d ", local.tm_year + 1900, local.tm_mon + 1,
               local.tm_mday);
      line += buf;
    }
    if (flags_ & kTime) {
      snprintf(buf, sizeof buf, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
      line += buf;
    }
  }
  if (flags_ & kShortFile) {
    std::string_view file = where.file_name();
    if (size_t slash = file.rfind('/'); slash != std::string_view::npos) {
      file.remove_prefix(slash + 1);
    }
    line += file;
    line += ':';
    line += std::to_string(where.line());
    line += ": ";
  }
}

Error LineLogger::Output(std::string_view message, const std::source_location& where) {
  if (!enabled_) return Error();
  std::string line;
  line.reserve(prefix_.size() + 40 + message.size());
  // The lock also covers the time stamp, so lines are written in the order
  // of their stamps.
  std::lock_guard<std::mutex> lock(mu_);
  AppendHeader(line, where);
  line += message;
  // The empty test comes first because back() on an empty text is undefined.
  if (message.empty() || message.back() != '\n') line += '\n';
  return out_->Write(line);
}

void LineLogger::PrintValues(std::span<const Value> args, const std::source_location& where) {
  // Output makes the same test, but only after Sprint would have formatted the operands.
  if (!enabled_) return;
  Output(Sprint(args), where);
}

void LineLogger::PrintlnValues(std::span<const Value> args, const std::source_location& where) {
  if (!enabled_) return;
  Output(Sprintln(args), where);
}

void LineLogger::PrintfValues(std::string_view format, std::span<const Value> args,
                              const std::source_location& where) {
  if (!enabled_) return;
  Output(Sprintf(format, args), where);
}

}  // namespace vorn::notewarden
