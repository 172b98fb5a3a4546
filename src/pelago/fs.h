// Pelago: the one interface through which Vorn reads and writes files.
//
// Fs is a file system and File an open file or directory. OsFs (os_fs.h)
// forwards to the operating system; MemMapFs (mem_map_fs.h) keeps a whole
// tree in memory so the development server can build into it and serve from
// it; HttpFs (http_fs.h) hands an Fs to the HTTP file server. Callers hold an
// Fs through std::shared_ptr and own each File they open (std::unique_ptr);
// a File is closed with Close, and closes itself when dropped.
//
// Threads: every Fs here may be called from any number of threads at once;
// one File is used by one thread at a time (open one per reader).
//
// Errors come back as vorn::Error values. Names follow the usual system
// conventions: a missing entry gives an error whose IsNotExist() is true, an
// existing one where none may be gives IsExist(); end of file is an error
// with code ErrorCode::kEof (ErrEOF()). The sentinels below are compared by
// identity with Error::Is.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/time/time.h"

namespace vorn::pelago {

// Mode bits: the nine permission bits in the low bits, the special bits and
// the type flags above them. The values are this library's own; OsFs
// translates to and from the system's st_mode.
using FileMode = uint32_t;
inline constexpr FileMode kModePerm = 0777;
inline constexpr FileMode kModeSticky = 1u << 20;
inline constexpr FileMode kModeSetgid = 1u << 21;
inline constexpr FileMode kModeSetuid = 1u << 22;
inline constexpr FileMode kModeCharDevice = 1u << 23;
inline constexpr FileMode kModeSocket = 1u << 24;
inline constexpr FileMode kModeNamedPipe = 1u << 25;
inline constexpr FileMode kModeDevice = 1u << 26;
inline constexpr FileMode kModeSymlink = 1u << 27;
inline constexpr FileMode kModeTemporary = 1u << 28;
inline constexpr FileMode kModeDir = 1u << 31;
inline constexpr FileMode kModeType =
    kModeDir | kModeSymlink | kModeNamedPipe | kModeSocket | kModeDevice | kModeCharDevice;

// Open flags are the system's own: O_RDONLY, O_WRONLY, O_RDWR, O_APPEND,
// O_CREAT, O_EXCL, O_TRUNC from <fcntl.h>.

// Seek origins.
inline constexpr int kSeekStart = 0;
inline constexpr int kSeekCurrent = 1;
inline constexpr int kSeekEnd = 2;

// What a file system says about one entry, taken when it was asked.
class FileInfo {
 public:
  FileInfo() = default;
  FileInfo(std::string name, int64_t size, FileMode mode, Time mod_time, bool is_dir,
           std::optional<struct stat> sys = std::nullopt)
      : name_(std::move(name)),
        size_(size),
        mode_(mode),
        mod_time_(mod_time),
        is_dir_(is_dir),
        sys_(sys) {}

  // The base name.
  const std::string& Name() const { return name_; }
  int64_t Size() const { return size_; }
  FileMode Mode() const { return mode_; }
  const Time& ModTime() const { return mod_time_; }
  bool IsDir() const { return is_dir_; }
  // The system's own record, or null (in-memory entries have none).
  const struct stat* Sys() const { return sys_ ? &*sys_ : nullptr; }

 private:
  std::string name_;
  int64_t size_ = 0;
  FileMode mode_ = 0;
  Time mod_time_;
  bool is_dir_ = false;
  std::optional<struct stat> sys_;
};

// An open file or directory.
class File {
 public:
  virtual ~File() = default;

  virtual Error Close() = 0;
  // The name it was opened under.
  virtual std::string Name() const = 0;
  // Reads into buf; at the end a non-empty buf gives 0 and ErrEOF().
  virtual Result<size_t> Read(std::span<char> buf) = 0;
  virtual Result<size_t> ReadAt(std::span<char> buf, int64_t offset) = 0;
  // Directory entries: all remaining for count <= 0 (no end-of-file error),
  // else at most count, with ErrEOF() when none remain.
  virtual Result<std::vector<FileInfo>> Readdir(int count) = 0;
  virtual Result<std::vector<std::string>> Readdirnames(int count) = 0;
  // whence is kSeekStart, kSeekCurrent or kSeekEnd; gives the new position.
  virtual Result<int64_t> Seek(int64_t offset, int whence) = 0;
  virtual Result<FileInfo> Stat() = 0;
  virtual Error Sync() = 0;
  virtual Error Truncate(int64_t size) = 0;
  virtual Result<size_t> Write(std::string_view bytes) = 0;
  virtual Result<size_t> WriteAt(std::string_view bytes, int64_t offset) = 0;
  virtual Result<size_t> WriteString(std::string_view text) = 0;
};

using FilePtr = std::unique_ptr<File>;

// A file system. When Create, Open or OpenFile fails the file is null; look
// at the error first.
class Fs {
 public:
  virtual ~Fs() = default;

  virtual Error Chmod(std::string_view name, FileMode mode) = 0;
  virtual Error Chtimes(std::string_view name, Time atime, Time mtime) = 0;
  // Opens for reading and writing, made when missing and emptied when
  // present, with permission 0666 before the process's creation mask.
  virtual Result<FilePtr> Create(std::string_view name) = 0;
  virtual Error Mkdir(std::string_view name, FileMode perm) = 0;
  // The folder and every missing parent; success when it is a folder already.
  virtual Error MkdirAll(std::string_view path, FileMode perm) = 0;
  virtual std::string Name() const = 0;
  // Opens for reading.
  virtual Result<FilePtr> Open(std::string_view name) = 0;
  virtual Result<FilePtr> OpenFile(std::string_view name, int flags, FileMode perm) = 0;
  // A file or an empty folder.
  virtual Error Remove(std::string_view name) = 0;
  // The path and everything below it; success when it does not exist.
  virtual Error RemoveAll(std::string_view path) = 0;
  virtual Error Rename(std::string_view oldname, std::string_view newname) = 0;
  // Follows symbolic links.
  virtual Result<FileInfo> Stat(std::string_view name) = 0;
};

// The library's error values, made once and compared with Error::Is.
const Error& ErrFileClosed();         // "File is closed"
const Error& ErrOutOfRange();         // "Out of range"
const Error& ErrTooLarge();           // "Too large"
const Error& ErrFileNotFound();       // "file does not exist", code kNotExist
const Error& ErrFileExists();         // "file already exists", code kExist
const Error& ErrDestinationExists();  // the same value as ErrFileExists
const Error& ErrEOF();                // "EOF", code kEof

// "op name: cause", keeping the cause's code and identity.
Error PathError(std::string_view op, std::string_view name, const Error& cause);

// The entries of a folder sorted by name in byte order; the folder is closed
// before the listing's error is looked at. On an error the list is empty.
Result<std::vector<FileInfo>> ReadDir(std::string_view dirname, Fs& fs);

}  // namespace vorn::pelago
