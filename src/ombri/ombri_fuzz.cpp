// Fuzz target: reads arbitrary bytes as a config file of each type the
// settings registry reads (YAML, JSON, TOML, properties) and looks through
// everything it read: every key by each typed getter, and all settings.
// fuzz-seeds: src/ombri/*_test.cpp src/platform/codec/*_test.cpp
#include <cstdint>
#include <string>
#include <string_view>

#include "ombri/ombri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* type : {"yaml", "json", "toml", "properties"}) {
    vorn::ombri::Ombri o;
    o.SetConfigType(type);
    if (o.ReadConfig(text)) continue;
    for (const std::string& key : o.AllKeys()) {
      o.Get(key);
      o.GetString(key);
      o.GetBool(key);
      o.GetInt(key);
      o.GetFloat64(key);
      o.GetTime(key);
      o.GetDuration(key);
      o.GetStringSlice(key);
      o.GetStringMap(key);
      o.GetStringMapString(key);
      o.GetStringMapStringSlice(key);
      o.GetSizeInBytes(key);
      o.IsSet(key);
    }
    o.AllSettings();
  }
  return 0;
}
