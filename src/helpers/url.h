// URL helpers: a title or name as a URL segment (URLize), a URL cleaned of
// redundant parts (SanitizeURL), the pretty (/name/) and ugly (/name.html)
// forms of a URL path, a permalink from the base URL and a link, and links
// made absolute or root-relative for templates.
//
// Settings read at each call: BaseURL, canonifyURLs, UglyURLs and, through
// the path segments, DisablePathToLower and RemovePathAccents. Stateless,
// safe from any thread. Only MakePermalink reports an error; the others
// return their input when it cannot be parsed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/url/normalize.h"
#include "platform/url/url.h"

namespace vorn::helpers {

// Normalises with the steps of flags, then makes a relative path rooted;
// the input unchanged when it cannot be normalised or parsed.
std::string sanitizeURLWithFlags(std::string_view in, uint32_t flags);
// Scheme and host lower-cased, default port, dot segments, doubled slashes,
// stray host dots, an empty port and a trailing slash removed.
std::string SanitizeURL(std::string_view in);
// The same, keeping a trailing slash.
std::string SanitizeURLKeepTrailingSlash(std::string_view in);

// MakePathSanitized of the text, parsed as a URL and printed back: non-ASCII
// bytes escaped, the text after "#" a fragment.
std::string URLize(std::string_view uri);

// The base URL with its path joined to the link's path; the link's query
// and fragment are dropped. A link with a host fails with "Can't make
// permalink from absolute link %q".
Result<url::URL> MakePermalink(std::string_view host, std::string_view plink);

// A link made absolute against BaseURL ("http..." and "//..." unchanged).
std::string AbsURL(std::string_view in);
// A link made root-relative, with BaseURL's path in front unless
// canonifyURLs.
std::string RelURL(std::string_view in);
// The base URL's path joined with the relative path, keeping its trailing
// slash.
std::string AddContextRoot(std::string_view base_url, std::string_view relative_path);

// URLPrep of UglyURLs and URLize of the text.
std::string URLizeAndPrep(std::string_view in);
// The ugly or the pretty form of a URL path.
std::string URLPrep(bool ugly, std::string_view in);
// "/a/b.html" -> "/a/b", "" -> "/".
std::string PrettifyURL(std::string_view in);
// "/a/b.html" -> "/a/b/index.html".
std::string PrettifyURLPath(std::string_view in);
// "/a/b/" -> "/a/b.html", "/a/b/index.html" -> "/a/b.html".
std::string Uglify(std::string_view in);

}  // namespace vorn::helpers
