// What only the in-memory file system does: names as written, listings made
// through registration, the sizes and modes of its entries, handle positions,
// and reading while another thread writes.
#include "pelago/mem_map_fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pelago/fs_testing.h"

namespace vorn::pelago {
namespace {

using testing::ReadAll;
using testing::ReadFile;
using testing::WriteFile;

// Returns the last part of each name in listing order. A ReadDir failure is recorded without
// stopping the test, so the caller's comparison still runs.
std::vector<std::string> ListNames(Fs& fs, const std::string& dir) {
  std::vector<std::string> out;
  auto [list, err] = ReadDir(dir, fs);
  EXPECT_FALSE(err) << err.message();
  for (const auto& i : list) out.push_back(i.Name());
  return out;
}

TEST(MemMapFs, CreateRegistersEveryAncestor) {
  MemMapFs fs;
  EXPECT_EQ(fs.Name(), "MemMapFS");
  auto [h, err] = fs.Create("/a/b/c.html");
  ASSERT_FALSE(err);
  // No Mkdir came before, so these three folders can only come from the registration of the file.
  for (const char* dir : {"/a/b", "/a", "/"}) {
    SCOPED_TRACE(dir);
    auto [info, serr] = fs.Stat(dir);
    ASSERT_FALSE(serr);
    EXPECT_TRUE(info.IsDir());
  }
  EXPECT_EQ(ListNames(fs, "/"), std::vector<std::string>{"a"});
  EXPECT_EQ(ListNames(fs, "/a"), std::vector<std::string>{"b"});
  EXPECT_EQ(ListNames(fs, "/a/b"), std::vector<std::string>{"c.html"});
  // Mkdir of a deep name makes its ancestors too.
  ASSERT_FALSE(fs.Mkdir("/x/y/z", 0755));
  EXPECT_TRUE(fs.Stat("/x/y").first.IsDir());
  // The second climb stops at the existing "/" and adds "/x" to its listing, leaving "/a" in
  // place.
  EXPECT_EQ(ListNames(fs, "/"), (std::vector<std::string>{"a", "x"}));
}

TEST(MemMapFs, NamesStayAsWritten) {
  MemMapFs fs;
  ASSERT_FALSE(fs.Mkdir("/css", 0755));
  // Lookup compares whole keys, so the trailing slash makes this a different, absent name.
  EXPECT_TRUE(fs.Stat("/css/").second.IsNotExist());
  // The parent of "/css/" is the folder "/css", so the write adds an entry to that folder and does
  // not replace it.
  ASSERT_FALSE(WriteFile(fs, "/css/", "slash"));
  EXPECT_TRUE(fs.Stat("/css").first.IsDir());
  EXPECT_EQ(ReadFile(fs, "/css/").first, "slash");
  // Info keeps the text after the last "/", and here nothing follows it.
  EXPECT_EQ(fs.Stat("/css/").first.Name(), "");
  EXPECT_TRUE(fs.Stat("/css/.").second.IsNotExist());
}

TEST(MemMapFs, EntryInfo) {
  MemMapFs fs;
  ASSERT_FALSE(fs.Mkdir("/d", 0755));
  auto [dir, err] = fs.Stat("/d");
  EXPECT_EQ(dir.Size(), 42);
  // The 0755 given to Mkdir is dropped, so the mode stays empty until Chmod.
  EXPECT_EQ(dir.Mode(), 0u);
  EXPECT_TRUE(dir.ModTime().IsZero());
  EXPECT_EQ(dir.Sys(), nullptr);

  const Time before = Time::Now();
  ASSERT_FALSE(WriteFile(fs, "/d/f", "abc"));
  auto [file, ferr] = fs.Stat("/d/f");
  EXPECT_EQ(file.Mode(), kModeTemporary);
  // Asks for "not before" instead of equality: the clock may have moved on since the reading, or
  // may give the same time again.
  EXPECT_FALSE(file.ModTime().Before(before));
  EXPECT_EQ(file.Size(), 3);

  const Time t = Time::Unix(1234567890, 42);
  ASSERT_FALSE(fs.Chmod("/d", kModeDir | 0700));
  ASSERT_FALSE(fs.Chtimes("/d", Time(), t));
  auto [dir2, err2] = fs.Stat("/d");
  // Chmod stores the value whole, kModeDir included, with no masking and no merging with the old
  // bits.
  EXPECT_EQ(dir2.Mode(), kModeDir | 0700);
  EXPECT_TRUE(dir2.ModTime().Equal(t));
}

TEST(MemMapFs, ErrorsNameTheEntryAndKeepTheirIdentity) {
  MemMapFs fs;
  struct {
    const char* name;
    Error err;
    const char* want;
    // A reference to the library's own value, so that Is checks which error it is and not just how
    // it reads.
    const Error& sentinel;
  } cases[] = {
      {"open", fs.Open("/nope").second, "open /nope: file does not exist", ErrFileNotFound()},
      {"stat", fs.Stat("/nope").second, "stat /nope: file does not exist", ErrFileNotFound()},
      {"remove", fs.Remove("/nope"), "remove /nope: file does not exist", ErrFileNotFound()},
      {"chmod", fs.Chmod("/nope", 0), "chmod /nope: file does not exist", ErrFileNotFound()},
      {"chtimes", fs.Chtimes("/nope", Time(), Time()), "chtimes /nope: file does not exist",
       ErrFileNotFound()},
      {"rename", fs.Rename("/nope", "/n2"), "rename /nope /n2: file does not exist",
       ErrFileNotFound()},
  };
  // The calls ran while the table was being built, on an empty file system, so each row holds a
  // missing name. Rename puts both names in its message, joined by a blank.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.err.message(), c.want);
    EXPECT_TRUE(c.err.Is(c.sentinel));
    EXPECT_TRUE(c.err.IsNotExist());
  }
  ASSERT_FALSE(WriteFile(fs, "/f", "x"));
  ASSERT_FALSE(WriteFile(fs, "/g", "y"));
  Error mk = fs.Mkdir("/f", 0755);
  EXPECT_EQ(mk.message(), "mkdir /f: file already exists");
  EXPECT_TRUE(mk.Is(ErrFileExists()));
  // MkdirAll passes through Mkdir and so refuses a file in the same way.
  EXPECT_TRUE(fs.MkdirAll("/f", 0755).Is(ErrFileExists()));
  Error rn = fs.Rename("/f", "/g");
  // The text matches the one Mkdir gives over a file, although Rename returns
  // ErrDestinationExists, so the identity is checked separately.
  EXPECT_EQ(rn.message(), "rename /f /g: file already exists");
  EXPECT_TRUE(rn.Is(ErrDestinationExists()));
}

TEST(MemMapFs, MkdirOfAnExistingFolderChangesNothing) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/d/f", "x"));
  // The folder came from registering "/d/f". Mkdir returns as soon as it finds it, before a new
  // entry could replace it and lose the listing, and the 0700 is not stored.
  EXPECT_FALSE(fs.Mkdir("/d", 0700));
  EXPECT_EQ(ListNames(fs, "/d"), std::vector<std::string>{"f"});
  EXPECT_EQ(fs.Stat("/d").first.Mode(), 0u);
}

