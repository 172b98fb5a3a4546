/*
 * Serves one file from memory or straight from disk, with pos_ as the one cursor that both ways
 * share. Read fills contents_ with the whole file on its first call and copies out of it from then
 * on. Seek and WriteTo pick their branch by whether contents_ is set, and neither sets it. No
 * descriptor is kept between calls, so a change on disk shows up in the next call that needs the
 * disk.
 */
#include "source/lazy_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/format/strconv.h"
#include "platform/osfile/osfile.h"

namespace vorn::source {

namespace {

constexpr size_t kChunk = 32768;

// Closes a descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Only regular files, opened without waiting on a FIFO.
Error OpenFile(const std::string& name, int* fd) {
  // The descriptor is handed out even when the open failed, so callers test the error before they
  // use or close it.
  auto [opened, err] = OpenRegularFile(name);
  *fd = opened;
  return err;
}

// Reads up to n bytes at the descriptor's position; 0 at the end.
Result<size_t> ReadSome(int fd, char* buf, size_t n, const std::string& name) {
  for (;;) {
    ssize_t got = ::read(fd, buf, n);
    if (got >= 0) return {static_cast<size_t>(got), Error()};
    // A signal that arrives before a byte was read gives EINTR; the read is simply repeated, as
    // nothing was consumed.
    if (errno != EINTR) return {0, Error::FromErrno(errno, "read", name)};
  }
}

// Asks the open descriptor and not the path, so the size belongs to the file being read even if
// the name now points elsewhere.
Result<int64_t> FileSize(int fd, const std::string& name) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return {0, Error::FromErrno(errno, "stat", name)};
  return {static_cast<int64_t>(st.st_size), Error()};
}

Error InfoError(const std::string& name, const Error& cause) {
  return Error::Wrap("failed to get " + Quote(name) + " info: " + cause.message(), cause);
}

}  // namespace

Result<std::unique_ptr<LazyFileReader>> NewLazyFileReader(std::string_view filename) {
  std::string name(filename);
  int raw = -1;
  // The open is only a probe: the descriptor is closed at once and the reader keeps just the name.
  if (Error err = OpenFile(name, &raw)) return {nullptr, err};
  ::close(raw);
  return {std::make_unique<LazyFileReader>(std::move(name)), Error()};
}

Result<size_t> LazyFileReader::Read(std::span<char> buf) {
  // Loading comes before the test for an empty buf, so a zero-length read also loads the file and
  // can return the load error.
  if (!contents_) {
    auto [data, err] = ReadFile(filename_);
    if (err) {
      return {0,
              Error::Wrap("failed to read content from " + filename_ + ": " + err.message(), err)};
    }
    contents_ = std::move(data);
  }
  if (buf.empty()) return {0, Error()};
  int64_t size = static_cast<int64_t>(contents_->size());
  // Seek accepts positions past the end, so this test also keeps the subtraction below from going
  // negative.
  if (pos_ >= size) return {0, helpers::ErrEOF()};
  // With 10 bytes loaded, pos_ 4 and a buf of 100, n is min(100, 6) = 6.
  size_t n = std::min(buf.size(), static_cast<size_t>(size - pos_));
  std::memcpy(buf.data(), contents_->data() + pos_, n);
  pos_ += static_cast<int64_t>(n);
  return {n, Error()};
}

Result<int64_t> LazyFileReader::Seek(int64_t offset, int whence) {
  int64_t base = 0;
  switch (whence) {
    case 0:
      base = 0;
      break;
    case 1:
      base = pos_;
      break;
    case 2:
      if (contents_) {
        base = static_cast<int64_t>(contents_->size());
      } else {
        struct stat st;
        if (::stat(filename_.c_str(), &st) != 0) {
          return {0, InfoError(filename_, Error::FromErrno(errno, "stat", filename_))};
        }
        base = static_cast<int64_t>(st.st_size);
      }
      break;
    default:
      return {0, Error(contents_ ? "seek: invalid whence" : "invalid whence")};
  }
  int64_t target = base + offset;
  // pos_ is assigned only after this check, so a failed seek leaves the position where it was.
  if (target < 0) return {0, Error(contents_ ? "seek: negative position" : "negative position")};
  pos_ = target;
  return {pos_, Error()};
}

Result<int64_t> LazyFileReader::WriteTo(helpers::Writer& w) {
  if (!contents_) return WriteFromDisk(w);
  int64_t size = static_cast<int64_t>(contents_->size());
  // At the end this is a plain 0 without error, where Read reports EOF.
  if (pos_ >= size) return {0, Error()};
  std::string_view rest(contents_->data() + pos_, static_cast<size_t>(size - pos_));
  auto [n, err] = w.Write(rest);
  // The position moves before the error is looked at, so bytes taken by a partly failed write are
  // not sent twice.
  pos_ += static_cast<int64_t>(n);
  if (!err && n != rest.size()) err = helpers::ErrShortWrite();
  return {static_cast<int64_t>(n), err};
}

Result<int64_t> LazyFileReader::WriteFromDisk(helpers::Writer& w) {
  int raw = -1;
  if (Error err = OpenFile(filename_, &raw)) {
    return {0,
            Error::Wrap("failed to open " + filename_ + " to read content: " + err.message(), err)};
  }
  Fd fd{raw};
  auto [size, size_err] = FileSize(fd.fd, filename_);
  if (size_err) return {0, InfoError(filename_, size_err)};
  // The size only decides whether to start; the loop below runs until a read gives 0, so bytes
  // appended meanwhile are copied too.
  if (pos_ >= size) return {0, Error()};
  if (::lseek(fd.fd, pos_, SEEK_SET) < 0) {
    return {0, Error::FromErrno(errno, "seek", filename_)};
  }
  std::vector<char> chunk(kChunk);
  int64_t written = 0;
  for (;;) {
    auto [n, err] = ReadSome(fd.fd, chunk.data(), chunk.size(), filename_);
    if (err) return {written, err};
    if (n == 0) return {written, Error()};
    auto [m, werr] = w.Write(std::string_view(chunk.data(), n));
    pos_ += static_cast<int64_t>(m);
    written += static_cast<int64_t>(m);
    if (werr) return {written, werr};
    if (m != n) return {written, helpers::ErrShortWrite()};
  }
}

}  // namespace vorn::source
