#include "platform/exit/exit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace vorn {
namespace {

struct ChildResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string out;
};

// Runs body in a forked child whose standard output is a pipe, and returns
// what the child wrote there and how it ended. The body is expected to end
// the process itself through Exit.
ChildResult RunChild(const std::function<void()>& body) {
  std::fflush(nullptr);  // nothing of ours may be flushed twice by the child
  std::cout.flush();
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    body();
    _exit(99);  // the body returned: Exit did not end the process
  }
  close(fds[1]);
  ChildResult result;
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.out.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  return result;
}

TEST(Exit, FlushesBufferedOutputAndHooks) {
  ChildResult r = RunChild([] {
    std::printf("stdio ");  // fully buffered: stdout is a pipe
    std::cout << "stream ";
    FILE* extra = fdopen(dup(STDOUT_FILENO), "w");
    std::fputs("extra-stdio-stream ", extra);  // flushed by the final fflush
    RegisterFlushHook([] { std::printf("hook1 "); });
    RegisterFlushHook([] { throw std::runtime_error("a failing hook"); });
    RegisterFlushHook([] { std::cout << "hook3"; });
    Exit(3);
  });
  EXPECT_EQ(r.status, 3);
  // The extra stream has its own buffer, flushed last.
  EXPECT_EQ(r.out, "stdio stream hook1 hook3extra-stdio-stream ");
}

TEST(Exit, StatusIsTakenModulo256) {
  EXPECT_EQ(RunChild([] { Exit(-1); }).status, 255);
  EXPECT_EQ(RunChild([] { Exit(0); }).status, 0);
}

TEST(Exit, LargeOutputIsNotLost) {
  const std::string line(999, 'x');
  ChildResult r = RunChild([&] {
    for (int i = 0; i < 2000; ++i) std::cout << line << '\n';
    Exit(1);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.size(), 2000u * 1000u);
}

TEST(Exit, ConcurrentCallersFlushOnce) {
  ChildResult r = RunChild([] {
    RegisterFlushHook([] { std::printf("[hook]"); });
    std::printf("before ");
    std::thread a([] { Exit(5); });
    std::thread b([] { Exit(5); });
    a.join();  // never returns: one of the threads ends the process
    b.join();
  });
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.out, "before [hook]");
}

TEST(Exit, HookThatExitsEndsAtOnce) {
  ChildResult r = RunChild([] {
    std::printf("out ");
    RegisterFlushHook([] { Exit(7); });
    RegisterFlushHook([] { std::printf("never"); });
    Exit(2);
  });
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.out, "out ");
}

}  // namespace
}  // namespace vorn
