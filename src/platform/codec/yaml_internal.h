// The YAML 1.1 scalar rules the YAML reader and writer share.
#pragma once

#include <optional>
#include <string_view>

#include "platform/time/time.h"
#include "platform/value/value.h"

namespace vorn::codec_internal {

// The value of an untagged plain scalar: absent for null, a bool, an int
// (uint64 above the int64 range), a float64, a time, or else the text.
Value ResolvePlainYAML(std::string_view s);

// A YAML timestamp: YYYY-M-D alone (midnight UTC), or followed by "T", "t"
// or blanks, H:M:S, an optional fraction and an optional zone ("Z", +H,
// +HH:MM, after optional blanks). Without zone the time is in UTC.
std::optional<Time> ParseYAMLTimestamp(std::string_view s);

}  // namespace vorn::codec_internal
