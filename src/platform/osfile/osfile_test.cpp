/*
 * Checks ReadFile and OpenRegularFile against real files, links and a FIFO in a temporary
 * directory made for each test. One test covers contents and error texts, the other the refusal of
 * special files and the blocking mode of an accepted one. Each ends by removing what it made, the
 * entries before the directory, since rmdir takes only an empty one.
 */
#include "platform/osfile/osfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(ReadFile, ReadsWholeFilesAndReportsErrors) {
  // mkdtemp writes the chosen name over the six X's, so this must be a writable array.
  char dir[] = "/tmp/osfile_testXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/a.txt";
  // More than three times the 64 KiB read buffer (196608 bytes), so the content must be joined
  // from several reads.
  std::string big(200000, 'x');
  std::ofstream(file) << big;
  auto [data, err] = ReadFile(file);
  EXPECT_FALSE(err);
  EXPECT_EQ(data, big);

  auto [none, missing] = ReadFile(std::string(dir) + "/none");
  EXPECT_TRUE(missing.IsNotExist());
  EXPECT_EQ(missing.message(), "open " + std::string(dir) + "/none: no such file or directory");
  EXPECT_EQ(ReadFile(dir).second.message(), "read " + std::string(dir) + ": is a directory");
  // The length is given because a plain literal would end at the NUL and ask for the file "a".
  EXPECT_TRUE(ReadFile(std::string("a\0b", 3)).second);
  std::remove(file.c_str());
  rmdir(dir);
}


// A FIFO would block open for ever and a device would be read without end:
// both are refused at once, also through a symbolic link, naming the file.
TEST(ReadFile, RefusesWhatIsNoRegularFileWithoutBlocking) {
  char dir[] = "/tmp/osfile_testXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d(dir);
  ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (d + "/zero").c_str()), 0);
  ASSERT_EQ(symlink("/dev/urandom", (d + "/random").c_str()), 0);
  ASSERT_EQ(symlink((d + "/fifo").c_str(), (d + "/to_fifo").c_str()), 0);
  std::ofstream(d + "/plain") << "text";
  ASSERT_EQ(symlink((d + "/plain").c_str(), (d + "/to_plain").c_str()), 0);
  for (const char* name : {"/fifo", "/zero", "/random", "/to_fifo"}) {
    SCOPED_TRACE(name);
    auto [data, err] = ReadFile(d + name);
    EXPECT_EQ(err.message(), "open " + d + name + ": not a regular file");
    EXPECT_EQ(data, "");
    auto [fd, open_err] = OpenRegularFile(d + name);
    EXPECT_EQ(fd, -1);
    EXPECT_TRUE(open_err);
  }
  EXPECT_EQ(ReadFile(d + "/to_plain").first, "text");
  // A regular file's descriptor reads in blocking mode.
  auto [fd, err] = OpenRegularFile(d + "/plain");
  ASSERT_FALSE(err);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  close(fd);
  for (const char* name : {"/fifo", "/zero", "/random", "/to_fifo", "/plain", "/to_plain"}) {
    std::remove((d + name).c_str());
  }
  rmdir(dir);
}

}  // namespace
}  // namespace vorn
