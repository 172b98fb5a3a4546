// Reading a reader whole, and scanning it for a byte sequence.
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "bufferpool/bufferpool.h"
#include "helpers/general.h"

namespace vorn::helpers {

namespace {

// Reads into buf until it is full, the input ends or a read fails. The
// count read, and whether the input may go on (false after the end or an
// error).
std::pair<size_t, bool> ReadFull(Reader& r, std::span<char> buf) {
  size_t filled = 0;
  int empty_reads = 0;
  while (filled < buf.size()) {
    auto [n, err] = r.Read(buf.subspan(filled));
    filled += n;
    if (err) return {filled, false};
    if (n == 0 && ++empty_reads >= kMaxEmptyReads) return {filled, false};
    if (n > 0) empty_reads = 0;
  }
  return {filled, true};
}

std::string ReadWhole(Reader* r) {
  if (r == nullptr) return "";
  std::unique_ptr<bufferpool::Buffer> buf = bufferpool::GetBuffer();
  std::vector<char> chunk(32 * 1024);
  for (;;) {
    auto [n, more] = ReadFull(*r, chunk);
    buf->Write(std::string_view(chunk.data(), n));
    if (!more) break;
  }
  std::string out = buf->String();
  bufferpool::PutBuffer(std::move(buf));
  return out;
}

}  // namespace

std::string ReaderToBytes(Reader* r) { return ReadWhole(r); }

std::string ReaderToString(Reader* r) { return ReadWhole(r); }

// The window holds two halves of 2n bytes each. After the first two passes
// each pass moves the second half over the first and reads a new second
// half, so a match that straddles two reads is seen. Only the bytes actually
// delivered are searched: after a short last read, what the window held
// before beyond those bytes is no longer part of the input.
bool ReaderContains(Reader* r, std::string_view sub) {
  if (r == nullptr || sub.empty()) return false;
  const size_t half = 2 * sub.size();
  std::vector<char> window(2 * half, 0);
  size_t valid = 0;  // bytes of the window that hold input, from its start
  for (int pass = 1;; ++pass) {
    size_t n = 0;
    bool more = false;
    if (pass == 1) {
      std::tie(n, more) = ReadFull(*r, std::span<char>(window.data(), half));
      valid = n;
    } else {
      // Every earlier half was filled completely, or the loop had ended.
      if (pass > 2) std::memcpy(window.data(), window.data() + half, half);
      std::tie(n, more) = ReadFull(*r, std::span<char>(window.data() + half, half));
      valid = half + n;
    }
    if (n > 0 && std::string_view(window.data(), valid).find(sub) != std::string_view::npos) {
      return true;
    }
    if (!more) return false;
  }
}

}  // namespace vorn::helpers
