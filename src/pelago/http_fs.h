// HttpFs: a file system as the HTTP file server sees it.
//
// HttpFs forwards to its SourceFs and has every operation of Fs but Chmod
// and Chtimes. Dir gives the server's view below a base path: httpDir::Open
// takes the request's URL path, refuses a NUL byte, cleans the path as
// rooted so that ".." can never climb above the base, and opens the result
// below it. The server uses Stat, Read, Seek, Readdir and Close of what it
// gets. No state of its own; safe from any thread as far as SourceFs is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pelago/fs.h"

namespace vorn::pelago {

class httpDir;

class HttpFs {
 public:
  explicit HttpFs(std::shared_ptr<Fs> source) : SourceFs(std::move(source)) {}

  Result<FilePtr> Create(std::string_view name) { return SourceFs->Create(name); }
  Error Mkdir(std::string_view name, FileMode perm) { return SourceFs->Mkdir(name, perm); }
  Error MkdirAll(std::string_view path, FileMode perm) { return SourceFs->MkdirAll(path, perm); }
  std::string Name() const { return "h HttpFs"; }
  // The file to serve, or no file and the error.
  Result<FilePtr> Open(std::string_view name);
  Result<FilePtr> OpenFile(std::string_view name, int flags, FileMode perm) {
    return SourceFs->OpenFile(name, flags, perm);
  }
  Error Remove(std::string_view name) { return SourceFs->Remove(name); }
  Error RemoveAll(std::string_view path) { return SourceFs->RemoveAll(path); }
  Error Rename(std::string_view oldname, std::string_view newname) {
    return SourceFs->Rename(oldname, newname);
  }
  Result<FileInfo> Stat(std::string_view name) { return SourceFs->Stat(name); }

  // The server's view below basePath ("" means the current folder).
  httpDir Dir(std::string basePath) const;

  std::shared_ptr<Fs> SourceFs;
};

// What the HTTP file server opens request paths through.
class httpDir {
 public:
  httpDir(std::string basePath, HttpFs fs) : basePath(std::move(basePath)), fs(std::move(fs)) {}

  // Errors: "http: invalid character in file path" for a name holding NUL
  // (or the system separator, where that is not "/"), else what the file
  // system's Open gives for the joined path.
  Result<FilePtr> Open(std::string_view name);

  // The path Open would open for name, or the error for a refused name.
  Result<std::string> Resolve(std::string_view name) const;

  std::string basePath;
  HttpFs fs;
};

}  // namespace vorn::pelago
