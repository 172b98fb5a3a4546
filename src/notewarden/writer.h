// Destinations of log lines.
//
// A Writer takes whole lines: every Write call carries exactly one line, and
// the writers here pass it on in one system write (or one stdio write and a
// flush), so a line is never split or mixed with another. Writers are shared
// (std::shared_ptr) by the line loggers that route to them and may be called
// from several threads at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::notewarden {

class Writer {
 public:
  virtual ~Writer() = default;
  virtual Error Write(std::string_view line) = 0;
  // False only for the discarding writer: a logger on it need not format.
  virtual bool discards() const { return false; }
};

// Drops everything.
class DiscardWriter final : public Writer {
 public:
  Error Write(std::string_view) override { return Error(); }
  bool discards() const override { return true; }
};

// Standard output through stdio, flushed after every line, so that lines
// keep their order with other output of the program (std::cout and printf
// share the same stdio buffer) also when standard output is a pipe.
class StdoutWriter final : public Writer {
 public:
  Error Write(std::string_view line) override;
};

// An open file descriptor, owned: closed when the last logger drops it.
// Lines go straight to the descriptor (no user-space buffer), so nothing
// waits to be flushed when the process ends.
class FileWriter final : public Writer {
 public:
  FileWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~FileWriter() override;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  Error Write(std::string_view line) override;
  const std::string& name() const { return name_; }

 private:
  int fd_;
  std::string name_;
};

// Passes each line first to the log destination and then to the console.
// When the first write fails, the second is not made.
class BothWriter final : public Writer {
 public:
  BothWriter(std::shared_ptr<Writer> log, std::shared_ptr<Writer> out)
      : log_(std::move(log)), out_(std::move(out)) {}
  Error Write(std::string_view line) override;
  bool discards() const override { return log_->discards() && out_->discards(); }

 private:
  std::shared_ptr<Writer> log_;
  std::shared_ptr<Writer> out_;
};

// Collects what is written, for tests and for callers that capture output.
class BufferWriter final : public Writer {
 public:
  Error Write(std::string_view line) override;
  std::string str() const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::string text_;
};

}  // namespace vorn::notewarden
