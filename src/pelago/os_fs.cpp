/*
 * Carries out file system operations by path through POSIX calls. A name is first checked for NUL
 * bytes and copied into a terminated string, by SysName or by Rename itself; then the call is made
 * and a failure becomes an Error built from errno. Create and Open both end in OpenFile, which
 * hands the new descriptor to an OsFile that owns it from then on. FileModeFromSys and
 * SysModeFromFileMode translate modes in the two directions, while MkdirAll and RemoveAll work
 * through trees by recursion.
 */
#include "pelago/os_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pelago/os_file.h"
#include "platform/path/path.h"

namespace vorn::pelago {

namespace {

// A name fit for a message: NUL bytes written as \x00.
std::string Printable(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '\0') {
      out += "\\x00";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The name as a C string for the system, or the error for a name the system
// would read cut short at a NUL byte.
Result<std::string> SysName(std::string_view op, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    return {"", Error::FromErrno(EINVAL, op, Printable(name))};
  }
  // The copy is needed because a string_view need not end in a NUL, which the system calls rely
  // on.
  return {std::string(name), Error()};
}

struct timespec ToTimespec(const Time& t) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(t.Unix());
  ts.tv_nsec = t.nanosecond();
  return ts;
}

// Declared early; the definition sits in the second unnamed namespace below, which is the same
// namespace within this source file.
Error RemoveTree(const std::string& p);

}  // namespace

FileMode FileModeFromSys(unsigned sys_mode) {
  FileMode m = sys_mode & 0777;
  // The file type is a number within a field, not a set of flags, so it is masked and compared
  // whole. On Linux the block device value contains the bits of both the folder and the character
  // device values.
  switch (sys_mode & S_IFMT) {
    case S_IFDIR:
      m |= kModeDir;
      break;
    case S_IFLNK:
      m |= kModeSymlink;
      break;
    case S_IFIFO:
      m |= kModeNamedPipe;
      break;
    case S_IFSOCK:
      m |= kModeSocket;
      break;
    case S_IFBLK:
      m |= kModeDevice;
      break;
    case S_IFCHR:
      // Both bits are set, so a test for kModeDevice alone finds block and character devices
      // alike.
      m |= kModeDevice | kModeCharDevice;
      break;
    // A regular file gets no type bit.
    default:
      break;
  }
  if (sys_mode & S_ISUID) m |= kModeSetuid;
  if (sys_mode & S_ISGID) m |= kModeSetgid;
  if (sys_mode & S_ISVTX) m |= kModeSticky;
  return m;
}

unsigned SysModeFromFileMode(FileMode mode) {
  // Type bits are dropped, since these calls do not take them: kModeDir | kModeSetgid | 0750
  // becomes S_ISGID | 0750.
  unsigned m = mode & kModePerm;
  if (mode & kModeSetuid) m |= S_ISUID;
  if (mode & kModeSetgid) m |= S_ISGID;
  if (mode & kModeSticky) m |= S_ISVTX;
  return m;
}

FileInfo FileInfoFromStat(std::string name, const struct stat& st) {
  Time mtime = Time::Unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return FileInfo(std::move(name), static_cast<int64_t>(st.st_size), FileModeFromSys(st.st_mode),
                  mtime, S_ISDIR(st.st_mode), st);
}

Error OsFs::Chmod(std::string_view name, FileMode mode) {
  auto [n, err] = SysName("chmod", name);
  if (err) return err;
  if (::chmod(n.c_str(), SysModeFromFileMode(mode)) != 0) {
    return Error::FromErrno(errno, "chmod", n);
  }
  return Error();
}

Error OsFs::Chtimes(std::string_view name, Time atime, Time mtime) {
  auto [n, err] = SysName("chtimes", name);
  if (err) return err;
  // The call fixes this order: access time first, then modification time.
  struct timespec times[2] = {ToTimespec(atime), ToTimespec(mtime)};
  if (::utimensat(AT_FDCWD, n.c_str(), times, 0) != 0) {
    return Error::FromErrno(errno, "chtimes", n);
  }
  return Error();
}

Result<FilePtr> OsFs::Create(std::string_view name) {
  // The process mask is taken off 0666 by the system; a mask of 022 leaves 0644.
  return OpenFile(name, O_RDWR | O_CREAT | O_TRUNC, 0666);
}

Result<FilePtr> OsFs::Open(std::string_view name) { return OpenFile(name, O_RDONLY, 0); }

Result<FilePtr> OsFs::OpenFile(std::string_view name, int flags, FileMode perm) {
  auto [n, err] = SysName("open", name);
  if (err) return {nullptr, err};
  for (;;) {
    // O_CLOEXEC is added to the caller's flags so that programs started later do not inherit the
    // descriptor. The permission matters only when the flags create a file.
    int fd = ::open(n.c_str(), flags | O_CLOEXEC, SysModeFromFileMode(perm));
    if (fd >= 0) return {std::make_unique<OsFile>(fd, std::move(n)), Error()};
    if (errno != EINTR) return {nullptr, Error::FromErrno(errno, "open", n)};
  }
}

Error OsFs::Mkdir(std::string_view name, FileMode perm) {
  auto [n, err] = SysName("mkdir", name);
  if (err) return err;
  if (::mkdir(n.c_str(), SysModeFromFileMode(perm)) != 0) {
    return Error::FromErrno(errno, "mkdir", n);
  }
  return Error();
}

