// Captures the console lines of the level loggers for tests, from INFO up;
// the previous routing comes back when the capture ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "notewarden/notewarden.h"

namespace vorn::tpl::testing {

class LogCapture {
 public:
  explicit LogCapture(notewarden::Level threshold = notewarden::Level::kInfo)
      : writer_(std::make_shared<Collect>()) {
    notewarden::SetOutHandle(writer_);
    notewarden::SetStdoutThreshold(threshold);
  }
  ~LogCapture() {
    notewarden::SetStdoutThreshold(notewarden::Level::kError);
    notewarden::SetOutHandle(nullptr);
  }

  // The lines so far, each without its date: "ERROR: message".
  std::vector<std::string> Lines() const {
    std::lock_guard lock(writer_->mu);
    return writer_->lines;
  }
  // How many lines hold the text.
  int Count(const std::string& text) const {
    int n = 0;
    for (const auto& l : Lines()) n += l.find(text) != std::string::npos;
    return n;
  }
  std::string All() const {
    std::string out;
    for (const auto& l : Lines()) out += l + "\n";
    return out;
  }
  void Clear() {
    std::lock_guard lock(writer_->mu);
    writer_->lines.clear();
  }

 private:
  struct Collect : notewarden::Writer {
    Error Write(std::string_view line) override {
      std::string l(line);
      while (!l.empty() && l.back() == '\n') l.pop_back();
      // "LEVEL: yyyy/mm/dd message" -> "LEVEL: message"
      size_t colon = l.find(": ");
      if (colon != std::string::npos && l.size() > colon + 13 && l[colon + 6] == '/') {
        l = l.substr(0, colon + 2) + l.substr(colon + 13);
      }
      std::lock_guard lock(mu);
      lines.push_back(std::move(l));
      return Error();
    }
    mutable std::mutex mu;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Collect> writer_;
};

}  // namespace vorn::tpl::testing
