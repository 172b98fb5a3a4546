// The entries and handles of the in-memory file system (mem_map_fs.h).
//
// An InMemoryFile is one name's entry, a file or a folder, shared by every
// handle opened on it and by its parent's listing. Its own mutex guards its
// bytes, listing, flags and times; a handle (InMemoryFileHandle) adds a
// position, a closed flag and a listing cursor of its own and is used by one
// thread at a time. An entry that Create replaces stays alive, unchanged,
// for the handles still open on it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pelago/fs.h"

namespace vorn::pelago {

class InMemoryFile;
class MemMapFs;

// The listing of a folder entry: its entries keyed by their full names.
class MemDir {
 public:
  virtual ~MemDir() = default;
  // Adds or replaces the entry listed under name.
  virtual void Add(const std::string& name, std::shared_ptr<InMemoryFile> entry) = 0;
  // The entries sorted by full name in byte order.
  virtual std::vector<std::shared_ptr<InMemoryFile>> Files() const = 0;
  virtual size_t Len() const = 0;
  // The full names, in no fixed order.
  virtual std::vector<std::string> Names() const = 0;
  virtual void Remove(const std::string& name) = 0;
};

class MemDirMap : public MemDir {
 public:
  void Add(const std::string& name, std::shared_ptr<InMemoryFile> entry) override;
  std::vector<std::shared_ptr<InMemoryFile>> Files() const override;
  size_t Len() const override { return entries_.size(); }
  std::vector<std::string> Names() const override;
  void Remove(const std::string& name) override;

 private:
  std::map<std::string, std::shared_ptr<InMemoryFile>> entries_;
};

class InMemoryFile {
 public:
  // A folder entry: an empty listing, empty mode bits, the zero time.
  static std::shared_ptr<InMemoryFile> NewDir(std::string name);

  // The entry's file info: the text after the last "/" of its name, size 42
  // for a folder, its mode, time and folder flag; taken under its lock.
  FileInfo Info() const;
  std::string Name() const;

 private:
  friend class InMemoryFileHandle;
  friend class MemMapFs;
  friend std::shared_ptr<InMemoryFile> MemFileCreate(std::string name);

  explicit InMemoryFile(std::string name) : name_(std::move(name)) {}
  // Turns a plain file into a folder (keeping its bytes); caller holds mu_.
  void initDirLocked();

  mutable std::mutex mu_;
  // Written only while both the file system's lock and mu_ are held, so
  // either lock is enough to read it.
  std::string name_;
  std::string data_;
  std::unique_ptr<MemDir> memDir_;
  bool dir_ = false;
  FileMode mode_ = 0;
  Time modtime_;
};

// A new file entry: no bytes, mode with only kModeTemporary, made now.
std::shared_ptr<InMemoryFile> MemFileCreate(std::string name);

class InMemoryFileHandle : public File {
 public:
  explicit InMemoryFileHandle(std::shared_ptr<InMemoryFile> file) : file_(std::move(file)) {}

  Error Close() override;
  std::string Name() const override { return file_->Name(); }
  Result<size_t> Read(std::span<char> buf) override;
  // Moves the handle's position to offset, then reads.
  Result<size_t> ReadAt(std::span<char> buf, int64_t offset) override;
  Result<std::vector<FileInfo>> Readdir(int count) override;
  Result<std::vector<std::string>> Readdirnames(int count) override;
  Result<int64_t> Seek(int64_t offset, int whence) override;
  Result<FileInfo> Stat() override { return {file_->Info(), Error()}; }
  Error Sync() override { return Error(); }
  Error Truncate(int64_t size) override;
  Result<size_t> Write(std::string_view bytes) override;
  // Moves the handle's position to offset, then writes.
  Result<size_t> WriteAt(std::string_view bytes, int64_t offset) override;
  Result<size_t> WriteString(std::string_view text) override { return Write(text); }

 private:
  Error positionError(std::string_view op) const;

  std::shared_ptr<InMemoryFile> file_;
  int64_t at_ = 0;
  bool closed_ = false;
  int64_t readDirCount_ = 0;
};

}  // namespace vorn::pelago
