// The development server's helpers, beside serve (commands.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::commands {

// The base URL of the local server from the baseURL flag's value (empty:
// the configured BaseURL), with the port in use when serverAppend is on.
Result<std::string> fixURL(std::string_view base_url_flag);
// Starts the memory sampler when --memstats names a file.
Error memStats();

}  // namespace vorn::commands
