/*
 * Copy moves bytes from a reader to a writer in chunks of 32 KiB, unless the source can write
 * itself. The two in-memory readers share one helper that advances their position, so each read
 * continues where the last one stopped.
 */
#include "helpers/reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vorn::helpers {

const Error& ErrEOF() {
  static const Error err = Error::Sentinel("EOF", ErrorCode::kEof);
  return err;
}

const Error& ErrShortWrite() {
  static const Error err = Error::Sentinel("short write");
  return err;
}

namespace {

// An empty buf is answered before the end check, so it gives 0 without an error even at the end.
// Five bytes read through a 3-byte buf arrive as 3, then 2, then EOF.
Result<size_t> ReadFromView(std::string_view data, size_t& pos, std::span<char> buf) {
  if (buf.empty()) return {0, Error()};
  if (pos >= data.size()) return {0, ErrEOF()};
  size_t n = std::min(buf.size(), data.size() - pos);
  std::memcpy(buf.data(), data.data() + pos, n);
  pos += n;
  return {n, Error()};
}

}  // namespace

Result<size_t> StringReader::Read(std::span<char> buf) { return ReadFromView(data_, pos_, buf); }

Result<size_t> ViewReader::Read(std::span<char> buf) { return ReadFromView(data_, pos_, buf); }

Result<int64_t> ViewReader::WriteTo(Writer& w) {
  std::string_view rest = data_.substr(std::min(pos_, data_.size()));
  // Moved before the write, so the bytes count as read even if the write fails.
  pos_ = data_.size();
  if (rest.empty()) return {0, Error()};
  auto [n, err] = w.Write(rest);
  if (!err && n != rest.size()) err = ErrShortWrite();
  return {static_cast<int64_t>(n), err};
}

const Error& ErrNoProgress() {
  static const Error err = Error::Sentinel("multiple Read calls return no data or error");
  return err;
}

Result<int64_t> Copy(Writer& dst, Reader& src) {
  if (auto* wt = dynamic_cast<WriterTo*>(&src)) return wt->WriteTo(dst);
  std::vector<char> chunk(32 * 1024);
  int64_t written = 0;
  int empty_reads = 0;
  for (;;) {
    auto [n, rerr] = src.Read(chunk);
    if (n == 0 && !rerr && ++empty_reads >= kMaxEmptyReads) return {written, ErrNoProgress()};
    // Written before rerr is examined, so bytes delivered together with an error are kept.
    if (n > 0) {
      empty_reads = 0;
      auto [w, werr] = dst.Write(std::string_view(chunk.data(), n));
      written += static_cast<int64_t>(w);
      if (werr) return {written, werr};
      if (w != n) return {written, ErrShortWrite()};
    }
    if (rerr) {
      if (IsEOF(rerr)) return {written, Error()};
      return {written, rerr};
    }
  }
}

}  // namespace vorn::helpers
