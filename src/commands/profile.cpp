// Profile files and the profiler library behind them.
#include "commands/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef VORN_NO_PROFILER
#include <gperftools/heap-profiler.h>
#include <gperftools/profiler.h>
#endif

namespace vorn::commands {

namespace {

Error closeWith(int fd, Error err) {
  ::close(fd);
  return err;
}

#ifndef VORN_NO_PROFILER
// The heap profiler wants a name prefix for the dumps it may write on its
// own while it runs; they go to a private folder that is removed when the
// profile is written.
std::string& heapDumpDir() {
  static std::string dir;
  return dir;
}
#endif

}  // namespace

Result<int> openProfileFile(const std::string& path, uid_t owner) {
  // Not truncated yet: nothing is changed before the checks. O_NONBLOCK
  // keeps a planted named pipe from blocking the open.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    if (errno == ELOOP) {
      return {-1, Error("refusing to write a profile through the symbolic link " + path)};
    }
    return {-1, Error::FromErrno(errno, "open", path)};
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) return {-1, closeWith(fd, Error::FromErrno(errno, "stat", path))};
  if (!S_ISREG(st.st_mode)) {
    return {-1, closeWith(fd, Error("refusing to write a profile into " + path +
                                    ", which is not a regular file"))};
  }
  if (st.st_uid != owner) {
    return {-1, closeWith(fd, Error("refusing to write a profile into " + path +
                                    ", which belongs to another user"))};
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (::ftruncate(fd, 0) != 0) {
    return {-1, closeWith(fd, Error::FromErrno(errno, "truncate", path))};
  }
  return {fd, Error()};
}

#ifndef VORN_NO_PROFILER

Error StartCPUProfile(int fd) {
  // The profiler opens its output by name: the name of the descriptor
  // already checked reaches that same file, whatever happens to the path.
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  if (ProfilerStart(name.c_str()) == 0) return Error("unable to start the CPU profiler");
  return Error();
}

void StopCPUProfile() { ProfilerStop(); }

Error StartHeapProfile() {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "vorn-heap-XXXXXX").string();
  if (ec || ::mkdtemp(tmpl.data()) == nullptr) {
    return Error("unable to make a folder for the heap profiler: " + Error::ErrnoText(errno));
  }
  heapDumpDir() = tmpl;
  HeapProfilerStart((tmpl + "/heap").c_str());
  if (!IsHeapProfilerRunning()) return Error("unable to start the heap profiler");
  return Error();
}

Error WriteHeapProfile(int fd) {
  char* profile = GetHeapProfile();
  HeapProfilerStop();
  std::error_code ec;
  if (!heapDumpDir().empty()) std::filesystem::remove_all(heapDumpDir(), ec);
  if (profile == nullptr) return Error("the heap profiler gave no profile");
  std::string_view text(profile);
  Error err;
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = Error::FromErrno(errno, "write");
      break;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  std::free(profile);
  return err;
}

#else  // built without the profiler library (sanitizer builds)

Error StartCPUProfile(int) { return Error("this build of vorn has no profiler"); }
void StopCPUProfile() {}
Error StartHeapProfile() { return Error("this build of vorn has no profiler"); }
Error WriteHeapProfile(int) { return Error("this build of vorn has no profiler"); }

#endif

}  // namespace vorn::commands
