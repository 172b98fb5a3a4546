// The data folders: every YAML, JSON and TOML file below the site's and the
// theme's data folder, merged into one nested map that templates read as
// .Site.Data. Each folder level is a key holding a map; each file is the key
// of its base name holding what the file decoded to.
#include <string>
#include <string_view>

#include "notewarden/notewarden.h"
#include "parser/parser.h"
#include "platform/format/format.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

namespace {

constexpr const char* kOverridden = "Data for key '%s' in path '%s' is overridden in subfolder";

// The map under key in current, made (empty) when the key is missing. A key
// that already holds something other than a map is replaced by the new
// folder map with a warning, so the folder's files still have a place to go.
Map folderMap(Map& current, std::string_view key, std::string_view path) {
  if (const Value* existing = current.Find(key)) {
    if (existing->kind() == Kind::kMap && !existing->IsNil()) return existing->AsMap();
    notewarden::WARN.Printf(kOverridden, key, path);
  }
  Map folder(types::MapStringAny());
  current.Set(key, Value(folder));
  return folder;
}

// Stores value under key. When the key is taken and both values are maps,
// the old map's entries are copied into the new one and win over it, with a
// warning for every key both hold. When either is not a map there is nothing
// to merge: the new value replaces the old one, with a warning for the key.
void storeValue(Map& current, std::string_view key, Value value, std::string_view path) {
  if (const Value* existing = current.Find(key)) {
    if (existing->kind() == Kind::kMap && value.kind() == Kind::kMap) {
      Map old_map = existing->AsMap();
      Map new_map = value.AsMap();
      for (const auto& [k, v] : old_map) {
        if (new_map.Find(k)) notewarden::WARN.Printf(kOverridden, k, path);
        new_map.Set(k, v);
      }
      // A nil map from a reader gets its storage on the first Set above;
      // store the handle that holds it.
      value = Value(new_map);
    } else {
      notewarden::WARN.Printf(kOverridden, key, path);
    }
  }
  current.Set(key, std::move(value));
}

// The non-empty parts of a folder path "a/b/".
std::vector<std::string_view> dirParts(std::string_view dir) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= dir.size()) {
    size_t slash = dir.find('/', start);
    if (slash == std::string_view::npos) slash = dir.size();
    if (slash > start) parts.push_back(dir.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

Error Site::loadData(const std::vector<source::Input*>& sources) {
  Data = Map(types::MapStringAny());
  // Templates read the same storage through .Site.Data.
  if (Info) Info->Data = Data;

  for (source::Input* src : sources) {
    if (!src) continue;
    for (const source::FilePtr& f : src->Files()) {
      Map current = Data;
      for (std::string_view part : dirParts(f->Dir())) {
        current = folderMap(current, part, f->Path());
      }

      auto [value, err] = readData(*f);
      if (err) {
        return Error(Sprintf("Failed to read data from %s: %s", f->Path(), err.message()));
      }
      if (value.IsAbsent()) continue;
      storeValue(current, f->BaseFileName(), std::move(value), f->Path());
    }
  }
  return Error();
}

Result<Value> readData(source::File& f) {
  const std::string& ext = f.Extension();
  if (ext == "yaml" || ext == "yml") {
    auto [m, err] = parser::HandleYAMLMetaData(f.Bytes());
    return {Value(m), err};
  }
  if (ext == "json") return parser::HandleJSONMetaData(f.Bytes());
  if (ext == "toml") {
    auto [m, err] = parser::HandleTOMLMetaData(f.Bytes());
    return {Value(m), err};
  }
  notewarden::WARN.Printf("Data not supported for extension '%s'", ext);
  return {Value(), Error()};
}

}  // namespace vorn::vornlib
