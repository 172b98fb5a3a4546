// Reading a whole file from the operating system, for the files a site is
// built from (config, content, data, layouts, the theme descriptor), which
// are read directly rather than through a virtual file system. Safe from any
// thread.
//
// Only regular files are read. A name that holds a FIFO, a device or a
// socket (directly or through a symbolic link) is refused without blocking:
// a FIFO would hold the program in open for ever, and /dev/zero or
// /dev/urandom would be read until memory runs out.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn {

// A descriptor open for reading on the regular file at path, which the
// caller closes. Errors: "open PATH: no such file or directory" and the other
// open errors; "read PATH: is a directory" for a folder; "open PATH: not a
// regular file" for anything else that is no regular file. A name holding a
// NUL byte is refused.
Result<int> OpenRegularFile(std::string_view path);

// The file's bytes; errors as OpenRegularFile, or "read PATH: ...".
Result<std::string> ReadFile(std::string_view path);

}  // namespace vorn
