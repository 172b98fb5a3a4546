// URL parsing, printing and escaping.
//
// Parse splits a URL text into its parts with the path and fragment decoded;
// String prints a record back, escaping each part in its own mode. Parsing
// is lenient, as site content needs: blanks, control characters and
// non-ASCII bytes are accepted and escaped again when printed. All functions
// are pure and safe from any thread. Errors read "parse TEXT: MESSAGE".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error/error.h"

namespace vorn::url {

struct UserInfo {
  std::string username;
  std::string password;
  bool password_set = false;
};

struct URL {
  std::string scheme;  // lower case, without ":"
  std::string opaque;  // "scheme:opaque" when the rest does not start with "/"
  std::optional<UserInfo> user;
  std::string host;      // "host" or "host:port" or "[v6]:port"
  std::string path;      // decoded
  std::string raw_path;  // the path as written, when it differs from the default escaping
  std::string raw_query;  // without "?", as written
  std::string fragment;   // decoded, without "#"

  bool IsAbs() const { return !scheme.empty(); }
  // The path escaped: the raw form when it is still valid for `path`.
  std::string EscapedPath() const;
  std::string String() const;
};

Result<URL> Parse(std::string_view text);

enum class Mode { kPath, kQueryComponent, kFragment, kUserInfo, kHost };

std::string Escape(std::string_view s, Mode mode);
Result<std::string> Unescape(std::string_view s, Mode mode);

// Query-component escaping: letters, digits and "-_.~" stay, a blank becomes "+".
inline std::string QueryEscape(std::string_view s) { return Escape(s, Mode::kQueryComponent); }
// "+" becomes a blank; errors are `invalid URL escape "%zz"`.
inline Result<std::string> QueryUnescape(std::string_view s) {
  return Unescape(s, Mode::kQueryComponent);
}
inline std::string PathEscape(std::string_view s) { return Escape(s, Mode::kPath); }

// "host:port" split at the last ":"; errors "missing port in address ADDR", ...
Result<std::pair<std::string, std::string>> SplitHostPort(std::string_view hostport);
// host and port joined, with brackets around a host holding ":".
std::string JoinHostPort(std::string_view host, std::string_view port);

}  // namespace vorn::url
