// A reader over one file on the operating system that loads the file only
// when it is first read. Seeking and writing the file to a writer do not
// load it: plain files are copied to the output straight from disk.
//
// Used by one task at a time; it holds no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "helpers/reader.h"
#include "platform/error/error.h"

namespace vorn::source {

class LazyFileReader final : public helpers::Reader, public helpers::WriterTo {
 public:
  explicit LazyFileReader(std::string filename) : filename_(std::move(filename)) {}

  // The path the reader opens.
  const std::string& Filename() const { return filename_; }

  // Loads the whole file on the first call ("failed to read content from
  // %s: %s" when it cannot; a later call tries again), then reads from the
  // position. An empty buf gives 0 and no error, also at the end.
  Result<size_t> Read(std::span<char> buf) override;

  // whence 0 (start), 1 (current) or 2 (end); the new position. Errors:
  // "invalid whence", "negative position", and for the end of a file not
  // loaded "failed to get %q info: %s".
  Result<int64_t> Seek(int64_t offset, int whence);

  // Writes everything from the position to the end; the position moves on by
  // what the writer took.
  Result<int64_t> WriteTo(helpers::Writer& w) override;

  bool loaded() const { return contents_.has_value(); }
  // Lets go of the loaded bytes, keeping the position: a later read loads
  // the file again. For a file whose bytes a page has taken over.
  void Unload() { contents_.reset(); }
  int64_t position() const { return pos_; }

 private:
  Result<int64_t> WriteFromDisk(helpers::Writer& w);

  std::string filename_;
  std::optional<std::string> contents_;  // the whole file, once loaded
  int64_t pos_ = 0;
};

// Opens the file once to learn that it can be opened; its open error
// otherwise. Only regular files are read: a FIFO, a device or a socket, also
// behind a symbolic link, is refused ("open PATH: not a regular file")
// without blocking, here and on every later read.
Result<std::unique_ptr<LazyFileReader>> NewLazyFileReader(std::string_view filename);

}  // namespace vorn::source
