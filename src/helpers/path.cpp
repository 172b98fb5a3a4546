/*
 * Turns titles into path segments, locates the site's folders, derives section, pager and pretty
 * paths, and tests and writes files. Most functions are pure text work on top of the platform path
 * functions, reached directly or through a PathBridge. Folder lookups build on each other:
 * AbsPathify puts a name under WorkingDir, the theme functions add the theme's folder, and
 * MakeStaticPathRelative strips the results off a path again. Both writers make the parent
 * folders, open the file in their own way and share CopyAndClose for the rest.
 */
#include "helpers/path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "helpers/general.h"
#include "helpers/internal.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/strconv.h"
#include "platform/path/path.h"
#include "platform/unicode/unicode.h"

namespace vorn::helpers {

namespace {

// Forwards to the platform's slash-separated path functions. It has no fields, so one constant
// instance can serve all callers.
class SlashBridge final : public PathBridge {
 public:
  std::string Base(std::string_view p) const override { return path::Base(p); }
  std::string Clean(std::string_view p) const override { return path::Clean(p); }
  std::string Dir(std::string_view p) const override { return path::Dir(p); }
  std::string Ext(std::string_view p) const override { return path::Ext(p); }
  std::string Join(const std::vector<std::string_view>& elems) const override {
    return path::Join(elems);
  }
  std::string Separator() const override { return "/"; }
};

bool HasSuffix(std::string_view s, std::string_view suffix) {
  // The size test must come first: the subtraction is unsigned and would wrap for a suffix longer
  // than s.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool HasPrefix(std::string_view s, std::string_view prefix) {
  // substr stops at the end of s, so a prefix longer than s compares unequal. An empty prefix
  // matches every text.
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

const PathBridge& filepathBridge() {
  // Initialised at the first call, which the language makes thread-safe for a local static.
  static const SlashBridge bridge;
  return bridge;
}

const PathBridge& pathBridge() {
  static const SlashBridge bridge;
  return bridge;
}

bool ThemeSet() { return !ombri::GetString("theme").empty(); }

// ---- Path segments ----------------------------------------------------------

std::string MakePath(std::string_view s) {
  // Trimming comes before the replacement, or blanks at the ends would become dashes. "  Hello
  // World! " goes through "Hello World!" and "Hello-World!" to "Hello-World".
  std::string dashed(TrimSpace(s));
  for (char& c : dashed) {
    // Only the plain blank becomes a dash. Other white space inside the text is dropped by
    // UnicodeSanitize, so "tab\there" gives "tabhere". Going byte by byte is fine in UTF-8, where
    // no byte of a longer character equals a blank.
    if (c == ' ') c = '-';
  }
  return UnicodeSanitize(dashed);
}

std::string MakePathSanitized(std::string_view s) {
  if (ombri::GetBool("DisablePathToLower")) return MakePath(s);
  // Accents, if they are to go, are already removed by MakePath; lowering works on the finished
  // segment.
  return unicode::ToLower(MakePath(s));
}

std::string MakeTitle(std::string_view name) {
  std::string title(TrimSpace(name));
  for (char& c : title) {
    if (c == '-') c = ' ';
  }
  return title;
}

std::string UnicodeSanitize(std::string_view s) {
  std::string target;
  // Characters are only dropped at this stage, so the input's size is enough.
  target.reserve(s.size());
  unicode::ForEachRune(s, [&](char32_t r, size_t at, int width) {
    bool keep = r == '.' || r == '/' || r == '\\' || r == '_' || r == '-' || r == '#';
    // An invalid byte decodes as U+FFFD, a symbol, and is dropped with it.
    if (!keep && !(r == unicode::kRuneError && width == 1)) {
      keep = unicode::IsLetter(r) || unicode::IsDigit(r) || unicode::IsMark(r);
    }
    // Copies the original bytes instead of encoding the character again, so what is kept stays
    // byte for byte the same.
    if (keep) target.append(s.substr(at, static_cast<size_t>(width)));
  });
  // Runs after the filter, which lets combining marks through; with the setting off, "e" followed
  // by U+0301 therefore keeps its mark.
  if (ombri::GetBool("RemovePathAccents")) return unicode::RemoveAccents(target);
  return target;
}

bool isMn(char32_t r) { return unicode::IsNonspacingMark(r); }

// ---- File names -------------------------------------------------------------

std::string Filename(std::string_view in) { return fileAndExt(in, filepathBridge()).first; }

std::pair<std::string, std::string> fileAndExt(std::string_view in, const PathBridge& b) {
  std::string ext = b.Ext(in);
  std::string base = b.Base(in);
  // The extension is that of the last element only: "/a/b.tar.gz" has base "b.tar.gz" and
  // extension ".gz", giving the pair "b.tar" and ".gz".
  return {extractFilename(in, ext, base, b.Separator()), ext};
}

std::string extractFilename(std::string_view in, std::string_view ext, std::string_view base,
                            std::string_view sep) {
  // A path that ends with the separator names a folder: no file name.
  if (in.empty() || HasSuffix(in, sep) || base.empty() || base == "." || base == ".." ||
      base == sep) {
    return "";
  }
  if (ext.empty()) return std::string(base);
  // Cuts at the last dot, so "b.tar.gz" leaves "b.tar" and ".hidden", being all extension, leaves
  // an empty name.
  size_t dot = base.rfind('.');
  return std::string(base.substr(0, dot == std::string_view::npos ? base.size() : dot));
}

std::string ReplaceExtension(std::string_view path, std::string_view new_ext) {
  // The dot is added here, so new_ext comes without one. A path that names no file, such as
  // "/a/b/", gives just ".html" for "html".
  return Filename(path) + "." + std::string(new_ext);
}

// ---- Tests through a file system --------------------------------------------

Result<bool> Exists(std::string_view path, pelago::Fs& fs) {
  auto [info, err] = fs.Stat(path);
  if (!err) return {true, Error()};
  // Only a missing path is a plain "no"; other failures are passed on, so that callers can tell
  // "not there" from "could not find out".
  if (err.IsNotExist()) return {false, Error()};
  return {false, err};
}

Result<bool> IsDir(std::string_view path, pelago::Fs& fs) {
  auto [info, err] = fs.Stat(path);
  // Unlike DirExists, a missing path is an error here.
  if (err) return {false, err};
  return {info.IsDir(), Error()};
}

Result<bool> DirExists(std::string_view path, pelago::Fs& fs) {
  auto [info, err] = fs.Stat(path);
  if (!err) return {info.IsDir(), Error()};
  if (err.IsNotExist()) return {false, Error()};
  return {false, err};
}

Result<bool> IsEmpty(std::string_view path, pelago::Fs& fs) {
  auto [exists, exists_err] = Exists(path, fs);
  if (!exists || exists_err) return {false, Error(Quote(path) + " path does not exist")};
  auto [info, err] = fs.Stat(path);
  if (err) return {false, err};
  // For a plain file the size decides; only folders are opened and listed.
  if (!info.IsDir()) return {info.Size() == 0, Error()};
  auto [dir, open_err] = fs.Open(path);
  if (open_err) return {false, open_err};
  auto [names, list_err] = dir->Readdirnames(-1);
  // Closed before the listing error is looked at, so the folder is released on both ways out.
  dir->Close();
  if (list_err) return {false, list_err};
  return {names.empty(), Error()};
}

Result<bool> FileContains(std::string_view path, std::string_view sub, pelago::Fs& fs) {
  auto [f, err] = fs.Open(path);
  if (err) return {false, err};
  // Adapts the open file to the Reader interface that ReaderContains takes.
  ReaderRef<pelago::File> reader(*f);
  bool found = ReaderContains(&reader, sub);
  f->Close();
  return {found, Error()};
}

// ---- Folders ----------------------------------------------------------------

std::string AbsPathify(std::string_view in) {
  if (path::IsAbs(in)) return path::Clean(in);
  std::string working = ombri::GetString("WorkingDir");
  // With an empty WorkingDir a relative path stays relative: "content" gives "content". Cleaning
  // comes after joining, so "../up" under "/site" gives "/up".
  return path::Clean(path::Join(working, in));
}

std::string GetStaticDirPath() { return AbsPathify(ombri::GetString("StaticDir")); }

std::string GetThemeDir() {
  // Without this test an empty theme name would give the "themes" folder itself.
  if (!ThemeSet()) return "";
  return AbsPathify(path::Join("themes", ombri::GetString("theme")));
}

Result<std::string> getThemeDirPath(std::string_view name) {
  if (!ThemeSet()) return {"", Error()};
  std::string theme_dir = path::Join(GetThemeDir(), name);
  struct stat st;
  // Asks the operating system directly, not a pelago file system, so the folder must really be on
  // disk. Only ENOENT counts as missing; after another failure the path is returned as usual.
  if (::stat(theme_dir.c_str(), &st) != 0 && errno == ENOENT) {
    return {"", Error("Unable to find " + std::string(name) + " directory for theme " +
                      ombri::GetString("theme") + " in " + theme_dir)};
  }
  return {theme_dir, Error()};
}

Result<std::string> GetThemeStaticDirPath() { return getThemeDirPath("static"); }

Result<std::string> GetThemeDataDirPath() { return getThemeDirPath("data"); }

// The error can be dropped because the path is empty whenever there is one.
std::string GetThemesDirPath() { return GetThemeStaticDirPath().first; }

// ---- Relative paths ---------------------------------------------------------

Result<std::string> MakePathRelative(std::string_view in,
                                     const std::vector<std::string>& possible) {
  for (const std::string& p : possible) {
    // The first match wins and the rest of the list is not looked at. An empty entry matches any
    // path and returns it whole without an error, so entries after it are never reached.
    if (HasPrefix(in, p)) return {std::string(in.substr(p.size())), Error()};
  }
  return {std::string(in), Error("Can't extract relative path, unknown prefix")};
}

Result<std::string> MakeStaticPathRelative(std::string_view in) {
  // The order matters: without a theme the second entry is empty. "/elsewhere/a.css" then comes
  // back unchanged and without an error, while a path in the static folder is still shortened by
  // the first entry.
  return MakePathRelative(in, {GetStaticDirPath(), GetThemesDirPath()});
}

Result<std::string> GetRelativePath(std::string_view path, std::string_view base) {
  // Only a rooted path needs a base; "a/b" with an empty base gives "a/b".
  if (path::IsAbs(path) && base.empty()) {
    return {"", Error("source: missing base directory")};
  }
  auto [name, err] = path::Rel(path::Clean(base), path::Clean(path));
  if (err) return {"", err};
  // Cleaning removed the trailing slash, so it is put back: "/a/b/" against "/a" gives "b" and
  // then "b/".
  if (HasSuffix(path, "/") && !HasSuffix(name, "/")) name += "/";
  return {name, Error()};
}

std::string GetDottedRelativePath(std::string_view in) {
  std::string p = path::Clean(in);
  if (p == ".") return "./";
  // A last element that does not look like a file is taken as a page's folder and gets a slash, so
  // that Split counts it as a level. "/blog/post" becomes "/blog/post/", but "/blog/post.html"
  // stays.
  if (!IsFilePath(p) && !HasSuffix(p, "/")) p += "/";
  if (!HasPrefix(p, "/")) p = "/" + p;
  std::string dir = path::Split(p).first;
  size_t count = 0;
  for (char c : dir) count += c == '/';
  if (count == 0 || dir == "/") return "./";
  std::string dotted;
  // Starts at 1 because the leading slash is no level. "/blog/post/" has three slashes and gives
  // "../../"; "/blog/post.html" has the folder "/blog/" with two and gives "../".
  for (size_t i = 1; i < count; ++i) dotted += "../";
  return dotted;
}

// ---- Derived paths ----------------------------------------------------------

std::string GuessSection(std::string_view in) {
  // Pieces between slashes, empty ones included: "/sect/file.md" gives "", "sect" and "file.md".
  // They are views into the argument and are copied only for the result.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = in.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(in.substr(start));
      break;
    }
    parts.push_back(in.substr(start, slash - start));
    start = slash + 1;
  }
  size_t first = 0;
  if (parts.size() < 2) return "";
  // An empty first piece means a leading slash. The section is then the second piece, and a third
  // is needed for the file: "/file.md" has only two and no section.
  if (parts[0].empty()) {
    if (parts.size() < 3) return "";
    first = 1;
  }
  // A leading "content" is the content folder, not a section. "content/sect/file.md" has three
  // pieces and gives "sect"; "content/file.md" has two and gives nothing.
  if (parts[first] == "content") {
    if (parts.size() - first > 2) return std::string(parts[first + 1]);
    return "";
  }
  return std::string(parts[first]);
}

std::string PaginateAliasPath(std::string_view base, int64_t page) {
  std::string paginate_path = ombri::GetString("paginatePath");
  std::string p;
  if (!base.empty()) {
    // The slash is put in front whatever base looks like, so "/tags" gives "//tags/page/2".
    p = "/" + std::string(base) + "/" + paginate_path + "/" + std::to_string(page);
  } else {
    p = "/" + paginate_path + "/" + std::to_string(page);
  }
  p = path::FromSlash(p);
  if (ombri::GetBool("UglyURLs")) p += ".html";
  return p;
}

std::string PrettifyPath(std::string_view in) { return prettifyPath(in, filepathBridge()); }

std::string prettifyPath(std::string_view in, const PathBridge& b) {
  if (b.Ext(in).empty()) {
    // An empty path, "/" and also a single character such as "a" give the root.
    if (in.size() < 2) return b.Separator();
    return b.JoinOf(b.Clean(in), "index.html");
  }
  auto [name, ext] = fileAndExt(in, b);
  if (name == "index") return b.Clean(in);  // already pretty
  // The name becomes a folder and the extension moves to the index file: "/feed.xml" gives
  // "/feed/index.xml".
  return b.JoinOf(b.Dir(in), name, "index" + ext);
}

std::vector<std::string> ExtractRootPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> roots;
  roots.reserve(paths.size());
  for (const std::string& p : paths) {
    std::string slashed = path::ToSlash(p);
    // Stands as the result when the loop finds no element, as for "" and "/". There is one result
    // for each input, in the same order.
    std::string root = slashed;
    size_t start = 0;
    while (start <= slashed.size()) {
      size_t slash = slashed.find('/', start);
      if (slash == std::string::npos) slash = slashed.size();
      // An empty piece comes from a leading or doubled slash and is skipped: "//x/y" passes two of
      // them and gives "x".
      if (slash > start) {
        root = slashed.substr(start, slash - start);
        break;
      }
      start = slash + 1;
    }
    roots.push_back(root);
  }
  return roots;
}

