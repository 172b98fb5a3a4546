// Small shared helpers of the content layer: the flag-name normaliser the
// command framework is given, and the program's version text.
//
// Everything here is a pure function without state, safe from any thread.
// Nothing here fails.
#pragma once

#include <string>
#include <string_view>

#include "morsk/morsk.h"

namespace vorn::helpers {

// Reads "baseUrl" as "baseURL" and "uglyUrls" as "uglyURLs"; every other
// name is returned unchanged. The flag set is not used.
morsk::NormalizedName NormalizeVornFlags(morsk::FlagSet* f, std::string_view name);

// The version number with its suffix, and without: both "0.15".
std::string VornVersion();
std::string VornReleaseVersion();

// The number in the general format with at most two significant digits,
// then the suffix.
std::string vornVersion(float version, std::string_view suffix);
std::string vornVersionNoSuffix(float version);

}  // namespace vorn::helpers
