// Decoding settings onto a record's fields.

#include <mutex>

#include "ombri/internal.h"
#include "ombri/ombri.h"

namespace vorn::ombri {

// Decodes settings onto the caller's fields, one key in strict mode or all settings in weak mode.
// Only the whole-settings form also changes the object, passing four layers through
// InsensitiviseMap under the write lock.
Error Ombri::UnmarshalKey(std::string_view key, const decode::Fields& target) const {
  return decode::Decode(Get(key), target, decode::Mode::kStrict);
}

Error Ombri::Unmarshal(const decode::Fields& target) {
  if (Error err = decode::Decode(Value(AllSettings()), target, decode::Mode::kWeak)) return err;
  // Reached only after a successful decode.
  insensitiviseMaps();
  return Error();
}

void Ombri::insensitiviseMaps() {
  WriteLock lock(*this);
  InsensitiviseMap(config_);
  InsensitiviseMap(defaults_);
  InsensitiviseMap(override_);
  InsensitiviseMap(kvstore_);
}

}  // namespace vorn::ombri
