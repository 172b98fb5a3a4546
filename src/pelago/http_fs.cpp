/*
 * Turns a request's name into a path below a base folder and opens it through the source file
 * system. Resolving comes first and an error ends the call, so a refused name never reaches the
 * source.
 */
#include "pelago/http_fs.h"

#include "platform/path/path.h"

namespace vorn::pelago {

Result<FilePtr> HttpFs::Open(std::string_view name) {
  auto [f, err] = SourceFs->Open(name);
  if (err) return {nullptr, err};
  return {std::move(f), Error()};
}

httpDir HttpFs::Dir(std::string base_path) const { return httpDir(std::move(base_path), *this); }

Result<std::string> httpDir::Resolve(std::string_view name) const {
  if (name.find('\0') != std::string_view::npos ||
      (path::kSeparator != '/' && name.find(path::kSeparator) != std::string_view::npos)) {
    static const Error invalid("http: invalid character in file path", ErrorCode::kInvalid);
    return {"", invalid};
  }
  const std::string dir = basePath.empty() ? "." : basePath;
  // Cleaned as a rooted path, a name keeps every ".." at the root.
  const std::string cleaned = path::Clean("/" + std::string(name));
  // With base "/srv/site", "../../etc/passwd" is cleaned to "/etc/passwd" and joined to
  // "/srv/site/etc/passwd".
  return {path::Join(dir, path::FromSlash(cleaned)), Error()};
}

Result<FilePtr> httpDir::Open(std::string_view name) {
  auto [full, err] = Resolve(name);
  if (err) return {nullptr, err};
  return fs.Open(full);
}

}  // namespace vorn::pelago
