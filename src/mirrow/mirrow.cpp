/*
 * Walks a source tree and brings a destination in line with it. Sync checks the source and refuses
 * a file over a non-empty folder; sync then handles one entry in two steps. First syncEntry makes
 * the content right, calling sync again for the entries of a folder, and then syncstats copies
 * permission bits and time. An entry found gone from the source when syncEntry stats or lists it,
 * or when copyFile opens it, counts as done and not as a failure.
 */
#include "mirrow/mirrow.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/path/path.h"

namespace vorn::mirrow {

using pelago::FileInfo;
using pelago::FilePtr;

namespace {

constexpr size_t kCompareChunk = 1000;
constexpr size_t kCopyChunk = 32 * 1024;

// Reads until buf is full or the file ends; end of file is not an error.
Result<size_t> ReadFull(pelago::File& f, char* buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    auto [n, err] = f.Read(std::span<char>(buf + done, size - done));
    done += n;
    if (err.Is(ErrorCode::kEof)) break;
    if (err) return {done, err};
    // A read of nothing without an error counts as the end; otherwise the loop could spin.
    if (n == 0) break;
  }
  return {done, Error()};
}

// The text after the last "/", trailing slashes ignored.
std::string LastElement(std::string_view p) {
  while (!p.empty() && p.back() == '/') p.remove_suffix(1);
  size_t i = p.rfind('/');
  // "/static/" is trimmed to "/static" and gives "static"; a path of slashes alone gives "".
  return std::string(i == std::string_view::npos ? p : p.substr(i + 1));
}

bool IsEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

const Error& ErrFileOverDir() {
  static const Error e =
      Error::Sentinel("mirrow: trying to overwrite a non-empty directory with a file");
  return e;
}

Error Syncer::Sync(std::string_view dst_view, std::string_view src_view) {
  if (!SrcFs || !DestFs) return Error("mirrow: source or destination file system not set");
  const std::string dst(dst_view), src(src_view);
  // Here a missing source is an error; syncEntry would take the same state for an entry that
  // vanished and report success.
  if (auto [info, err] = SrcFs->Stat(src); err) return err;
  auto [over, err] = checkDir(dst, src);
  if (err) return err;
  if (over) return ErrFileOverDir();
  return sync(dst, src);
}

Error Syncer::SyncTo(std::string_view folder, const std::vector<std::string>& sources) {
  for (const std::string& src : sources) {
    if (Error err = Sync(path::Join(folder, LastElement(src)), src)) return err;
  }
  return Error();
}

Error Syncer::sync(const std::string& dst, const std::string& src) {
  Error err = syncEntry(dst, src);
  // The attribute step runs on every way out; for a folder that is after
  // everything below it is done, so new entries do not move its time.
  if (Error stats_err = syncstats(dst, src)) return stats_err;
  return err;
}

Error Syncer::syncEntry(const std::string& dst, const std::string& src) {
  auto [dst_info, dst_err] = DestFs->Stat(dst);
  if (dst_err && !dst_err.IsNotExist()) return dst_err;
  const bool dst_exists = !dst_err;

  auto [src_info, src_err] = SrcFs->Stat(src);
  if (src_err) return src_err.IsNotExist() ? Error() : src_err;  // vanished meanwhile

  if (!src_info.IsDir()) {
    if (dst_exists && dst_info.IsDir()) {
      // Takes the folder's whole content with it; at the top, checkDir has already refused a
      // folder that is not empty.
      if (Error err = DestFs->RemoveAll(dst)) return err;
    } else if (dst_exists) {
      auto [same, err] = equal(dst, src, dst_info, src_info);
      if (err) return err;
      if (same) return Error();
    }
    return copyFile(dst, src);
  }

  if (!dst_exists) {
    // The 0755 is provisional: syncstats sets the source's bits once the content is in place.
    if (Error err = DestFs->MkdirAll(dst, 0755)) return err;
  } else if (!dst_info.IsDir()) {
    if (Error err = DestFs->Remove(dst)) return err;
    if (Error err = DestFs->MkdirAll(dst, 0755)) return err;
  }

  auto [entries, list_err] = pelago::ReadDir(src, *SrcFs);
  // Leaves before the Delete step, so a source folder that cannot be listed does not empty the
  // destination.
  if (list_err) return list_err.IsNotExist() ? Error() : list_err;
  std::set<std::string> seen;
  for (const FileInfo& entry : entries) {
    // A name that joins back onto this folder or its parent would walk in
    // circles (the in-memory file system lists "/a/" in "/a" as "").
    if (!IsEntryName(entry.Name())) continue;
    // Goes through sync, not syncEntry, so that the child gets its attribute step too.
    if (Error err = sync(path::Join(dst, entry.Name()), path::Join(src, entry.Name()))) {
      return err;  // the first failure ends the walk
    }
    seen.insert(entry.Name());
  }
  if (!Delete) return Error();
  auto [present, present_err] = pelago::ReadDir(dst, *DestFs);
  if (present_err) return present_err;
  for (const FileInfo& entry : present) {
    // Joining an empty name onto dst gives dst itself, and removing that would delete the whole
    // folder just synced.
    if (!IsEntryName(entry.Name()) || seen.count(entry.Name())) continue;
    if (Error err = DestFs->RemoveAll(path::Join(dst, entry.Name()))) return err;
  }
  return Error();
}

Error Syncer::copyFile(const std::string& dst, const std::string& src) {
  auto [out, create_err] = DestFs->Create(dst);
  if (create_err) return create_err;
  auto [in, open_err] = SrcFs->Open(src);
  if (open_err) {
    out->Close();
    return open_err.IsNotExist() ? Error() : open_err;  // leaves dst empty
  }
  std::string buf(kCopyChunk, '\0');
  for (;;) {
    auto [n, read_err] = in->Read(buf);
    if (n > 0) {
      // The last bytes may arrive together with end of file, so they are written before read_err
      // is looked at.
      if (auto [w, write_err] = out->Write(std::string_view(buf.data(), n)); write_err) {
        return write_err;
      }
    }
    if (read_err.Is(ErrorCode::kEof)) break;
    if (read_err) return read_err.IsNotExist() ? Error() : read_err;
    if (n == 0) break;
  }
  in->Close();
  // A file system may only report a failed write when the file is closed.
  return out->Close();
}

Error Syncer::syncstats(const std::string& dst, const std::string& src) {
  auto [dst_info, dst_err] = DestFs->Stat(dst);
  auto [src_info, src_err] = SrcFs->Stat(src);
  // Either side may be missing after a failed create or a vanished source; there is nothing to
  // adjust then, and sync keeps the earlier result.
  if (dst_err.IsNotExist() || src_err.IsNotExist()) return Error();
  if (dst_err) return dst_err;
  if (src_err) return src_err;
  const pelago::FileMode perm = src_info.Mode() & pelago::kModePerm;
  if ((dst_info.Mode() & pelago::kModePerm) != perm) {
    if (Error err = DestFs->Chmod(dst, perm)) return err;
  }
  if (!NoTimes && !dst_info.ModTime().Equal(src_info.ModTime())) {
    if (Error err = DestFs->Chtimes(dst, src_info.ModTime(), src_info.ModTime())) return err;
  }
  return Error();
}

Result<bool> Syncer::equal(const std::string& dst, const std::string& src, const FileInfo& dst_info,
                           const FileInfo& src_info) {
  if (dst_info.Size() != src_info.Size()) return {false, Error()};

  auto [df, dopen_err] = DestFs->Open(dst);
  if (dopen_err) return {false, dopen_err};
  auto [sf, sopen_err] = SrcFs->Open(src);
  if (sopen_err) {
    df->Close();
    return {false, sopen_err};
  }
  char dbuf[kCompareChunk];
  char sbuf[kCompareChunk];
  Result<bool> result{false, Error()};
  for (;;) {
    auto [dn, dread_err] = ReadFull(*df, dbuf, sizeof dbuf);
    if (dread_err) {
      result.second = dread_err;
      break;
    }
    auto [sn, sread_err] = ReadFull(*sf, sbuf, sizeof sbuf);
    if (sread_err) {
      result.second = sread_err;
      break;
    }
    // ReadFull fills both buffers, so the counts differ only when the lengths do; single reads
    // could split the same bytes differently.
    if (dn != sn || std::memcmp(dbuf, sbuf, dn) != 0) break;
    // Zero bytes on both sides means both files ended without a difference. A 2501-byte pair is
    // compared as 1000, 1000 and 501 bytes before it gets here; two empty files get here at once.
    if (dn == 0) {
      result.first = true;
      break;
    }
  }
  df->Close();
  sf->Close();
  return result;
}

Result<bool> Syncer::checkDir(const std::string& dst, const std::string& src) {
  auto [dst_info, dst_err] = DestFs->Stat(dst);
  if (dst_err) return {false, dst_err.IsNotExist() ? Error() : dst_err};
  auto [src_info, src_err] = SrcFs->Stat(src);
  if (src_err) return {false, src_err};
  if (!(dst_info.IsDir() && !src_info.IsDir())) return {false, Error()};
  auto [entries, list_err] = pelago::ReadDir(dst, *DestFs);
  if (list_err) return {false, list_err};
  // An empty folder gives false: the file may take its place.
  return {!entries.empty(), Error()};
}

}  // namespace vorn::mirrow
