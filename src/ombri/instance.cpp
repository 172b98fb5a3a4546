// The program-wide registry and the free functions over it.

#include "ombri/ombri.h"

namespace vorn::ombri {

// The first call builds the registry. Initialisation of a local static is thread-safe, so threads
// that race for it get the same one.
Ombri& Instance() {
  // Never destroyed: the config watch and other threads may still read it
  // while the process ends.
  static Ombri* v = new Ombri();
  return *v;
}

// The functions below add no locking of their own, as the registry locks inside each call. Two
// calls in a row are not one step: another thread may change a key between IsSet and Get.
Value Get(std::string_view key) { return Instance().Get(key); }
std::string GetString(std::string_view key) { return Instance().GetString(key); }
bool GetBool(std::string_view key) { return Instance().GetBool(key); }
int64_t GetInt(std::string_view key) { return Instance().GetInt(key); }
double GetFloat64(std::string_view key) { return Instance().GetFloat64(key); }
Time GetTime(std::string_view key) { return Instance().GetTime(key); }
Duration GetDuration(std::string_view key) { return Instance().GetDuration(key); }
List GetStringSlice(std::string_view key) { return Instance().GetStringSlice(key); }
Map GetStringMap(std::string_view key) { return Instance().GetStringMap(key); }
Map GetStringMapString(std::string_view key) { return Instance().GetStringMapString(key); }
Map GetStringMapStringSlice(std::string_view key) {
  return Instance().GetStringMapStringSlice(key);
}
uint64_t GetSizeInBytes(std::string_view key) { return Instance().GetSizeInBytes(key); }

bool IsSet(std::string_view key) { return Instance().IsSet(key); }
bool InConfig(std::string_view key) { return Instance().InConfig(key); }
// The value is taken by copy and moved on, so a caller that passes a temporary pays for no extra
// copy.
void Set(std::string_view key, Value value) { Instance().Set(key, std::move(value)); }
void SetDefault(std::string_view key, Value value) { Instance().SetDefault(key, std::move(value)); }
void RegisterAlias(std::string_view alias, std::string_view key) {
  Instance().RegisterAlias(alias, key);
}
std::vector<std::string> AllKeys() { return Instance().AllKeys(); }
Map AllSettings() { return Instance().AllSettings(); }

// Folders and name count only until a file is set or found. The registry then keeps that path, and
// later reads use it without a new search.
void AddConfigPath(std::string_view folder) { Instance().AddConfigPath(folder); }
void SetConfigFile(std::string_view path) { Instance().SetConfigFile(path); }
void SetConfigName(std::string_view name) { Instance().SetConfigName(name); }
// A type set here wins over the extension of the config file.
void SetConfigType(std::string_view type) { Instance().SetConfigType(type); }
std::string ConfigFileUsed() { return Instance().ConfigFileUsed(); }
// A successful read replaces the whole config layer; keys missing from the new document do not
// survive from the old one.
Error ReadInConfig() { return Instance().ReadInConfig(); }
void OnConfigChange(ChangeCallback callback) { Instance().OnConfigChange(std::move(callback)); }
void SetWatchGuard(WatchGuard guard) { Instance().SetWatchGuard(std::move(guard)); }
void WatchConfig() { Instance().WatchConfig(); }

}  // namespace vorn::ombri
