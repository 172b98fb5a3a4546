/*
 * Carries log lines to standard output, a file descriptor, two writers in turn or a buffer in
 * memory, and turns a failed system call into an Error made from errno and the target's name.
 */
#include "notewarden/writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vorn::notewarden {

Error StdoutWriter::Write(std::string_view line) {
  // One lock covers write and flush, so no other thread's output gets between them.
  flockfile(stdout);
  size_t n = fwrite_unlocked(line.data(), 1, line.size(), stdout);
  int rc = fflush_unlocked(stdout);
  // Saved before funlockfile, which may change errno.
  int errnum = errno;
  funlockfile(stdout);
  if (n != line.size() || rc != 0) return Error::FromErrno(errnum, "write", "/dev/stdout");
  return Error();
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

Error FileWriter::Write(std::string_view line) {
  // One write call per line; the loop only finishes a short write (a full
  // disk, a signal), which a regular file otherwise never gives.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::FromErrno(errno, "write", name_);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return Error();
}

Error BothWriter::Write(std::string_view line) {
  if (Error err = log_->Write(line)) return err;
  return out_->Write(line);
}

Error BufferWriter::Write(std::string_view line) {
  std::lock_guard<std::mutex> lock(mu_);
  text_.append(line);
  return Error();
}

std::string BufferWriter::str() const {
  std::lock_guard<std::mutex> lock(mu_);
  // The copy is made while the lock is held, so a concurrent Write cannot change it.
  return text_;
}

void BufferWriter::clear() {
  std::lock_guard<std::mutex> lock(mu_);
  text_.clear();
}

}  // namespace vorn::notewarden
