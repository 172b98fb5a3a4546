#include "source/file.h"

#include "helpers/digest.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "platform/path/path.h"

namespace vorn::source {

std::string File::BaseFileName() const { return helpers::Filename(logical_name_); }

std::string File::Bytes() { return helpers::ReaderToBytes(contents_.get()); }

std::string File::String() { return helpers::ReaderToString(contents_.get()); }

FilePtr NewFile(std::string_view relpath) {
  auto f = std::make_shared<File>();
  f->relpath_ = std::string(relpath);
  auto [dir, name] = path::Split(relpath);
  f->dir_ = dir;
  f->logical_name_ = name;
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) f->ext_ = name.substr(dot + 1);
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
  auto [name, err] = helpers::GetRelativePath(fullpath, base);
  if (err) return {nullptr, err};
  return {NewFileWithContents(name, std::move(r)), Error()};
}

}  // namespace vorn::source
