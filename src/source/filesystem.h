// The source folder: walks its base folder once and lists the files found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "helpers/reader.h"
#include "platform/error/error.h"
#include "source/file.h"

namespace vorn::source {

// What the site reads a source folder through.
class Input {
 public:
  virtual ~Input() = default;
  virtual std::vector<FilePtr> Files() = 0;
};

class Filesystem final : public Input {
 public:
  Filesystem() = default;
  Filesystem(std::string base, std::vector<std::string> avoid_paths = {})
      : Base(std::move(base)), AvoidPaths(std::move(avoid_paths)) {}

  // The files of the folder in walk order, walking it first while the list
  // is empty (so a folder without files is walked again on every call).
  std::vector<FilePtr> Files() override;
  // The files whose extension equals one of exts (a leading "." of an
  // extension ignored), once per matching extension, in file order; all
  // files without exts.
  std::vector<FilePtr> FilesByExts(const std::vector<std::string>& exts);

  // Makes the record of a file below Base and appends it.
  Error add(std::string_view fullpath, std::shared_ptr<helpers::Reader> r);
  // A folder path equal to one of AvoidPaths.
  bool avoid(std::string_view path) const;
  // Walks Base depth first, each folder's entries in byte order of their
  // names: folders that are avoided or skipped are not entered, skipped
  // files and symbolic links are passed over, and every other file gets a
  // lazy reader and a record. An entry or a file that cannot be read is
  // reported at ERROR and passed over; the walk goes on.
  void captureFiles();
  Result<std::string> getRelativePath(std::string_view path) const;

  // The folder to walk, absolute.
  std::string Base;
  // Folders that are skipped when their path equals one of these exactly.
  std::vector<std::string> AvoidPaths;

 private:
  void walk(const std::string& path);
  // Handles one entry; false to leave a folder out.
  bool visit(const std::string& path, bool is_dir, bool is_link);

  std::vector<FilePtr> files_;
};

// The skip rule of the walk, for files and folders: a last element that
// begins with "." or "#" or ends with "~", or a full path that one of the
// IgnoreFiles patterns matches. A pattern that does not compile is reported
// once ("Invalid regexp '%s' in ignoreFiles: %s") and ends the test.
bool isNonProcessablePath(std::string_view path);

}  // namespace vorn::source
