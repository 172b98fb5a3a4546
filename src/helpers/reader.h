// Byte readers and writers as the content layer passes them around: a page's
// body, a source file's contents, a rendered page on its way to disk.
//
// Reader::Read fills at most buf.size() bytes and returns how many; at the
// end of the input it returns 0 and an error whose code is ErrorCode::kEof
// (IsEOF). A reader may return fewer bytes than asked without being at the
// end. Writer::Write takes bytes and returns how many it took; fewer than
// given comes with an error. A reader that can hand itself to a writer more
// cheaply than by being read (a file not yet loaded) also implements
// WriterTo, which Copy uses.
//
// Readers and writers are used by one task at a time. The adapters below
// borrow what they wrap; the wrapped object must outlive them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error/error.h"

namespace vorn::helpers {

class Reader {
 public:
  virtual ~Reader() = default;
  virtual Result<size_t> Read(std::span<char> buf) = 0;
};

class Writer {
 public:
  virtual ~Writer() = default;
  virtual Result<size_t> Write(std::string_view bytes) = 0;
};

class WriterTo {
 public:
  virtual ~WriterTo() = default;
  virtual Result<int64_t> WriteTo(Writer& w) = 0;
};

// The end-of-input error ("EOF", code kEof).
const Error& ErrEOF();
inline bool IsEOF(const Error& err) { return err.Is(ErrorCode::kEof); }
// "short write": a writer took fewer bytes than it was given.
const Error& ErrShortWrite();

// "multiple Read calls return no data or error": a reader that keeps
// returning nothing without reaching its end (kMaxEmptyReads times in a row)
// is given up on rather than spun on.
const Error& ErrNoProgress();
inline constexpr int kMaxEmptyReads = 100;

// Reads from its own copy of a text.
class StringReader final : public Reader {
 public:
  explicit StringReader(std::string data) : data_(std::move(data)) {}
  Result<size_t> Read(std::span<char> buf) override;
  // Bytes not read yet.
  size_t Remaining() const { return data_.size() - pos_; }

 private:
  std::string data_;
  size_t pos_ = 0;
};

// Reads from bytes owned by someone else.
class ViewReader final : public Reader, public WriterTo {
 public:
  explicit ViewReader(std::string_view data) : data_(data) {}
  Result<size_t> Read(std::span<char> buf) override;
  // Writes the unread bytes in one Write: copying a view needs no chunks.
  Result<int64_t> WriteTo(Writer& w) override;

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// Appends everything written to a text.
class StringWriter final : public Writer {
 public:
  explicit StringWriter(std::string* out) : out_(out) {}
  Result<size_t> Write(std::string_view bytes) override {
    out_->append(bytes);
    return {bytes.size(), Error()};
  }

 private:
  std::string* out_;
};

// A Reader over anything with `Result<size_t> Read(std::span<char>)` whose
// end is an error of code kEof: a pooled buffer, an open pelago file.
template <class T>
class ReaderRef final : public Reader {
 public:
  explicit ReaderRef(T& source) : source_(&source) {}
  Result<size_t> Read(std::span<char> buf) override { return source_->Read(buf); }

 private:
  T* source_;
};

// A Writer over anything with `Result<size_t> Write(std::string_view)`.
template <class T>
class WriterRef final : public Writer {
 public:
  explicit WriterRef(T& sink) : sink_(&sink) {}
  Result<size_t> Write(std::string_view bytes) override { return sink_->Write(bytes); }

 private:
  T* sink_;
};

// Copies src to dst until src ends; the count of bytes written, and the
// first read or write error (the end of src is no error). A src that is a
// WriterTo writes itself.
Result<int64_t> Copy(Writer& dst, Reader& src);

}  // namespace vorn::helpers
