/*
 * Runs a real Watcher on a fresh temporary folder, changes files through ordinary system calls and
 * checks the events that come out. Events arrive from another thread, so the tests wait for a
 * particular one through WaitFor instead of expecting an exact sequence. The tests that use both
 * declare the folder before the watcher, so the watcher is closed before the folder is deleted.
 */
#include "platform/fsnotify/fsnotify.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorn::fsnotify {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "fsnotify_test.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and tmpl
    // holds the real folder name afterwards.
    char* p = mkdtemp(tmpl.data());
    EXPECT_NE(p, nullptr);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code reports failure without throwing a filesystem error out of
    // the destructor.
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The stream is closed when the function returns, so the write has reached the kernel before the
// caller starts to wait.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// Collects events until one for `name` carrying `bit` arrives (true), or
// until a generous deadline passes (false). Errors fail the test.
bool WaitFor(Watcher& w, const std::string& name, Op bit, std::vector<Event>* seen = nullptr) {
  // Fixed once for the whole loop, so a run of unrelated events cannot keep extending the wait.
  const auto deadline = steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    auto n = w.NextUntil(deadline);
    if (!n) return false;
    EXPECT_FALSE(n->error) << n->error.message();
    if (seen) seen->push_back(n->event);
    // Events up to and including the match are used up, so callers must wait for changes in the
    // order they happen.
    if (n->event.Name == name && n->event.Has(bit)) return true;
  }
}

TEST(OpString, NamesBitsInOrder) {
  struct Case {
    Op op;
    const char* want;
  } cases[] = {
      {0, ""},
      {kCreate, "CREATE"},
      {kWrite | kCreate, "CREATE|WRITE"},
      {kRemove | kRename | kChmod, "REMOVE|RENAME|CHMOD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(OpString(c.op), c.want);
  }
  EXPECT_EQ((Event{"/a/b", kWrite}).String(), "\"/a/b\": WRITE");
}

TEST(Watcher, FolderReportsEntryChanges) {
  TempDir dir;
  auto [w, err] = Watcher::New();
  ASSERT_FALSE(err) << err.message();
  ASSERT_FALSE(w->Add(dir.path()));

  const std::string a = dir.Join("a.txt");
  WriteFile(a, "one");
  EXPECT_TRUE(WaitFor(*w, a, kCreate));
  EXPECT_TRUE(WaitFor(*w, a, kWrite));

  ASSERT_EQ(chmod(a.c_str(), 0600), 0);
  EXPECT_TRUE(WaitFor(*w, a, kChmod));

  const std::string b = dir.Join("b.txt");
  // A rename within the watched folder shows up twice: the old name moves away, then the new name
  // appears.
  ASSERT_EQ(rename(a.c_str(), b.c_str()), 0);
  EXPECT_TRUE(WaitFor(*w, a, kRename));
  EXPECT_TRUE(WaitFor(*w, b, kCreate));

  ASSERT_EQ(unlink(b.c_str()), 0);
  EXPECT_TRUE(WaitFor(*w, b, kRemove));

  // Sub-folders are reported as entries, not watched inside.
  const std::string sub = dir.Join("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  EXPECT_TRUE(WaitFor(*w, sub, kCreate));
}

TEST(Watcher, FileWatchNamesTheFile) {
  TempDir dir;
  const std::string f = dir.Join("config.toml");
  WriteFile(f, "a = 1\n");
  auto [w, err] = Watcher::New();
  ASSERT_FALSE(err);
  // A path with redundant parts is cleaned.
  ASSERT_FALSE(w->Add(dir.path() + "/./config.toml"));
  WriteFile(f, "a = 2\n");
  EXPECT_TRUE(WaitFor(*w, f, kWrite));
}

TEST(Watcher, RemovedFolderReportsItselfAndCanBeWatchedAgain) {
  TempDir dir;
  const std::string sub = dir.Join("gone");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  auto [w, err] = Watcher::New();
  ASSERT_FALSE(err);
  ASSERT_FALSE(w->Add(sub));
  ASSERT_EQ(rmdir(sub.c_str()), 0);
  EXPECT_TRUE(WaitFor(*w, sub, kRemove));

  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  // The kernel drops the old watch asynchronously; adding again must work.
  ASSERT_FALSE(w->Add(sub));
  WriteFile(sub + "/x", "x");
  EXPECT_TRUE(WaitFor(*w, sub + "/x", kCreate));
}

TEST(Watcher, Errors) {
  TempDir dir;
  auto [w, err] = Watcher::New();
  ASSERT_FALSE(err);
  Error add = w->Add(dir.Join("missing"));
  ASSERT_TRUE(add);
  EXPECT_TRUE(add.IsNotExist());
  EXPECT_EQ(add.message(),
            "inotify_add_watch " + dir.Join("missing") + ": no such file or directory");

  Error rm = w->Remove(dir.path());
  ASSERT_TRUE(rm);
  EXPECT_EQ(rm.message(), "can't remove non-existent inotify watch for: " + dir.path());

  ASSERT_FALSE(w->Add(dir.path()));
  EXPECT_FALSE(w->Remove(dir.path()));
  WriteFile(dir.Join("after-remove"), "x");
  // An empty result after 200 ms is the success case: the file made after Remove must not be
  // reported.
  EXPECT_FALSE(w->NextUntil(steady_clock::now() + std::chrono::milliseconds(200)));
}

TEST(Watcher, CloseEndsTheStream) {
  TempDir dir;
  auto [w, err] = Watcher::New();
  ASSERT_FALSE(err);
  ASSERT_FALSE(w->Add(dir.path()));
  // Fill more than the buffer so the reader waits for room, then close.
  for (int i = 0; i < 400; i++) WriteFile(dir.Join("f" + std::to_string(i)), "x");
  // 400 new files give at least 400 events against a buffer of 256, and nobody takes them, so the
  // reader can be blocked on a full queue. Close has to wake it, or joining the thread would hang.
  EXPECT_FALSE(w->Close());
  EXPECT_TRUE(w->closed());
  // Events were still waiting when Close ran, yet the stream must be empty now instead of handing
  // them out.
  EXPECT_FALSE(w->Next());
  EXPECT_TRUE(w->Add(dir.path()).Is(ErrorCode::kClosed));
  EXPECT_FALSE(w->Close());  // again: nothing
}

}  // namespace
}  // namespace vorn::fsnotify
