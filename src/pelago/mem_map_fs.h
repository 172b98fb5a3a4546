// MemMapFs: a file system kept wholly in memory.
//
// The development server builds the site into one and serves it from there
// while rebuilds write into it. Names are kept exactly as written, without
// cleaning: "/css/" and "/css" are two entries. Every entry is registered in
// its parent folder's listing (missing folders are made on the way), so
// Readdir lists a folder's entries, sorted by full name.
//
// Threads: every operation is safe from any number of threads. The file
// system's read-write lock is held shared by Open and Stat and exclusively by
// every change, for the whole change; each entry has its own lock for its
// bytes and listing, taken after the file system's and never two at once.
// Each handle keeps its own position; a handle opened on an entry that a
// later Create replaces keeps reading the old bytes.
//
// Errors name the entry and keep the identity of the library's values:
// ErrFileNotFound for a missing name, ErrFileExists for a folder over a file
// or a rename onto an existing name, ErrFileClosed, ErrOutOfRange.
#pragma once

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "pelago/fs.h"
#include "pelago/mem_file.h"

namespace vorn::pelago {

class MemMapFs : public Fs {
 public:
  MemMapFs() = default;
  MemMapFs(const MemMapFs&) = delete;
  MemMapFs& operator=(const MemMapFs&) = delete;

  // Sets the entry's mode bits to exactly mode.
  Error Chmod(std::string_view name, FileMode mode) override;
  // Sets the modification time; the access time is not kept.
  Error Chtimes(std::string_view name, Time atime, Time mtime) override;
  // A new empty file under name, replacing any entry of that name.
  Result<FilePtr> Create(std::string_view name) override;
  // Makes the folder and, through registration, every missing ancestor; the
  // permission is not kept. Success when a folder of the name exists.
  Error Mkdir(std::string_view name, FileMode perm) override;
  Error MkdirAll(std::string_view path, FileMode perm) override;
  std::string Name() const override { return "MemMapFS"; }
  Result<FilePtr> Open(std::string_view name) override;
  // O_CREAT makes a missing file, O_APPEND starts at the end, O_TRUNC with
  // write access empties the file; other flags and the permission are unused.
  Result<FilePtr> OpenFile(std::string_view name, int flags, FileMode perm) override;
  // Removes one entry; a folder goes without looking at its contents.
  Error Remove(std::string_view name) override;
  // Removes the path and every entry named below it ("/a/b" takes "/a/b/x"
  // but not "/a/bc"). Always succeeds.
  Error RemoveAll(std::string_view path) override;
  // Moves the entry, and a folder's entries below it, to the new name.
  Error Rename(std::string_view oldname, std::string_view newname) override;
  Result<FileInfo> Stat(std::string_view name) override;

  // Writes one line per entry to standard output: full name, a blank, size.
  void List() const;

 private:
  using Table = std::map<std::string, std::shared_ptr<InMemoryFile>, std::less<>>;

  // Callers hold mutex_ (shared or exclusive).
  std::shared_ptr<InMemoryFile> lockfreeOpen(std::string_view name) const;
  std::shared_ptr<InMemoryFile> findParent(std::string_view name) const;
  // Callers hold mutex_ exclusively.
  Error lockfreeMkdir(std::string_view name);
  void registerWithParent(const std::string& name, const std::shared_ptr<InMemoryFile>& f);
  void unRegisterWithParent(std::string_view name);

  Table data_;
  mutable std::shared_mutex mutex_;
};

}  // namespace vorn::pelago
