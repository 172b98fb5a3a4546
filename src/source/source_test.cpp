/*
 * Tests the file record, the folder walk and the lazy reader against real files in the test's
 * temporary folder. The walk fixture builds a content tree with ignored names, links and a socket,
 * and redirects the log to a buffer, so a test can compare both the listed paths and the messages.
 * The reader fixture needs just one ten-byte file. Settings and the log handle are shared by the
 * whole program, so the walk fixture puts them back after each test.
 */
#include "source/source.h"

#include <gtest/gtest.h>

#include "platform/value/record.h"
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "helpers/digest.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"

namespace vorn::source {
namespace {

namespace fs = std::filesystem;

TEST(NewFileTest, Fields) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* section;
    const char* base;
  } cases[] = {
      {"post/first.md", "post/", "first.md", "md", "post", "first"},
      {"about.md", "", "about.md", "md", "", "about"},
      {"content/post/x.md", "content/post/", "x.md", "md", "post", "x"},
      {"notes/README", "notes/", "README", "", "notes", "README"},
      {"a/b/c.tar.gz", "a/b/", "c.tar.gz", "gz", "a", "c.tar"},
  };
  // The rows pin the less obvious splits: a leading "content/" is passed over when the section is
  // taken, a file at the top has an empty section, and only the last extension is cut, so
  // "c.tar.gz" keeps the base "c.tar".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FilePtr f = NewFile(c.path);
    EXPECT_EQ(f->Path(), c.path);
    EXPECT_EQ(f->Dir(), c.dir);
    EXPECT_EQ(f->LogicalName(), c.name);
    EXPECT_EQ(f->Ext(), c.ext);
    EXPECT_EQ(f->Extension(), c.ext);
    EXPECT_EQ(f->Section(), c.section);
    EXPECT_EQ(f->BaseFileName(), c.base);
    EXPECT_EQ(f->UniqueID(), helpers::Md5String(c.name));
    EXPECT_EQ(f->Contents(), nullptr);
  }
  // The ID is the MD5 of the file name without its folder, so files of the same name in different
  // folders share it.
  EXPECT_EQ(NewFile("a/x.md")->UniqueID(), NewFile("b/x.md")->UniqueID());
  FilePtr f = NewFile("a/x.md");
  f->SetDir("b/");
  EXPECT_EQ(f->Dir(), "b/");
  // The section was fixed from the original path; changing the folder afterwards does not move it.
  EXPECT_EQ(f->Section(), "a");
}

TEST(NewFileTest, FromAbsAndContents) {
  auto [f, err] = NewFileFromAbs("/site/content", "/site/content/post/x.md", nullptr);
  ASSERT_FALSE(err);
  EXPECT_EQ(f->Path(), "post/x.md");
  // An empty base is refused with a null file, even though the path itself is absolute.
  auto [g, gerr] = NewFileFromAbs("", "/x.md", nullptr);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(gerr.message(), "source: missing base directory");

  FilePtr h = NewFileWithContents("a.md", std::make_shared<helpers::StringReader>("body"));
  EXPECT_EQ(h->String(), "body");
  EXPECT_EQ(h->Bytes(), "");  // the first read consumed it
}

// Templates reach the record's members by name.
TEST(NewFileTest, MemberTable) {
  FilePtr f = NewFileWithContents("post/first.md", std::make_shared<helpers::StringReader>("x"));
  Value v = RecordPtr(f);
  EXPECT_EQ(v.type()->name(), "*source.File");
  // Looks a method up by name and calls it without arguments. A missing one fails the expectation
  // and yields an empty string, so the test goes on to the other names.
  auto call = [&](const char* name) {
    Member m = v.type()->Lookup(name);
    EXPECT_TRUE(m.method) << name;
    return m.method ? m.method->call(m.Receiver(v), {}).first.AsString() : std::string();
  };
  EXPECT_EQ(call("Path"), "post/first.md");
  EXPECT_EQ(call("LogicalName"), "first.md");
  EXPECT_EQ(call("BaseFileName"), "first");
  EXPECT_EQ(call("Extension"), "md");
  EXPECT_EQ(call("Ext"), "md");
  EXPECT_EQ(call("Section"), "post");
  EXPECT_EQ(call("Dir"), "post/");
  EXPECT_EQ(call("UniqueID"), helpers::Md5String("first.md"));
  Member contents = v.type()->Lookup("Contents");
  ASSERT_TRUE(contents.field);
  EXPECT_TRUE(contents.field->get(v).IsValid());
  // A record made without contents still has the field, but its value reads as absent.
  EXPECT_TRUE(contents.field->get(RecordPtr(NewFile("a.md"))).IsAbsent());
}

