// What only the operating system's file system does: its error texts, the
// refusal of names holding NUL, permission bits, and trees with links.
#include "pelago/os_fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pelago/fs_testing.h"

namespace vorn::pelago {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(OsFs, Name) { EXPECT_EQ(OsFs().Name(), "OsFs"); }

// The calls run while the table is being built, in the order written, so the folder contents set
// up first must match what each row expects. Message and code are compared separately.
TEST(OsFs, ErrorsAreTheSystemsWithTheName) {
  TempDir tmp;
  OsFs fs;
  const std::string m = tmp.path() + "/missing";
  // An Error tests true when it holds a failure, so ASSERT_FALSE here means the step succeeded.
  ASSERT_FALSE(WriteFile(fs, tmp.path() + "/f", "x"));
  ASSERT_FALSE(fs.Mkdir(tmp.path() + "/full", 0755));
  ASSERT_FALSE(WriteFile(fs, tmp.path() + "/full/x", "x"));
  // Some rows show how operations are built: Create reports "open" because it goes through
  // OpenFile, and MkdirAll over a file names the parent "/f", where its recursion met something
  // that is not a folder.
  struct {
    const char* name;
    Error err;
    std::string want;
    ErrorCode code;
  } cases[] = {
      {"open", fs.Open(m).second, "open " + m + ": no such file or directory",
       ErrorCode::kNotExist},
      {"stat", fs.Stat(m).second, "stat " + m + ": no such file or directory",
       ErrorCode::kNotExist},
      {"remove", fs.Remove(m), "remove " + m + ": no such file or directory", ErrorCode::kNotExist},
      {"mkdir_exists", fs.Mkdir(tmp.path() + "/f", 0755), "mkdir " + tmp.path() + "/f: file exists",
       ErrorCode::kExist},
      {"mkdirall_over_file", fs.MkdirAll(tmp.path() + "/f/sub", 0755),
       "mkdir " + tmp.path() + "/f: not a directory", ErrorCode::kNotDir},
      {"remove_full_folder", fs.Remove(tmp.path() + "/full"),
       "remove " + tmp.path() + "/full: directory not empty", ErrorCode::kExist},
      {"rename", fs.Rename(m, m + "2"), "rename " + m + " " + m + "2: no such file or directory",
       ErrorCode::kNotExist},
      {"create_in_missing_folder", fs.Create(m + "/f").second,
       "open " + m + "/f: no such file or directory", ErrorCode::kNotExist},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share the same two checks.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.err.message(), c.want);
    EXPECT_EQ(c.err.code(), c.code);
  }
}

