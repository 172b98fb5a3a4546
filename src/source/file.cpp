/*
 * Builds File records from paths and publishes their members to templates. The constructors form a
 * chain: NewFileFromAbs makes the path relative, NewFileWithContents attaches the reader, and
 * NewFile derives the other fields from the path.
 */
#include "source/file.h"

#include "helpers/digest.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "platform/path/path.h"
#include "platform/value/record.h"

namespace vorn::source {

std::string File::BaseFileName() const { return helpers::Filename(logical_name_); }

// Draws on the same reader as String, so whichever of the two runs first uses the contents up for
// the other.
std::string File::Bytes() { return helpers::ReaderToBytes(contents_.get()); }

std::string File::String() { return helpers::ReaderToString(contents_.get()); }

namespace {

// What templates see of the contents reader: an opaque record.
class ContentsHandle : public Object {
 public:
  static const Type* RecordType() {
    static const Type* t = RecordBuilder<ContentsHandle>("source.Contents").Build();
    return t;
  }
};

}  // namespace

const Type* File::RecordType() {
  static const Type* t =
      RecordBuilder<File>("source.File")
          .FieldFn("Contents", types::Any(),
                   [](const File& f) {
                     // Tells a template whether there are contents without touching the reader, so
                     // testing the field consumes nothing. Each read makes a new handle.
                     return f.Contents() ? RecordPtr(MakeRef<ContentsHandle>()) : Value();
                   })
          .Method("BaseFileName", &File::BaseFileName)
          .Method("Bytes", &File::Bytes)
          .Method("Dir", +[](const File& f) { return f.Dir(); })
          .Method("Ext", +[](const File& f) { return f.Ext(); })
          .Method("Extension", +[](const File& f) { return f.Extension(); })
          .Method("LogicalName", +[](const File& f) { return f.LogicalName(); })
          .Method("Path", +[](const File& f) { return f.Path(); })
          .Method("Section", +[](const File& f) { return f.Section(); })
          .Method("String", &File::String)
          .Method("UniqueID", +[](const File& f) { return f.UniqueID(); })
          .Build();
  return t;
}

FilePtr NewFile(std::string_view relpath) {
  auto f = MakeRef<File>();
  f->relpath_ = std::string(relpath);
  auto [dir, name] = path::Split(relpath);
  f->dir_ = dir;
  f->logical_name_ = name;
  size_t dot = name.rfind('.');
  // Only the last dot counts: "post/a.tar.gz" gives the folder "post/" and the extension "gz". A
  // name ending in a dot gets an empty extension.
  if (dot != std::string::npos) f->ext_ = name.substr(dot + 1);
  // Needs dir_ to be set already. A later SetDir does not recompute the section.
  f->section_ = helpers::GuessSection(f->dir_);
  f->unique_id_ = helpers::Md5String(f->logical_name_);
  return f;
}

FilePtr NewFileWithContents(std::string_view relpath, std::shared_ptr<helpers::Reader> r) {
  FilePtr f = NewFile(relpath);
  f->contents_ = std::move(r);
  return f;
}

Result<FilePtr> NewFileFromAbs(std::string_view base, std::string_view fullpath,
                               std::shared_ptr<helpers::Reader> r) {
  // The helper takes the full path first and the base second, the reverse of this function's
  // order.
  auto [name, err] = helpers::GetRelativePath(fullpath, base);
  if (err) return {nullptr, err};
  return {NewFileWithContents(name, std::move(r)), Error()};
}

}  // namespace vorn::source
