// Temporary-file-and-rename writers for files in the user's folders.
#include "commands/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "helpers/path.h"
#include "helpers/reader.h"
#include "platform/path/path.h"

namespace vorn::commands {

namespace {

// A name beside target that no other writer of this process picks.
std::string tempNameFor(std::string_view target) {
  // The process id separates processes and the counter separates calls and threads within one. In
  // process 41 the first name for conf/a.toml is conf/.a.toml.tmp41-1. Staying in the target's
  // folder lets the rename work within one file system.
  static std::atomic<uint64_t> serial{0};
  auto [dir, base] = path::Split(target);
  return dir + "." + base + ".tmp" + std::to_string(getpid()) + "-" +
         std::to_string(serial.fetch_add(1) + 1);
}

}  // namespace

Error ReplaceFile(std::string_view target, std::string_view bytes, pelago::Fs& fs) {
  std::string dir = path::Split(target).first;
  // A bare file name has no folder part, so there is nothing to make.
  if (!dir.empty()) {
    if (Error err = fs.MkdirAll(dir, 0777); err && !err.IsExist()) return err;
  }
  // Only a starting value: Chmod runs just for an existing target, so a new file keeps the mode it
  // was created with.
  pelago::FileMode mode = 0666;
  bool existed = false;
  if (auto [info, stat_err] = fs.Stat(target); !stat_err) {
    if (info.IsDir()) return Error(std::string(target) + " is a directory");
    mode = info.Mode() & pelago::kModePerm;
    existed = true;
  }
  const std::string temp = tempNameFor(target);
  helpers::ViewReader reader(bytes);
  if (Error err = helpers::SafeWriteToDisk(temp, reader, fs)) {
    // An "exists" error means the temporary name was already taken by a file this call did not
    // make, so that file is left alone.
    if (!err.IsExist()) fs.Remove(temp);
    return err;
  }
  if (existed) {
    // Done before the rename, so the new content never shows under the target's name with other
    // permissions.
    if (Error err = fs.Chmod(temp, mode)) {
      fs.Remove(temp);
      return err;
    }
  }
  if (Error err = fs.Rename(temp, target)) {
    fs.Remove(temp);
    return err;
  }
  return Error();
}

Error CopyFileReplacing(std::string_view src, std::string_view dst) {
  const std::string src_path(src), dst_path(dst);
  int in = open(src_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return Error::FromErrno(errno, "open", src_path);
  struct stat st;
  if (fstat(in, &st) != 0) {
    Error err = Error::FromErrno(errno, "stat", src_path);
    close(in);
    return err;
  }
  // Checked on the open descriptor, so the answer is about the very file that will be read.
  if (!S_ISREG(st.st_mode)) {
    close(in);
    return Error(src_path + " is not a regular file");
  }
  const std::string temp = tempNameFor(dst_path);
  // O_EXCL refuses a name already in use, and 0600 keeps the copy private until fchmod gives it
  // the source's bits.
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    Error err = Error::FromErrno(errno, "open", dst_path);
    close(in);
    return err;
  }
  Error err;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = Error::FromErrno(errno, "read", src_path);
      break;
    }
    if (n == 0) break;
    // write may take only part of the data: of 65536 bytes it may accept 40000, and the next round
    // sends the remaining 25536.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = Error::FromErrno(errno, "write", dst_path);
        break;
      }
      done += w;
    }
    // The break after a failed write leaves only the inner loop, so the outer one is ended here.
    if (err) break;
  }
  close(in);
  if (!err && fchmod(out, st.st_mode & 07777) != 0) err = Error::FromErrno(errno, "chmod", dst_path);
  // Closing can report a write error that came late, so it is checked before the rename. An
  // earlier error is kept.
  if (close(out) != 0 && !err) err = Error::FromErrno(errno, "close", dst_path);
  if (!err && rename(temp.c_str(), dst_path.c_str()) != 0) {
    err = Error::FromErrno(errno, "rename", dst_path);
  }
  if (err) unlink(temp.c_str());
  return err;
}

Result<std::string> ReadWholeFile(std::string_view p, pelago::Fs& fs) {
  auto [file, open_err] = fs.Open(p);
  if (open_err) return {"", open_err};
  std::string out;
  char buf[16 * 1024];
  Error err;
  for (;;) {
    auto [n, read_err] = file->Read(std::span<char>(buf, sizeof buf));
    // Appended before the error is looked at, because a read may deliver its last bytes together
    // with the end-of-file mark.
    out.append(buf, n);
    if (read_err.Is(ErrorCode::kEof)) break;
    if (read_err) {
      err = read_err;
      break;
    }
  }
  file->Close();
  // After a failed read, the bytes gathered so far are returned along with the error.
  return {out, err};
}

}  // namespace vorn::commands
