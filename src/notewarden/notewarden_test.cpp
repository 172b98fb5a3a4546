/*
 * Checks where lines go and what they look like by capturing both ends: a BufferWriter takes the
 * console text and a fresh temporary folder holds the log files. The routing is shared by the
 * whole process, so the fixture puts it into the start-up state before each test and again
 * afterwards. Text read back is cut into lines and held against anchored patterns. Cases that end
 * the process run in a child, with standard error as the console, since a buffer in memory would
 * vanish with the child.
 */
#include "notewarden/notewarden.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/value/record.h"

namespace vorn::notewarden {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text. The tests call this while the logger still has
// the file open, so a line has to be in the file by the time the print call returns.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final line feed opens no further line: "a\n" gives one entry, while "a\n\n" gives "a" and an
// empty one. A doubled line feed therefore shows in the count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

// A whole-text match against an extended POSIX pattern, with its groups
// (group 0 is the whole text).
class Pattern {
 public:
  explicit Pattern(const std::string& pattern) {
    // regexec looks for a match anywhere in the text, so the anchors are what force a whole-text
    // match. The added parentheses keep an alternation inside both anchors and shift the pattern's
    // own groups up by one.
    ok_ = regcomp(&re_, ("^(" + pattern + ")$").c_str(), REG_EXTENDED) == 0;
  }
  ~Pattern() {
    if (ok_) regfree(&re_);
  }
  // regex_t owns memory that regfree releases; a copy would release it a second time.
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  bool Match(const std::string& text, std::vector<std::string>* groups = nullptr) const {
    if (!ok_) return false;
    // m[0] and m[1] both span the whole text, the second through the added parentheses. Copying
    // from index 1 therefore leaves the whole text in groups[0] and the pattern's first own group
    // in groups[1]. Ten slots leave room for eight own groups, and copying stops at the first one
    // that took no part in the match.
    regmatch_t m[10];
    if (regexec(&re_, text.c_str(), 10, m, 0) != 0) return false;
    if (groups) {
      groups->clear();
      for (size_t i = 1; i < 10; ++i) {  // skip the wrapping group
        if (m[i].rm_so < 0) break;
        groups->push_back(text.substr(m[i].rm_so, m[i].rm_eo - m[i].rm_so));
      }
    }
    return true;
  }

 private:
  regex_t re_;
  bool ok_ = false;
};

// Same order as kNames and as the Level values, so one index serves as level number, logger and
// name.
const Logger* const kLevels[] = {&TRACE, &DEBUG, &INFO, &WARN, &ERROR, &CRITICAL, &FATAL};
const char* const kNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL", "FATAL"};

// The console goes to a buffer, the log destination is discarded, and the
// thresholds are the start-up ones.
class NotewardenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/notewarden-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    out_ = std::make_shared<BufferWriter>();
    SetOutHandle(out_);
    DiscardLogging();
    SetStdoutThreshold(Level::kError);
    SetLogThreshold(Level::kWarn);
  }
  void TearDown() override {
    // Null brings back standard output. Without these resets the next user of the process-wide
    // loggers would inherit this test's buffer and log file.
    SetOutHandle(nullptr);
    DiscardLogging();
    SetStdoutThreshold(Level::kError);
    SetLogThreshold(Level::kWarn);
    fs::remove_all(dir_);
  }
  std::string LogPath() const { return dir_ + "/vorn.log"; }

  std::string dir_;
  std::shared_ptr<BufferWriter> out_;
};

// "PREFIX: 2015/11/08 message"
const Pattern kLevelLine("([A-Z]+): [0-9]{4}/[0-9]{2}/[0-9]{2} (.*)");

