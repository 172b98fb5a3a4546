// Loading a layouts folder: the walk, the names, the skipped files, the base
// templates of .vesk layouts, and adding one file by its extension.
//
// Every layout that cannot be read, compiled or parsed is recorded with its
// path (PrintErrors reports it) and the walk goes on with the other files;
// folders and links the walk cannot follow are reported at ERROR at once.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "platform/indent/indent.h"
#include "platform/osfile/osfile.h"
#include "platform/path/path.h"
#include "tpl/tpl.h"
#include "vornfs/vornfs.h"

namespace vorn::tpl {

namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The names of a folder's entries in byte order, or the error of opening it.
Result<std::vector<std::string>> ReadNames(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return {{}, Error::FromErrno(errno, "open", dir)};
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return {std::move(names), Error()};
}

// The first of the base templates of a .vesk layout that exists.
std::string VeskBase(std::string_view abs_path, const std::string& file) {
  pelago::Fs& os = *vornfs::OsFs();
  std::string dir = path::Dir(file);
  std::string fb = helpers::Filename(file) + "-baseof.vesk";
  std::string theme = helpers::GetThemeDir();
  const std::string candidates[] = {
      path::Join(dir, fb),
      path::Join(dir, "baseof.vesk"),
      path::Join(abs_path, "_default", fb),
      path::Join(abs_path, "_default", "baseof.vesk"),
      path::Join(theme, "layouts", "_default", fb),
      path::Join(theme, "layouts", "_default", "baseof.vesk"),
  };
  for (const std::string& c : candidates) {
    auto [exists, err] = helpers::Exists(c, os);
    if (!err && exists) return c;
  }
  return "";
}

}  // namespace

std::string HTMLTemplateSet::GenerateTemplateNameFrom(std::string_view base,
                                                      std::string_view p) const {
  auto [rel, err] = path::Rel(base, p);
  (void)err;  // the walk only passes paths below base
  return rel;
}

void HTMLTemplateSet::LoadTemplates(std::string_view abs_path) { loadTemplates(abs_path, ""); }

void HTMLTemplateSet::LoadTemplatesWithPrefix(std::string_view abs_path, std::string_view prefix) {
  loadTemplates(abs_path, prefix);
}

void HTMLTemplateSet::loadTemplates(std::string_view abs_path, std::string_view prefix) {
  std::string root(abs_path);
  struct stat st;
  if (lstat(root.c_str(), &st) != 0) return;  // no layouts folder: nothing to load
  // Depth first: each folder before its entries, the entries of a folder in
  // byte order, a sub-folder's entries before the next entry of its folder.
  struct Frame {
    std::string dir;
    std::vector<std::string> names;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  auto enter = [&stack](std::string dir) {
    auto [names, err] = ReadNames(dir);
    if (err) {
      notewarden::ERROR.Printf("Cannot read layouts folder '%s', error was: %s", dir, err);
      return;
    }
    stack.push_back(Frame{std::move(dir), std::move(names), 0});
  };
  enter(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.names.size()) {
      stack.pop_back();
      continue;
    }
    std::string p = path::Join(f.dir, f.names[f.next++]);
    if (lstat(p.c_str(), &st) != 0) {
      notewarden::ERROR.Printf("Cannot stat '%s', error was: %s", p,
                               Error::FromErrno(errno, "lstat", p));
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      char resolved[PATH_MAX];
      if (realpath(p.c_str(), resolved) == nullptr) {
        notewarden::ERROR.Printf("Cannot read symbolic link '%s', error was: %s", p,
                                 Error::FromErrno(errno, "lstat", p));
        continue;
      }
      struct stat target;
      if (stat(resolved, &target) != 0) {
        notewarden::ERROR.Printf("Cannot stat '%s', error was: %s", std::string(resolved),
                                 Error::FromErrno(errno, "stat", resolved));
        continue;
      }
      if (!S_ISREG(target.st_mode)) {
        notewarden::ERROR.Printf("Symbolic links for directories not supported, skipping '%s'", p);
      } else {
        notewarden::ERROR.Printf("Symbolic links for files not supported, skipping '%s'", p);
      }
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      enter(std::move(p));  // f may dangle from here on
      continue;
    }
    loadFile(root, prefix, p, S_ISREG(st.st_mode));
  }
}

void HTMLTemplateSet::loadFile(std::string_view abs_path, std::string_view prefix,
                               const std::string& p, bool regular) {
  std::string base_name = path::Base(p);
  if (base_name[0] == '.' || EndsWith(p, "~") || EndsWith(p, "baseof.vesk")) return;
  if (!regular) {
    // Opening a pipe would wait for a writer; a socket cannot be read.
    notewarden::ERROR.Printf("Not a regular file, skipping layout '%s'", p);
    return;
  }

  std::string name = GenerateTemplateNameFrom(abs_path, p);
  if (!prefix.empty()) {
    size_t b = prefix.find_first_not_of('/');
    size_t e = prefix.find_last_not_of('/');
    std::string trimmed =
        b == std::string_view::npos ? "" : std::string(prefix.substr(b, e - b + 1));
    name = trimmed + "/" + name;
  }

  std::string base_template;
  if (path::Ext(p) == ".vesk" && !EndsWith(path::Dir(p), "partials")) {
    auto [has_marker, err] = helpers::FileContains(p, veskTemplateInnerMarker, *vornfs::OsFs());
    if (err) {
      Record(name, Error("Cannot read layout " + p + ": " + err.message()));
      return;
    }
    if (has_marker) base_template = VeskBase(abs_path, p);
  }

  size_t before;
  {
    std::lock_guard lock(mu_);
    before = errors_.size();
  }
  Error err = AddTemplateFile(name, base_template, p);
  if (!err) return;
  std::lock_guard lock(mu_);
  if (errors_.size() == before) errors_.push_back(templateErr{name, err});
}

Error HTMLTemplateSet::AddTemplateFile(std::string_view name, std::string_view base_template_path,
                                       std::string_view p) {
  std::string ext = path::Ext(p);
  if (ext == ".zyrn") {
    std::string tname(name.substr(0, name.size() - std::min(name.size(), ext.size())));
    tname += ".html";
    auto [content, rerr] = ReadFile(p);
    if (rerr) return rerr;
    auto [text, cerr] = indent::CompileZyrn(content, p);
    if (cerr) return cerr;
    Error perr = New(tname).Parse(text);
    if (perr) return Error(std::string(p) + ": " + perr.message());
    return Error();
  }
  if (ext == ".vesk") {
    auto [inner, rerr] = ReadFile(p);
    if (rerr) return rerr;
    std::string base;
    if (!base_template_path.empty()) {
      auto [b, berr] = ReadFile(base_template_path);
      if (berr) return berr;
      base = std::move(b);
    }
    return AddVeskTemplate(name, base_template_path, p, base, inner);
  }
  auto [content, rerr] = ReadFile(p);
  if (rerr) return rerr;
  return addTemplate(name, content, p);
}

}  // namespace vorn::tpl
