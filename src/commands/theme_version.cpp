// The check of the theme's minimum program version (theme.toml).
#include <string>

#include "commands/config_startup.h"
#include "helpers/general.h"
#include "helpers/path.h"
#include "parser/parser.h"
#include "platform/format/strconv.h"
#include "platform/path/path.h"
#include "vornfs/vornfs.h"

namespace vorn::commands {

namespace {

// The program's version as a number, for the comparison with a theme's
// min_version.
constexpr double kVersionNumber = 0.15;

// The whole file through the source file system. Only a regular file is
// opened: a FIFO planted at the name would hold the open for ever, and a
// link to a device would be read without end.
Result<std::string> ReadAll(pelago::Fs& fs, const std::string& name) {
  auto [info, stat_err] = fs.Stat(name);
  if (stat_err) return {"", stat_err};
  if ((info.Mode() & pelago::kModeType) != 0) {
    return {"", Error("open " + name + ": not a regular file", ErrorCode::kInvalid)};
  }
  auto [file, err] = fs.Open(name);
  if (err) return {"", err};
  std::string data;
  char buf[16 * 1024];
  for (;;) {
    auto [n, read_err] = file->Read(std::span<char>(buf, sizeof buf));
    data.append(buf, n);
    if (read_err) {
      file->Close();
      if (read_err.Is(ErrorCode::kEof)) break;
      return {"", read_err};
    }
    if (n == 0) break;
  }
  file->Close();
  return {std::move(data), Error()};
}

}  // namespace

std::pair<bool, std::string> isThemeVsVornVersionMismatch() {
  if (!helpers::ThemeSet()) return {false, ""};
  auto fs = vornfs::SourceFs();
  const std::string file = path::Join(helpers::GetThemeDir(), "theme.toml");
  auto [exists, exists_err] = helpers::Exists(file, *fs);
  if (exists_err || !exists) return {false, ""};
  auto [content, read_err] = ReadAll(*fs, file);
  if (read_err) return {false, ""};
  // The descriptor is read like TOML front matter ("+++" lines allowed).
  auto [meta, parse_err] = parser::HandleTOMLMetaData(content);
  if (parse_err) return {false, ""};

  // Only a floating-point number counts, compared as a number: an integer
  // or a text says nothing about the version (a float cannot tell whether
  // 0.2 means two or twenty, so the numeric order is the rule).
  const Value v = meta.Get("min_version");
  if (v.type() == types::Float64()) {
    if (!(v.AsFloat() > kVersionNumber)) return {false, ""};
    return {true, FormatFloat(v.AsFloat(), 'g', -1, 64)};
  }
  if (v.type() == types::Float32()) {
    const float f = static_cast<float>(v.AsFloat());
    if (!(f > static_cast<float>(kVersionNumber))) return {false, ""};
    return {true, FormatFloat(f, 'g', -1, 32)};
  }
  return {false, ""};
}

}  // namespace vorn::commands
