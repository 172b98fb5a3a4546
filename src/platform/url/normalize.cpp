/*
 * Parses a URL, edits the parsed pieces and prints them back. Each helper changes one URL in
 * place, working on the decoded path or on the host with its port still attached.
 * NormalizeURLString runs the chosen helpers in a fixed order, since the result of one can depend
 * on what an earlier one left, then has URL::String escape the path afresh.
 */
#include "platform/url/normalize.h"

#include <vector>

#include "platform/unicode/unicode.h"
#include "platform/url/url.h"

namespace vorn::url {

namespace {

bool HasSuffix(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The port is part of the host text, so "host:80" is cut at its last colon and gives "host". The
// exact scheme test works because Parse hands over a lower-case scheme.
void RemoveDefaultPort(URL& u) {
  if ((u.scheme == "http" && HasSuffix(u.host, ":80")) ||
      (u.scheme == "https" && HasSuffix(u.host, ":443"))) {
    u.host.resize(u.host.rfind(':'));
  }
}

// Path elements act on a stack: "/a/./b/../c" pushes "", a and b, then ".." pops b and c follows,
// which joins to "/a/c". The views in kept point into u.path, so the result is built apart and
// moved in last.
void RemoveDotSegments(URL& u) {
  if (u.path.empty()) return;
  std::vector<std::string_view> kept;
  bool last_is_dot = false;
  std::string_view p = u.path;
  size_t start = 0;
  for (;;) {
    size_t slash = p.find('/', start);
    std::string_view elem =
        p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (elem == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (elem != ".") {
      kept.push_back(elem);
    }
    last_is_dot = elem == "." || elem == "..";
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(kept[i]);
  }
  // A ".." can pop the empty element that stood for the leading slash: "/../a" leaves just "a",
  // which needs its slash back after a host.
  if (!u.host.empty() && !HasSuffix(u.host, "/") && (out.empty() || out[0] != '/')) {
    out.insert(out.begin(), '/');
  }
  // A path ending in a dot element names a directory, so "/a/b/.." becomes "/a/", not "/a".
  if (last_is_dot && !HasSuffix(out, "/")) out.push_back('/');
  u.path = std::move(out);
}

void RemoveDuplicateSlashes(URL& u) {
  std::string out;
  out.reserve(u.path.size());
  for (char c : u.path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  u.path = std::move(out);
}

void RemoveUnnecessaryHostDots(URL& u) {
  // The host name is what comes before a port; a bracketed address has none
  // to trim.
  if (u.host.empty() || u.host[0] == '[') return;
  std::string_view name = u.host;
  std::string_view port;
  size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) {
    port = name.substr(colon);
    name = name.substr(0, colon);
  }
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  u.host = std::string(name) + std::string(port);
}

void RemoveEmptyPortSeparator(URL& u) {
  while (!u.host.empty() && u.host.back() == ':') u.host.pop_back();
}

void RemoveTrailingSlash(URL& u) {
  if (HasSuffix(u.path, "/")) {
    u.path.pop_back();
  } else if (u.path.empty() && HasSuffix(u.host, "/")) {
    u.host.pop_back();
  }
}

void AddTrailingSlash(URL& u) {
  if (!u.path.empty()) {
    if (!HasSuffix(u.path, "/")) u.path.push_back('/');
  } else if (!u.host.empty()) {
    // "http://host" becomes "http://host/": the slash belongs to the path
    // (in the host it would be printed escaped).
    u.path = "/";
  }
}

// The query as written, with its escapes in upper case.
std::string UpperEscapes(std::string_view s) {
  std::string out(s);
  // The bound leaves two bytes after a "%", so a cut-off escape at the end is passed over.
  for (size_t i = 0; i + 2 < out.size(); ++i) {
    if (out[i] != '%') continue;
    for (size_t k = i + 1; k <= i + 2; ++k) {
      if (out[k] >= 'a' && out[k] <= 'f') out[k] = static_cast<char>(out[k] - 'a' + 'A');
    }
  }
  return out;
}

}  // namespace

Result<std::string> NormalizeURLString(std::string_view text, uint32_t flags) {
  auto [u, err] = Parse(text);
  if (err) return {"", err};
  if (flags & kFlagLowercaseScheme) u.scheme = unicode::ToLower(u.scheme);
  if (flags & kFlagLowercaseHost) u.host = unicode::ToLower(u.host);
  if (flags & kFlagRemoveDefaultPort) RemoveDefaultPort(u);
  // This precedes the slash step, and the order shows in "/a//../b": here ".." pops the empty
  // element and gives "/a/b", while collapsing first would give "/b".
  if (flags & kFlagRemoveDotSegments) RemoveDotSegments(u);
  if (flags & kFlagRemoveDuplicateSlashes) RemoveDuplicateSlashes(u);
  if (flags & kFlagRemoveUnnecessaryHostDots) RemoveUnnecessaryHostDots(u);
  if (flags & kFlagRemoveEmptyPortSeparator) RemoveEmptyPortSeparator(u);
  if (flags & kFlagRemoveTrailingSlash) RemoveTrailingSlash(u);
  if (flags & kFlagAddTrailingSlash) AddTrailingSlash(u);
  // The canonical form of the path comes from its decoded text, never from
  // the escapes as written.
  u.raw_path.clear();
  u.raw_query = UpperEscapes(u.raw_query);
  return {u.String(), Error()};
}

}  // namespace vorn::url