TEST(MemMapFs, HandlesKeepTheirOwnPositions) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/f", "abcdef"));
  auto [h1, e1] = fs.Open("/f");
  auto [h2, e2] = fs.Open("/f");
  char buf[3];
  h1->Read(buf);
  EXPECT_EQ(std::string(buf, 3), "abc");
  auto [info, serr] = fs.Stat("/f");  // no handle, no position moved
  EXPECT_EQ(info.Size(), 6);
  h2->Read(buf);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_FALSE(h1->Close());
  EXPECT_FALSE(h1->Close());  // again: harmless
  // h2 stands at 3 after its own first read. Closing h1 twice neither moved nor closed it, so the
  // next three bytes are "def".
  h2->Read(buf);
  EXPECT_EQ(std::string(buf, 3), "def");
}

TEST(MemMapFs, ReadEdges) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/f", "abcd"));
  auto [h, err] = fs.Open("/f");
  char buf[10];
  // Four bytes fit in the buffer of ten. They arrive without an error, and the end of the file is
  // reported by the next read, which gets nothing.
  auto [n, e] = h->Read(buf);
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(e);  // a short read carries no end of file
  auto [n2, e2] = h->Read(buf);
  EXPECT_EQ(n2, 0u);
  EXPECT_TRUE(e2.Is(ErrEOF()));
  // Seeking beyond the end is accepted; the read from there reports the end of the file, not a
  // range error. An empty buffer gives no error even at this position.
  h->Seek(100, kSeekStart);
  EXPECT_TRUE(h->Read(buf).second.Is(ErrEOF()));
  EXPECT_FALSE(h->Read(std::span<char>()).second);
  // ReadAt moves the handle's position.
  auto [n3, e3] = h->ReadAt(std::span<char>(buf, 2), 1);
  EXPECT_EQ(std::string(buf, n3), "bc");
  // The read began at 1 and took two bytes, so the position is 3.
  EXPECT_EQ(h->Seek(0, kSeekCurrent).first, 3);
  // An unknown origin leaves the position.
  EXPECT_EQ(h->Seek(7, 9).first, 3);
}

