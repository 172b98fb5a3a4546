// Helpers for tests of code that works through an Fs: whole-file reads and
// writes, a temporary folder on disk, and a file system that forwards to
// another while counting calls and failing chosen ones. Header-only; for
// tests, not for the program.
#pragma once

#include <stdlib.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pelago/fs.h"
#include "pelago/os_fs.h"

namespace vorn::pelago::testing {

inline Result<std::string> ReadAll(File& f) {
  std::string out;
  char buf[512];
  for (;;) {
    auto [n, err] = f.Read(buf);
    out.append(buf, n);
    if (err.Is(ErrorCode::kEof)) return {out, Error()};
    if (err) return {out, err};
  }
}

inline Result<std::string> ReadFile(Fs& fs, std::string_view name) {
  auto [f, err] = fs.Open(name);
  if (err) return {"", err};
  auto result = ReadAll(*f);
  f->Close();
  return result;
}

inline Error WriteFile(Fs& fs, std::string_view name, std::string_view content) {
  auto [f, err] = fs.Create(name);
  if (err) return err;
  auto [n, werr] = f->Write(content);
  Error cerr = f->Close();
  return werr ? werr : cerr;
}

// A new folder under the system's temporary folder, removed with all its
// contents when the object goes.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vorn-test-XXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    if (!path_.empty()) OsFs().RemoveAll(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Forwards every operation to inner, counts calls by operation word
// ("create", "open", "remove", ...) and fails a call when fail, if set,
// returns an error for it. Safe from several threads.
class ForwardingFs : public Fs {
 public:
  explicit ForwardingFs(std::shared_ptr<Fs> inner) : inner_(std::move(inner)) {}

  std::function<Error(std::string_view op, std::string_view name)> fail;

  int Count(const std::string& op) const {
    std::lock_guard lock(mu_);
    auto it = counts_.find(op);
    return it == counts_.end() ? 0 : it->second;
  }
  // Calls of op on exactly name.
  int Count(const std::string& op, std::string_view name) const {
    std::lock_guard lock(mu_);
    auto it = counts_.find(op + " " + std::string(name));
    return it == counts_.end() ? 0 : it->second;
  }
  void ResetCounts() {
    std::lock_guard lock(mu_);
    counts_.clear();
  }

  Error Chmod(std::string_view name, FileMode mode) override {
    if (Error e = note("chmod", name)) return e;
    return inner_->Chmod(name, mode);
  }
  Error Chtimes(std::string_view name, Time atime, Time mtime) override {
    if (Error e = note("chtimes", name)) return e;
    return inner_->Chtimes(name, atime, mtime);
  }
  Result<FilePtr> Create(std::string_view name) override {
    if (Error e = note("create", name)) return {nullptr, e};
    return inner_->Create(name);
  }
  Error Mkdir(std::string_view name, FileMode perm) override {
    if (Error e = note("mkdir", name)) return e;
    return inner_->Mkdir(name, perm);
  }
  Error MkdirAll(std::string_view path, FileMode perm) override {
    if (Error e = note("mkdirall", path)) return e;
    return inner_->MkdirAll(path, perm);
  }
  std::string Name() const override { return inner_->Name(); }
  Result<FilePtr> Open(std::string_view name) override {
    if (Error e = note("open", name)) return {nullptr, e};
    return inner_->Open(name);
  }
  Result<FilePtr> OpenFile(std::string_view name, int flags, FileMode perm) override {
    if (Error e = note("openfile", name)) return {nullptr, e};
    return inner_->OpenFile(name, flags, perm);
  }
  Error Remove(std::string_view name) override {
    if (Error e = note("remove", name)) return e;
    return inner_->Remove(name);
  }
  Error RemoveAll(std::string_view path) override {
    if (Error e = note("removeall", path)) return e;
    return inner_->RemoveAll(path);
  }
  Error Rename(std::string_view oldname, std::string_view newname) override {
    if (Error e = note("rename", oldname)) return e;
    return inner_->Rename(oldname, newname);
  }
  Result<FileInfo> Stat(std::string_view name) override {
    if (Error e = note("stat", name)) return {FileInfo(), e};
    return inner_->Stat(name);
  }

 private:
  Error note(const std::string& op, std::string_view name) {
    {
      std::lock_guard lock(mu_);
      ++counts_[op];
      ++counts_[op + " " + std::string(name)];
    }
    return fail ? fail(op, name) : Error();
  }

  std::shared_ptr<Fs> inner_;
  mutable std::mutex mu_;
  std::map<std::string, int> counts_;
};

}  // namespace vorn::pelago::testing
