#include "helpers/general.h"

#include "platform/format/strconv.h"

namespace vorn::helpers {

namespace {

constexpr float kVersion = 0.15f;
constexpr const char* kVersionSuffix = "";

}  // namespace

morsk::NormalizedName NormalizeVornFlags(morsk::FlagSet*, std::string_view name) {
  if (name == "baseUrl") return "baseURL";
  if (name == "uglyUrls") return "uglyURLs";
  return morsk::NormalizedName(name);
}

std::string vornVersion(float version, std::string_view suffix) {
  return FormatFloat(version, 'g', 2, 32) + std::string(suffix);
}

std::string vornVersionNoSuffix(float version) { return FormatFloat(version, 'g', 2, 32); }

std::string VornVersion() { return vornVersion(kVersion, kVersionSuffix); }

std::string VornReleaseVersion() { return vornVersionNoSuffix(kVersion); }

}  // namespace vorn::helpers