TEST(MemMapFs, WritePositions) {
  MemMapFs fs;
  struct {
    const char* name;
    const char* start;
    int64_t at;
    const char* bytes;
    // A std::string because the first row holds zero bytes: four bytes, a gap of six zeros up to
    // position 10, then three more make 13. The length is given since a C string would end at the
    // first zero.
    std::string want;
    // The position expected after the write is the start plus the bytes written: 1 + 2 = 3 in the
    // middle row, and 1 + 0 = 1 for the empty write.
    int64_t pos;
  } cases[] = {
      {"beyond_the_end", "abcd", 10, "xyz", std::string("abcd\0\0\0\0\0\0xyz", 13), 13},
      {"in_the_middle", "abcde", 1, "XY", "aXYde", 3},
      {"over_the_end", "abc", 2, "XYZ", "abXYZ", 5},
      {"empty_write", "abc", 1, "", "abc", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(WriteFile(fs, "/f", c.start));
    // Opened without O_TRUNC, so the starting bytes are still there to be overwritten or extended.
    auto [h, err] = fs.OpenFile("/f", O_RDWR, 0);
    h->Seek(c.at, kSeekStart);
    EXPECT_EQ(h->Write(c.bytes).first, strlen(c.bytes));
    EXPECT_EQ(h->Seek(0, kSeekCurrent).first, c.pos);
    EXPECT_EQ(ReadFile(fs, "/f").first, c.want);
  }
}

TEST(MemMapFs, NegativePositionsFail) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/f", "abc"));
  auto [h, err] = fs.OpenFile("/f", O_RDWR, 0);
  // Seek does not judge an absolute offset; the read or write that uses the position is what
  // fails.
  auto [pos, serr] = h->Seek(-5, kSeekStart);  // accepted, as a position
  EXPECT_EQ(pos, -5);
  EXPECT_FALSE(serr);
  char buf[4];
  auto [n, rerr] = h->Read(buf);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(rerr.Is(ErrOutOfRange()));
  EXPECT_EQ(rerr.message(), "read /f: negative position");
  EXPECT_TRUE(h->Write("zz").second.Is(ErrOutOfRange()));
  EXPECT_TRUE(h->ReadAt(buf, -1).second.Is(ErrOutOfRange()));
  EXPECT_TRUE(h->WriteAt("zz", -1).second.Is(ErrOutOfRange()));
  EXPECT_TRUE(h->Truncate(-1).Is(ErrOutOfRange()));
  // INT64_MAX is a valid position, but adding 1 to it would overflow a signed integer, which is
  // undefined in C++. The relative seek must therefore be refused before the sum is made.
  EXPECT_TRUE(h->Seek(INT64_MAX, kSeekStart).second.ok());
  EXPECT_TRUE(h->Seek(1, kSeekCurrent).second.Is(ErrOutOfRange()));  // no overflow
  // The refused writes and the refused Truncate must leave the bytes as they were.
  EXPECT_EQ(ReadFile(fs, "/f").first, "abc");
}

TEST(MemMapFs, ClosedHandleRefusesWork) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/f", "abc"));
  auto [h, err] = fs.Open("/f");
  h->Close();
  char buf[2];
  EXPECT_TRUE(h->Read(buf).second.Is(ErrFileClosed()));
  EXPECT_TRUE(h->Seek(0, kSeekStart).second.Is(ErrFileClosed()));
  EXPECT_TRUE(h->Truncate(0).Is(ErrFileClosed()));
  EXPECT_TRUE(h->Write("x").second.Is(ErrFileClosed()));
  EXPECT_TRUE(h->Readdir(0).second.Is(ErrFileClosed()));
  // Name asks the entry and does not look at the closed flag, so it still answers.
  EXPECT_EQ(h->Name(), "/f");
  // Truncate(0) and Write have to check the flag before they touch the shared bytes, or this would
  // no longer read "abc".
  EXPECT_EQ(ReadFile(fs, "/f").first, "abc");
}

