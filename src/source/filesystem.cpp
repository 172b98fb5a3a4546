#include "source/filesystem.h"

#include <dirent.h>
#include <re2/re2.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "helpers/general.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/path/path.h"
#include "source/lazy_file_reader.h"

namespace vorn::source {

namespace {

// A folder entry: its name and the kind of file the folder says it is
// (DT_REG, DT_DIR, ...; DT_UNKNOWN where the file system does not say).
struct DirEntry {
  std::string name;
  unsigned char type;
  bool operator<(const DirEntry& o) const { return name < o.name; }
};

// The folder's entries in byte order of their names, or the error of
// listing it.
Result<std::vector<DirEntry>> ReadDirEntries(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {{}, Error::FromErrno(errno, "open", dir)};
  std::vector<DirEntry> entries;
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") entries.push_back({std::string(name), e->d_type});
    errno = 0;
  }
  int saved = errno;
  ::closedir(d);
  if (saved != 0) return {{}, Error::FromErrno(saved, "readdirent", dir)};
  std::sort(entries.begin(), entries.end());
  return {entries, Error()};
}

// Compiled ignore patterns by their text; a pattern that does not compile
// is kept with its error. Patterns are read from the settings at every test,
// so this only saves compiling the same text again.
struct PatternCache {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<const RE2>, std::less<>> compiled;
};

std::shared_ptr<const RE2> Compile(const std::string& pattern) {
  static PatternCache* cache = new PatternCache;  // never destroyed
  std::lock_guard lock(cache->mu);
  auto it = cache->compiled.find(pattern);
  if (it != cache->compiled.end()) return it->second;
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_shared<const RE2>(pattern, options);
  cache->compiled.emplace(pattern, re);
  return re;
}

}  // namespace

bool isNonProcessablePath(std::string_view filePath) {
  std::string base = path::Base(filePath);
  if (!base.empty() && (base[0] == '.' || base[0] == '#' || base.back() == '~')) return true;
  for (const Value& v : ombri::GetStringSlice("IgnoreFiles")) {
    const std::string& pattern = v.AsString();
    std::shared_ptr<const RE2> re = Compile(pattern);
    if (!re->ok()) {
      helpers::DistinctErrorLog().Printf("Invalid regexp '%s' in ignoreFiles: %s", pattern,
                                         re->error());
      return false;
    }
    if (RE2::PartialMatch(filePath, *re)) return true;
  }
  return false;
}

std::vector<FilePtr> Filesystem::Files() {
  if (files_.empty()) captureFiles();
  return files_;
}

std::vector<FilePtr> Filesystem::FilesByExts(const std::vector<std::string>& exts) {
  std::vector<FilePtr> all = Files();
  if (exts.empty()) return all;
  std::vector<FilePtr> out;
  for (const FilePtr& f : all) {
    for (const std::string& e : exts) {
      std::string_view ext = e;
      if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
      if (f->Ext() == ext) out.push_back(f);
    }
  }
  return out;
}

Error Filesystem::add(std::string_view fullpath, std::shared_ptr<helpers::Reader> r) {
  auto [file, err] = NewFileFromAbs(Base, fullpath, std::move(r));
  if (err) return err;
  files_.push_back(std::move(file));
  return Error();
}

bool Filesystem::avoid(std::string_view p) const {
  return std::find(AvoidPaths.begin(), AvoidPaths.end(), p) != AvoidPaths.end();
}

Result<std::string> Filesystem::getRelativePath(std::string_view p) const {
  return helpers::GetRelativePath(p, Base);
}

void Filesystem::captureFiles() {
  struct stat st;
  if (::lstat(Base.c_str(), &st) != 0) {
    // A source folder that does not exist simply has no files.
    if (errno != ENOENT) {
      notewarden::ERROR.Printf("Cannot read '%s', skipping it: %s", Base,
                               Error::FromErrno(errno, "lstat", Base));
    }
    return;
  }
  if (visit(Base, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode)) && S_ISDIR(st.st_mode)) walk(Base);
}

void Filesystem::walk(const std::string& dir) {
  auto [entries, err] = ReadDirEntries(dir);
  if (err) {
    notewarden::ERROR.Printf("Cannot read folder '%s', skipping it: %s", dir, err);
    return;
  }
  for (const DirEntry& entry : entries) {
    std::string full = path::Join(dir, entry.name);
    // The folder's word on plain files and folders saves a stat of each;
    // links and entries of unknown kind are looked at.
    if (entry.type == DT_REG || entry.type == DT_DIR) {
      const bool is_dir = entry.type == DT_DIR;
      if (visit(full, is_dir, false) && is_dir) walk(full);
      continue;
    }
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0) {
      // Gone since the folder was listed, or not readable.
      if (errno != ENOENT) {
        notewarden::ERROR.Printf("Cannot read '%s', skipping it: %s", full,
                                 Error::FromErrno(errno, "lstat", full));
      }
      continue;
    }
    bool is_dir = S_ISDIR(st.st_mode);
    if (visit(full, is_dir, S_ISLNK(st.st_mode)) && is_dir) walk(full);
  }
}

bool Filesystem::visit(const std::string& p, bool is_dir, bool is_link) {
  if (is_link) {
    // Never added: links to files are passed over quietly, the others
    // reported.
    char* resolved = ::realpath(p.c_str(), nullptr);
    if (resolved == nullptr) {
      notewarden::ERROR.Printf("Cannot read symbolic link '%s', error was: %s", p,
                               Error::FromErrno(errno, "lstat", p));
      return false;
    }
    std::string target(resolved);
    ::free(resolved);
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
      notewarden::ERROR.Printf("Cannot stat '%s', error was: %s", target,
                               Error::FromErrno(errno, "lstat", target));
    } else if (!S_ISREG(st.st_mode)) {
      notewarden::ERROR.Printf("Symbolic links for directories not supported, skipping '%s'", p);
    }
    return false;
  }
  if (is_dir) return !avoid(p) && !isNonProcessablePath(p);
  if (isNonProcessablePath(p)) return false;
  auto [reader, err] = NewLazyFileReader(p);
  if (err) {
    // Gone since the folder was listed: passed over, as by the walk.
    if (err.IsNotExist()) return false;
    notewarden::ERROR.Printf("Cannot read '%s', skipping it: %s", p, err);
    return false;
  }
  std::shared_ptr<helpers::Reader> contents(std::move(reader));
  if (Error add_err = add(p, std::move(contents))) {
    notewarden::ERROR.Printf("Cannot add '%s', skipping it: %s", p, add_err);
  }
  return false;
}

}  // namespace vorn::source
