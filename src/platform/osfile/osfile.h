// Reading a whole file from the operating system, for the files a site is
// built from (config, content, data, layouts), which are read directly
// rather than through a virtual file system. Safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn {

// The file's bytes; errors read "open PATH: no such file or directory" or
// "read PATH: ...". A name holding a NUL byte is refused.
Result<std::string> ReadFile(std::string_view path);

}  // namespace vorn
