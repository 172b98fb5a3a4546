#include "platform/osfile/osfile.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ReadFile, ReadsWholeFilesAndReportsErrors) {
  char dir[] = "/tmp/osfile_testXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/a.txt";
  std::string big(200000, 'x');
  std::ofstream(file) << big;
  auto [data, err] = ReadFile(file);
  EXPECT_FALSE(err);
  EXPECT_EQ(data, big);

  auto [none, missing] = ReadFile(std::string(dir) + "/none");
  EXPECT_TRUE(missing.IsNotExist());
  EXPECT_EQ(missing.message(), "open " + std::string(dir) + "/none: no such file or directory");
  EXPECT_EQ(ReadFile(dir).second.message(), "read " + std::string(dir) + ": is a directory");
  EXPECT_TRUE(ReadFile(std::string("a\0b", 3)).second);
  std::remove(file.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace vorn
