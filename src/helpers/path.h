// Path helpers: how titles and names become path segments, where the site's
// folders are (working, static, theme), relative, dotted and pretty forms of
// paths, the section and pager paths derived from a path, and writing files.
//
// Settings are read through the registry at each call (WorkingDir,
// StaticDir, theme, DisablePathToLower, RemovePathAccents, paginatePath,
// UglyURLs). The existence tests and writers go through the file system the
// caller passes; the theme-folder test and the temporary folder's base use
// the operating system directly. Nothing here keeps state: every function
// may be called from any thread. Errors come back as Result/Error values;
// only WriteToDisk ends the process, when it cannot make a folder.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/reader.h"
#include "pelago/fs.h"
#include "platform/error/error.h"

namespace vorn::helpers {

// A path flavour: the lexical path operations with one separator. Both
// flavours use "/" on the systems Vorn runs on; the file-path flavour is the
// operating system's, the URL-path flavour is "/" always.
class PathBridge {
 public:
  virtual ~PathBridge() = default;
  virtual std::string Base(std::string_view p) const = 0;
  virtual std::string Clean(std::string_view p) const = 0;
  virtual std::string Dir(std::string_view p) const = 0;
  virtual std::string Ext(std::string_view p) const = 0;
  virtual std::string Join(const std::vector<std::string_view>& elems) const = 0;
  virtual std::string Separator() const = 0;

  template <class... S>
  std::string JoinOf(const S&... elems) const {
    return Join(std::vector<std::string_view>{std::string_view(elems)...});
  }
};

const PathBridge& filepathBridge();  // file paths
const PathBridge& pathBridge();      // URL paths

// ---- Path segments ----------------------------------------------------------

// Trimmed of white space, blanks to "-", then UnicodeSanitize. Case kept.
std::string MakePath(std::string_view s);
// MakePath, lower-cased unless DisablePathToLower.
std::string MakePathSanitized(std::string_view s);
// Trimmed, every "-" a blank.
std::string MakeTitle(std::string_view name);
// Keeps letters, decimal digits, marks and . / \ _ - #; drops the rest. With
// RemovePathAccents, accents are removed as well.
std::string UnicodeSanitize(std::string_view s);
// The character is a non-spacing mark (Mn).
bool isMn(char32_t r);

// ---- File names -------------------------------------------------------------

// The file name without folder and extension ("/a/b/c.md" -> "c").
std::string Filename(std::string_view in);
// The file name without extension, and the extension with its dot.
std::pair<std::string, std::string> fileAndExt(std::string_view in, const PathBridge& b);
std::string extractFilename(std::string_view in, std::string_view ext, std::string_view base,
                            std::string_view sep);
// The file name with the new extension, folder dropped ("/a/c.md", "html"
// -> "c.html").
std::string ReplaceExtension(std::string_view path, std::string_view new_ext);

// ---- Tests through a file system --------------------------------------------

// "Does not exist" is false without error.
Result<bool> Exists(std::string_view path, pelago::Fs& fs);
Result<bool> IsDir(std::string_view path, pelago::Fs& fs);
// True for an existing folder; false without error when missing or a file.
Result<bool> DirExists(std::string_view path, pelago::Fs& fs);
// A folder without entries or a file of size 0; "%q path does not exist".
Result<bool> IsEmpty(std::string_view path, pelago::Fs& fs);
// Whether the file holds the bytes (ReaderContains).
Result<bool> FileContains(std::string_view path, std::string_view sub, pelago::Fs& fs);

// ---- Folders ----------------------------------------------------------------

// A rooted path cleaned; any other joined to WorkingDir and cleaned.
std::string AbsPathify(std::string_view in);
// AbsPathify of StaticDir.
std::string GetStaticDirPath();
// AbsPathify of "themes/<theme>", or empty without a theme.
std::string GetThemeDir();
// The theme's "static" and "data" folders: empty and no error without a
// theme; empty and "Unable to find %s directory for theme %s in %s" when the
// folder does not exist.
Result<std::string> GetThemeStaticDirPath();
Result<std::string> GetThemeDataDirPath();
Result<std::string> getThemeDirPath(std::string_view name);
// The theme's static folder, or empty (no theme, or none there).
std::string GetThemesDirPath();

// ---- Relative paths ---------------------------------------------------------

// The path without the first folder of the list that is a text prefix of
// it; else the path and "Can't extract relative path, unknown prefix".
Result<std::string> MakePathRelative(std::string_view in, const std::vector<std::string>& possible);
// MakePathRelative against the site's and then the theme's static folder.
Result<std::string> MakeStaticPathRelative(std::string_view in);
// The path relative to base; a trailing separator is kept. A rooted path
// with an empty base: "source: missing base directory".
Result<std::string> GetRelativePath(std::string_view path, std::string_view base);
// "./" or a run of "../" from a page's output folder back to the root.
std::string GetDottedRelativePath(std::string_view in);

// ---- Derived paths ----------------------------------------------------------

// The section of a path ("sect/file.md", "/sect/file.md" and
// "content/sect/file.md" give "sect"), or empty.
std::string GuessSection(std::string_view in);
// "/<base>/<paginatePath>/<n>" (".html" added with UglyURLs); not cleaned.
std::string PaginateAliasPath(std::string_view base, int64_t page);
// The pretty form, file-path flavour: "/a/b.html" -> "/a/b/index.html".
std::string PrettifyPath(std::string_view in);
std::string prettifyPath(std::string_view in, const PathBridge& b);
// The first non-empty element of each path; a path without one is kept.
std::vector<std::string> ExtractRootPaths(const std::vector<std::string>& paths);

// ---- Writing ----------------------------------------------------------------

// Makes the folders (0777), then creates or replaces the file and copies
// the reader into it. A folder that cannot be made ends the process with
// status 1 after one FATAL line; creation and copy errors are returned.
Error WriteToDisk(std::string_view in_path, Reader& r, pelago::Fs& fs);
// As WriteToDisk, but never replaces a file ("%v already exists") and
// returns every failure instead of ending the process.
Error SafeWriteToDisk(std::string_view in_path, Reader& r, pelago::Fs& fs);

// The system's temporary folder ($TMPDIR, else /tmp) ending with "/", or,
// with a sub-path, that folder plus MakePath(sub) and "/", made (0777)
// through fs when missing. When it cannot be made, the error says so and the
// path returned is the temporary folder itself, so it is always a usable
// folder path ending with "/".
Result<std::string> GetTempDir(std::string_view sub, pelago::Fs& fs);

}  // namespace vorn::helpers
