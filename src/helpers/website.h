// The product's web address, as the help texts and the feed's generator
// element name it.
#pragma once

#include <string_view>

namespace vorn::helpers {

inline constexpr std::string_view kVornWebsite = "https://vorn.dev/";

}  // namespace vorn::helpers
