// OsFs: the operating system's file system behind the Fs interface.
//
// A thin layer over the POSIX calls: every operation forwards to the system
// and its errors are the system's, written "op name: text" ("open /x: no
// such file or directory") and recognised by IsNotExist()/IsExist(). A name
// that holds a NUL byte is refused with "invalid argument" instead of being
// cut short at the NUL. OsFs keeps no state; call it from any thread.
#pragma once

#include <string>
#include <string_view>

#include "pelago/fs.h"

namespace vorn::pelago {

class OsFs : public Fs {
 public:
  Error Chmod(std::string_view name, FileMode mode) override;
  Error Chtimes(std::string_view name, Time atime, Time mtime) override;
  Result<FilePtr> Create(std::string_view name) override;
  Error Mkdir(std::string_view name, FileMode perm) override;
  Error MkdirAll(std::string_view path, FileMode perm) override;
  std::string Name() const override { return "OsFs"; }
  Result<FilePtr> Open(std::string_view name) override;
  Result<FilePtr> OpenFile(std::string_view name, int flags, FileMode perm) override;
  Error Remove(std::string_view name) override;
  Error RemoveAll(std::string_view path) override;
  Error Rename(std::string_view oldname, std::string_view newname) override;
  Result<FileInfo> Stat(std::string_view name) override;
};

// The system's st_mode as FileMode bits, and FileMode permission and special
// bits as a mode_t for chmod, open and mkdir.
FileMode FileModeFromSys(unsigned sys_mode);
unsigned SysModeFromFileMode(FileMode mode);

// A FileInfo from a stat record; name is the base name to report.
FileInfo FileInfoFromStat(std::string name, const struct stat& st);

}  // namespace vorn::pelago
