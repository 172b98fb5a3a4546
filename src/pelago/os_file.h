// The open file of OsFs: a file descriptor and the name it was opened under.
// Used by one thread at a time, like every File.
#pragma once

#include <dirent.h>

#include <string>

#include "pelago/fs.h"

namespace vorn::pelago {

class OsFile : public File {
 public:
  OsFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~OsFile() override;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  Error Close() override;
  std::string Name() const override { return name_; }
  Result<size_t> Read(std::span<char> buf) override;
  Result<size_t> ReadAt(std::span<char> buf, int64_t offset) override;
  Result<std::vector<FileInfo>> Readdir(int count) override;
  Result<std::vector<std::string>> Readdirnames(int count) override;
  Result<int64_t> Seek(int64_t offset, int whence) override;
  Result<FileInfo> Stat() override;
  Error Sync() override;
  Error Truncate(int64_t size) override;
  Result<size_t> Write(std::string_view bytes) override;
  Result<size_t> WriteAt(std::string_view bytes, int64_t offset) override;
  Result<size_t> WriteString(std::string_view text) override { return Write(text); }

 private:
  Error closedError(std::string_view op) const;
  // Writes all of bytes, chunk by chunk, through write_some(data, size,
  // written so far), which returns what write(2) returns; a signal retries,
  // a write of nothing ends it with an error.
  template <typename WriteSome>
  Result<size_t> writeAll(std::string_view bytes, WriteSome write_some);
  // Opens the directory stream on first use.
  Error openDir();
  // The next entry's name, "" at the end; skips "." and "..".
  Result<std::string> nextName();
  void dropDir();

  int fd_;
  std::string name_;
  DIR* dir_ = nullptr;  // a stream over a duplicate of fd_, made by Readdir
};

}  // namespace vorn::pelago
