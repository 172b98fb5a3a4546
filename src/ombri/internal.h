// Pieces shared by the files of the settings registry.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "morsk/morsk.h"
#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn::ombri {

// Keys are compared in their lower-case form.
std::string ToLowerKey(std::string_view key);
// The segments of a key between delimiters (one segment with no delimiter).
std::vector<std::string> SplitKey(std::string_view key, std::string_view delim);
// A bound flag's value by its type name: bool, the int types as int, else
// its text.
Value FlagValue(const morsk::Flag& flag);
// The platform's plain logger on standard error: local date and time, a
// blank, the text and a line feed.
void StderrPrintln(std::string_view text);

}  // namespace vorn::ombri

namespace vorn::ombri {

using LayerMap = std::map<std::string, Value, std::less<>>;

// Reads content of the config type into layer, keys as written; an unknown
// type reads nothing; a reader's error comes back as ConfigParseError.
Error UnmarshallConfigReader(std::string_view content, LayerMap& layer,
                             std::string_view config_type);
// Lower-cases the top-level keys of layer.
void InsensitiviseMap(LayerMap& layer);

}  // namespace vorn::ombri
