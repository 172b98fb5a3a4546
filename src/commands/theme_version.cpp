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

// The whole file through the source file system.
Result<std::string> ReadAll(pelago::Fs& fs, const std::string& name) {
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

// The numbers of a version text ("0.16" gives 0 and 16); empty when the
// text is no version.
std::vector<int64_t> VersionNumbers(std::string_view text) {
  std::vector<int64_t> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    auto [n, err] = ParseInt(part, 10, 64);
    if (err || part.empty() || part[0] == '-' || part[0] == '+') return {};
    parts.push_back(n);
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// Whether version a is newer than version b, number by number (0.9 is older
// than 0.15; a missing number counts as 0).
bool Newer(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
  for (size_t i = 0; i < a.size() || i < b.size(); i++) {
    const int64_t x = i < a.size() ? a[i] : 0;
    const int64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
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

  // The version may be written as a number or as a text; it is compared
  // with this program's version number by number.
  const Value v = meta.Get("min_version");
  std::string required;
  if (v.type() == types::Float64()) {
    required = FormatFloat(v.AsFloat(), 'g', -1, 64);
  } else if (v.type() == types::Int64()) {
    required = FormatInt(v.AsInt(), 10);
  } else if (v.type() == types::String()) {
    required = v.AsString();
  } else {
    return {false, ""};
  }
  const std::vector<int64_t> want = VersionNumbers(required);
  if (want.empty()) return {false, ""};
  if (!Newer(want, VersionNumbers(helpers::VornReleaseVersion()))) return {false, ""};
  return {true, required};
}

}  // namespace vorn::commands