void WriteFile(const std::string& path, std::string_view data) {
  fs::create_directories(fs::path(path).parent_path());
  // The stream is a temporary, destroyed at the end of this statement, so the data is flushed and
  // the file closed before a test reads it.
  std::ofstream(path, std::ios::binary) << data;
}

// A small site folder with every kind of entry the walk must handle.
class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = ::testing::TempDir() + "vorn_source_walk_test";
    // Clears what an interrupted run may have left; creating the links and binding the socket
    // would fail on names that exist.
    fs::remove_all(root_);
    base_ = root_ + "/content";
    for (const char* f : {".git/config", ".DS_Store", "#notes.md#", "notes.md~", "a.md", "b.md.bak",
                          "post/first.md", "post/second.rst", "static/x.css", "static2/y.css",
                          "z.md", ".hidden/inner.md"}) {
      WriteFile(base_ + "/" + f, std::string("file ") + f);
    }
    // Three links for three outcomes: one to a file, which is left out quietly, one to a folder
    // and one to nothing, which are each logged.
    fs::create_symlink(base_ + "/a.md", base_ + "/link.md");
    fs::create_directory_symlink(base_ + "/post", base_ + "/dirlink");
    fs::create_symlink(base_ + "/nowhere", base_ + "/dangling");
    // A socket cannot be opened, whoever runs the test.
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sock_path = base_ + "/sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock_path.c_str());
    // Binding creates the socket's entry in the folder, and closing the descriptor does not remove
    // it, so the walk still meets it.
    ASSERT_EQ(::bind(sock, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
    ::close(sock);
    // The first pattern drops b.md.bak. The second is anchored at the start of the path, so it
    // leaves alone the absolute paths of this tree, although they contain "/content/".
    ombri::Set("IgnoreFiles", Value(List(types::ListOfString(),
                                         {Value::String("\\.bak$"), Value::String("^content/")})));
    out_ = std::make_shared<notewarden::BufferWriter>();
    notewarden::SetOutHandle(out_);
  }
  void TearDown() override {
    notewarden::SetOutHandle(nullptr);
    // An empty list, so that these patterns do not reach tests that run later in the same process.
    ombri::Set("IgnoreFiles", Value(List(types::ListOfString())));
    fs::remove_all(root_);
  }

  std::string root_, base_;
  std::shared_ptr<notewarden::BufferWriter> out_;
};

// Joins the paths in the order given, so one string comparison checks order, duplicates and
// missing files together.
std::string Paths(const std::vector<FilePtr>& files) {
  std::string out;
  for (const FilePtr& f : files) out += (out.empty() ? "" : " ") + f->Path();
  return out;
}

