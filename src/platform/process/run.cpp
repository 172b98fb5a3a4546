// Starting a program and exchanging data with it over three pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/process/process.h"
#include "platform/process/spawn_attr.h"

extern char** environ;

namespace vorn::process {

namespace {

constexpr size_t kChunk = 64 * 1024;

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};

// A close-on-exec pipe whose ends are both above 2, so that duplicating
// them onto 0, 1 and 2 in the child never meets an end that is already
// there (which would keep its close-on-exec flag).
int MakePipe(Pipe& p) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;
  int err = 0;
  for (int& fd : fds) {
    if (fd > STDERR_FILENO) continue;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0 && err == 0) err = errno;
    close(fd);
    fd = moved;
  }
  p.read.Reset(fds[0]);  // Fd ignores -1, and closes what did open
  p.write.Reset(fds[1]);
  return err;
}

int SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  return 0;
}

std::string Quoted(std::string_view name) {
  std::string q = "\"";
  q.append(name);
  q += '"';
  return q;
}

// The inherited environment with the command's variables set on top.
std::vector<std::string> BuildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    std::string_view key = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [k, v] : overrides) {
      if (k == key) replaced = true;
    }
    if (!replaced) env.emplace_back(entry);
  }
  for (size_t i = 0; i < overrides.size(); ++i) {
    // A name given twice: the later value wins.
    bool later = false;
    for (size_t j = i + 1; j < overrides.size(); ++j) {
      if (overrides[j].first == overrides[i].first) later = true;
    }
    if (!later) env.push_back(overrides[i].first + "=" + overrides[i].second);
  }
  return env;
}

std::vector<char*> PointerArray(std::vector<std::string>& strings) {
  std::vector<char*> ptrs;
  ptrs.reserve(strings.size() + 1);
  for (std::string& s : strings) ptrs.push_back(s.data());
  ptrs.push_back(nullptr);
  return ptrs;
}

// Keeps SIGPIPE away from the process while this thread writes to a pipe
// whose reader may be gone: the signal is blocked for the thread, and one
// raised by our own write is taken off the pending set before unblocking.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
  }
  ~SigpipeGuard() {
    if (raised_ && !already_pending_) {
      struct timespec zero = {0, 0};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  void NoteRaised() { raised_ = true; }

 private:
  sigset_t pipe_set_;
  sigset_t old_mask_;
  bool already_pending_ = false;
  bool raised_ = false;
};

// Feeds input to in and reads out and err until both reach end of file.
// Returns 0 or the errno of a failed read or poll.
int Exchange(Fd& in, std::string_view input, Fd& out, Fd& err, Outcome& outcome) {
  SigpipeGuard sigpipe;
  size_t written = 0;
  if (input.empty()) in.Close();
  char buf[kChunk];
  while (out.open() || err.open() || in.open()) {
    struct pollfd fds[3];
    Fd* owners[3];
    int n = 0;
    if (in.open()) {
      fds[n] = {in.get(), POLLOUT, 0};
      owners[n++] = &in;
    }
    if (out.open()) {
      fds[n] = {out.get(), POLLIN, 0};
      owners[n++] = &out;
    }
    if (err.open()) {
      fds[n] = {err.get(), POLLIN, 0};
      owners[n++] = &err;
    }
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      Fd& fd = *owners[i];
      if (&fd == &in) {
        size_t len = std::min(kChunk, input.size() - written);
        ssize_t w = write(fd.get(), input.data() + written, len);
        if (w > 0) {
          written += static_cast<size_t>(w);
          if (written == input.size()) in.Close();
        } else if (w < 0 && errno == EPIPE) {
          // The program stopped reading; the rest of the input is dropped.
          sigpipe.NoteRaised();
          in.Close();
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
          in.Close();
        }
        continue;
      }
      std::string& sink = &fd == &out ? outcome.out : outcome.err;
      ssize_t r = read(fd.get(), buf, sizeof buf);
      if (r > 0) {
        sink.append(buf, static_cast<size_t>(r));
      } else if (r == 0) {
        fd.Close();
      } else if (errno != EAGAIN && errno != EINTR) {
        return errno;
      }
    }
  }
  return 0;
}

}  // namespace

Result<Outcome> Run(const Command& command) {
  auto [path, look_err] = LookPath(command.program);
  if (look_err) return {Outcome{}, look_err};
  if (path.front() != '/') {
    // Resolve a relative path now, against the folder it was found in,
    // not the program's own working folder.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      return {Outcome{}, Error::FromErrno(errno, "getwd")};
    }
    path = std::string(cwd) + "/" + path;
  }
  if (!command.dir.empty()) {
    struct stat st;
    if (stat(command.dir.c_str(), &st) != 0) {
      return {Outcome{}, Error::FromErrno(errno, "chdir", command.dir)};
    }
    if (!S_ISDIR(st.st_mode)) return {Outcome{}, Error::FromErrno(ENOTDIR, "chdir", command.dir)};
  }

  Pipe in, out, err;
  for (Pipe* p : {&in, &out, &err}) {
    if (int e = MakePipe(*p)) return {Outcome{}, Error::FromErrno(e, "pipe")};
  }

  std::vector<std::string> argv_strings;
  argv_strings.push_back(command.program);
  argv_strings.insert(argv_strings.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv = PointerArray(argv_strings);
  std::vector<std::string> env_strings = BuildEnvironment(command.env);
  std::vector<char*> envp = PointerArray(env_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);
  if (!command.dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, command.dir.c_str());
  }
  posix_spawnattr_t attr;
  InitSpawnAttr(&attr);

  pid_t pid = -1;
  int spawn_err = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawn_err != 0) {
    Error cause = Error::FromErrno(spawn_err);
    return {Outcome{},
            Error::Wrap("exec: " + Quoted(command.program) + ": " + cause.message(), cause)};
  }

  // Our copies of the child's ends must go, or the reads never see EOF.
  in.read.Close();
  out.write.Close();
  err.write.Close();
  Outcome outcome;
  int io_err = 0;
  for (Fd* fd : {&in.write, &out.read, &err.read}) {
    if (int e = SetNonBlocking(fd->get())) io_err = e;
  }
  if (io_err == 0) io_err = Exchange(in.write, command.stdin_data, out.read, err.read, outcome);
  // On a failure the pipes close here, so the program sees end of input
  // and a broken output pipe, and ends; it is still waited for.
  in.write.Close();
  out.read.Close();
  err.read.Close();

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return {outcome, Error::FromErrno(errno, "wait for " + Quoted(command.program))};
    }
  }
  if (WIFSIGNALED(status)) {
    outcome.signaled = true;
    outcome.signal = WTERMSIG(status);
    outcome.exit_status = -1;
  } else {
    outcome.exit_status = WEXITSTATUS(status);
  }
  if (io_err != 0) {
    return {outcome, Error::FromErrno(io_err, "exchange data with " + Quoted(command.program))};
  }
  return {outcome, Error()};
}

Result<Outcome> Run(std::string_view program, std::vector<std::string> args,
                    std::string stdin_data) {
  Command command;
  command.program = std::string(program);
  command.args = std::move(args);
  command.stdin_data = std::move(stdin_data);
  return Run(command);
}

}  // namespace vorn::process