// A NUL would cut the name short at the system call; every operation
// refuses such a name and touches nothing.
TEST(OsFs, NamesHoldingNulAreRefused) {
  TempDir tmp;
  OsFs fs;
  // This is the file a name cut at its NUL would reach, so an operation that let the name through
  // would damage or change it.
  ASSERT_FALSE(WriteFile(fs, tmp.path() + "/a", "keep"));
  // The length 4 covers '/', 'a', the NUL and 'b'; without it the string would stop at the NUL and
  // be just "/a".
  const std::string bad = tmp.path() + std::string("/a\0b", 4);
  // The doubled backslash makes this the visible text \x00, as messages show it, and not a NUL
  // byte.
  const std::string shown = tmp.path() + "/a\\x00b";
  struct {
    const char* name;
    Error err;
    std::string want;
  } cases[] = {
      {"create", fs.Create(bad).second, "open " + shown + ": invalid argument"},
      {"open", fs.Open(bad).second, "open " + shown + ": invalid argument"},
      {"openfile", fs.OpenFile(bad, O_RDWR | O_TRUNC, 0).second,
       "open " + shown + ": invalid argument"},
      {"mkdir", fs.Mkdir(bad, 0755), "mkdir " + shown + ": invalid argument"},
      {"mkdirall", fs.MkdirAll(bad, 0755), "mkdir " + shown + ": invalid argument"},
      {"remove", fs.Remove(bad), "remove " + shown + ": invalid argument"},
      {"removeall", fs.RemoveAll(bad), "remove " + shown + ": invalid argument"},
      {"rename", fs.Rename(bad, tmp.path() + "/c"),
       "rename " + shown + " " + tmp.path() + "/c: invalid argument"},
      {"rename_to", fs.Rename(tmp.path() + "/a", bad),
       "rename " + tmp.path() + "/a " + shown + ": invalid argument"},
      {"stat", fs.Stat(bad).second, "stat " + shown + ": invalid argument"},
      {"chmod", fs.Chmod(bad, 0), "chmod " + shown + ": invalid argument"},
      {"chtimes", fs.Chtimes(bad, Time(), Time()), "chtimes " + shown + ": invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.err.message(), c.want);
    EXPECT_EQ(c.err.code(), ErrorCode::kInvalid);
  }
  // The content shows that no row truncated, removed or renamed the file.
  EXPECT_EQ(ReadFile(fs, tmp.path() + "/a").first, "keep");
  auto [list, err] = ReadDir(tmp.path(), fs);
  // A single entry shows that nothing new was made either, such as the rename target "/c".
  EXPECT_EQ(list.size(), 1u);
}

TEST(OsFs, CreateUsesPermission0666BeforeTheMask) {
  TempDir tmp;
  OsFs fs;
  // The mask can be read only by setting it, so a passing value is set and the real one put back
  // at once. It belongs to the whole process.
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_FALSE(WriteFile(fs, tmp.path() + "/f", ""));
  auto [info, err] = fs.Stat(tmp.path() + "/f");
  // With a mask of 022 this expects 0644.
  EXPECT_EQ(info.Mode() & kModePerm, 0666u & ~mask);
  // An assertion, because the next line dereferences the pointer.
  ASSERT_NE(info.Sys(), nullptr);
  EXPECT_TRUE(S_ISREG(info.Sys()->st_mode));
  ASSERT_FALSE(fs.Mkdir(tmp.path() + "/d", 0700));
  auto [dinfo, derr] = fs.Stat(tmp.path() + "/d");
  // The whole mode is compared, not just the permissions, so the folder bit must be there and no
  // special bit may be.
  EXPECT_EQ(dinfo.Mode(), kModeDir | 0700);
}

TEST(OsFs, ModeTranslation) {
  EXPECT_EQ(FileModeFromSys(S_IFDIR | 0755), kModeDir | 0755);
  EXPECT_EQ(FileModeFromSys(S_IFLNK | 0777), kModeSymlink | 0777);
  // A regular file adds no type bit, so only the two special bits and the permissions remain.
  EXPECT_EQ(FileModeFromSys(S_IFREG | S_ISUID | S_ISVTX | 0644), kModeSetuid | kModeSticky | 0644);
  EXPECT_EQ(FileModeFromSys(S_IFCHR | 0600), kModeDevice | kModeCharDevice | 0600);
  // The folder bit has no place in the result, while setgid moves to its system value.
  EXPECT_EQ(SysModeFromFileMode(kModeDir | kModeSetgid | 0750), unsigned(S_ISGID | 0750));
}

// RemoveAll takes a link, not what it points to.
TEST(OsFs, RemoveAllDoesNotFollowLinks) {
  // The link sits two levels down in the tree, so it is met by the recursion and not by the first
  // call. Following it would delete "/outside/keep".
  TempDir tmp;
  OsFs fs;
  ASSERT_FALSE(fs.Mkdir(tmp.path() + "/outside", 0755));
  ASSERT_FALSE(WriteFile(fs, tmp.path() + "/outside/keep", "k"));
  ASSERT_FALSE(fs.MkdirAll(tmp.path() + "/tree/a/b", 0755));
  ASSERT_FALSE(WriteFile(fs, tmp.path() + "/tree/a/b/f", "f"));
  // OsFs offers no operation that makes links, so the system is called directly.
  ASSERT_EQ(::symlink((tmp.path() + "/outside").c_str(), (tmp.path() + "/tree/a/link").c_str()), 0);
  EXPECT_FALSE(fs.RemoveAll(tmp.path() + "/tree"));
  EXPECT_TRUE(fs.Stat(tmp.path() + "/tree").second.IsNotExist());
  EXPECT_EQ(ReadFile(fs, tmp.path() + "/outside/keep").first, "k");
  EXPECT_FALSE(fs.RemoveAll(tmp.path() + "/tree"));  // gone already: fine
  // An empty path succeeds without removing anything.
  EXPECT_FALSE(fs.RemoveAll(""));
}

TEST(OsFs, MkdirAllWithTrailingSlashesAndExistingParts) {
  TempDir tmp;
  OsFs fs;
  // Three levels are missing, so the recursion makes "/a", then "/a//b", then the full path with
  // its final slash.
  EXPECT_FALSE(fs.MkdirAll(tmp.path() + "/a//b/c/", 0755));
  EXPECT_TRUE(fs.Stat(tmp.path() + "/a/b/c").first.IsDir());
  // Only "d" is missing here, so the first mkdir of the whole path is enough and the "." is left
  // to the system.
  EXPECT_FALSE(fs.MkdirAll(tmp.path() + "/a/b/./d", 0755));
  EXPECT_TRUE(fs.Stat(tmp.path() + "/a/b/d").first.IsDir());
}

TEST(OsFs, FileEdges) {
  TempDir tmp;
  OsFs fs;
  const std::string f = tmp.path() + "/f";
  ASSERT_FALSE(WriteFile(fs, f, "abc"));
  auto [h, err] = fs.Open(f);
  ASSERT_FALSE(err);
  // Larger than the file, so that ReadAt must meet the end.
  char buf[8];
  // ReadAt past the end gives what it could and end of file.
  auto [n, rerr] = h->ReadAt(buf, 1);
  // The buffer is not terminated, so the text is built from the returned count.
  EXPECT_EQ(std::string(buf, n), "bc");
  EXPECT_TRUE(rerr.Is(ErrEOF()));
  EXPECT_EQ(h->ReadAt(buf, -1).second.message(), "readat " + f + ": negative offset");
  // A plain file has no listing.
  EXPECT_EQ(h->Readdir(0).second.message(), "readdir " + f + ": not a directory");
  // Writing to a file opened for reading is the system's error.
  EXPECT_EQ(h->Write("x").second.message(), "write " + f + ": bad file descriptor");
  h->Close();
  // A second Close is an error with its own text, not a silent success.
  EXPECT_EQ(h->Close().message(), "close " + f + ": file already closed");
  EXPECT_EQ(h->Read(buf).second.code(), ErrorCode::kClosed);

  auto [a, aerr] = fs.OpenFile(f, O_WRONLY | O_APPEND, 0);
  ASSERT_FALSE(aerr);
  // Refused even at offset 0, before any byte is written.
  EXPECT_EQ(a->WriteAt("zz", 0).second.code(), ErrorCode::kInvalid);
  a->Close();
  // Neither overwritten to "zzc" nor extended to "abczz".
  EXPECT_EQ(ReadFile(fs, f).first, "abc");
}

TEST(OsFs, SeekingAFolderStartsItsListingAgain) {
  TempDir tmp;
  OsFs fs;
  for (const char* n : {"x", "y"}) ASSERT_FALSE(WriteFile(fs, tmp.path() + "/" + n, ""));
  auto [d, err] = fs.Open(tmp.path());
  // Only sizes are compared, because the system promises no order for the entries.
  EXPECT_EQ(d->Readdirnames(-1).first.size(), 2u);
  // The stream is used up, and a positive count turns that into end of file; -1 would give an
  // empty list without an error.
  EXPECT_TRUE(d->Readdirnames(1).second.Is(ErrEOF()));
  // Seek drops the old stream, so the next listing opens a new one at the start of the folder.
  d->Seek(0, kSeekStart);
  EXPECT_EQ(d->Readdirnames(-1).first.size(), 2u);
}

}  // namespace
}  // namespace vorn::pelago
