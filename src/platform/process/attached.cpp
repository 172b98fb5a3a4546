// Starting a program on the caller's own terminal and waiting for it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/process.h"
#include "platform/process/spawn_attr.h"

extern char** environ;

namespace vorn::process {

Result<Outcome> RunAttached(std::string_view program, std::vector<std::string> args) {
  const std::string name(program);
  auto [path, look_err] = LookPath(name);
  if (look_err) return {Outcome{}, look_err};

  std::vector<std::string> argv_strings;
  // The program sees its name as it was given in argv[0], while the path LookPath found is what
  // gets executed.
  argv_strings.push_back(name);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only once argv_strings is complete, since growing it could move the
  // strings and leave argv dangling.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  InitSpawnAttr(&attr);
  pid_t pid = -1;
  // Null file actions leave descriptors 0, 1 and 2 as inherited. A failure comes back as the
  // return value, not through errno.
  int spawn_err = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (spawn_err != 0) {
    Error cause = Error::FromErrno(spawn_err);
    return {Outcome{}, Error::Wrap("exec: \"" + name + "\": " + cause.message(), cause)};
  }

  Outcome outcome;
  int status = 0;
  // A signal handled by the caller can interrupt the wait, which then starts again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return {outcome, Error::FromErrno(errno, "wait for \"" + name + "\"")};
    }
  }
  if (WIFSIGNALED(status)) {
    outcome.signaled = true;
    outcome.signal = WTERMSIG(status);
  } else {
    outcome.exit_status = WEXITSTATUS(status);
  }
  return {outcome, Error()};
}

}  // namespace vorn::process
