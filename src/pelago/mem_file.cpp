/*
 * Holds files and folders in memory as InMemoryFile nodes and works on them through handles.
 * Content, name, mode and time belong to the node and are used under its mu_; the position, the
 * listing progress and the closed flag belong to the handle, so two handles on one node share
 * bytes but not positions. Reads and writes check the closed flag and the position first, then
 * lock the node and copy at that position. Folder nodes also own a MemDirMap, from which listings
 * are taken.
 */
#include "pelago/mem_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace vorn::pelago {

namespace {

// Info reports this size for every folder, whatever it contains.
constexpr int64_t kDirSize = 42;

// The text after the last "/" ("" for a name that ends in "/").
std::string LastElement(const std::string& name) {
  size_t i = name.rfind('/');
  return i == std::string::npos ? name : name.substr(i + 1);
}

}  // namespace

// Adding under a name that is already present replaces the earlier entry.
void MemDirMap::Add(const std::string& name, std::shared_ptr<InMemoryFile> entry) {
  entries_[name] = std::move(entry);
}

// The result shares ownership of the entries, so they stay usable after the folder's lock is
// released, even if one is removed from the map meanwhile.
std::vector<std::shared_ptr<InMemoryFile>> MemDirMap::Files() const {
  std::vector<std::shared_ptr<InMemoryFile>> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(entry);
  return out;
}

std::vector<std::string> MemDirMap::Names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

void MemDirMap::Remove(const std::string& name) { entries_.erase(name); }

std::shared_ptr<InMemoryFile> InMemoryFile::NewDir(std::string name) {
  std::shared_ptr<InMemoryFile> f(new InMemoryFile(std::move(name)));
  f->dir_ = true;
  f->memDir_ = std::make_unique<MemDirMap>();
  return f;
}

std::shared_ptr<InMemoryFile> MemFileCreate(std::string name) {
  std::shared_ptr<InMemoryFile> f(new InMemoryFile(std::move(name)));
  f->mode_ = kModeTemporary;
  f->modtime_ = Time::Now();
  return f;
}

// Takes no lock itself, so the caller must hold mu_. A node that already has a map keeps it and
// its entries, which makes repeated calls harmless.
void InMemoryFile::initDirLocked() {
  if (memDir_ == nullptr) {
    dir_ = true;
    memDir_ = std::make_unique<MemDirMap>();
  }
}

FileInfo InMemoryFile::Info() const {
  std::lock_guard lock(mu_);
  int64_t size = dir_ ? kDirSize : static_cast<int64_t>(data_.size());
  return FileInfo(LastElement(name_), size, mode_, modtime_, dir_);
}

std::string InMemoryFile::Name() const {
  std::lock_guard lock(mu_);
  return name_;
}

// Only this handle is marked; the node and its bytes remain. Closing twice also succeeds.
Error InMemoryFileHandle::Close() {
  closed_ = true;
  return Error();
}

// Must be called before mu_ is locked, since Name() locks it too. Code that already holds the lock
// reads name_ directly, as Truncate and Write do.
Error InMemoryFileHandle::positionError(std::string_view op) const {
  return Error::Wrap(std::string(op) + " " + file_->Name() + ": negative position",
                     ErrOutOfRange());
}

Result<size_t> InMemoryFileHandle::Read(std::span<char> buf) {
  if (closed_) return {0, ErrFileClosed()};
  if (at_ < 0) return {0, positionError("read")};
  std::lock_guard lock(file_->mu_);
  const std::string& data = file_->data_;
  // Tested before the end of the data, so an empty buffer gives no ErrEOF even past the end.
  if (buf.empty()) return {0, Error()};
  if (static_cast<uint64_t>(at_) >= data.size()) return {0, ErrEOF()};
  // At position 8 of 10 bytes with a buffer of 4, n is min(4, 2) = 2. The check above ensures the
  // subtraction cannot wrap.
  size_t n = std::min(buf.size(), data.size() - static_cast<size_t>(at_));
  std::memcpy(buf.data(), data.data() + at_, n);
  at_ += static_cast<int64_t>(n);
  return {n, Error()};
}

Result<size_t> InMemoryFileHandle::ReadAt(std::span<char> buf, int64_t offset) {
  if (closed_) return {0, ErrFileClosed()};
  at_ = offset;
  return Read(buf);
}

