// HTML entity unescaping for the helpers' callers; the decoder and its
// HTML5 table live in platform/htmlentity.
#pragma once

#include <string>
#include <string_view>

#include "platform/htmlentity/htmlentity.h"

namespace vorn::helpers {

inline std::string HTMLUnescape(std::string_view s) { return UnescapeHTML(s); }

}  // namespace vorn::helpers
