// The errors of the config half of the settings registry.
//
// Each is a vorn::Error with its own text and an identity that callers test
// with the Is... functions (or TypeOf), since the command layer reports a
// file that does not parse differently from one that is missing.
#pragma once

#include <string_view>

#include "platform/error/error.h"

namespace vorn::ombri {

enum class ConfigErrorType {
  kNone,                       // no error, or one of another kind
  kConfigParse,                // "While parsing config: %s"
  kUnsupportedConfig,          // "Unsupported Config Type %q"
  kUnsupportedRemoteProvider,  // "Unsupported Remote Provider Type %q"
  kRemoteConfig,               // "Remote Configurations Error: %s"
  kConfigFileNotFound,         // "Config File %q Not Found in %q"
};

// The format reader's error, wrapped.
Error ConfigParseError(const Error& reader_error);
Error UnsupportedConfigError(std::string_view config_type);
Error UnsupportedRemoteProviderError(std::string_view provider);
Error RemoteConfigError(std::string_view message);
// name: the config name; locations: the search folders as one text.
Error ConfigFileNotFoundError(std::string_view name, std::string_view locations);

ConfigErrorType TypeOf(const Error& err);
inline bool IsConfigParseError(const Error& err) {
  return TypeOf(err) == ConfigErrorType::kConfigParse;
}
inline bool IsUnsupportedConfigError(const Error& err) {
  return TypeOf(err) == ConfigErrorType::kUnsupportedConfig;
}

}  // namespace vorn::ombri
