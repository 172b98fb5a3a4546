// Small pieces the build's worker tasks share.
#pragma once

#include <string>
#include <vector>

#include "platform/error/error.h"

namespace vorn::vornlib {

// Inside a catch block: the exception being handled as an error value
// ("unexpected failure: ..."), so that a task that throws reports the file
// or page it was working on instead of ending the process.
Error thrownError();

// The texts joined by line feeds.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace vorn::vornlib
