// The config-file watch, exercised on real files in a temporary folder.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ombri/ombri.h"

namespace vorn::ombri {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "ombri_watch.XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Join(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// Writes a temporary file and renames it over path, as editors save.
void SaveByRename(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".saving";
  WriteFile(tmp, text);
  ASSERT_EQ(std::rename(tmp.c_str(), path.c_str()), 0);
}

// Counts the change callbacks and lets a test wait for the next one.
class Changes {
 public:
  ChangeCallback Callback() {
    return [this](const fsnotify::Event& ev) {
      std::lock_guard<std::mutex> lock(mu_);
      events_.push_back(ev);
      cv_.notify_all();
    };
  }
  // Waits until more than `seen` callbacks came; false after a long wait.
  bool WaitBeyond(size_t seen) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return events_.size() > seen; });
  }
  // Waits until a callback came after which done() holds.
  bool WaitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(10), done);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mu_);
    return events_.size();
  }
  fsnotify::Event last() {
    std::lock_guard<std::mutex> lock(mu_);
    return events_.back();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<fsnotify::Event> events_;
};

TEST(WatchConfig, FollowsTheConfigFileThroughWritesRenamesAndDeletes) {
  TempDir dir;
  const std::string file = dir.Join("config.toml");
  WriteFile(file, "title = \"one\"\npaginate = 3\n");
  Ombri o;
  o.SetDefault("paginate", Value::Int(10));
  o.AddConfigPath(dir.path());
  ASSERT_FALSE(o.ReadInConfig());
  ASSERT_EQ(o.GetInt("paginate"), 3);

  Changes changes;
  int guarded = 0;
  o.WatchConfig();
  o.OnConfigChange(changes.Callback());
  o.SetWatchGuard([&](const std::function<void()>& work) {
    ++guarded;
    work();
  });

  // Rewritten in place with a key removed: the default shows again.
  WriteFile(file, "title = \"two\"\n");
  ASSERT_TRUE(changes.WaitUntil([&] { return o.GetString("title") == "two"; }));
  EXPECT_EQ(o.GetInt("paginate"), 10);
  EXPECT_EQ(changes.last().Name, file);
  EXPECT_TRUE(changes.last().Has(fsnotify::kWrite));

  // Saved by rename, twice: the file is still followed after the first.
  for (const char* title : {"three", "four"}) {
    SCOPED_TRACE(title);
    SaveByRename(file, std::string("title = \"") + title + "\"\n");
    ASSERT_TRUE(changes.WaitUntil([&] { return o.GetString("title") == title; }));
    EXPECT_EQ(changes.last().Name, file);
  }

  // Another file of the folder is no change of the config file; deleting
  // the config file is none either, writing it anew is.
  WriteFile(dir.Join("notes.txt"), "x");
  ASSERT_EQ(unlink(file.c_str()), 0);
  WriteFile(file, "title = \"five\"\n");
  ASSERT_TRUE(changes.WaitUntil([&] { return o.GetString("title") == "five"; }));
  EXPECT_EQ(changes.last().Name, file);
  EXPECT_GT(guarded, 0);
}

TEST(WatchConfig, FailedRereadStillCallsBack) {
  TempDir dir;
  const std::string file = dir.Join("config.json");
  WriteFile(file, "{\"title\": \"ok\"}");
  Ombri o;
  o.SetConfigFile(file);
  ASSERT_FALSE(o.ReadInConfig());
  Changes changes;
  o.OnConfigChange(changes.Callback());
  o.WatchConfig();

  testing::internal::CaptureStderr();
  WriteFile(file, "{\"title\": ");
  const bool called = changes.WaitBeyond(0);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(called);
  EXPECT_FALSE(o.IsSet("title"));
  // "2006/01/02 15:04:05 error: While parsing config: ..."
  EXPECT_NE(err.find(" error: While parsing config: "), std::string::npos) << err;
  EXPECT_EQ(err.find('/'), 4u) << err;
}

TEST(WatchConfig, SearchFolderWithoutConfigFileCountsAnyWrite) {
  TempDir dir;
  Ombri o;
  o.AddConfigPath(dir.path());
  EXPECT_TRUE(o.ReadInConfig());  // nothing there yet
  Changes changes;
  o.OnConfigChange(changes.Callback());
  o.WatchConfig();

  testing::internal::CaptureStderr();
  WriteFile(dir.Join("other.txt"), "x");
  const bool called = changes.WaitBeyond(0);
  testing::internal::GetCapturedStderr();  // the failed re-read's line
  ASSERT_TRUE(called);
  EXPECT_EQ(changes.last().Name, dir.Join("other.txt"));

  // A config file written there now is read on its write.
  WriteFile(dir.Join("config.yaml"), "title: found\n");
  ASSERT_TRUE(changes.WaitUntil([&] { return o.GetString("title") == "found"; }));
  EXPECT_EQ(o.ConfigFileUsed(), dir.Join("config.yaml"));
}

TEST(WatchConfig, UnwatchableSearchFolderEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Ombri o;
        o.AddConfigPath("/nonexistent/ombri/folder");
        o.WatchConfig();
      },
      testing::ExitedWithCode(1), "inotify_add_watch /nonexistent/ombri/folder");
}

// A re-read replaces the config layer whole: a lookup that runs meanwhile
// sees one document or the other, never a mix.
TEST(WatchConfig, LookupsNeverSeeAHalfReadLayer) {
  Ombri o;
  o.SetConfigType("json");
  ASSERT_FALSE(o.ReadConfig(R"({"a": "0", "b": "0", "c": "0"})"));
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load()) {
      Map all = o.AllSettings();
      const std::string a = all.Get("a").AsString();
      ASSERT_EQ(all.Get("b").AsString(), a);
      ASSERT_EQ(all.Get("c").AsString(), a);
    }
  });
  for (int i = 1; i <= 300; i++) {
    const std::string n = std::to_string(i);
    ASSERT_FALSE(o.ReadConfig(R"({"a": ")" + n + R"(", "b": ")" + n + R"(", "c": ")" + n + "\"}"));
  }
  stop = true;
  reader.join();
}

}  // namespace
}  // namespace vorn::ombri
