/*
 * Builds page and link URLs by passing strings through small stages. Text for a page goes through
 * URLize, then SanitizeURL, then the ugly or pretty form that URLPrep picks. Links take another
 * route: AbsURL joins them to the base URL through MakePermalink, while RelURL trims and prefixes
 * strings with the help of AddContextRoot. Joining paths can drop a trailing slash, so the link
 * functions look at the original text and put the slash back.
 */
#include "helpers/url.h"

#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/strconv.h"
#include "platform/path/path.h"

namespace vorn::helpers {

namespace {

// substr cuts the length to what s holds, so a shorter s compares unequal; an empty prefix matches
// every string.
bool HasPrefix(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool HasSuffix(std::string_view s, std::string_view suffix) {
  // The size test must come first: for a short s the unsigned subtraction would wrap and substr
  // would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

constexpr uint32_t kSanitizeKeepTrailingSlash =
    url::kFlagLowercaseScheme | url::kFlagLowercaseHost | url::kFlagRemoveDefaultPort |
    url::kFlagRemoveDotSegments | url::kFlagRemoveDuplicateSlashes |
    url::kFlagRemoveUnnecessaryHostDots | url::kFlagRemoveEmptyPortSeparator;
constexpr uint32_t kSanitize = kSanitizeKeepTrailingSlash | url::kFlagRemoveTrailingSlash;

}  // namespace

std::string sanitizeURLWithFlags(std::string_view in, uint32_t flags) {
  auto [normalized, norm_err] = url::NormalizeURLString(in, flags);
  if (norm_err) return std::string(in);
  auto [u, err] = url::Parse(normalized);
  if (err) return std::string(in);
  // An empty path stays empty, so "/" comes out as "" once its trailing slash is removed, while
  // "a/b" becomes "/a/b".
  if (!u.path.empty() && u.path[0] != '/') u.path.insert(u.path.begin(), '/');
  return u.String();
}

std::string SanitizeURL(std::string_view in) { return sanitizeURLWithFlags(in, kSanitize); }

std::string SanitizeURLKeepTrailingSlash(std::string_view in) {
  return sanitizeURLWithFlags(in, kSanitizeKeepTrailingSlash);
}

std::string URLize(std::string_view uri) {
  std::string sanitized = MakePathSanitized(uri);
  auto [u, err] = url::Parse(sanitized);
  if (err) return sanitized;
  return u.String();
}

Result<url::URL> MakePermalink(std::string_view host, std::string_view plink) {
  auto [base, base_err] = url::Parse(host);
  if (base_err) return {url::URL(), base_err};
  auto [link, link_err] = url::Parse(plink);
  if (link_err) return {url::URL(), link_err};
  // A link such as "//other/x" has a host but no scheme and is refused too.
  if (!link.host.empty()) {
    return {url::URL(), Error("Can't make permalink from absolute link " + Quote(plink))};
  }
  base.path = path::Join(base.path, link.path);
  // raw_path belongs to the path before the join and would disagree with the new one.
  base.raw_path.clear();
  // The join drops a trailing slash; put it back where the link had one.
  bool had_trailing_slash = (plink.empty() && HasSuffix(host, "/")) || HasSuffix(link.path, "/");
  if (had_trailing_slash && !HasSuffix(base.path, "/")) base.path += "/";
  return {base, Error()};
}

std::string AbsURL(std::string_view in) {
  if (HasPrefix(in, "http") || HasPrefix(in, "//")) return std::string(in);
  auto [u, err] = MakePermalink(ombri::GetString("BaseURL"), in);
  if (err) return std::string(in);
  return u.String();
}

std::string RelURL(std::string_view in) {
  std::string base_url = ombri::GetString("BaseURL");
  bool canonify = ombri::GetBool("canonifyURLs");
  // Links under the base URL may begin with "http" as well, so they are let through here to be
  // trimmed below.
  if ((!HasPrefix(in, base_url) && HasPrefix(in, "http")) || HasPrefix(in, "//")) {
    return std::string(in);
  }
  std::string u(in);
  if (HasPrefix(in, base_url)) u = u.substr(base_url.size());
  if (!canonify) u = AddContextRoot(base_url, u);
  if (in.empty() && !HasSuffix(u, "/") && HasSuffix(base_url, "/")) u += "/";
  if (!HasPrefix(u, "/")) u = "/" + u;
  return u;
}

std::string AddContextRoot(std::string_view base_url, std::string_view relative_path) {
  auto [u, err] = url::Parse(base_url);
  if (err) return std::string(relative_path);
  std::string joined = path::Join(u.path, relative_path);
  // The join drops a trailing slash; the root keeps its only one.
  if (joined != "/" && HasSuffix(relative_path, "/")) joined += "/";
  return joined;
}

std::string URLizeAndPrep(std::string_view in) {
  return URLPrep(ombri::GetBool("UglyURLs"), URLize(in));
}

std::string URLPrep(bool ugly, std::string_view in) {
  if (ugly) return Uglify(SanitizeURL(in));
  std::string x = PrettifyURL(SanitizeURL(in));
  // The slash step below would turn "/index.xml" into "/index.xml/".
  if (path::Ext(x) == ".xml") return x;
  auto [normalized, err] = url::NormalizeURLString(x, url::kFlagAddTrailingSlash);
  if (err) {
    notewarden::ERROR.Printf("the URL normaliser returned an error (%s); returning the input %q",
                             err, in);
    return std::string(in);
  }
  return normalized;
}

std::string PrettifyURL(std::string_view in) {
  std::string x = PrettifyURLPath(in);
  // "/a/b.html" arrives here as "/a/b/index.html" and leaves as "/a/b"; another name, as in
  // "/a/b/index.xml", stays.
  if (path::Base(x) == "index.html") return path::Dir(x);
  if (in.empty()) return "/";
  return x;
}

std::string PrettifyURLPath(std::string_view in) { return prettifyPath(in, pathBridge()); }

std::string Uglify(std::string_view in) {
  if (path::Ext(in).empty()) {
    if (in.size() < 2) return "/";
    return path::Clean(in) + ".html";
  }
  auto [name, ext] = fileAndExt(in, pathBridge());
  if (name == "index") {
    // For "/index.html" the directory is "/", and adding the extension would give "/.html", so the
    // input is kept.
    std::string dir = path::Dir(in);
    if (dir.size() > 1) return dir + ext;
    return std::string(in);
  }
  return path::Clean(in);
}

}  // namespace vorn::helpers
