/*
 * Keeps a flat, ordered table from full names to shared entries; the folder tree exists as
 * listings inside the parent entries, so adding, removing or moving a name edits both the table
 * and a parent's listing. A public operation takes mutex_ and then calls the private helpers,
 * which expect it held and lock one entry at a time. std::shared_mutex can't be locked twice by
 * one thread, so the helpers don't call back into public operations. OpenFile holds no lock
 * itself: it combines Open, Create and the handle's Seek and Truncate.
 */
#include "pelago/mem_map_fs.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/path/path.h"

namespace vorn::pelago {

namespace {

// A line on standard error headed by the local date and time, as the plain
// standard logger writes it.
void LogStd(const std::string& text) {
  // localtime_r fills the caller's struct, where localtime would share a static one between
  // threads. The stamp takes 19 characters and a terminator, well within the 32 bytes.
  std::time_t now = std::time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &tm);
  std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
}

// The parent's name: the text up to and including the last "/", cleaned.
std::string ParentName(std::string_view name) { return path::Dir(name); }

// A root is its own parent. This ends the climb through missing ancestors in registerWithParent,
// which would otherwise recurse without end.
bool IsRoot(std::string_view name) { return ParentName(name) == name; }

// Whether name lies below prefix the way RemoveAll reads it: prefix
// followed by "/", or any continuation when prefix itself ends with "/".
bool Below(std::string_view name, std::string_view prefix) {
  if (prefix.empty()) return false;
  // The length test comes first so that name[prefix.size()] below is in range. For the prefix
  // "/a/b", "/a/bc" has 'c' at index 4 and fails, while "/a/b/x" has '/' there and passes.
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  return prefix.back() == '/' || name[prefix.size()] == '/';
}

}  // namespace

std::shared_ptr<InMemoryFile> MemMapFs::lockfreeOpen(std::string_view name) const {
  auto it = data_.find(name);
  return it == data_.end() ? nullptr : it->second;
}

std::shared_ptr<InMemoryFile> MemMapFs::findParent(std::string_view name) const {
  return lockfreeOpen(ParentName(name));
}

Error MemMapFs::lockfreeMkdir(std::string_view name) {
  if (auto existing = lockfreeOpen(name)) {
    std::lock_guard lock(existing->mu_);
    if (existing->dir_) return Error();
    return PathError("mkdir", name, ErrFileExists());
  }
  std::string key(name);
  auto dir = InMemoryFile::NewDir(key);
  data_[key] = dir;
  // Recurses through the parents: "/x/y/z" enters itself, then "/x/y", "/x" and "/" if they are
  // missing, and the listings are filled as the calls return.
  registerWithParent(key, dir);
  return Error();
}

void MemMapFs::registerWithParent(const std::string& name, const std::shared_ptr<InMemoryFile>& f) {
  if (f == nullptr || IsRoot(name)) return;
  std::shared_ptr<InMemoryFile> parent = findParent(name);
  if (parent == nullptr) {
    // Missing ancestors come into being here, up to a root or an entry that
    // exists; the parent is always the name findParent looks up, so
    // unregistering finds the same one.
    if (lockfreeMkdir(ParentName(name))) return;
    parent = findParent(name);
    if (parent == nullptr) return;
  }
  // Taken after the recursion above has returned, so two entry locks are not held together.
  std::lock_guard lock(parent->mu_);
  // The parent may be a plain file without a listing, so this must run before Add.
  parent->initDirLocked();
  parent->memDir_->Add(name, f);
}

void MemMapFs::unRegisterWithParent(std::string_view name) {
  // The entry must still be in the table here, so callers unregister first and erase afterwards. A
  // missing name is logged and not reported to the caller, which lets RemoveAll succeed on it.
  if (lockfreeOpen(name) == nullptr) {
    LogStd("Open err: " + ErrFileNotFound().message());
    return;
  }
  if (IsRoot(name)) return;
  std::shared_ptr<InMemoryFile> parent = findParent(name);
  // A parent removed before its entry leaves nothing to unregister from.
  if (parent == nullptr) return;
  std::lock_guard lock(parent->mu_);
  if (parent->memDir_ != nullptr) parent->memDir_->Remove(std::string(name));
}