// ---- Writing ----------------------------------------------------------------

namespace {

// Copies r into the open file and closes it; the first error of the two.
Error CopyAndClose(pelago::File& file, Reader& r) {
  WriterRef<pelago::File> out(file);
  auto [n, copy_err] = Copy(out, r);
  (void)n;
  // Closes after a failed copy too, so the file is released either way.
  Error close_err = file.Close();
  // A failed close can mean lost bytes; it counts when the copy went well.
  return copy_err ? copy_err : close_err;
}

}  // namespace

Error WriteToDisk(std::string_view in_path, Reader& r, pelago::Fs& fs) {
  std::string dir = path::FromSlash(path::Split(in_path).first);
  // A bare file name has no folder part, and there is nothing to make.
  if (!dir.empty()) {
    Error err = fs.MkdirAll(dir, 0777);
    if (err && !err.IsExist()) notewarden::FATAL.Fatalln(err);
  }
  auto [file, err] = fs.Create(in_path);
  if (err) return err;
  return CopyAndClose(*file, r);
}

Error SafeWriteToDisk(std::string_view in_path, Reader& r, pelago::Fs& fs) {
  std::string dir = path::FromSlash(path::Split(in_path).first);
  if (!dir.empty()) {
    Error err = fs.MkdirAll(dir, 0777);
    if (err && !err.IsExist()) return err;
  }
  auto [exists, exists_err] = Exists(in_path, fs);
  if (exists_err) return exists_err;
  // Carries kExist, so that callers can recognise the case with IsExist and need not compare
  // texts.
  Error already(std::string(in_path) + " already exists", ErrorCode::kExist);
  if (exists) return already;
  // Exclusive creation: a file that appeared since the test is not replaced.
  auto [file, err] = fs.OpenFile(in_path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  // A file that turned up after the test above gives the same error as one the test found.
  if (err) return err.IsExist() ? already : err;
  return CopyAndClose(*file, r);
}

Result<std::string> GetTempDir(std::string_view sub, pelago::Fs& fs) {
  const char* env = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as not set.
  std::string dir = env && *env ? env : "/tmp";
  if (!HasSuffix(dir, "/")) dir += "/";
  if (sub.empty()) return {dir, Error()};
  // MakePath keeps slashes, so sub may name nested folders; "My Cache" becomes "My-Cache".
  std::string p = dir + MakePath(sub);
  auto [exists, exists_err] = Exists(p, fs);
  // When the test itself fails, control goes on to MkdirAll, whose outcome then decides.
  if (exists && !exists_err) return {HasSuffix(p, "/") ? p : p + "/", Error()};
  Error err = fs.MkdirAll(p, 0777);
  if (err)
    return {dir, Error::Wrap("Unable to create the folder " + p + ": " + err.message(), err)};
  return {HasSuffix(p, "/") ? p : p + "/", Error()};
}

}  // namespace vorn::helpers
