/*
 * Checks how request names resolve below a base path, which file is then opened, and that
 * forwarded operations arrive at the source. Resolving is pure work on text, so its cases need no
 * files. The opening and forwarding tests set up or inspect the in-memory source directly.
 */
#include "pelago/http_fs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pelago/fs_testing.h"
#include "pelago/mem_map_fs.h"

namespace vorn::pelago {
namespace {

using testing::ForwardingFs;
using testing::ReadAll;
using testing::ReadFile;
using testing::WriteFile;

TEST(HttpFs, Name) {
  HttpFs h(std::make_shared<MemMapFs>());
  EXPECT_EQ(h.Name(), "h HttpFs");
}

TEST(HttpFs, RequestPathsStayBelowTheBase) {
  HttpFs h(std::make_shared<MemMapFs>());
  struct {
    const char* base;
    const char* request;
    const char* want;
  } cases[] = {
      {"/srv/site", "../../etc/passwd", "/srv/site/etc/passwd"},
      {"/srv/site", "a//b/./c/../d", "/srv/site/a/b/d"},
      {"/srv/site", "/index.html", "/srv/site/index.html"},
      {"/srv/site", "/", "/srv/site"},
      {"/srv/site", "", "/srv/site"},
      {"/srv/site", "/a/../../..", "/srv/site"},
      {"/srv/site", "dir/", "/srv/site/dir"},
      {"/", "../x", "/x"},
      {"", "../../etc/passwd", "etc/passwd"},
      {"", "a//b/./c/../d", "a/b/d"},
      {"", "/", "."},
  };
  // An empty base stands for the current folder, so those results are relative, and "/" below it
  // gives "." rather than an empty path.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.request);
    auto [got, err] = h.Dir(c.base).Resolve(c.request);
    EXPECT_FALSE(err);
    EXPECT_EQ(got, c.want);
  }
}

// Both candidate paths exist with different contents, so the text read back shows which of them
// was opened.
TEST(HttpFs, OpenServesTheFileBelowTheBase) {
  auto mem = std::make_shared<MemMapFs>();
  ASSERT_FALSE(WriteFile(*mem, "/srv/site/etc/passwd", "not the real one"));
  ASSERT_FALSE(WriteFile(*mem, "/etc/passwd", "secret"));
  HttpFs h(mem);
  auto [f, err] = h.Dir("/srv/site").Open("../../etc/passwd");
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(ReadAll(*f).first, "not the real one");
  auto [missing, merr] = h.Dir("/srv/site").Open("/nope");
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(merr.IsNotExist());
}

TEST(HttpFs, NulInTheRequestTouchesNoFileSystem) {
  auto counting = std::make_shared<ForwardingFs>(std::make_shared<MemMapFs>());
  HttpFs h(counting);
  // The length of 3 keeps the zero byte and the "b"; a plain literal would end after "a" and be
  // accepted.
  auto [f, err] = h.Dir("/srv").Open(std::string("a\0b", 3));
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(err.message(), "http: invalid character in file path");
  EXPECT_EQ(counting->Count("open"), 0);
}

// h and mem work on the same file system, so what is written through one must be readable through
// the other.
TEST(HttpFs, ForwardsToItsSource) {
  auto mem = std::make_shared<MemMapFs>();
  HttpFs h(mem);
  ASSERT_FALSE(h.MkdirAll("/d", 0755));
  auto [f, err] = h.Create("/d/f");
  ASSERT_FALSE(err);
  f->WriteString("x");
  f->Close();
  EXPECT_EQ(ReadFile(*mem, "/d/f").first, "x");
  EXPECT_EQ(h.Stat("/d/f").first.Size(), 1);
  ASSERT_FALSE(h.Rename("/d/f", "/d/g"));
  EXPECT_FALSE(h.Remove("/d/g"));
  EXPECT_FALSE(h.RemoveAll("/d"));
  EXPECT_TRUE(mem->Stat("/d").second.IsNotExist());
}

}  // namespace
}  // namespace vorn::pelago