TEST(MemMapFs, OpenFileTruncatesOnlyWithWriteAccess) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/f", "abc"));
  // O_TRUNC without write access is ignored, so the file opens with its bytes intact.
  auto [r, rerr] = fs.OpenFile("/f", O_RDONLY | O_TRUNC, 0);
  ASSERT_FALSE(rerr);
  EXPECT_EQ(ReadAll(*r).first, "abc");
  auto [w, werr] = fs.OpenFile("/f", O_RDWR | O_TRUNC, 0);
  EXPECT_EQ(ReadAll(*w).first, "");
  // "/g" is missing, so Open fails, Create makes the file, and the seek to its end gives 0.
  auto [a, aerr] = fs.OpenFile("/g", O_RDWR | O_CREAT | O_APPEND, 0);
  ASSERT_FALSE(aerr);
  EXPECT_EQ(a->Seek(0, kSeekCurrent).first, 0);
}

TEST(MemMapFs, ReaddirByCountIsSortedByFullName) {
  MemMapFs fs;
  // Written in the order c, a, b so that sorted output can't be mistaken for creation order.
  for (const char* n : {"/d/c", "/d/a", "/d/b"}) ASSERT_FALSE(WriteFile(fs, n, ""));
  auto [d, err] = fs.Open("/d");
  // Three entries in batches of two give two, then one, then the end-of-file error, all from the
  // cursor kept in this handle.
  auto [l1, e1] = d->Readdirnames(2);
  EXPECT_EQ(l1, (std::vector<std::string>{"a", "b"}));
  auto [l2, e2] = d->Readdirnames(2);
  EXPECT_EQ(l2, std::vector<std::string>{"c"});
  auto [l3, e3] = d->Readdirnames(2);
  EXPECT_TRUE(e3.Is(ErrEOF()));
  // A plain file lists nothing, like an empty folder.
  auto [f, ferr] = fs.Open("/d/a");
  auto [none, nerr] = f->Readdir(0);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(nerr);
  // Entries gone since the cursor moved leave nothing behind it.
  ASSERT_FALSE(fs.RemoveAll("/d/b"));
  ASSERT_FALSE(fs.RemoveAll("/d/c"));
  // The handle has already passed three entries and the listing now holds one. A count of 0 must
  // give an empty result here, not reach past the end of the listing.
  auto [rest, rerr] = d->Readdir(0);
  EXPECT_TRUE(rest.empty());
  EXPECT_FALSE(rerr);
}

TEST(MemMapFs, RemoveAllOfAMissingNameNotesItAndSucceeds) {
  MemMapFs fs;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(fs.RemoveAll("/nothing"));
  std::string out = ::testing::internal::GetCapturedStderr();
  // The blank before "Open" shows that something precedes the message. The stamp changes from run
  // to run, so it is checked by its length alone.
  EXPECT_NE(out.find(" Open err: file does not exist\n"), std::string::npos) << out;
  // date and time first: "2006/01/02 15:04:05 Open err: ..."
  EXPECT_EQ(out.size(), std::string("2006/01/02 15:04:05 Open err: file does not exist\n").size());
}

TEST(MemMapFs, RemoveAllWithATrailingSlashTakesEveryContinuation) {
  MemMapFs fs;
  // Registering "/a/" also makes its parent folder "/a", so there are entries with and without the
  // slash.
  for (const char* n : {"/a/", "/a/x", "/a/yz", "/ab"}) ASSERT_FALSE(WriteFile(fs, n, ""));
  EXPECT_FALSE(fs.RemoveAll("/a/"));
  EXPECT_TRUE(fs.Stat("/a/x").second.IsNotExist());
  EXPECT_TRUE(fs.Stat("/a/yz").second.IsNotExist());
  // "/a" is shorter than the prefix "/a/", and "/ab" differs from it at the third character, so
  // both remain.
  EXPECT_FALSE(fs.Stat("/a").second);
  EXPECT_FALSE(fs.Stat("/ab").second);
}

// Removing a folder leaves its entries in the table; removing one of them
// later has no parent to leave and still succeeds.
TEST(MemMapFs, RemoveAfterItsFolderWasRemoved) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/a/b", "x"));
  ASSERT_FALSE(fs.Remove("/a"));
  EXPECT_TRUE(fs.Stat("/a").second.IsNotExist());
  // Remove takes one name out of the table, and the child keeps its own key there.
  EXPECT_EQ(ReadFile(fs, "/a/b").first, "x");
  EXPECT_FALSE(fs.Remove("/a/b"));
  EXPECT_TRUE(fs.Stat("/a/b").second.IsNotExist());
  ASSERT_FALSE(WriteFile(fs, "/p/q/r", "x"));
  ASSERT_FALSE(fs.Remove("/p/q"));
  // The entry exists but its folder does not, so unregistering stops at the missing parent and the
  // erase still happens.
  EXPECT_FALSE(fs.RemoveAll("/p/q/r"));
  EXPECT_EQ(ListNames(fs, "/p"), std::vector<std::string>{});
}

