// Writing into the user's own folders without ever leaving a file cut
// short: the new bytes go to a temporary file in the target's folder,
// which is then renamed over the target. A failure at any step leaves the
// old file whole (or no file, where there was none) and removes the
// temporary file. Safe from any thread; errors name the path.
#pragma once

#include <string_view>

#include "pelago/fs.h"
#include "platform/error/error.h"

namespace vorn::commands {

// Makes the target's folder (0777) when missing, then writes bytes to a
// temporary file beside path and renames it over path. An existing file
// keeps its permission bits; a new one gets 0666 before the file-creation
// mask. A folder at path is an error.
Error ReplaceFile(std::string_view path, std::string_view bytes, pelago::Fs& fs);

// Copies the file src to dst on the operating system through a temporary
// file beside dst, giving dst the permission bits of src. src must be a
// regular file and is opened without following a symbolic link.
Error CopyFileReplacing(std::string_view src, std::string_view dst);

// The whole content of a file read through fs.
Result<std::string> ReadWholeFile(std::string_view path, pelago::Fs& fs);

}  // namespace vorn::commands
