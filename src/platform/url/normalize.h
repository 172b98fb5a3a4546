// URL normalisation: a chosen set of rewriting steps applied to a parsed URL,
// which is then printed back in its canonical escaped form (escapes in upper
// case, escapes of characters that need none decoded, characters that need
// one escaped, a bare "?" dropped). Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn::url {

// The steps, applied in this order when set.
enum NormalizationFlags : uint32_t {
  kFlagLowercaseScheme = 1u << 0,
  kFlagLowercaseHost = 1u << 1,
  kFlagRemoveDefaultPort = 1u << 2,       // ":80" for http, ":443" for https
  kFlagRemoveDotSegments = 1u << 3,       // "." and ".." path elements
  kFlagRemoveDuplicateSlashes = 1u << 4,  // "//" in the path
  kFlagRemoveUnnecessaryHostDots = 1u << 5,
  kFlagRemoveEmptyPortSeparator = 1u << 6,  // "host:"
  kFlagRemoveTrailingSlash = 1u << 7,
  kFlagAddTrailingSlash = 1u << 8,
};

// Parses text, applies the steps of flags and prints the result. A text the
// parser rejects gives its parse error.
Result<std::string> NormalizeURLString(std::string_view text, uint32_t flags);

}  // namespace vorn::url
