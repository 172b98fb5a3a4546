/*
 * Makes the config errors and tells them apart again. Each maker puts its own text around a
 * sentinel shared by all errors of that type, and TypeOf finds the type by testing an error
 * against those sentinels. The wording can therefore change without breaking the callers' tests.
 */
#include "ombri/config_errors.h"

#include <string>

#include "platform/format/strconv.h"

namespace vorn::ombri {

namespace {

// One sentinel per error type; the errors made below wrap it.
const Error& Sentinel(ConfigErrorType t) {
  // Static, so that the makers and TypeOf work with the same sentinel objects; they are built
  // once, on the first call, also when threads race for it.
  static const Error parse = Error::Sentinel("config parse error", ErrorCode::kInvalid);
  static const Error unsupported =
      Error::Sentinel("unsupported config type", ErrorCode::kUnsupported);
  static const Error provider =
      Error::Sentinel("unsupported remote provider", ErrorCode::kUnsupported);
  static const Error remote = Error::Sentinel("remote config error");
  static const Error not_found = Error::Sentinel("config file not found", ErrorCode::kNotExist);
  // The function returns a reference, so the empty error for kNone needs a lasting object too.
  static const Error none;
  switch (t) {
    case ConfigErrorType::kConfigParse:
      return parse;
    case ConfigErrorType::kUnsupportedConfig:
      return unsupported;
    case ConfigErrorType::kUnsupportedRemoteProvider:
      return provider;
    case ConfigErrorType::kRemoteConfig:
      return remote;
    case ConfigErrorType::kConfigFileNotFound:
      return not_found;
    case ConfigErrorType::kNone:
      break;
  }
  return none;
}

}  // namespace

Error ConfigParseError(const Error& reader_error) {
  // Only the message of the reader's error is carried over; what gets wrapped is the sentinel.
  return Error::Wrap("While parsing config: " + reader_error.message(),
                     Sentinel(ConfigErrorType::kConfigParse));
}

Error UnsupportedConfigError(std::string_view config_type) {
  return Error::Wrap("Unsupported Config Type " + Quote(config_type),
                     Sentinel(ConfigErrorType::kUnsupportedConfig));
}

Error UnsupportedRemoteProviderError(std::string_view provider) {
  return Error::Wrap("Unsupported Remote Provider Type " + Quote(provider),
                     Sentinel(ConfigErrorType::kUnsupportedRemoteProvider));
}

Error RemoteConfigError(std::string_view message) {
  return Error::Wrap("Remote Configurations Error: " + std::string(message),
                     Sentinel(ConfigErrorType::kRemoteConfig));
}

Error ConfigFileNotFoundError(std::string_view name, std::string_view locations) {
  return Error::Wrap("Config File " + Quote(name) + " Not Found in " + Quote(locations),
                     Sentinel(ConfigErrorType::kConfigFileNotFound));
}

ConfigErrorType TypeOf(const Error& err) {
  // kNone is left out, as its sentinel is an empty error. An error that wraps none of the five,
  // such as a failed open, falls through to kNone.
  for (auto t : {ConfigErrorType::kConfigParse, ConfigErrorType::kUnsupportedConfig,
                 ConfigErrorType::kUnsupportedRemoteProvider, ConfigErrorType::kRemoteConfig,
                 ConfigErrorType::kConfigFileNotFound}) {
    if (err.Is(Sentinel(t))) return t;
  }
  return ConfigErrorType::kNone;
}

}  // namespace vorn::ombri