Result<FilePtr> MemMapFs::Create(std::string_view name) {
  std::unique_lock lock(mutex_);
  std::string key(name);
  auto f = MemFileCreate(key);
  // Both the table and the parent's listing are keyed by full name, so a replacement overwrites
  // the old entry in both and leaves no duplicate.
  data_[key] = f;
  registerWithParent(key, f);
  return {std::make_unique<InMemoryFileHandle>(f), Error()};
}

Error MemMapFs::Mkdir(std::string_view name, FileMode /*perm*/) {
  std::unique_lock lock(mutex_);
  return lockfreeMkdir(name);
}

// Mkdir already makes missing ancestors through registration, and it ignores the mode passed here.
Error MemMapFs::MkdirAll(std::string_view path, FileMode /*perm*/) { return Mkdir(path, 0777); }

Result<FilePtr> MemMapFs::Open(std::string_view name) {
  std::shared_lock lock(mutex_);
  auto f = lockfreeOpen(name);
  if (f == nullptr) return {nullptr, PathError("open", name, ErrFileNotFound())};
  return {std::make_unique<InMemoryFileHandle>(f), Error()};
}

Result<FilePtr> MemMapFs::OpenFile(std::string_view name, int flags, FileMode /*perm*/) {
  auto [f, err] = Open(name);
  if (err && err.IsNotExist() && (flags & O_CREAT) != 0) {
    std::tie(f, err) = Create(name);
  }
  if (err) return {nullptr, err};
  if ((flags & O_APPEND) != 0) {
    if (auto [pos, serr] = f->Seek(0, kSeekEnd); serr) {
      f->Close();
      return {nullptr, serr};
    }
  }
  // The access mode is a value under a mask, not a set of separate bits: O_RDONLY is 0. With
  // O_RDONLY | O_TRUNC the bytes therefore stay.
  int access = flags & O_ACCMODE;
  if ((flags & O_TRUNC) != 0 && (access == O_WRONLY || access == O_RDWR)) {
    if (Error terr = f->Truncate(0)) {
      f->Close();
      return {nullptr, terr};
    }
  }
  return {std::move(f), Error()};
}

Error MemMapFs::Remove(std::string_view name) {
  std::unique_lock lock(mutex_);
  auto it = data_.find(name);
  if (it == data_.end()) return PathError("remove", name, ErrFileNotFound());
  // Changes the parent's listing and leaves the table alone, so the iterator found above is still
  // valid for the erase.
  unRegisterWithParent(name);
  data_.erase(it);
  return Error();
}

Error MemMapFs::RemoveAll(std::string_view path) {
  std::unique_lock lock(mutex_);
  unRegisterWithParent(path);
  if (auto it = data_.find(path); it != data_.end()) data_.erase(it);
  if (path.empty()) return Error();
  // Entries below the path sort right after it: erase that run.
  auto it = data_.upper_bound(path);
  // Names sharing the prefix are contiguous, but siblings can sit among them: for "/a/b", "/a/b-x"
  // sorts before "/a/b/x" because '-' is less than '/'. Such names are stepped over instead of
  // ending the loop.
  while (it != data_.end() && it->first.compare(0, path.size(), path) == 0) {
    if (Below(it->first, path)) {
      it = data_.erase(it);
    } else {
      ++it;
    }
  }
  return Error();
}