TEST(MemMapFs, AFileGainingAnEntryBecomesAFolder) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/f", "bytes"));
  // Registration finds the plain file "/f" as the parent and turns it into a folder before adding
  // the child.
  ASSERT_FALSE(WriteFile(fs, "/f/x", "child"));
  EXPECT_TRUE(fs.Stat("/f").first.IsDir());
  EXPECT_EQ(ListNames(fs, "/f"), std::vector<std::string>{"x"});
  EXPECT_EQ(ReadFile(fs, "/f").first, "bytes");
}

TEST(MemMapFs, RenameMovesListingsAndRefusesAMoveIntoItself) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/a/x", "1"));
  ASSERT_FALSE(WriteFile(fs, "/a/sub/y", "2"));
  // Starts with the same characters as "/a" but does not lie below it, so the rename must leave it
  // alone.
  ASSERT_FALSE(WriteFile(fs, "/ab", "3"));
  EXPECT_TRUE(fs.Rename("/a", "/a/inside").Is(ErrorCode::kInvalid));
  // The writes above made "/" an entry, so this reaches the root check instead of failing as a
  // missing name.
  EXPECT_TRUE(fs.Rename("/", "/root").Is(ErrorCode::kInvalid));
  // "/n" does not exist yet and is made when the moved folder registers.
  ASSERT_FALSE(fs.Rename("/a", "/n/m"));
  EXPECT_EQ(ListNames(fs, "/"), (std::vector<std::string>{"ab", "n"}));
  EXPECT_EQ(ListNames(fs, "/n/m"), (std::vector<std::string>{"sub", "x"}));
  EXPECT_EQ(ReadFile(fs, "/n/m/sub/y").first, "2");
  EXPECT_EQ(ReadFile(fs, "/ab").first, "3");
  auto [h, err] = fs.Open("/n/m/x");
  EXPECT_EQ(h->Name(), "/n/m/x");
}

// A handle on an entry that Create replaces finishes on the old bytes; the
// next Open sees the new entry.
TEST(MemMapFs, AReplacedEntryStaysReadableThroughOldHandles) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/p.html", "old page"));
  auto [old, err] = fs.Open("/p.html");
  char buf[4];
  // Takes "old " and leaves the position at 4, so the later ReadAll on this handle gives "page".
  old->Read(buf);
  ASSERT_FALSE(WriteFile(fs, "/p.html", "new"));
  EXPECT_EQ(ReadAll(*old).first, "page");
  EXPECT_EQ(old->Stat().first.Size(), 8);
  EXPECT_EQ(ReadFile(fs, "/p.html").first, "new");
  // The new entry took over the old one's key in the listing, so the page is listed once.
  EXPECT_EQ(ListNames(fs, "/"), std::vector<std::string>{"p.html"});
}

