// The HTTP file server: answers GET and HEAD from a file-system view.
//
// A folder is answered by its "index.html", or else by a listing of what
// its Readdir gives (the development server hands in a view whose folders
// list nothing, so no listing ever shows a name). A folder asked for
// without its trailing "/" is redirected to it, a file asked for with one
// is redirected without it, and ".../index.html" is redirected to ".../".
// Content-Type follows the extension; Last-Modified is sent and a request
// whose If-Modified-Since is not older than the file gets 304. What is
// missing gets 404. The view is trusted to keep every path inside its tree
// (pelago's httpDir cleans each path as rooted).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pelago/fs.h"
#include "webserver/webserver.h"

namespace vorn::webserver {

// Opens a request path ("/a/b.css") in the served tree.
using OpenFunc = std::function<Result<pelago::FilePtr>(std::string_view name)>;

Handler FileServer(OpenFunc open);

// The Content-Type for a file name by its extension (letter case ignored),
// or "" when the extension is not known.
std::string TypeByExtension(std::string_view name);

// An HTTP date ("Mon, 02 Jan 2006 15:04:05 GMT") of Unix seconds, and back.
std::string FormatHTTPDate(int64_t unix_seconds);
// False when text is no HTTP date of the three forms clients send.
bool ParseHTTPDate(std::string_view text, int64_t* unix_seconds);

}  // namespace vorn::webserver
