// The settings registry: one program-wide instance holding settings in
// layers (explicit values, bound flags, environment, the config file, a
// key/value store, defaults), answering case-insensitive lookups with the
// value of the highest layer that has one, with aliases and dotted keys into
// nested maps, converting through tolv.
//
// Lookups are safe from any thread and share one registry lock; changes
// (Set, SetDefault, RegisterAlias, the config re-read) take it whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/time/time.h"
#include "platform/value/value.h"

namespace vorn::ombri {

// Free functions on the program-wide registry.
Value Get(std::string_view key);
std::string GetString(std::string_view key);
bool GetBool(std::string_view key);
int64_t GetInt(std::string_view key);
double GetFloat64(std::string_view key);
Time GetTime(std::string_view key);
Duration GetDuration(std::string_view key);
std::vector<std::string> GetStringSlice(std::string_view key);
Map GetStringMap(std::string_view key);
Map GetStringMapString(std::string_view key);
Map GetStringMapStringSlice(std::string_view key);
uint64_t GetSizeInBytes(std::string_view key);

bool IsSet(std::string_view key);
bool InConfig(std::string_view key);
void Set(std::string_view key, Value value);
void SetDefault(std::string_view key, Value value);
void RegisterAlias(std::string_view alias, std::string_view key);
std::vector<std::string> AllKeys();
Map AllSettings();

}  // namespace vorn::ombri
