/*
 * Checks the promises callers of Error rely on: an empty error is success, errno values turn into
 * fixed texts and codes, and a sentinel is known by identity through copies and wrapping.
 */
#include "platform/error/error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(Error, EmptyIsSuccess) {
  Error e;
  EXPECT_FALSE(e);
  EXPECT_TRUE(e.ok());
  EXPECT_EQ(e.message(), "");
  EXPECT_EQ(e.code(), ErrorCode::kNone);
}

// The wanted texts depend on the system's English messages. The rows cover op and path together,
// op alone, path alone and neither, since each joins its parts differently.
TEST(Error, ErrnoTextsAreLowerCase) {
  struct {
    int errnum;
    const char* op;
    const char* path;
    const char* want;
    ErrorCode code;
  } cases[] = {
      {ENOENT, "open", "/x", "open /x: no such file or directory", ErrorCode::kNotExist},
      {EEXIST, "mkdir", "d", "mkdir d: file exists", ErrorCode::kExist},
      {EACCES, "", "", "permission denied", ErrorCode::kPermission},
      {ENOTDIR, "stat", "", "stat: not a directory", ErrorCode::kNotDir},
      {ENOTEMPTY, "", "d", "d: directory not empty", ErrorCode::kExist},
  };
  for (const auto& c : cases) {
    Error e = Error::FromErrno(c.errnum, c.op, c.path);
    EXPECT_EQ(e.message(), c.want);
    EXPECT_EQ(e.code(), c.code) << c.want;
    EXPECT_EQ(e.sys_errno(), c.errnum);
  }
}

TEST(Error, SentinelIdentitySurvivesWrapping) {
  static const Error kDone = Error::Sentinel("done");
  Error copy = kDone;
  Error wrapped = Error::Wrap("step: done", copy);
  // Same text as the sentinel but no identity, so it must not match.
  Error lookalike("done");
  EXPECT_TRUE(copy.Is(kDone));
  EXPECT_TRUE(wrapped.Is(kDone));
  EXPECT_EQ(wrapped.message(), "step: done");
  EXPECT_FALSE(lookalike.Is(kDone));
  // The code passes through Wrap even when the cause is no sentinel.
  EXPECT_TRUE(Error::Wrap("x", Error::FromErrno(ENOENT)).IsNotExist());
}

}  // namespace
}  // namespace vorn
