/*
 * Keeps appended bytes in one string and reads them by moving off_ forward, so the unread bytes
 * run from off_ to the end. Bytes already read keep their space until a Reset, a Swap, or a write
 * or read that finds nothing unread.
 */
#include "bufferpool/buffer.h"

#include <algorithm>
#include <cstring>

namespace vorn::bufferpool {

void Buffer::Write(std::string_view bytes) {
  if (off_ == data_.size() && off_ != 0) Reset();  // all read: reuse the front
  data_.append(bytes);
}

void Buffer::WriteByte(char c) {
  if (off_ == data_.size() && off_ != 0) Reset();
  data_.push_back(c);
}

std::string_view Buffer::Bytes() const { return std::string_view(data_).substr(off_); }

void Buffer::Grow(size_t n) { data_.reserve(data_.size() + n); }

Result<size_t> Buffer::Read(std::span<char> buf) {
  if (buf.empty()) return {0, Error()};
  if (Len() == 0) {
    Reset();
    static const Error eof = Error::Sentinel("EOF", ErrorCode::kEof);
    return {0, eof};
  }
  size_t n = std::min(buf.size(), Len());
  std::memcpy(buf.data(), data_.data() + off_, n);
  off_ += n;
  return {n, Error()};
}

void Buffer::Truncate(size_t n) {
  if (n >= Len()) return;
  data_.resize(off_ + n);
}

void Buffer::Swap(std::string& text) {
  if (off_ != 0) {
    // Drops the bytes already read, so that text receives only unread ones.
    data_.erase(0, off_);
    off_ = 0;
  }
  data_.swap(text);
}

void Buffer::Reset() {
  data_.clear();
  off_ = 0;
}

}  // namespace vorn::bufferpool