// Writes one line at each level and compares the prefixes found at both ends with the expected
// lists. The thresholds are plain ints so that values outside the Level range can be tried.
TEST_F(NotewardenTest, Routing) {
  struct Case {
    const char* name;
    int out_threshold;
    int log_threshold;
    std::vector<std::string> on_out;
    std::vector<std::string> in_log;
  };
  const Case cases[] = {
      {"start-up", 4, 3, {"ERROR", "CRITICAL", "FATAL"}, {"WARN", "ERROR", "CRITICAL", "FATAL"}},
      {"verbose",
       2,
       3,
       {"INFO", "WARN", "ERROR", "CRITICAL", "FATAL"},
       {"WARN", "ERROR", "CRITICAL", "FATAL"}},
      {"both fatal", 6, 6, {"FATAL"}, {"FATAL"}},
      {"below range is trace",
       6,
       -3,
       {"FATAL"},
       {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "CRITICAL", "FATAL"}},
      {"above range is fatal", 9, 9, {"FATAL"}, {"FATAL"}},
      {"log below console",
       5,
       1,
       {"CRITICAL", "FATAL"},
       {"DEBUG", "INFO", "WARN", "ERROR", "CRITICAL", "FATAL"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_->clear();
    std::string path = dir_ + "/routing" + std::to_string(n++) + ".log";
    // Each case gets its own file, so the log holds nothing from an earlier case. The file is set
    // while the start-up thresholds still hold, which keeps the INFO announcement out of it; the
    // resets at the end of the loop restore that state for the next case.
    SetLogFile(path);
    SetStdoutThreshold(static_cast<Level>(c.out_threshold));
    SetLogThreshold(static_cast<Level>(c.log_threshold));
    out_->clear();  // the "Logging to" line, where it went
    for (int l = 0; l < 7; ++l) {
      // A level is enabled when it reaches either threshold after clamping. With 5 and 1, TRACE
      // (0) reaches neither and is disabled, while DEBUG (1) reaches the log threshold. A log
      // threshold of -3 counts as 0 and enables every level.
      EXPECT_EQ(kLevels[l]->enabled(),
                l >= std::clamp(c.out_threshold, 0, 6) || l >= std::clamp(c.log_threshold, 0, 6))
          << kNames[l];
      kLevels[l]->Println("message of", kNames[l]);
    }
    // Returns the prefixes in the order written and checks that each message names the same level
    // as its prefix, which would expose a logger wired to the wrong pad. A malformed line is
    // recorded as a failure and the remaining lines are still read.
    auto levels_of = [](const std::string& text) {
      std::vector<std::string> got;
      for (const std::string& line : Lines(text)) {
        std::vector<std::string> m;
        if (!kLevelLine.Match(line, &m)) {
          ADD_FAILURE() << "bad line: " << line;
          continue;
        }
        EXPECT_EQ(m[2], "message of " + m[1]);
        got.push_back(m[1]);
      }
      return got;
    };
    EXPECT_EQ(levels_of(out_->str()), c.on_out);
    EXPECT_EQ(levels_of(ReadFile(path)), c.in_log);
    DiscardLogging();
    SetStdoutThreshold(Level::kError);
    SetLogThreshold(Level::kWarn);
  }
}

TEST_F(NotewardenTest, MessageForms) {
  // INFO is below the start-up console threshold; without this no case would write anything.
  SetStdoutThreshold(Level::kTrace);
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string message;
  };
  // In the first case only 1 and 2 are neighbours without a text between or beside them, so the
  // only blank falls there: "a1 2btrue".
  const Case cases[] = {
      {"print spaces only between non-texts", [] { INFO.Print("a", 1, 2, "b", true); },
       "a1 2btrue"},
      {"println always spaces", [] { INFO.Println("a", 1, 2, "b"); }, "a 1 2 b"},
      {"printf verbs", [] { INFO.Printf("%s has %d pages, %q", "site", 3, "x"); },
       "site has 3 pages, \"x\""},
      {"printf value operand", [] { INFO.Printf("%v", Value::Int64(7)); }, "7"},
      {"error operand", [] { INFO.Println("failed:", Error("boom")); }, "failed: boom"},
      {"own line feed kept single", [] { INFO.Printf("done\n"); }, "done"},
      {"empty message", [] { INFO.Print(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_->clear();
    c.write();
    std::string text = out_->str();
    // Has to stop the test here, because back() on an empty text is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(Lines(text).size(), 1u) << text;
    std::vector<std::string> m;
    // The line feed is cut off first because "." in these patterns matches it too, and it would
    // end up in the message group.
    std::string line = text.substr(0, text.size() - 1);
    ASSERT_TRUE(kLevelLine.Match(line, &m)) << text;
    EXPECT_EQ(m[1], "INFO");
    EXPECT_EQ(m[2], c.message);
  }
}

TEST_F(NotewardenTest, DisabledLoggerDoesNotFormat) {
  // An operand whose text form counts how often it is asked for.
  static int calls = 0;
  // The method counts its calls, so the counter shows whether a print call formatted its operand.
  // calls is static, which lets the lambda use it without a capture.
  static const Type* counted =
      Type::NewNamed("test.Counted", Kind::kInt, {MakeMethod("String", [](int) {
                       ++calls;
                       return std::string("counted");
                     })});
  Value v = Value::OfInt(counted, 1);
  EXPECT_FALSE(DEBUG.enabled());
  DEBUG.Println(v);
  DEBUG.Printf("%v", v);
  TRACE.Print(v);
  INFO.Print(v);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(out_->str(), "");
  ERROR.Println(v);
  // ERROR is at or above both thresholds here, so its line goes to two writers; a count of one
  // shows that the text is made once for both.
  EXPECT_EQ(calls, 1);
  EXPECT_THAT(out_->str(), ::testing::HasSubstr(" counted\n"));
}

// Only Fatal, Fatalln and Fatalf end the process. Println on the FATAL logger is an ordinary line,
// and reaching the checks below is part of the proof.
TEST_F(NotewardenTest, FatalPrintGoesOn) {
  FATAL.Println("not the end");
  EXPECT_THAT(out_->str(), ::testing::HasSubstr("FATAL: "));
  EXPECT_THAT(out_->str(), ::testing::HasSubstr(" not the end\n"));
}

TEST_F(NotewardenTest, FatalFormsEndTheProcess) {
  // The child's console is its standard error, so the test can see it.
  auto to_stderr = [] { SetOutHandle(std::make_shared<FileWriter>(dup(2), "stderr")); };
  // The statement runs in a child process, so its change of console does not touch the routing
  // here. dup gives the writer a descriptor apart from standard error itself.
  EXPECT_EXIT(
      {
        to_stderr();
        FATAL.Fatalln("going", "down");
      },
      ::testing::ExitedWithCode(1), "FATAL: [0-9/]+ going down");
  // A level other than FATAL, to show that the form of the call ends the process and not the
  // level.
  EXPECT_EXIT(
      {
        to_stderr();
        ERROR.Fatalf("bad %s", "thing");
      },
      ::testing::ExitedWithCode(1), "ERROR: [0-9/]+ bad thing");
  // Ends the process even while FATAL lines go nowhere.
  EXPECT_EXIT(
      {
        to_stderr();
        SetStdoutThreshold(Level::kFatal);
        SetLogThreshold(Level::kFatal);
        DEBUG.Fatal("quiet");
      },
      ::testing::ExitedWithCode(1), "^$");
}

TEST_F(NotewardenTest, SetLogFileAppends) {
  {
    // The inner block closes the stream, so this line is in the file before the logger opens it
    // for appending.
    std::ofstream f(LogPath());
    f << "earlier line\n";
  }
  SetLogFile(LogPath());
  // With the start-up thresholds the "Logging to" line goes nowhere.
  EXPECT_EQ(out_->str(), "");
  WARN.Println("a warning");
  ERROR.Println("an error");
  std::vector<std::string> lines = Lines(ReadFile(LogPath()));
  // The earlier line, the warning and the error. The warning (3) reaches the log threshold but not
  // the console threshold (4), so the console check below expects the error alone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier line");
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("WARN: [0-9/]+ a warning"));
  EXPECT_THAT(lines[2], ::testing::MatchesRegex("ERROR: [0-9/]+ an error"));
  EXPECT_THAT(out_->str(), ::testing::MatchesRegex("ERROR: [0-9/]+ an error\n"));
}

TEST_F(NotewardenTest, LoggingToFollowsTheEarlierRouting) {
  SetStdoutThreshold(Level::kInfo);
  // The announcement is written before the switch: INFO passes the console threshold but not the
  // log threshold, and the new file starts out empty.
  SetLogFile(LogPath());
  EXPECT_THAT(out_->str(), ::testing::MatchesRegex("INFO: [0-9/]+ Logging to " + LogPath() + "\n"));
  EXPECT_EQ(ReadFile(LogPath()), "");

  // INFO lines now go to the console only; the file gets WARN and above.
  SetLogThreshold(Level::kInfo);
  std::string second = dir_ + "/second.log";
  // INFO now passes both thresholds, so the announcement lands in the first file, which is still
  // the log destination when it is written, and the second stays empty.
  SetLogFile(second);
  EXPECT_THAT(ReadFile(LogPath()),
              ::testing::MatchesRegex("INFO: [0-9/]+ Logging to " + second + "\n"));
  EXPECT_EQ(ReadFile(second), "");
}

TEST_F(NotewardenTest, LogFileModeBeforeUmask) {
  // With a usual mask such as 022 the file would come out as 0644 and hide the mode that was asked
  // for. The mask belongs to the whole process, so it is put back right after the open.
  mode_t old = umask(0);
  SetLogFile(LogPath());
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(LogPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST_F(NotewardenTest, SetLogFileFailureEnds) {
  // The folder "missing" is not created, and open creates a file but no folder. The process ends
  // with status -1, of which the parent sees the low eight bits, 255.
  std::string path = dir_ + "/missing/vorn.log";
  EXPECT_EXIT(
      {
        SetOutHandle(std::make_shared<FileWriter>(dup(2), "stderr"));
        SetLogFile(path);
      },
      ::testing::ExitedWithCode(255),
      "CRITICAL: [0-9/]+ Failed to open log file: " + path + " open " + path +
          ": no such file or directory\n");
}

TEST_F(NotewardenTest, TempLogFile) {
  const char* old = getenv("TMPDIR");
  // Copied before setenv, which may invalidate the text that getenv returned. Afterwards old only
  // tells whether the variable was set at all.
  std::string saved = old ? old : "";
  setenv("TMPDIR", dir_.c_str(), 1);
  // Lets the INFO announcement reach the console, where the chosen path is compared with the file
  // found on disk.
  SetStdoutThreshold(Level::kInfo);
  UseTempLogFile("vorn");
  if (old) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir_)) files.push_back(e.path());
  // The number in the name is random, so the file is found by listing the folder, which has to
  // hold exactly one entry.
  ASSERT_EQ(files.size(), 1u);
  std::string name = files[0].filename();
  EXPECT_THAT(name, ::testing::MatchesRegex("vorn[0-9]+"));
  struct stat st {};
  ASSERT_EQ(stat(files[0].c_str(), &st), 0);
  // A usual mask such as 022 takes no bits from 0600, so the mask is left alone here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_THAT(out_->str(),
              ::testing::MatchesRegex("INFO: [0-9/]+ Logging to " + files[0].string() + "\n"));
  WARN.Println("into the temporary file");
  // The pattern covers the whole file, so it also shows that the announcement did not go into the
  // new file.
  EXPECT_THAT(ReadFile(files[0]),
              ::testing::MatchesRegex("WARN: [0-9/]+ into the temporary file\n"));
}

TEST_F(NotewardenTest, TempLogFileFailureEnds) {
  // TMPDIR is changed in the child only. Just a name already taken leads to another try; a missing
  // folder ends the search at once, so a single error is reported.
  std::string missing = dir_ + "/missing";
  EXPECT_EXIT(
      {
        setenv("TMPDIR", missing.c_str(), 1);
        SetOutHandle(std::make_shared<FileWriter>(dup(2), "stderr"));
        UseTempLogFile("vorn");
      },
      ::testing::ExitedWithCode(255),
      "CRITICAL: [0-9/]+ open " + missing + "/vorn[0-9]+: no such file or directory\n");
}

// In the result of Match, entry 1 is the source position and entry 2 the message.
const Pattern kLogLine(
    "LOG:   [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} (feedback\\.cpp:[0-9]+): (.*)");

TEST_F(NotewardenTest, FeedbackPrintln) {
  SetLogFile(LogPath());
  FEEDBACK.Println("processing", 12, "content files");
  FEEDBACK.Println("second");
  EXPECT_EQ(out_->str(), "processing 12 content files\nsecond\n");
  std::vector<std::string> lines = Lines(ReadFile(LogPath()));
  ASSERT_EQ(lines.size(), 2u);
  std::vector<std::string> a, b;
  ASSERT_TRUE(kLogLine.Match(lines[0], &a)) << lines[0];
  ASSERT_TRUE(kLogLine.Match(lines[1], &b)) << lines[1];
  EXPECT_EQ(a[2], "processing 12 content files");
  EXPECT_EQ(b[2], "second");
  // The position is the printer's own statement, the same for every call.
  EXPECT_EQ(a[1], b[1]);
}

TEST_F(NotewardenTest, FeedbackPrintf) {
  SetLogFile(LogPath());
  FEEDBACK.Printf("%d pages created\n", 5);
  FEEDBACK.Printf("no line feed %s", "here");
  FEEDBACK.Println("then println");
  // Printf adds nothing on the console, so "here" and "then" run together. In the log each call
  // still gets a line of its own, and the first text's own line feed is not doubled, which makes
  // three lines.
  EXPECT_EQ(out_->str(), "5 pages created\nno line feed herethen println\n");
  std::vector<std::string> lines = Lines(ReadFile(LogPath()));
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::string> a, b, c;
  ASSERT_TRUE(kLogLine.Match(lines[0], &a)) << lines[0];
  ASSERT_TRUE(kLogLine.Match(lines[1], &b)) << lines[1];
  ASSERT_TRUE(kLogLine.Match(lines[2], &c)) << lines[2];
  EXPECT_EQ(a[2], "5 pages created");
  EXPECT_EQ(b[2], "no line feed here");
  EXPECT_EQ(a[1], b[1]);
  EXPECT_NE(a[1], c[1]);  // Println's statement is another one
  EXPECT_EQ(ReadFile(LogPath()).back(), '\n');
}

TEST_F(NotewardenTest, FeedbackIgnoresThresholds) {
  SetStdoutThreshold(Level::kFatal);
  SetLogThreshold(Level::kFatal);
  FEEDBACK.Println("still shown");  // log discarded: the console only
  EXPECT_EQ(out_->str(), "still shown\n");
  // LOG is tied to the log destination without regard to the thresholds, so setting a file is
  // enough for the next FEEDBACK line to be logged.
  SetLogFile(LogPath());
  FEEDBACK.Println("and logged");
  EXPECT_THAT(ReadFile(LogPath()), ::testing::HasSubstr(": and logged\n"));
}

TEST_F(NotewardenTest, KeptLoggerKeepsItsDestination) {
  // The pointer stays valid across the change below because the routing keeps every line logger it
  // has made.
  LineLogger* before = ERROR.current();
  SetStdoutThreshold(Level::kFatal);  // ERROR now goes to the log only
  EXPECT_NE(ERROR.current(), before);
  before->Output("through the kept logger");
  ERROR.Println("through the new one");
  // Only the kept logger still writes to the console. The new one goes to the log destination,
  // which is discarded in this test.
  EXPECT_THAT(out_->str(), ::testing::MatchesRegex("ERROR: [0-9/]+ through the kept logger\n"));
}

TEST_F(NotewardenTest, ConcurrentLinesStayWhole) {
  SetLogFile(LogPath());
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop goes on changing it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        // Both levels reach the file, but each has its own line logger and lock. Lines of the two
        // therefore stay whole only because each is passed on in one Write to the shared writer.
        const Logger& l = (i % 2) ? WARN : ERROR;
        l.Printf("thread %d line %d %s", t, i, std::string(50, 'x'));
      }
    });
  }
  for (auto& th : threads) th.join();
  std::vector<std::string> lines = Lines(ReadFile(LogPath()));
  EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  const Pattern whole("(WARN|ERROR): [0-9/]+ thread [0-9] line [0-9]+ x{50}");
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    ASSERT_TRUE(whole.Match(line)) << line;
    int t = line[line.find("thread ") + 7] - '0';
    int i = std::stoi(line.substr(line.find(" line ") + 6));
    // Together with the total of 1600 lines, this shows that no line is lost, doubled or out of
    // order: each thread has to count from 0 to 199 without a gap, even though its lines alternate
    // between two loggers.
    EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order
  }
}

}  // namespace
}  // namespace vorn::notewarden
