// Operations whose results OsFs (on a temporary folder) and MemMapFs must
// agree on, run against both.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "pelago/fs_testing.h"
#include "pelago/mem_map_fs.h"
#include "pelago/os_fs.h"

namespace vorn::pelago {
namespace {

using testing::ReadAll;
using testing::ReadFile;
using testing::WriteFile;

// A case keeps no state of its own: run receives the file system and the folder as arguments, so
// one body can be executed against either implementation.
struct FsCase {
  const char* name;
  // root is an existing, empty folder of fs; the case works below it.
  std::function<void(Fs& fs, const std::string& root)> run;
};

// Keeps the order of infos, so a comparison with a literal list checks the listing order as well
// as its content.
std::vector<std::string> Names(const std::vector<FileInfo>& infos) {
  std::vector<std::string> out;
  for (const auto& i : infos) out.push_back(i.Name());
  return out;
}

// For listings taken from a folder handle, where a disk gives no promised order. The argument is a
// copy, so the caller's vector stays as it was.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// An Error tests true when it holds a failure, so ASSERT_FALSE around an operation means it must
// succeed. An ASSERT that fails inside a lambda returns from that lambda alone; the loop in the
// test below still runs the later cases.
const FsCase kCases[] = {
    {"create_write_read_stat",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f.txt";
       ASSERT_FALSE(WriteFile(fs, f, "hello"));
       auto [h, err] = fs.Open(f);
       ASSERT_FALSE(err) << err.message();
       // The handle reports the path it was opened with, while the FileInfo further down reports
       // just the last element, "f.txt".
       EXPECT_EQ(h->Name(), f);
       char buf[10];
       // The buffer has room for 10 bytes and the file holds 5, so a short read must count as a
       // success.
       auto [n, rerr] = h->Read(buf);
       EXPECT_FALSE(rerr);
       EXPECT_EQ(std::string(buf, n), "hello");
       // The end of the file is a result of its own: zero bytes with ErrEOF, on the read after the
       // one that delivered the last bytes.
       auto [n2, eof] = h->Read(buf);
       EXPECT_EQ(n2, 0u);
       EXPECT_TRUE(eof.Is(ErrEOF()));
       auto [info, serr] = h->Stat();
       EXPECT_FALSE(serr);
       EXPECT_EQ(info.Name(), "f.txt");
       EXPECT_EQ(info.Size(), 5);
       EXPECT_FALSE(info.IsDir());
       EXPECT_FALSE(h->Close());
       // Asking by path after the close must give the same answer as the open handle gave.
       auto [info2, serr2] = fs.Stat(f);
       EXPECT_EQ(info2.Name(), "f.txt");
       EXPECT_EQ(info2.Size(), 5);
     }},
    {"missing_names_are_not_exist",
     [](Fs& fs, const std::string& root) {
       const std::string m = root + "/missing";
       auto [h, err] = fs.Open(m);
       // A failed Open must give a null handle along with the error.
       EXPECT_EQ(h, nullptr);
       EXPECT_TRUE(err.IsNotExist()) << err.message();
       EXPECT_TRUE(fs.Stat(m).second.IsNotExist());
       EXPECT_TRUE(fs.Remove(m).IsNotExist());
       EXPECT_TRUE(fs.Chmod(m, 0644).IsNotExist());
       EXPECT_TRUE(fs.Chtimes(m, Time::Unix(1, 0), Time::Unix(1, 0)).IsNotExist());
       EXPECT_TRUE(fs.Rename(m, root + "/other").IsNotExist());
       // Without O_CREAT in the flags, opening must report the missing name and not create it.
       EXPECT_TRUE(fs.OpenFile(m, O_RDONLY, 0).second.IsNotExist());
     }},
    {"create_empties_an_existing_file",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       ASSERT_FALSE(WriteFile(fs, f, "long content"));
       auto [h, err] = fs.Create(f);
       ASSERT_FALSE(err);
       h->Close();
       // Create on an existing name drops the 12 bytes written before, even though nothing is
       // written through the new handle.
       EXPECT_EQ(fs.Stat(f).first.Size(), 0);
     }},
    {"mkdir_over_a_file_fails",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       ASSERT_FALSE(WriteFile(fs, f, "x"));
       Error err = fs.Mkdir(f, 0755);
       EXPECT_TRUE(err.IsExist()) << err.message();
       // MkdirAll only has to fail here; unlike for Mkdir above, no particular error code is
       // required.
       EXPECT_TRUE(fs.MkdirAll(f, 0755));
       // Both refused calls must leave the file in place as a file.
       EXPECT_FALSE(fs.Stat(f).first.IsDir());
     }},
    {"mkdirall_makes_parents_and_accepts_existing",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(fs.MkdirAll(root + "/a/b/c", 0755));
       EXPECT_TRUE(fs.Stat(root + "/a").first.IsDir());
       EXPECT_TRUE(fs.Stat(root + "/a/b/c").first.IsDir());
       // Mkdir fails on a name that is taken, but MkdirAll accepts a folder that already exists,
       // both the deepest one and one of its parents.
       EXPECT_FALSE(fs.MkdirAll(root + "/a/b/c", 0755));
       EXPECT_FALSE(fs.MkdirAll(root + "/a/b", 0755));
       auto [list, err] = ReadDir(root + "/a", fs);
       EXPECT_FALSE(err);
       // Just the direct child is listed; "b/c" lies one level further down and must not show up.
       EXPECT_EQ(Names(list), std::vector<std::string>{"b"});
     }},
    {"readdir_sorts_by_name",
     [](Fs& fs, const std::string& root) {
       // Each file contains its own one-letter name, which gives the size of 1 checked below.
       for (const char* n : {"b", "a", "Z"}) ASSERT_FALSE(WriteFile(fs, root + "/" + n, n));
       ASSERT_FALSE(fs.Mkdir(root + "/c", 0755));
       auto [list, err] = ReadDir(root, fs);
       ASSERT_FALSE(err);
       // The order is by byte value, so the capital "Z" comes before "a"; the folder "c" is sorted
       // among the files, not apart from them.
       EXPECT_EQ(Names(list), (std::vector<std::string>{"Z", "a", "b", "c"}));
       EXPECT_EQ(list[0].Size(), 1);
       EXPECT_TRUE(list[3].IsDir());
       auto [none, merr] = ReadDir(root + "/missing", fs);
       EXPECT_TRUE(none.empty());
       EXPECT_TRUE(merr.IsNotExist());
     }},
    {"readdir_by_count",
     [](Fs& fs, const std::string& root) {
       for (const char* n : {"x", "y", "z"}) ASSERT_FALSE(WriteFile(fs, root + "/" + n, ""));
       auto [d, err] = fs.Open(root);
       ASSERT_FALSE(err);
       std::vector<std::string> seen;
       // Three entries read two at a time: the first call gives 2, the second gives the 1 that is
       // left, and the third gives none with ErrEOF.
       auto [l1, e1] = d->Readdir(2);
       EXPECT_EQ(l1.size(), 2u);
       EXPECT_FALSE(e1);
       // Readdirnames must go on from where Readdir stopped, as both advance the same position of
       // the handle.
       auto [l2, e2] = d->Readdirnames(2);
       EXPECT_EQ(l2.size(), 1u);
       EXPECT_FALSE(e2);
       auto [l3, e3] = d->Readdir(2);
       EXPECT_TRUE(l3.empty());
       EXPECT_TRUE(e3.Is(ErrEOF()));
       // With a count of 0 the call asks for all that is left, and finding nothing is then an
       // empty list without an error, not ErrEOF.
       auto [l4, e4] = d->Readdir(0);
       EXPECT_TRUE(l4.empty());
       EXPECT_FALSE(e4);
       // Which two names came first is not fixed, so the two parts are joined and sorted before
       // the comparison.
       for (auto& i : l1) seen.push_back(i.Name());
       seen.insert(seen.end(), l2.begin(), l2.end());
       EXPECT_EQ(Sorted(seen), (std::vector<std::string>{"x", "y", "z"}));
       d->Close();
       // A new handle starts at the first entry again, and a negative count returns the whole
       // folder in one call.
       auto [d2, err2] = fs.Open(root);
       auto [all, eall] = d2->Readdirnames(-1);
       EXPECT_EQ(Sorted(all), (std::vector<std::string>{"x", "y", "z"}));
       EXPECT_FALSE(eall);
     }},
    {"remove_a_file_and_an_empty_folder",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(WriteFile(fs, root + "/f", "x"));
       ASSERT_FALSE(fs.Mkdir(root + "/d", 0755));
       EXPECT_FALSE(fs.Remove(root + "/f"));
       EXPECT_FALSE(fs.Remove(root + "/d"));
       EXPECT_TRUE(fs.Stat(root + "/f").second.IsNotExist());
       EXPECT_TRUE(fs.Stat(root + "/d").second.IsNotExist());
       auto [list, err] = ReadDir(root, fs);
       EXPECT_TRUE(list.empty());
     }},
    {"removeall_takes_the_tree_and_keeps_a_sibling_prefix",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(fs.MkdirAll(root + "/a/b/deep", 0755));
       ASSERT_FALSE(WriteFile(fs, root + "/a/b/x", "x"));
       ASSERT_FALSE(WriteFile(fs, root + "/a/b/deep/y", "y"));
       // "/a/bc" begins with the text "/a/b" but does not lie below it. Choosing what to delete by
       // bare text prefix would take this file too.
       ASSERT_FALSE(WriteFile(fs, root + "/a/bc", "keep"));
       EXPECT_FALSE(fs.RemoveAll(root + "/a/b"));
       EXPECT_TRUE(fs.Stat(root + "/a/b").second.IsNotExist());
       EXPECT_TRUE(fs.Stat(root + "/a/b/x").second.IsNotExist());
       EXPECT_TRUE(fs.Stat(root + "/a/b/deep/y").second.IsNotExist());
       EXPECT_EQ(ReadFile(fs, root + "/a/bc").first, "keep");
       EXPECT_EQ(Names(ReadDir(root + "/a", fs).first), std::vector<std::string>{"bc"});
       ::testing::internal::CaptureStderr();  // the in-memory one notes a missing name
       // Removing a tree that does not exist counts as success, whereas Remove reports a missing
       // name as an error.
       EXPECT_FALSE(fs.RemoveAll(root + "/never"));
       ::testing::internal::GetCapturedStderr();
     }},
    {"rename_a_file",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(WriteFile(fs, root + "/old", "content"));
       ASSERT_FALSE(fs.Mkdir(root + "/d", 0755));
       // The move crosses folders, so both listings have to change: root keeps just "d", and "d"
       // gains "new".
       ASSERT_FALSE(fs.Rename(root + "/old", root + "/d/new"));
       EXPECT_TRUE(fs.Stat(root + "/old").second.IsNotExist());
       EXPECT_EQ(ReadFile(fs, root + "/d/new").first, "content");
       // The FileInfo must carry the new last element, so a file system that stores names in its
       // nodes has to update them on a rename.
       EXPECT_EQ(fs.Stat(root + "/d/new").first.Name(), "new");
       EXPECT_EQ(Names(ReadDir(root, fs).first), std::vector<std::string>{"d"});
       EXPECT_EQ(Names(ReadDir(root + "/d", fs).first), std::vector<std::string>{"new"});
     }},
    {"rename_a_folder_with_its_contents",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(fs.MkdirAll(root + "/src/sub", 0755));
       ASSERT_FALSE(WriteFile(fs, root + "/src/sub/f", "deep"));
       // The contents have to move along with the folder: "src/sub/f" must be gone and "dst/sub/f"
       // must hold its bytes, two levels below the renamed name.
       ASSERT_FALSE(fs.Rename(root + "/src", root + "/dst"));
       EXPECT_TRUE(fs.Stat(root + "/src").second.IsNotExist());
       EXPECT_TRUE(fs.Stat(root + "/src/sub/f").second.IsNotExist());
       EXPECT_EQ(ReadFile(fs, root + "/dst/sub/f").first, "deep");
       EXPECT_EQ(Names(ReadDir(root, fs).first), std::vector<std::string>{"dst"});
       EXPECT_EQ(Names(ReadDir(root + "/dst/sub", fs).first), std::vector<std::string>{"f"});
     }},
    {"seek_from_each_origin",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(WriteFile(fs, root + "/f", "0123456789"));
       auto [h, err] = fs.Open(root + "/f");
       ASSERT_FALSE(err);
       // The position goes from 3 to 7 with the four bytes read, then to 10 - 2 = 8, and to 10
       // after "89".
       EXPECT_EQ(h->Seek(3, kSeekStart).first, 3);
       char buf[4];
       auto [n, rerr] = h->Read(buf);
       EXPECT_EQ(std::string(buf, n), "3456");
       EXPECT_EQ(h->Seek(-2, kSeekEnd).first, 8);
       auto [n2, rerr2] = h->Read(buf);
       EXPECT_EQ(std::string(buf, n2), "89");
       // 10 + 2 = 12 lies past the end of the file. The seek itself succeeds; the read that
       // follows reports the end.
       EXPECT_EQ(h->Seek(2, kSeekCurrent).first, 12);
       auto [n3, eof] = h->Read(buf);
       EXPECT_EQ(n3, 0u);
       EXPECT_TRUE(eof.Is(ErrorCode::kEof));
       // An empty buffer asks for nothing, so even past the end it gets zero bytes and no error.
       auto [n4, none] = h->Read(std::span<char>());
       EXPECT_EQ(n4, 0u);
       EXPECT_FALSE(none);
     }},
    {"write_beyond_the_end_fills_with_zeros",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       ASSERT_FALSE(WriteFile(fs, f, "abcd"));
       auto [h, err] = fs.OpenFile(f, O_RDWR, 0);
       ASSERT_FALSE(err);
       // The file ends at 4, so writing at 10 leaves a gap of six bytes, 4 to 9, and the position
       // ends at 10 + 3 = 13.
       h->Seek(10, kSeekStart);
       EXPECT_EQ(h->Write("xyz").first, 3u);
       EXPECT_EQ(h->Seek(0, kSeekCurrent).first, 13);
       h->Close();
       // The length is given because the literal holds zero bytes; without it the string would
       // stop after "abcd".
       EXPECT_EQ(ReadFile(fs, f).first, std::string("abcd\0\0\0\0\0\0xyz", 13));
     }},
    {"writes_in_the_middle_follow_each_other",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       ASSERT_FALSE(WriteFile(fs, f, "abcde"));
       auto [h, err] = fs.OpenFile(f, O_RDWR, 0);
       ASSERT_FALSE(err);
       h->Seek(1, kSeekStart);
       // "XY" replaces "bc" and moves the position from 1 to 3, so "Z" then lands on "d". With "!"
       // written at offset 0 the result is "!XYZe"; the "e" is never touched.
       EXPECT_EQ(h->Write("XY").first, 2u);
       EXPECT_EQ(h->Seek(0, kSeekCurrent).first, 3);
       EXPECT_EQ(h->WriteString("Z").first, 1u);
       EXPECT_EQ(h->WriteAt("!", 0).first, 1u);
       h->Close();
       EXPECT_EQ(ReadFile(fs, f).first, "!XYZe");
     }},
    {"truncate_cuts_and_extends",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       ASSERT_FALSE(WriteFile(fs, f, "abcdef"));
       auto [h, err] = fs.OpenFile(f, O_RDWR, 0);
       ASSERT_FALSE(err);
       h->Seek(2, kSeekStart);
       EXPECT_FALSE(h->Truncate(3));
       // Truncate changes the length of the file and leaves the handle's position where it was.
       EXPECT_EQ(h->Seek(0, kSeekCurrent).first, 2);
       // Extending from 3 to 5 must add zero bytes, not bring back the "de" cut off before.
       EXPECT_FALSE(h->Truncate(5));
       EXPECT_FALSE(h->Sync());
       h->Close();
       EXPECT_EQ(ReadFile(fs, f).first, std::string("abc\0\0", 5));
     }},
    {"openfile_create_append_truncate",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       auto [c, cerr] = fs.OpenFile(f, O_WRONLY | O_CREAT, 0644);
       ASSERT_FALSE(cerr) << cerr.message();
       c->WriteString("one");
       c->Close();
       // O_APPEND sends the write to the end. Without it the new handle would start at 0 and
       // "+two" would overwrite "one".
       auto [a, aerr] = fs.OpenFile(f, O_WRONLY | O_APPEND, 0);
       ASSERT_FALSE(aerr);
       a->WriteString("+two");
       a->Close();
       EXPECT_EQ(ReadFile(fs, f).first, "one+two");
       // O_TRUNC takes effect at the open; no write is needed to empty the file.
       auto [t, terr] = fs.OpenFile(f, O_WRONLY | O_TRUNC, 0);
       ASSERT_FALSE(terr);
       t->Close();
       EXPECT_EQ(fs.Stat(f).first.Size(), 0);
     }},
    {"chmod_and_chtimes_show_in_stat",
     [](Fs& fs, const std::string& root) {
       const std::string f = root + "/f";
       ASSERT_FALSE(WriteFile(fs, f, "x"));
       ASSERT_FALSE(fs.Chmod(f, 0640));
       // A whole number of seconds, so the comparison does not depend on how finely a file system
       // stores times.
       const Time t = Time::Unix(1000000000, 0);
       ASSERT_FALSE(fs.Chtimes(f, t, t));
       auto [info, err] = fs.Stat(f);
       // The mask leaves the permission bits alone, as a mode can carry other flags too.
       EXPECT_EQ(info.Mode() & kModePerm, 0640u);
       EXPECT_TRUE(info.ModTime().Equal(t)) << info.ModTime().String();
     }},
    {"readat_reads_at_the_offset",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(WriteFile(fs, root + "/f", "hello world"));
       auto [h, err] = fs.Open(root + "/f");
       char buf[5];
       // Offset 6 is the "w", and the five bytes up to the end fill the buffer exactly; a full
       // read that stops at the end is not yet ErrEOF.
       auto [n, rerr] = h->ReadAt(buf, 6);
       EXPECT_FALSE(rerr);
       EXPECT_EQ(std::string(buf, n), "world");
     }},
    {"a_closed_file_refuses_work",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(WriteFile(fs, root + "/f", "abc"));
       auto [h, err] = fs.OpenFile(root + "/f", O_RDWR, 0);
       ASSERT_FALSE(h->Close());
       char buf[2];
       // Any error will do for these four calls; which one is not part of what both sides must
       // agree on.
       EXPECT_TRUE(h->Read(buf).second);
       EXPECT_TRUE(h->Write("x").second);
       EXPECT_TRUE(h->Seek(0, kSeekStart).second);
       EXPECT_TRUE(h->Truncate(0));
       // Neither the refused write nor the refused Truncate(0) may have changed the content.
       EXPECT_EQ(ReadFile(fs, root + "/f").first, "abc");
     }},
    {"stat_of_a_folder",
     [](Fs& fs, const std::string& root) {
       ASSERT_FALSE(fs.Mkdir(root + "/d", 0755));
       auto [info, err] = fs.Stat(root + "/d");
       EXPECT_FALSE(err);
       EXPECT_TRUE(info.IsDir());
       EXPECT_EQ(info.Name(), "d");
       auto [h, oerr] = fs.Open(root + "/d");
       EXPECT_FALSE(oerr);
       // A folder can be opened like a file, and its handle must also report it as a folder.
       EXPECT_TRUE(h->Stat().first.IsDir());
     }},
};

enum class Kind { kOs, kMem };

class FsTable : public ::testing::TestWithParam<Kind> {};

// Every case gets a new file system and an empty root, so cases can reuse names such as "/f"
// without seeing each other's files.
TEST_P(FsTable, Agrees) {
  for (const FsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    if (GetParam() == Kind::kOs) {
      testing::TempDir tmp;
      // The path is empty when the temporary folder could not be made. This check is in the test
      // body itself, so it ends the whole test instead of one case.
      ASSERT_FALSE(tmp.path().empty());
      OsFs fs;
      c.run(fs, tmp.path());
    } else {
      MemMapFs fs;
      // Made here to match the disk side, where the temporary folder exists before the case
      // starts.
      ASSERT_FALSE(fs.MkdirAll("/root", 0777));
      c.run(fs, "/root");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, FsTable, ::testing::Values(Kind::kOs, Kind::kMem),
                         [](const auto& info) {
                           // The returned text becomes the last part of the test's name, as in
                           // "Both/FsTable.Agrees/OsFs", so it must be unique and made of letters,
                           // digits or underscores.
                           return info.param == Kind::kOs ? std::string("OsFs")
                                                          : std::string("MemMapFs");
                         });

}  // namespace
}  // namespace vorn::pelago
