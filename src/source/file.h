// Source: every file the site is built from enters here.
//
// A File is one source file: its path relative to the walked folder, its
// folder, name, extension, section and identifier, and a reader over its
// contents (a LazyFileReader for files found by a walk, which opens the file
// only when first read). A Filesystem walks its base folder once, skipping
// hidden, editor-backup, ignored and avoided entries and symbolic links, and
// lists the Files found; the site reads it through the Input interface.
//
// Nothing here is locked: a Filesystem is listed by one task (its list is
// only read afterwards), and each File and its reader are used by one task
// at a time. Problems met during the walk are logged (ERROR) and the walk
// goes on; the record constructors return their errors.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "helpers/reader.h"
#include "platform/error/error.h"
#include "platform/value/object.h"
#include "platform/value/type.h"

namespace vorn::source {

// Shared by reference (a page, the site's file list and the templates that
// read it hold one record); its member table gives templates the methods
// below by name and the contents reader as the field Contents.
class File : public Object {
 public:
  // The file name without its extension.
  std::string BaseFileName() const;
  // The contents read whole (reading consumes them: a second call after the
  // first read the reader to its end gives nothing).
  std::string Bytes();
  // The folder part of Path, ending with "/", empty at the top.
  const std::string& Dir() const { return dir_; }
  // The extension without its dot, empty when there is none.
  const std::string& Ext() const { return ext_; }
  const std::string& Extension() const { return ext_; }
  // The file name with its extension.
  const std::string& LogicalName() const { return logical_name_; }
  // The path relative to the source folder, as given.
  const std::string& Path() const { return relpath_; }
  const std::string& Section() const { return section_; }
  void SetDir(std::string dir) { dir_ = std::move(dir); }
  std::string String();
  // The MD5 of the logical name: files of one name share it.
  const std::string& UniqueID() const { return unique_id_; }

  // The contents, or null for a record made from a path alone.
  helpers::Reader* Contents() const { return contents_.get(); }
  const std::shared_ptr<helpers::Reader>& SharedContents() const { return contents_; }

  // The record type "source.File" with the members templates reach.
  static const Type* RecordType();

 private:
  friend Ref<File> NewFile(std::string_view relpath);
  friend Ref<File> NewFileWithContents(std::string_view relpath,
                                       std::shared_ptr<helpers::Reader> r);

  std::string relpath_;
  std::string logical_name_;
  std::shared_ptr<helpers::Reader> contents_;
  std::string section_;
  std::string dir_;
  std::string ext_;
  std::string unique_id_;
};

using FilePtr = Ref<File>;

// A record without contents.
FilePtr NewFile(std::string_view relpath);
// A record with the reader as its contents.
FilePtr NewFileWithContents(std::string_view relpath, std::shared_ptr<helpers::Reader> r);
// The full path made relative to the base folder first; its error ("source:
// missing base directory", or the relative-path failure) without a record.
Result<FilePtr> NewFileFromAbs(std::string_view base, std::string_view fullpath,
                               std::shared_ptr<helpers::Reader> r);

}  // namespace vorn::source
