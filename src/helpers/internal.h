// Small pieces shared by the files of this package only.
#pragma once

#include <string_view>

namespace vorn::helpers {

// s without Unicode white space at either end.
std::string_view TrimSpace(std::string_view s);

// Whether a path names a file by the pattern ".*\..{1,6}$": a "." followed
// by one to six more characters up to its end (isFileRe).
bool IsFilePath(std::string_view p);

}  // namespace vorn::helpers