TEST_F(WalkTest, SkipsIgnoresAvoidsAndGoesOn) {
  // The second argument names folders to avoid. static2 starts with the same letters as static and
  // must still be walked.
  Filesystem src(base_, {base_ + "/static"});
  EXPECT_EQ(Paths(src.Files()), "a.md post/first.md post/second.rst static2/y.css z.md");
  std::string log = out_->str();
  EXPECT_NE(
      log.find("Symbolic links for directories not supported, skipping '" + base_ + "/dirlink'"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Cannot read symbolic link '" + base_ + "/dangling', error was: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ERROR: "), std::string::npos);
  EXPECT_NE(log.find("Cannot read '" + base_ + "/sock', skipping it: "), std::string::npos) << log;
  EXPECT_EQ(log.find("link.md"), std::string::npos) << log;  // a link to a file: quiet

  // The contents are read lazily, through the record.
  FilePtr first = src.Files()[1];
  EXPECT_EQ(first->Section(), "post");
  EXPECT_EQ(first->String(), "file post/first.md");
  // The extension is accepted with or without its dot, and a file is listed once for each entry it
  // matches. Two spellings of md therefore give every Markdown file twice, side by side.
  EXPECT_EQ(Paths(src.FilesByExts({".md", "md"})),
            "a.md a.md post/first.md post/first.md z.md z.md");
  // An empty extension list means no filter, not an empty result.
  EXPECT_EQ(Paths(src.FilesByExts({})), Paths(src.Files()));
  EXPECT_EQ(Paths(src.FilesByExts({"rst"})), "post/second.rst");
}

TEST_F(WalkTest, UnreadableFileIsReportedAndSkipped) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop the superuser";
  ::chmod((base_ + "/a.md").c_str(), 0);
  // Mode 0 stops reading but not deletion, which needs rights on the folder, so TearDown can still
  // remove the tree.
  Filesystem src(base_, {base_ + "/static"});
  EXPECT_EQ(Paths(src.Files()), "post/first.md post/second.rst static2/y.css z.md");
  EXPECT_NE(out_->str().find("Cannot read '" + base_ + "/a.md', skipping it: "), std::string::npos);
}

// A FIFO in the content folder is reported and skipped; the walk does not
// wait for a writer.
TEST_F(WalkTest, FifoIsReportedAndSkippedWithoutBlocking) {
  ASSERT_EQ(::mkfifo((base_ + "/pipe.md").c_str(), 0600), 0);
  Filesystem src(base_, {base_ + "/static"});
  // The same list as without the FIFO: the entries sorted after it are still reached.
  EXPECT_EQ(Paths(src.Files()), "a.md post/first.md post/second.rst static2/y.css z.md");
  EXPECT_NE(out_->str().find("Cannot read '" + base_ + "/pipe.md', skipping it: open " + base_ +
                             "/pipe.md: not a regular file"),
            std::string::npos)
      << out_->str();
}

TEST_F(WalkTest, MissingBaseHasNoFiles) {
  Filesystem src(root_ + "/nothing");
  EXPECT_TRUE(src.Files().empty());
  // A missing base folder is not even logged.
  EXPECT_EQ(out_->str(), "");
}

TEST_F(WalkTest, SkipRule) {
  struct Case {
    const char* path;
    bool skipped;
  } cases[] = {
      {"/site/content/.git", true},      {"/site/content/#a#", true},
      {"/site/content/a.md~", true},     {"/site/content/a.md.bak", true},
      {"/site/content/a.md", false},     {"content/x.md", true},  // "^content/" sees the path
      {"/site/content/b.bak.md", false},
  };
  // The .bak pattern is anchored at the end, so "a.md.bak" is skipped and "b.bak.md" is kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(isNonProcessablePath(c.path), c.skipped);
  }
  // The broken pattern comes first and ".*", which would match everything, second. Both paths
  // below are still processable, so one invalid entry keeps the whole list from applying.
  ombri::Set("IgnoreFiles",
             Value(List(types::ListOfString(), {Value::String("["), Value::String(".*")})));
  EXPECT_FALSE(isNonProcessablePath("/site/content/a.md"));
  EXPECT_FALSE(isNonProcessablePath("/site/content/b.md"));
  std::string log = out_->str();
  size_t at = log.find("Invalid regexp '[' in ignoreFiles: ");
  EXPECT_NE(at, std::string::npos) << log;
  // Searching from one past the first hit shows that the message was logged once, although the
  // rule ran for two paths.
  EXPECT_EQ(log.find("Invalid regexp", at + 1), std::string::npos) << log;
}

class LazyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "vorn_lazy_reader_test.txt";
    // Each digit equals its own offset, so the expected text shows directly where a read began.
    WriteFile(path_, "0123456789");
  }
  void TearDown() override { fs::remove(path_); }
  std::string path_;
};