Error OsFs::MkdirAll(std::string_view path, FileMode perm) {
  auto [p, err] = SysName("mkdir", path);
  if (err) return err;
  struct stat st;
  // stat follows links, so a link to a folder counts as an existing folder.
  if (::stat(p.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error();
    return Error::FromErrno(ENOTDIR, "mkdir", p);
  }
  // Most often only the last folder is missing (a page's own folder in an
  // output tree): one mkdir then does it, without looking at the parents.
  if (errno == ENOENT && ::mkdir(p.c_str(), SysModeFromFileMode(perm)) == 0) return Error();
  // Make the parent first: the text before the last element, without the
  // slashes that end it (a root "/" stays).
  size_t end = p.size();
  while (end > 1 && p[end - 1] == '/') --end;
  // For "/a//b/c/" end is 7, start becomes 6, and parent_end goes back to 5, giving the parent
  // "/a//b".
  size_t start = end;
  while (start > 0 && p[start - 1] != '/') --start;
  // A start of 0 means a single relative element such as "a", which has no parent to make.
  if (start > 0) {
    size_t parent_end = start;
    while (parent_end > 1 && p[parent_end - 1] == '/') --parent_end;
    if (Error perr = MkdirAll(std::string_view(p).substr(0, parent_end), perm)) return perr;
  }
  if (::mkdir(p.c_str(), SysModeFromFileMode(perm)) != 0) {
    // Kept because the lstat below may overwrite errno, and the mkdir error is the one to report.
    int e = errno;
    // Made meanwhile by someone else, or a name like "a/." that mkdir refuses.
    if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Error();
    return Error::FromErrno(e, "mkdir", p);
  }
  return Error();
}

Error OsFs::Remove(std::string_view name) {
  auto [n, err] = SysName("remove", name);
  if (err) return err;
  // Trying both calls removes a file, link or empty folder without first asking which it is, so
  // the answer cannot go stale in between.
  if (::unlink(n.c_str()) == 0) return Error();
  int unlink_err = errno;
  if (::rmdir(n.c_str()) == 0) return Error();
  int rmdir_err = errno;
  // unlink of a folder answers differently across systems, but rmdir of a
  // file always answers ENOTDIR: the other call's error is then the real one.
  return Error::FromErrno(rmdir_err == ENOTDIR ? unlink_err : rmdir_err, "remove", n);
}

namespace {

Error RemoveTree(const std::string& p) {
  // unlink removes a link itself, never its target. A name that is already gone counts as removed,
  // here and at each later step.
  if (::unlink(p.c_str()) == 0 || errno == ENOENT) return Error();
  int unlink_err = errno;
  if (::rmdir(p.c_str()) == 0 || errno == ENOENT) return Error();
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) {
    if (errno == ENOENT) return Error();
    return Error::FromErrno(errno, "remove", p);
  }
  // lstat does not follow links, so only a real folder is descended into. For anything else the
  // unlink error is the telling one.
  if (!S_ISDIR(st.st_mode)) return Error::FromErrno(unlink_err, "remove", p);

  DIR* d = ::opendir(p.c_str());
  if (d == nullptr) {
    if (errno == ENOENT) return Error();
    return Error::FromErrno(errno, "remove", p);
  }
  // Names are gathered and the stream closed before anything is removed: deleting entries does not
  // disturb the reading, and a deep tree does not hold a descriptor open for each level.
  std::vector<std::string> names;
  Error first;
  for (;;) {
    errno = 0;
    struct dirent* ent = ::readdir(d);
    if (ent == nullptr) {
      // A read error does not end the work; the names read so far are still removed.
      if (errno != 0) first = Error::FromErrno(errno, "remove", p);
      break;
    }
    std::string_view n = ent->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  std::string prefix = p;
  if (prefix.empty() || prefix.back() != '/') prefix.push_back('/');
  for (const std::string& n : names) {
    Error e = RemoveTree(prefix + n);
    // The first error is kept, but the remaining entries are still tried.
    if (e && !first) first = e;
  }
  if (::rmdir(p.c_str()) == 0 || errno == ENOENT) return first;
  Error e = Error::FromErrno(errno, "remove", p);
  // An entry that could not be removed makes this rmdir fail as well, so the earlier error, which
  // names the cause, wins.
  return first ? first : e;
}

}  // namespace

Error OsFs::RemoveAll(std::string_view path) {
  auto [p, err] = SysName("remove", path);
  if (err) return err;
  if (p.empty()) return Error();  // names nothing
  return RemoveTree(p);
}

Error OsFs::Rename(std::string_view oldname, std::string_view newname) {
  // Checked here and not through SysName because the message must show both names.
  if (oldname.find('\0') != std::string_view::npos ||
      newname.find('\0') != std::string_view::npos) {
    return Error::FromErrno(EINVAL, "rename", Printable(oldname) + " " + Printable(newname));
  }
  std::string o(oldname), n(newname);
  if (::rename(o.c_str(), n.c_str()) != 0) return Error::FromErrno(errno, "rename", o + " " + n);
  return Error();
}

Result<FileInfo> OsFs::Stat(std::string_view name) {
  auto [n, err] = SysName("stat", name);
  if (err) return {FileInfo(), err};
  struct stat st;
  if (::stat(n.c_str(), &st) != 0) return {FileInfo(), Error::FromErrno(errno, "stat", n)};
  // Through a link, the details are the target's but the name is the link's own.
  return {FileInfoFromStat(path::Base(n), st), Error()};
}

}  // namespace vorn::pelago