TEST(MemMapFs, ListPrintsEveryEntry) {
  MemMapFs fs;
  ASSERT_FALSE(WriteFile(fs, "/d/f", "abc"));
  ::testing::internal::CaptureStdout();
  fs.List();
  std::string out = ::testing::internal::GetCapturedStdout();
  // Searches for single lines because the output also has one for "/", which registration made.
  EXPECT_NE(out.find("/d/f 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("/d 42\n"), std::string::npos) << out;
}

// Makes the version readable from the text and visible in its body: version 150 has 150 % 37 = 2,
// so 202 letters, and 150 % 26 = 20, so the letter 'u'. Consecutive versions differ in their
// letter, and the closing "$" shows a cut-off page, so a mixture of two can't match.
std::string Page(int version, int page) {
  std::string head = "v" + std::to_string(version) + ":" + std::to_string(page) + ":";
  return head + std::string(200 + version % 37, static_cast<char>('a' + version % 26)) + "$";
}

// Render-like writers replace pages while server-like readers open, stat,
// seek and read them in small pieces. Every read must give a whole version
// of its page (or the empty file between Create and its one Write), never a
// torn one. Run it under ThreadSanitizer too.
TEST(MemMapFs, ReadersAndWritersAtOnce) {
  MemMapFs fs;
  constexpr int kPages = 8;
  constexpr int kVersions = 150;
  for (int p = 0; p < kPages; ++p) {
    ASSERT_FALSE(WriteFile(fs, "/site/" + std::to_string(p) + ".html", Page(0, p)));
  }
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::atomic<int> reads{0};

  auto writer = [&](int first_page) {
    for (int v = 1; v <= kVersions; ++v) {
      // The step of two gives one writer the even pages and the other the odd ones. With a single
      // writer for each page, its last version is certain to be kVersions.
      for (int p = first_page; p < kPages; p += 2) {
        auto [f, err] = fs.Create("/site/" + std::to_string(p) + ".html");
        if (err || f->Write(Page(v, p)).second) ++bad;
        f->Close();
      }
      // Keeps adding to and removing from listings while readers walk "/site". The temporary names
      // differ by writer, so the two do not remove each other's file.
      fs.MkdirAll("/site/sub", 0755);
      WriteFile(fs, "/site/sub/tmp" + std::to_string(first_page), "t");
      fs.RemoveAll("/site/sub/tmp" + std::to_string(first_page));
    }
  };
  auto reader = [&](int seed) {
    int p = seed;
    // Goes on until the writers are done and at least 200 reads have been counted, so there is
    // real checking even when the writers finish first.
    while (!done.load() || reads.load() < 200) {
      p = (p + 1) % kPages;
      const std::string name = "/site/" + std::to_string(p) + ".html";
      fs.Stat(name);
      auto [f, err] = fs.Open(name);
      if (err) {
        ++bad;
        continue;
      }
      std::string got;
      // Seven bytes at a time stretches one page over about thirty reads, which leaves room for a
      // writer to replace it in between.
      char buf[7];
      for (;;) {
        auto [n, rerr] = f->Read(buf);
        got.append(buf, n);
        if (rerr) break;
        // Reached after two full reads. The two seeks end at 14 again, so the text collected stays
        // continuous.
        if (got.size() == 14) {  // a range request: size, then back
          f->Seek(0, kSeekEnd);
          f->Seek(14, kSeekStart);
        }
      }
      f->Close();
      ++reads;
      if (got.empty()) continue;
      size_t colon = got.find(':');
      // Skips the "v"; atoi stops at the colon. The page is then built again from that version and
      // compared whole.
      int v = colon == std::string::npos ? -1 : std::atoi(got.c_str() + 1);
      if (v < 0 || got != Page(v, p)) ++bad;
      auto [list, lerr] = ReadDir("/site", fs);
      // "At least" because "/site/sub" may be listed beside the eight pages.
      if (lerr || list.size() < kPages) ++bad;
    }
  };
  std::vector<std::thread> tasks;
  tasks.emplace_back(writer, 0);
  tasks.emplace_back(writer, 1);
  for (int r = 0; r < 4; ++r) tasks.emplace_back(reader, r);
  tasks[0].join();
  tasks[1].join();
  // Set after both writers have joined, so the readers overlap the whole of the writing.
  done = true;
  for (size_t i = 2; i < tasks.size(); ++i) tasks[i].join();
  EXPECT_EQ(bad.load(), 0);
  for (int p = 0; p < kPages; ++p) {
    EXPECT_EQ(ReadFile(fs, "/site/" + std::to_string(p) + ".html").first, Page(kVersions, p));
  }
}

// Two tasks making the same folders at once get one entry with one listing.
TEST(MemMapFs, ConcurrentMkdirMakesOneEntry) {
  MemMapFs fs;
  std::vector<std::thread> tasks;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run.
    tasks.emplace_back([&fs, t] {
      for (int i = 0; i < 50; ++i) {
        fs.MkdirAll("/a/b/" + std::to_string(i), 0755);
        WriteFile(fs, "/a/b/" + std::to_string(i) + "/f" + std::to_string(t), "x");
      }
    });
  }
  for (auto& th : tasks) th.join();
  // Four threads share 50 folder names and each writes its own file into every folder. If a racing
  // MkdirAll replaced a folder's entry, files registered earlier would drop out of its listing and
  // the count of 4 would fail.
  EXPECT_EQ(ListNames(fs, "/a/b").size(), 50u);
  EXPECT_EQ(ListNames(fs, "/a/b/7").size(), 4u);
}

}  // namespace
}  // namespace vorn::pelago
