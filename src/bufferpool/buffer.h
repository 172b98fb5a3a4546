// A growable byte buffer with a read position, as the renderers and writers
// use it: bytes are appended at the end and read from the front. Reset
// empties it and keeps its capacity, which is what makes pooling worth it.
// A Buffer is owned by one task at a time; it has no lock of its own.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::bufferpool {

class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Appends bytes; never fails.
  void Write(std::string_view bytes);
  void WriteString(std::string_view text) { Write(text); }
  void WriteByte(char c);

  // The unread bytes; valid until the next change to the buffer.
  std::string_view Bytes() const;
  std::string String() const { return std::string(Bytes()); }
  // The number of unread bytes.
  size_t Len() const { return data_.size() - off_; }
  size_t Cap() const { return data_.capacity(); }
  // Makes room for n more bytes without another allocation.
  void Grow(size_t n);

  // Copies unread bytes into buf and moves the read position past them. An
  // empty buffer with a non-empty buf gives 0 and an error whose code is
  // ErrorCode::kEof; an empty buf gives 0 and no error.
  Result<size_t> Read(std::span<char> buf);

  // Keeps the first n unread bytes and drops the rest (n beyond Len keeps all).
  void Truncate(size_t n);
  // Empties the buffer; the capacity stays.
  void Reset();

  // Exchanges the unread bytes with text's bytes, storage and all: a text
  // can be produced in the buffer's storage and handed back without a copy.
  void Swap(std::string& text);

 private:
  std::string data_;
  size_t off_ = 0;  // read position
};

}  // namespace vorn::bufferpool
