// The HTTP client behind the remote data functions: one GET over libcurl,
// limited to the http and https schemes (redirects included).
//
// Safe from any thread: every call uses its own transfer handle, and the
// library's global set-up runs once. Errors come back beside the body: a
// scheme other than http or https, a transport failure, and an answer whose
// status is not a success (2xx) are errors, and then the body is empty.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::tpl {

// The body of a successful GET of url.
Result<std::string> HttpGet(std::string_view url);

}  // namespace vorn::tpl
