/*
 * Opens a path, refuses it unless the descriptor turns out to be a regular file, and reads it to
 * the end. ReadFile gets its descriptor from OpenRegularFile and closes it after a read error or
 * at the end of the data. Errors come back in the second half of the result, with -1 or an empty
 * string in the first.
 */
#include "platform/osfile/osfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {

Result<int> OpenRegularFile(std::string_view path) {
  std::string name(path);
  // c_str() would end at the NUL and open a different, shorter name.
  if (name.find('\0') != std::string::npos) {
    return {-1, Error("open " + name + ": invalid argument", ErrorCode::kInvalid)};
  }
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is only
  // known once the descriptor exists.
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, Error::FromErrno(errno, "open", name)};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Built before close, which may overwrite errno.
    Error err = Error::FromErrno(errno, "stat", name);
    ::close(fd);
    return {-1, err};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return {-1, Error::FromErrno(EISDIR, "read", name)};
    return {-1, Error("open " + name + ": not a regular file", ErrorCode::kInvalid)};
  }
  // Reads of a regular file block as usual.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return {fd, Error()};
}

Result<std::string> ReadFile(std::string_view path) {
  auto [fd, open_err] = OpenRegularFile(path);
  if (open_err) return {"", open_err};
  std::string name(path);
  std::string data;
  struct stat st;
  // The size is only a hint for the reservation; the loop below goes on until read returns 0,
  // whatever the size was.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Error err = Error::FromErrno(errno, "read", name);
      ::close(fd);
      return {"", err};
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return {std::move(data), Error()};
}

}  // namespace vorn