Error MemMapFs::Rename(std::string_view oldname, std::string_view newname) {
  std::unique_lock lock(mutex_);
  auto top = lockfreeOpen(oldname);
  if (top == nullptr) {
    return PathError("rename", std::string(oldname) + " " + std::string(newname),
                     ErrFileNotFound());
  }
  if (lockfreeOpen(newname) != nullptr) {
    return PathError("rename", std::string(oldname) + " " + std::string(newname),
                     ErrDestinationExists());
  }
  // Tested after both lookups, so renaming a name to itself reports an existing destination, not
  // EINVAL.
  if (IsRoot(oldname) || Below(newname, oldname)) {
    return Error::FromErrno(EINVAL, "rename", std::string(oldname) + " " + std::string(newname));
  }

  // The entry and, for a folder, every entry named below it move together:
  // each leaves its old parent's listing, takes its new name and joins the
  // listing of its new parent.
  bool is_dir;
  {
    // The block drops this lock before unregistering, which locks the same entry again as the
    // parent of its children.
    std::lock_guard elock(top->mu_);
    is_dir = top->dir_;
  }
  // Holds copies of the names and references to the entries, since both must outlast the erasing
  // below. The renamed entry itself is at index 0.
  std::vector<std::pair<std::string, std::shared_ptr<InMemoryFile>>> moving;
  moving.emplace_back(std::string(oldname), top);
  if (is_dir && !oldname.empty()) {
    for (auto it = data_.upper_bound(oldname);
         it != data_.end() && it->first.compare(0, oldname.size(), oldname) == 0; ++it) {
      if (Below(it->first, oldname)) moving.emplace_back(it->first, it->second);
    }
  }
  auto as_prefix = [](std::string_view n) {
    return !n.empty() && n.back() == '/' ? std::string(n) : std::string(n) + "/";
  };
  const std::string old_prefix = as_prefix(oldname);
  const std::string new_prefix = as_prefix(newname);

  // Runs to the end before any erase: with "/a" already gone from the table, "/a/x" would find no
  // parent and stay in the moved folder's listing under its old name.
  for (const auto& [name, entry] : moving) unRegisterWithParent(name);
  for (const auto& [name, entry] : moving) data_.erase(name);
  std::vector<std::string> new_names;
  new_names.reserve(moving.size());
  new_names.emplace_back(newname);
  for (size_t i = 1; i < moving.size(); ++i) {
    // For "/a" to "/n/m", "/a/sub/y" loses the three characters "/a/" and becomes "/n/m/sub/y".
    new_names.push_back(new_prefix + moving[i].first.substr(old_prefix.size()));
  }
  for (size_t i = 0; i < moving.size(); ++i) {
    auto& entry = moving[i].second;
    {
      std::lock_guard elock(entry->mu_);
      entry->name_ = new_names[i];
    }
    data_[new_names[i]] = entry;
  }
  // By now the moved names are all in the table, so a child finds its moved folder as parent. A
  // missing ancestor of the new name, such as "/n", is made here.
  for (size_t i = 0; i < moving.size(); ++i) registerWithParent(new_names[i], moving[i].second);
  return Error();
}

Result<FileInfo> MemMapFs::Stat(std::string_view name) {
  std::shared_lock lock(mutex_);
  auto f = lockfreeOpen(name);
  if (f == nullptr) return {FileInfo(), PathError("stat", name, ErrFileNotFound())};
  // Info locks the entry itself, so its mu_ must not be held at this call.
  return {f->Info(), Error()};
}

Error MemMapFs::Chmod(std::string_view name, FileMode mode) {
  std::unique_lock lock(mutex_);
  auto f = lockfreeOpen(name);
  if (f == nullptr) return PathError("chmod", name, ErrFileNotFound());
  std::lock_guard elock(f->mu_);
  f->mode_ = mode;
  return Error();
}

Error MemMapFs::Chtimes(std::string_view name, Time /*atime*/, Time mtime) {
  std::unique_lock lock(mutex_);
  auto f = lockfreeOpen(name);
  if (f == nullptr) return PathError("chtimes", name, ErrFileNotFound());
  std::lock_guard elock(f->mu_);
  f->modtime_ = mtime;
  return Error();
}

void MemMapFs::List() const {
  std::shared_lock lock(mutex_);
  for (const auto& [name, entry] : data_) {
    std::printf("%s %lld\n", name.c_str(), static_cast<long long>(entry->Info().Size()));
  }
}

}  // namespace vorn::pelago
