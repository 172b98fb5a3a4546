// One line logger: a destination, a prefix and the header fields that open
// each line.
//
// A line is the prefix, the local date "2006/01/02 ", for loggers with the
// time header the local time "15:04:05 ", for loggers with the source header
// the base name of the source file and its line "feedback.cpp:42: ", then
// the message and a line feed unless the message already ends in one. The
// line is formatted and written in one Write call under the logger's own
// lock, so lines of different threads never mix and keep their order.
//
// A logger on the discarding writer is disabled: it formats nothing.
#pragma once

#include <memory>
#include <mutex>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "notewarden/writer.h"
#include "platform/value/value.h"

namespace vorn::notewarden {

enum LineFlags : unsigned {
  kDate = 1,       // 2006/01/02
  kTime = 2,       // 15:04:05
  kShortFile = 4,  // file.cpp:23
};

class LineLogger {
 public:
  LineLogger(std::shared_ptr<Writer> out, std::string prefix, unsigned flags);
  LineLogger(const LineLogger&) = delete;
  LineLogger& operator=(const LineLogger&) = delete;

  // False when the destination discards everything.
  bool enabled() const { return enabled_; }
  const std::string& prefix() const { return prefix_; }
  unsigned flags() const { return flags_; }
  const std::shared_ptr<Writer>& writer() const { return out_; }

  // Writes one line holding message. `where` is the statement the line
  // reports (with kShortFile).
  Error Output(std::string_view message,
               const std::source_location& where = std::source_location::current());

  // The print forms over operands already made values: Print joins them
  // with a blank between two operands of which neither is a text, Println
  // always with one blank, Printf applies the format verbs.
  void PrintValues(std::span<const Value> args,
                   const std::source_location& where = std::source_location::current());
  void PrintlnValues(std::span<const Value> args,
                     const std::source_location& where = std::source_location::current());
  void PrintfValues(std::string_view format, std::span<const Value> args,
                    const std::source_location& where = std::source_location::current());

 private:
  void AppendHeader(std::string& line, const std::source_location& where) const;

  std::shared_ptr<Writer> out_;
  std::string prefix_;
  unsigned flags_;
  bool enabled_;
  std::mutex mu_;
};

}  // namespace vorn::notewarden