TEST_F(LazyReaderTest, SeekReadWriteTo) {
  auto [r, err] = NewLazyFileReader(path_);
  ASSERT_FALSE(err);
  EXPECT_EQ(r->Filename(), path_);
  // 10 bytes minus 2 gives 8, with the size taken from disk, as the file is not loaded yet.
  EXPECT_EQ(r->Seek(-2, 2).first, 8);
  EXPECT_EQ(r->Seek(-1, 0).second.message(), "negative position");
  EXPECT_EQ(r->Seek(0, 3).second.message(), "invalid whence");
  EXPECT_EQ(r->Seek(4, 0).first, 4);
  EXPECT_FALSE(r->loaded());

  std::string out;
  helpers::StringWriter w(&out);
  auto [n, werr] = r->WriteTo(w);  // straight from disk
  // From position 4 to the end at 10 is 6 bytes.
  EXPECT_EQ(n, 6);
  EXPECT_FALSE(werr);
  EXPECT_EQ(out, "456789");
  EXPECT_FALSE(r->loaded());
  EXPECT_EQ(r->WriteTo(w).first, 0);  // at the end

  auto [r2, err2] = NewLazyFileReader(path_);
  r2->Seek(4, 0);
  char buf[100];
  auto [got, rerr] = r2->Read(buf);
  EXPECT_FALSE(rerr);
  EXPECT_EQ(std::string(buf, got), "456789");
  EXPECT_TRUE(r2->loaded());
  // Position 10 is the end, yet a zero-length buffer gives 0 and no error; the next read, with
  // room in the buffer, gives EOF.
  EXPECT_EQ(r2->Read(std::span<char>(buf, 0)).first, 0u);
  EXPECT_FALSE(r2->Read(std::span<char>(buf, 0)).second);  // empty buffer at the end
  EXPECT_TRUE(helpers::IsEOF(r2->Read(buf).second));
  // Seeking works after EOF: 10 - 3 = 7, which leaves "789" to be written from memory.
  EXPECT_EQ(r2->Seek(-3, 1).first, 7);
  out.clear();
  EXPECT_EQ(r2->WriteTo(w).first, 3);
  EXPECT_EQ(out, "789");
  // Once the file is loaded, the same mistake is reported with the "seek: " prefix that the
  // unloaded reader above did not give.
  EXPECT_EQ(r2->Seek(0, 5).second.message(), "seek: invalid whence");

  // Unloaded, the reader keeps its position and loads the file again.
  r2->Unload();
  EXPECT_FALSE(r2->loaded());
  // WriteTo left the position at 10, and a seek from the current position needs only that number,
  // so 10 - 4 = 6 works without loading.
  EXPECT_EQ(r2->Seek(-4, 1).first, 6);
  auto [again, aerr] = r2->Read(buf);
  EXPECT_FALSE(aerr);
  EXPECT_EQ(std::string(buf, again), "6789");
  EXPECT_TRUE(r2->loaded());
}

TEST_F(LazyReaderTest, Failures) {
  auto [none, err] = NewLazyFileReader(path_ + ".missing");
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(err.IsNotExist());

  auto [r, rerr] = NewLazyFileReader(path_);
  // Removed after the probe in NewLazyFileReader succeeded, so the failures below come from the
  // later calls themselves.
  fs::remove(path_);
  char buf[4];
  auto [n, read_err] = r->Read(buf);
  // rfind with start 0 is a test for a prefix; the rest of the message is the cause and is left
  // open.
  EXPECT_EQ(read_err.message().rfind("failed to read content from " + path_ + ": ", 0), 0u)
      << read_err.message();
  EXPECT_FALSE(r->loaded());
  EXPECT_EQ(r->Seek(0, 2).second.message().rfind("failed to get \"" + path_ + "\" info: ", 0), 0u);
  std::string out;
  helpers::StringWriter w(&out);
  EXPECT_EQ(
      r->WriteTo(w).second.message().rfind("failed to open " + path_ + " to read content: ", 0),
      0u);
  WriteFile(path_, "back");
  // The failed load left nothing behind, so the restored file is read from position 0, and its 4
  // bytes just fill buf.
  EXPECT_EQ(r->Read(buf).first, 4u);  // a later read tries again
}

// A file that turns into a FIFO or a device after the walk is refused by
// every later read, without blocking.
TEST_F(LazyReaderTest, RefusesFifosAndDevicesOnEveryRead) {
  const std::string fifo = path_ + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto [none, open_err] = NewLazyFileReader(fifo);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(open_err.message(), "open " + fifo + ": not a regular file");

  auto [r, err] = NewLazyFileReader(path_);
  ASSERT_FALSE(err);
  fs::remove(path_);
  // The path passed the probe as a regular file and now leads to an endless device; a reader that
  // followed it would never reach an end. TearDown removes the link, not its target.
  fs::create_symlink("/dev/zero", path_);
  char buf[4];
  EXPECT_EQ(r->Read(buf).second.message(),
            "failed to read content from " + path_ + ": open " + path_ + ": not a regular file");
  std::string out;
  helpers::StringWriter w(&out);
  EXPECT_EQ(r->WriteTo(w).second.message(), "failed to open " + path_ +
                                                " to read content: open " + path_ +
                                                ": not a regular file");
  EXPECT_EQ(out, "");
  // TearDown removes only path_, so the FIFO has to go here.
  fs::remove(fifo);
}

TEST_F(LazyReaderTest, BytesTwiceThroughARecord) {
  auto [r, err] = NewLazyFileReader(path_);
  FilePtr f = NewFileWithContents("x.txt", std::shared_ptr<helpers::Reader>(std::move(r)));
  EXPECT_EQ(f->Bytes(), "0123456789");
  // The first call left the reader at its end and the record does not rewind it, so the second
  // finds nothing.
  EXPECT_EQ(f->Bytes(), "");
}

}  // namespace
}  // namespace vorn::source
