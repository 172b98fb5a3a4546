// Test support for the parts that run outside programs: a private folder
// that stands in for the search path, fake programs written into it as
// shell scripts, the settings they read, and the console captured.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "notewarden/notewarden.h"

namespace vorn::helpers {

class OutsideProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-outside-XXXXXX";
    dir_ = mkdtemp(pattern);
    bin_ = dir_ + "/bin";
    std::filesystem::create_directories(bin_);
    const char* path = getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", bin_.c_str(), 1);
    out_ = std::make_shared<notewarden::BufferWriter>();
    notewarden::SetOutHandle(out_);
    notewarden::SetStdoutThreshold(notewarden::Level::kInfo);
  }
  void TearDown() override {
    notewarden::SetStdoutThreshold(notewarden::Level::kError);
    notewarden::SetOutHandle(nullptr);
    setenv("PATH", saved_path_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A program on the search path: a /bin/sh script with the body. "$0" is
  // its path; only shell built-ins and programs named by path are usable.
  void AddProgram(const std::string& name, const std::string& body) {
    std::string file = bin_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << body;
    chmod(file.c_str(), 0755);
  }

  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string Console() const { return out_->str(); }
  void ClearConsole() { out_->clear(); }

  std::string dir_;
  std::string bin_;
  std::string saved_path_;
  std::shared_ptr<notewarden::BufferWriter> out_;
};

}  // namespace vorn::helpers
