// The text of every setting, as the config command prints it.
#include <string>
#include <vector>

#include "commands/config_startup.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"

namespace vorn::commands {

std::string SettingsText() {
  const Map all = ombri::AllSettings();
  const Value format = all.Get("metadataformat");
  const bool toml = format.type() == types::String() && format.AsString() == "toml";
  const std::string separator = toml ? " = " : ": ";

  // The map's own order is the keys' byte order.
  std::string out;
  for (const auto& [key, value] : all) {
    const std::string& k = key.AsString();
    if (value.kind() == Kind::kString) {
      out += Sprintf("%s%s\"%+v\"\n", k, separator, value);
    } else {
      out += Sprintf("%s%s%+v\n", k, separator, value);
    }
  }
  return out;
}

}  // namespace vorn::commands
