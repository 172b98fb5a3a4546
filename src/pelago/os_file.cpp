/*
 * Performs file operations on one descriptor by direct system calls, turning errno into an Error
 * that carries the operation and the name. The operations here test fd_ first and answer with
 * closedError once Close has made it negative. Write and WriteAt share the loop in writeAll.
 * Readdir and Readdirnames share one directory stream: openDir makes it when first needed,
 * nextName advances it and dropDir ends it, so a listing continues from one call to the next until
 * Seek or Close.
 */
#include "pelago/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pelago/os_fs.h"
#include "platform/path/path.h"

namespace vorn::pelago {

// After Close, fd_ is -1 and dir_ is null, so nothing is closed a second time here.
OsFile::~OsFile() {
  dropDir();
  if (fd_ >= 0) ::close(fd_);
}

Error OsFile::closedError(std::string_view op) const {
  std::string msg;
  msg.append(op).append(" ").append(name_).append(": file already closed");
  return Error(std::move(msg), ErrorCode::kClosed);
}

template <typename WriteSome>
Result<size_t> OsFile::writeAll(std::string_view bytes, WriteSome write_some) {
  size_t done = 0;
  while (done < bytes.size()) {
    // The system may take fewer bytes than offered. Of 10 bytes, if the first call takes 4, the
    // next offers 6 starting at data + 4, with done = 4 for callers that compute an offset.
    ssize_t n = write_some(bytes.data() + done, bytes.size() - done, done);
    // A result of 0 leaves done where it was, so going on could loop forever.
    if (n == 0) return {done, Error("write " + name_ + ": short write")};
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    // The count goes back with the error, so the caller knows how much was written before it.
    return {done, Error::FromErrno(errno, "write", name_)};
  }
  return {done, Error()};
}

void OsFile::dropDir() {
  if (dir_ != nullptr) {
    ::closedir(dir_);
    // closedir also closes the duplicate descriptor under the stream, but not fd_. The null lets
    // openDir start a new stream later.
    dir_ = nullptr;
  }
}

Error OsFile::Close() {
  if (fd_ < 0) return closedError("close");
  dropDir();
  int rc = ::close(fd_);
  // Cleared before the result is looked at: even after a failed close the number may already
  // belong to another open file, and closing it again would hit that one.
  fd_ = -1;
  // On Linux the descriptor is released even when close reports EINTR.
  if (rc != 0 && errno != EINTR) return Error::FromErrno(errno, "close", name_);
  return Error();
}

Result<size_t> OsFile::Read(std::span<char> buf) {
  if (fd_ < 0) return {0, closedError("read")};
  // read returns 0 for an empty buffer too, which the loop below would report as end of file.
  if (buf.empty()) return {0, Error()};
  for (;;) {
    ssize_t n = ::read(fd_, buf.data(), buf.size());
    // A short read is a success; unlike ReadAt, this does not go on to fill the buffer.
    if (n > 0) return {static_cast<size_t>(n), Error()};
    if (n == 0) return {0, ErrEOF()};
    if (errno == EINTR) continue;
    return {0, Error::FromErrno(errno, "read", name_)};
  }
}

Result<size_t> OsFile::ReadAt(std::span<char> buf, int64_t offset) {
  if (fd_ < 0) return {0, closedError("read")};
  if (offset < 0) return {0, Error("readat " + name_ + ": negative offset", ErrorCode::kInvalid)};
  size_t done = 0;
  while (done < buf.size()) {
    // pread leaves the file position alone. For "abc", offset 1 and room for 8, the first call
    // gives 2 bytes, the next asks at offset 3 and gets 0, and the result is 2 with end of file.
    ssize_t n = ::pread(fd_, buf.data() + done, buf.size() - done, offset + done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return {done, ErrEOF()};
    if (errno == EINTR) continue;
    return {done, Error::FromErrno(errno, "read", name_)};
  }
  return {done, Error()};
}

Error OsFile::openDir() {
  if (dir_ != nullptr) return Error();
  // closedir closes the descriptor it was given, so the stream gets its own duplicate and fd_
  // outlives it.
  int dup_fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return Error::FromErrno(errno, "readdir", name_);
  dir_ = ::fdopendir(dup_fd);
  if (dir_ == nullptr) {
    // Saved because close may overwrite errno. A failed fdopendir leaves the duplicate for us to
    // close.
    int e = errno;
    ::close(dup_fd);
    return Error::FromErrno(e, "readdir", name_);
  }
  return Error();
}

Result<std::string> OsFile::nextName() {
  for (;;) {
    // readdir returns null both at the end and on failure; only a changed errno tells them apart.
    errno = 0;
    struct dirent* ent = ::readdir(dir_);
    if (ent == nullptr) {
      if (errno != 0) return {"", Error::FromErrno(errno, "readdir", name_)};
      return {"", Error()};
    }
    std::string_view n = ent->d_name;
    if (n == "." || n == "..") continue;
    return {std::string(n), Error()};
  }
}

Result<std::vector<std::string>> OsFile::Readdirnames(int count) {
  if (fd_ < 0) return {{}, closedError("readdir")};
  if (Error err = openDir()) return {{}, err};
  std::vector<std::string> names;
  // A count of 0 or less reads to the end. A positive one stops at that many, and the stream keeps
  // its place for the next call.
  while (count <= 0 || names.size() < static_cast<size_t>(count)) {
    auto [n, err] = nextName();
    if (err) return {std::move(names), err};
    if (n.empty()) break;
    names.push_back(std::move(n));
  }
  // Only a positive count reports the end as an error: two entries read with count 1 give one
  // name, one name, then end of file.
  if (count > 0 && names.empty()) return {{}, ErrEOF()};
  return {std::move(names), Error()};
}

Result<std::vector<FileInfo>> OsFile::Readdir(int count) {
  if (fd_ < 0) return {{}, closedError("readdir")};
  if (Error err = openDir()) return {{}, err};
  std::vector<FileInfo> infos;
  while (count <= 0 || infos.size() < static_cast<size_t>(count)) {
    auto [n, err] = nextName();
    if (err) return {std::move(infos), err};
    if (n.empty()) break;
    struct stat st;
    // Looked up relative to the open folder, so a renamed folder or changed working directory does
    // not matter. A link is described itself, not its target.
    if (::fstatat(::dirfd(dir_), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed since it was listed
      return {std::move(infos), Error::FromErrno(errno, "lstat", path::Join(name_, n))};
    }
    infos.push_back(FileInfoFromStat(std::move(n), st));
  }
  if (count > 0 && infos.empty()) return {{}, ErrEOF()};
  return {std::move(infos), Error()};
}

Result<int64_t> OsFile::Seek(int64_t offset, int whence) {
  if (fd_ < 0) return {0, closedError("seek")};
  // An unknown whence falls through to SEEK_END here, but the range check returns before the value
  // is used.
  int sys_whence = whence == kSeekStart ? SEEK_SET : whence == kSeekCurrent ? SEEK_CUR : SEEK_END;
  if (whence < kSeekStart || whence > kSeekEnd) {
    return {0, Error::FromErrno(EINVAL, "seek", name_)};
  }
  dropDir();  // a directory listing starts again from the new position
  off_t pos = ::lseek(fd_, offset, sys_whence);
  if (pos < 0) return {0, Error::FromErrno(errno, "seek", name_)};
  return {static_cast<int64_t>(pos), Error()};
}

Result<FileInfo> OsFile::Stat() {
  if (fd_ < 0) return {FileInfo(), closedError("stat")};
  struct stat st;
  if (::fstat(fd_, &st) != 0) return {FileInfo(), Error::FromErrno(errno, "stat", name_)};
  return {FileInfoFromStat(path::Base(name_), st), Error()};
}

Error OsFile::Sync() {
  if (fd_ < 0) return closedError("sync");
  if (::fsync(fd_) != 0) return Error::FromErrno(errno, "sync", name_);
  return Error();
}

Error OsFile::Truncate(int64_t size) {
  if (fd_ < 0) return closedError("truncate");
  for (;;) {
    if (::ftruncate(fd_, size) == 0) return Error();
    if (errno != EINTR) return Error::FromErrno(errno, "truncate", name_);
  }
}

Result<size_t> OsFile::Write(std::string_view bytes) {
  if (fd_ < 0) return {0, closedError("write")};
  return writeAll(bytes, [this](const char* p, size_t n, size_t) { return ::write(fd_, p, n); });
}

Result<size_t> OsFile::WriteAt(std::string_view bytes, int64_t offset) {
  if (fd_ < 0) return {0, closedError("write")};
  if (offset < 0) return {0, Error("writeat " + name_ + ": negative offset", ErrorCode::kInvalid)};
  // If fcntl fails, flags is negative and the write goes ahead, leaving pwrite to report the
  // error.
  int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) {
    // The system would append whatever the offset; refuse rather than write
    // the bytes somewhere else than asked.
    return {0, Error("writeat " + name_ + ": file was opened for appending", ErrorCode::kInvalid)};
  }
  return writeAll(bytes, [this, offset](const char* p, size_t n, size_t done) {
    return ::pwrite(fd_, p, n, offset + static_cast<int64_t>(done));
  });
}

}  // namespace vorn::pelago
