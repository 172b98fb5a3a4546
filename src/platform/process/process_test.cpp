/*
 * Exercises LookPath and Run against real programs such as sh and cat, so it needs a Unix system
 * that has them. The fixture gives each test a fresh scratch folder and records PATH and the
 * working folder, which belong to the whole process and are put back afterwards. The cases cover
 * the search order, error messages, large data in both directions, environment and folder
 * settings, signals and parallel runs.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace vorn::process {
namespace {

// A scratch folder removed at the end of the test, and PATH restored.
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/plat_process_test.XXXXXX";
    // mkdtemp writes the final name into tmpl itself, so the array must be writable and is copied
    // to dir_ only after the call.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
  }
  void TearDown() override {
    // PATH comes back first because the shell started below needs it to find rm, and a test may
    // have left it without usable folders.
    setenv("PATH", saved_path_.c_str(), 1);
    // Leaves the scratch folder before it is deleted, since a test may have made it the working
    // folder.
    ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Writes a file with the given mode under the scratch folder.
  std::string WriteFile(const std::string& rel, const std::string& body, mode_t mode) {
    std::string p = dir_ + "/" + rel;
    // The stream is a temporary that closes at the end of this statement, so the body is written
    // out before a test runs the file; Linux refuses to execute a file still open for writing.
    std::ofstream(p) << body;
    // Sets the mode exactly, whatever the umask took away when the file was created.
    chmod(p.c_str(), mode);
    return p;
  }
  std::string dir_;
  std::string saved_path_;
  std::string saved_cwd_;
};

TEST_F(ProcessTest, LookPathSearchesAbsoluteFoldersInOrder) {
  mkdir((dir_ + "/a").c_str(), 0755);
  mkdir((dir_ + "/b").c_str(), 0755);
  mkdir((dir_ + "/c").c_str(), 0755);
  mkdir((dir_ + "/b/tool").c_str(), 0755);   // a folder: skipped
  WriteFile("a/tool", "#!/bin/sh\n", 0644);  // not executable: skipped
  std::string want = WriteFile("c/tool", "#!/bin/sh\n", 0755);
  WriteFile("tool", "#!/bin/sh\n", 0755);  // in the working folder only
  // Only the last entry can match: a holds a file without execute permission, the next three are
  // not absolute, and b holds a folder of that name. The slash ending c/ also shows that no second
  // slash is added before the name.
  setenv("PATH", (dir_ + "/a::.:relative:" + dir_ + "/b/:" + dir_ + "/c/").c_str(), 1);
  // Puts an executable tool within reach of the empty and "." entries, so a search that used them
  // would return the wrong path.
  ASSERT_EQ(chdir(dir_.c_str()), 0);

  auto [path, err] = LookPath("tool");
  EXPECT_FALSE(err) << err.message();
  EXPECT_EQ(path, want);

  setenv("PATH", ".::relative", 1);
  auto [none, none_err] = LookPath("tool");
  ASSERT_TRUE(none_err);
  EXPECT_EQ(none_err.message(), "exec: \"tool\": executable file not found in $PATH");
}

TEST_F(ProcessTest, LookPathErrors) {
  std::string plain = WriteFile("plain", "x", 0644);
  struct Case {
    std::string name;
    std::string want;
    bool not_found;  // the $PATH sentinel
  };
  // Names without a slash end in the sentinel, the empty name included. Names with a slash carry
  // the errno of the check instead, and a folder reports EACCES, hence "permission denied".
  const Case cases[] = {
      {"no-such-program-vorn-test",
       "exec: \"no-such-program-vorn-test\": executable file not found in $PATH", true},
      {"", "exec: \"\": executable file not found in $PATH", true},
      {dir_ + "/missing", "exec: \"" + dir_ + "/missing\": no such file or directory", false},
      {plain, "exec: \"" + plain + "\": permission denied", false},
      {dir_, "exec: \"" + dir_ + "\": permission denied", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [path, err] = LookPath(c.name);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.want);
    EXPECT_EQ(err.Is(ErrNotFound()), c.not_found);
    EXPECT_EQ(path, "");
  }
  auto [sh, err] = LookPath("/bin/sh");
  EXPECT_FALSE(err);
  EXPECT_EQ(sh, "/bin/sh");
}

TEST_F(ProcessTest, RunCapturesOutputAndStatus) {
  struct Case {
    const char* name;
    std::string script;
    std::string input;
    int status;
    std::string out, err;
  };
  // The input without a reader is 1 << 20 bytes, far more than a Linux pipe holds by default, so
  // it cannot all be written before sh exits. Run must still report a plain success.
  const Case cases[] = {
      {"echo", "echo hello", "", 0, "hello\n", ""},
      {"both streams and status", "echo out; echo err >&2; exit 3", "", 3, "out\n", "err\n"},
      {"reads input", "tr a-z A-Z", "shout", 0, "SHOUT", ""},
      {"input without reader", "exit 0", std::string(1 << 20, 'x'), 0, "", ""},
      {"empty input is end of file", "cat; echo done", "", 0, "done\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [outcome, err] = process::Run("sh", {"-c", c.script}, c.input);
    ASSERT_FALSE(err) << err.message();
    EXPECT_FALSE(outcome.signaled);
    EXPECT_EQ(outcome.exit_status, c.status);
    EXPECT_EQ(outcome.success(), c.status == 0);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST_F(ProcessTest, ArgumentsArePassedWithoutAShell) {
  // The argument after the script becomes $0, so "$@" starts at "a b". The empty last argument
  // shows up as nothing between the final two bars.
  auto [outcome, err] =
      process::Run("/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", ";", "*", ""});
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(outcome.out, "a b|$HOME|;|*||");
}

TEST_F(ProcessTest, TenMegabytesRoundTripThroughCat) {
  std::string data(10 << 20, '\0');
  // The fixed seed gives the same bytes on every run, and they include zeros and invalid UTF-8, so
  // any text handling on the way would show.
  std::mt19937 rng(7);
  for (char& c : data) c = static_cast<char>(rng());
  auto [outcome, err] = process::Run("/bin/cat", {}, data);
  ASSERT_FALSE(err) << err.message();
  EXPECT_TRUE(outcome.success());
  EXPECT_EQ(outcome.out.size(), data.size());
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
  EXPECT_TRUE(outcome.out == data);
}

TEST_F(ProcessTest, LargeOutputOnBothStreams) {
  // The program fills stderr while we would still be waiting on stdout if
  // the streams were read one after the other.
  auto [outcome, err] = process::Run(
      "sh", {"-c", "head -c 3000000 /dev/zero >&2; head -c 3000000 /dev/zero; cat >&2"},
      std::string(2000000, 'y'));
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(outcome.out.size(), 3000000u);
  // 3000000 zero bytes from head plus the 2000000 bytes of input that cat copies to standard
  // error.
  EXPECT_EQ(outcome.err.size(), 5000000u);
}

TEST_F(ProcessTest, EnvironmentAndWorkingFolder) {
  setenv("VORN_PROCESS_TEST_INHERITED", "kept", 1);
  setenv("VORN_PROCESS_TEST_REPLACED", "old", 1);
  Command cmd;
  cmd.program = "sh";
  cmd.args = {"-c",
              "echo \"$VORN_PROCESS_TEST_INHERITED $VORN_PROCESS_TEST_REPLACED "
              "$VORN_PROCESS_TEST_NEW\"; pwd"};
  // The same name is given twice on purpose: the later value wins, and "first" must not reach the
  // program.
  cmd.env = {{"VORN_PROCESS_TEST_REPLACED", "first"},
             {"VORN_PROCESS_TEST_NEW", "added"},
             {"VORN_PROCESS_TEST_REPLACED", "new"}};
  cmd.dir = dir_;
  auto [outcome, err] = process::Run(cmd);
  ASSERT_FALSE(err) << err.message();
  char real[4096];
  // pwd may print the path with symbolic links resolved, for example where /tmp is itself a link,
  // so the expected text is resolved too.
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(outcome.out, "kept new added\n" + std::string(real) + "\n");
  unsetenv("VORN_PROCESS_TEST_INHERITED");
  unsetenv("VORN_PROCESS_TEST_REPLACED");
}

TEST_F(ProcessTest, RelativeProgramPathIsResolvedBeforeChangingFolder) {
  WriteFile("hello.sh", "#!/bin/sh\necho hi from script\n", 0755);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  Command cmd;
  cmd.program = "./hello.sh";
  // The script does not exist relative to "/", so the run succeeds only if its path was made
  // absolute before the folder change.
  cmd.dir = "/";
  auto [outcome, err] = process::Run(cmd);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(outcome.out, "hi from script\n");
}

TEST_F(ProcessTest, StartFailures) {
  // Executable by its mode but without a "#!" line or a known binary format, so LookPath accepts
  // it and only the start itself fails. It also serves as a working folder that is not a folder.
  std::string no_shebang = WriteFile("garbage", "\x7f\x01\x02", 0755);
  struct Case {
    const char* name;
    Command cmd;
    std::string want;
  };
  const Case cases[] = {
      {"missing program",
       {"no-such-program-vorn-test", {}, "", {}, ""},
       "exec: \"no-such-program-vorn-test\": executable file not found in $PATH"},
      {"missing path",
       {"/no/such/prog", {}, "", {}, ""},
       "exec: \"/no/such/prog\": no such file or directory"},
      {"missing folder",
       {"sh", {"-c", "true"}, "", {}, "/no/such/dir"},
       "chdir /no/such/dir: no such file or directory"},
      {"folder is a file",
       {"sh", {"-c", "true"}, "", {}, no_shebang},
       "chdir " + no_shebang + ": not a directory"},
      {"not a program",
       {no_shebang, {}, "", {}, ""},
       "exec: \"" + no_shebang + "\": exec format error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [outcome, err] = process::Run(c.cmd);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.want);
  }
}

TEST_F(ProcessTest, KilledBySignal) {
  // $$ is the shell's own process number, so the shell kills itself. What it wrote before that is
  // still collected.
  auto [outcome, err] = process::Run("sh", {"-c", "echo partial; kill -KILL $$"});
  ASSERT_FALSE(err) << err.message();
  EXPECT_TRUE(outcome.signaled);
  EXPECT_EQ(outcome.signal, SIGKILL);
  EXPECT_EQ(outcome.exit_status, -1);
  EXPECT_FALSE(outcome.success());
  EXPECT_EQ(outcome.out, "partial\n");
}

TEST_F(ProcessTest, ChildGetsDefaultSigpipe) {
  // Even when this process ignores SIGPIPE, a child writing into a closed
  // pipe is ended by it, as programs expect.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  // With SIGPIPE ignored, yes would report a write error instead.
  auto [outcome, err] = process::Run("sh", {"-c", "yes | head -c 1 >/dev/null"});
  sigaction(SIGPIPE, &old, nullptr);
  ASSERT_FALSE(err) << err.message();
  EXPECT_TRUE(outcome.success());
  // The pipeline's status is that of head, so success says nothing about yes; the empty error
  // stream does.
  EXPECT_EQ(outcome.err, "");
}

TEST_F(ProcessTest, ConcurrentRuns) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes its own element and no lock is needed.
  std::vector<std::string> outs(8);
  for (size_t i = 0; i < outs.size(); ++i) {
    threads.emplace_back([&, i] {
      auto [outcome, err] =
          process::Run("/bin/cat", {}, std::string(100000 + i, 'a' + static_cast<char>(i)));
      // A failed run leaves the element empty, and the comparison after the joins reports it.
      // Length and letter differ per run (i = 2 gives 100002 times 'c'), so mixed-up pipes would
      // show as well.
      if (!err) outs[i] = outcome.out;
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outs.size(); ++i) {
    EXPECT_EQ(outs[i], std::string(100000 + i, 'a' + static_cast<char>(i))) << i;
  }
}

}  // namespace
}  // namespace vorn::process
