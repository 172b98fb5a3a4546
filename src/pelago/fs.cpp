/*
 * Makes the shared error values and two helpers over them and Fs: each sentinel is a
 * function-local static, built on first use and returned by reference, so callers see one identity
 * for the whole run.
 */
#include "pelago/fs.h"

#include <algorithm>

namespace vorn::pelago {

const Error& ErrFileClosed() {
  static const Error e = Error::Sentinel("File is closed", ErrorCode::kClosed);
  return e;
}

const Error& ErrOutOfRange() {
  static const Error e = Error::Sentinel("Out of range", ErrorCode::kInvalid);
  return e;
}

const Error& ErrTooLarge() {
  static const Error e = Error::Sentinel("Too large");
  return e;
}

const Error& ErrFileNotFound() {
  static const Error e = Error::Sentinel("file does not exist", ErrorCode::kNotExist);
  return e;
}

const Error& ErrFileExists() {
  static const Error e = Error::Sentinel("file already exists", ErrorCode::kExist);
  return e;
}

// Shares one value, so a check against either name matches both.
const Error& ErrDestinationExists() { return ErrFileExists(); }

const Error& ErrEOF() {
  static const Error e = Error::Sentinel("EOF", ErrorCode::kEof);
  return e;
}

// For example, "open" and "a.txt" with ErrFileNotFound() give "open a.txt: file does not exist".
Error PathError(std::string_view op, std::string_view name, const Error& cause) {
  std::string msg;
  msg.append(op).append(" ").append(name).append(": ").append(cause.message());
  return Error::Wrap(std::move(msg), cause);
}

Result<std::vector<FileInfo>> ReadDir(std::string_view dirname, Fs& fs) {
  auto [dir, err] = fs.Open(dirname);
  if (err) return {{}, err};
  auto [list, list_err] = dir->Readdir(-1);
  // Closing here covers both the failed and the successful listing.
  dir->Close();
  if (list_err) return {{}, list_err};
  // Byte order puts "B" before "a".
  std::sort(list.begin(), list.end(),
            [](const FileInfo& a, const FileInfo& b) { return a.Name() < b.Name(); });
  return {std::move(list), Error()};
}

}  // namespace vorn::pelago
