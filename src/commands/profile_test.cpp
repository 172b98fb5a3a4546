/*
 * Runs openProfileFile on real files in a folder made fresh for each test, first on names it must
 * accept and then on names it must refuse. The expected owner is an argument, so a file of another
 * user is imitated by passing the current user id plus one, with no second account needed.
 */
#include "commands/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace vorn::commands {
namespace {

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this is a writable array, and dir_ is
    // set only after the call.
    char tmpl[] = "/tmp/vorn-profile-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

TEST_F(ProfileFileTest, CreatesOrEmptiesAFileOfItsOwner) {
  auto [fd, err] = openProfileFile(Path("new.prof"), ::geteuid());
  ASSERT_FALSE(err) << err.message();
  ::close(fd);
  struct stat st;
  ASSERT_EQ(::stat(Path("new.prof").c_str(), &st), 0);
  // The mask drops the file type bits. The file is created with 0644 less the process's umask, so
  // this expects a umask such as 022, which takes nothing from 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // The file starts with content, so reading back nothing shows that opening it emptied it.
  Write(Path("old.prof"), "old profile");
  auto [fd2, err2] = openProfileFile(Path("old.prof"), ::geteuid());
  ASSERT_FALSE(err2) << err2.message();
  ::close(fd2);
  EXPECT_EQ(Read(Path("old.prof")), "");
}

// What is planted at the name is refused and left exactly as it was.
TEST_F(ProfileFileTest, RefusesLinksOtherUsersFilesAndNonFiles) {
  Write(Path("target"), "keep me");
  ASSERT_EQ(::symlink(Path("target").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  // Each case stops at a different point: the link fails in open because of O_NOFOLLOW, the target
  // opens but fails the owner check, and a folder can't be opened for writing, so its message is
  // an open error and not the one about regular files.
  struct Case {
    const char* name;
    uid_t owner;
    std::string error;
  } cases[] = {
      {"link", ::geteuid(),
       "refusing to write a profile through the symbolic link " + Path("link")},
      {"target", ::geteuid() + 1,
       "refusing to write a profile into " + Path("target") + ", which belongs to another user"},
      {"folder", ::geteuid(), "open " + Path("folder") + ": is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [fd, err] = openProfileFile(Path(c.name), c.owner);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(err.message(), c.error);
  }
  // The link points at this file and the owner case opens it directly, so its unchanged text
  // covers both refusals.
  EXPECT_EQ(Read(Path("target")), "keep me");
}

}  // namespace
}  // namespace vorn::commands