Result<int64_t> InMemoryFileHandle::Seek(int64_t offset, int whence) {
  if (closed_) return {0, ErrFileClosed()};
  int64_t base;
  switch (whence) {
    case kSeekStart:
      base = 0;
      break;
    case kSeekCurrent:
      base = at_;
      break;
    case kSeekEnd: {
      std::lock_guard lock(file_->mu_);
      base = static_cast<int64_t>(file_->data_.size());
      break;
    }
    default:
      return {at_, Error()};
  }
  int64_t pos;
  // Signed overflow would be undefined, so the sum is checked, and on failure the position stays
  // unchanged. A negative result is accepted here; Read and Write refuse it later.
  if (__builtin_add_overflow(base, offset, &pos)) {
    return {at_, Error::Wrap("seek " + file_->Name() + ": position out of range", ErrOutOfRange())};
  }
  at_ = pos;
  return {at_, Error()};
}

Error InMemoryFileHandle::Truncate(int64_t size) {
  if (closed_) return ErrFileClosed();
  if (size < 0) return ErrOutOfRange();
  std::lock_guard lock(file_->mu_);
  try {
    // Growing fills with zero bytes. A size beyond what a string can hold throws length_error and
    // a lack of memory throws bad_alloc; both are reported as ErrTooLarge.
    file_->data_.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return Error::Wrap("truncate " + file_->name_ + ": " + ErrTooLarge().message(), ErrTooLarge());
  } catch (const std::length_error&) {
    return Error::Wrap("truncate " + file_->name_ + ": " + ErrTooLarge().message(), ErrTooLarge());
  }
  return Error();
}

Result<size_t> InMemoryFileHandle::Write(std::string_view bytes) {
  if (closed_) return {0, ErrFileClosed()};
  if (at_ < 0) return {0, positionError("write")};
  std::lock_guard lock(file_->mu_);
  std::string& data = file_->data_;
  const uint64_t p = static_cast<uint64_t>(at_);
  try {
    if (p + bytes.size() > data.max_size()) throw std::length_error("write");
    // Only ever grows: writing 3 bytes at 10 into 4 bytes resizes to 13, while a write in the
    // middle keeps the tail. If this throws, neither the data nor the position has changed.
    if (p + bytes.size() > data.size()) data.resize(p + bytes.size());  // zero-fills a gap
  } catch (const std::exception&) {
    return {0,
            Error::Wrap("write " + file_->name_ + ": " + ErrTooLarge().message(), ErrTooLarge())};
  }
  // An empty view may have a null pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(data.data() + p, bytes.data(), bytes.size());
  // The position follows the bytes just written, so that writes in a row
  // after a seek land one after another.
  at_ = static_cast<int64_t>(p + bytes.size());
  return {bytes.size(), Error()};
}

Result<size_t> InMemoryFileHandle::WriteAt(std::string_view bytes, int64_t offset) {
  if (closed_) return {0, ErrFileClosed()};
  at_ = offset;
  return Write(bytes);
}

Result<std::vector<FileInfo>> InMemoryFileHandle::Readdir(int count) {
  if (closed_) return {{}, ErrFileClosed()};
  std::vector<std::shared_ptr<InMemoryFile>> chosen;
  {
    std::lock_guard lock(file_->mu_);
    if (file_->memDir_ != nullptr) {
      std::vector<std::shared_ptr<InMemoryFile>> all = file_->memDir_->Files();
      // Progress is an index into the current listing. Entries may have been removed since the
      // last call, so it is capped to keep the range valid.
      size_t from = std::min(static_cast<size_t>(readDirCount_), all.size());
      size_t to = all.size();
      // With three entries and a count of 2, the calls take 0 to 2, then 2 to 3, then nothing,
      // which gives ErrEOF. A count of zero or less takes all the rest.
      if (count > 0) to = std::min(to, from + static_cast<size_t>(count));
      chosen.assign(all.begin() + from, all.begin() + to);
    }
  }
  if (count > 0 && chosen.empty()) return {{}, ErrEOF()};
  readDirCount_ += static_cast<int64_t>(chosen.size());
  // Each entry's info is taken under its own lock, after the folder's is
  // released: no thread holds two entries' locks at once.
  std::vector<FileInfo> infos;
  infos.reserve(chosen.size());
  for (const auto& entry : chosen) infos.push_back(entry->Info());
  return {std::move(infos), Error()};
}

Result<std::vector<std::string>> InMemoryFileHandle::Readdirnames(int count) {
  // Uses the same progress as Readdir, so mixed calls continue one another. On an error infos is
  // empty, and so is the list of names.
  auto [infos, err] = Readdir(count);
  std::vector<std::string> names;
  names.reserve(infos.size());
  for (const FileInfo& info : infos) names.push_back(info.Name());
  return {std::move(names), err};
}

}  // namespace vorn::pelago
