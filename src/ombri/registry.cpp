// The registry's layers, lookups, aliases and typed getters.

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <span>

#include "notewarden/notewarden.h"
#include "ombri/internal.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"

namespace vorn::ombri {

using notewarden::DEBUG;
using notewarden::TRACE;
using notewarden::WARN;

namespace {

// A found value converted by the type that decides (the value's own, or the
// key's default's).
Value ConvertByType(const Type* t, const Value& v) {
  // Smaller integer and float types are widened here: a stored int16 7 comes back as int 7 and a
  // float32 0.5 as float64 0.5. The HTML string type is not String, so it passes through with its
  // type kept.
  if (t == types::String()) return Value::String(tolv::ToString(v));
  if (t == types::Bool()) return Value::Bool(tolv::ToBool(v));
  if (t == types::Int() || t == types::Int8() || t == types::Int16() || t == types::Int32() ||
      t == types::Int64()) {
    return Value::Int(tolv::ToInt(v));
  }
  if (t == types::Float32() || t == types::Float64()) return Value::Float64(tolv::ToFloat64(v));
  if (t == types::Time()) return Value::Time(tolv::ToTime(v));
  if (t == types::Duration()) return Value::Duration(tolv::ToDuration(v));
  if (t == types::ListOfString()) return Value(tolv::ToStringSlice(v));
  return v;  // unsigned integers, maps, lists of any value, records
}

// The walk into nested maps: map[string]interface {} entries are walked,
// map[interface {}]interface {} entries converted and walked, any other
// entry is the result even when segments remain.
Value SearchMap(const Map& m, std::span<const std::string> path) {
  // The path is used up on a map, so that map is the result: a lookup of "a.b" can return the
  // whole map stored under "b".
  if (path.empty()) return Value(m);
  const Value* e = m.Find(path.front());
  if (e == nullptr) return Value();
  if (e->type() == types::MapStringAny()) return SearchMap(e->AsMap(), path.subspan(1));
  if (e->type() == types::MapAnyAny()) {
    // The converted map is also what comes back when this was the last segment, so the caller then
    // gets string keys instead of the stored key type.
    return SearchMap(tolv::ToStringMap(*e), path.subspan(1));
  }
  return *e;
}

}  // namespace

std::string ToLowerKey(std::string_view key) { return unicode::ToLower(key); }

// The result has at least one part, even for an empty key, and the lookups rely on that when they
// take path.front(). Empty parts are kept: "a..b" split at "." gives "a", "" and "b".
std::vector<std::string> SplitKey(std::string_view key, std::string_view delim) {
  std::vector<std::string> parts;
  // An empty delimiter would match at start every time without moving it on, and the loop below
  // would not end.
  if (delim.empty()) {
    parts.emplace_back(key);
    return parts;
  }
  size_t start = 0;
  for (;;) {
    size_t at = key.find(delim, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(key.substr(start));
      return parts;
    }
    parts.emplace_back(key.substr(start, at - start));
    start = at + delim.size();
  }
}

// The flag's text is converted by the type name the flag reports. Types outside these two groups
// stay text, so a duration flag given as 2s is the string "2s" until a typed getter converts it.
Value FlagValue(const morsk::Flag& flag) {
  const std::string text = flag.Value->String();
  const std::string type = flag.Value->Type();
  if (type == "bool") return Value::Bool(tolv::ToBool(Value::String(text)));
  if (type == "int" || type == "int8" || type == "int16" || type == "int32" || type == "int64") {
    return Value::Int(tolv::ToInt(Value::String(text)));
  }
  return Value::String(text);
}

namespace {

// Ids start at 1 because a new LookupCache holds registry 0, which must match no registry. An id,
// unlike an address, is not taken over by a registry built after another is destroyed.
std::atomic<uint64_t> next_registry_id{1};

// The values one thread looked up in one registry, for one generation of
// it. A lookup that finds its key here takes no lock and does no work.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Holds values of one registry at a time. A thread that switches between two registries empties
// the map at each switch that stores a value.
struct LookupCache {
  uint64_t registry = 0;
  uint64_t generation = 0;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
};

thread_local LookupCache lookup_cache;

}  // namespace

Ombri::Ombri() : id_(next_registry_id.fetch_add(1, std::memory_order_relaxed)) {}

// Environment variables can change without a call to the registry, and a bound flag changes when
// its flag set is parsed. No generation would tell of either, so one such source stops caching for
// the whole registry.
bool Ombri::cacheableLocked() const {
  return !automaticEnvApplied_ && env_.empty() && morsks_.empty();
}

// ---- lookups ----

std::string Ombri::realKey(std::string key) const {
  // Follows chains, so with x to y and y to z the key x ends at z. The loop ends only because
  // registerAlias refuses an alias that would close a circle.
  for (;;) {
    auto it = aliases_.find(key);
    if (it == aliases_.end()) return key;
    DEBUG.Println("Alias", key, "to", it->second);
    key = it->second;
  }
}

// The first source that has the key wins: changed flag, override, automatic environment, bound
// environment, config, nested walk, key/value store, defaults. The key must be in lower case
// already to match what the setters store, and the caller must hold mu_.
Value Ombri::find(const std::string& key_in) const {
  const std::string key = realKey(key_in);
  auto trace = [&](std::string_view label, const Value& v) {
    if (TRACE.enabled()) TRACE.Println(key, label, v);
  };

  if (auto f = morsks_.find(key); f != morsks_.end() && f->second->Changed) {
    Value v = FlagValue(*f->second);
    trace("found in override (via morsk):", v);
    return v;
  }
  if (auto o = override_.find(key); o != override_.end()) {
    trace("found in override:", o->second);
    return o->second;
  }
  if (automaticEnvApplied_) {
    std::string s = getEnv(mergeWithEnvPrefix(key));
    // An empty variable counts as unset, so the search goes on to the lower layers.
    if (!s.empty()) {
      Value v = Value::String(std::move(s));
      trace("found in environment with val:", v);
      return v;
    }
  }
  if (auto e = env_.find(key); e != env_.end()) {
    TRACE.Println(key, "registered as env var", e->second);
    std::string s = getEnv(e->second);
    if (!s.empty()) {
      TRACE.Println(e->second, "found in environment with val:", s);
      return Value::String(std::move(s));
    }
    TRACE.Println(e->second, "env value unset:");
  }
  if (auto c = config_.find(key); c != config_.end()) {
    trace("found in config:", c->second);
    return c->second;
  }
  if (!keyDelim_.empty() && key.find(keyDelim_) != std::string::npos) {
    std::vector<std::string> path = SplitKey(key, keyDelim_);
    // The first segment goes through the full search, so the map may come from any layer, defaults
    // included. Once it is a map the walk's answer is final, even when absent: a default {"c":
    // "x"} under "a" hides a default stored under "a.b".
    Value first = find(path.front());
    if (first.kind() == Kind::kMap) {
      Value v = SearchMap(tolv::ToStringMap(first), std::span<const std::string>(path).subspan(1));
      trace("found in nested config:", v);
      return v;
    }
  }
  if (auto k = kvstore_.find(key); k != kvstore_.end()) {
    trace("found in key/value store:", k->second);
    return k->second;
  }
  if (auto d = defaults_.find(key); d != defaults_.end()) {
    trace("found in defaults:", d->second);
    return d->second;
  }
  return Value();
}

// Works without taking mu_, which lets AllSettings call it repeatedly under a single lock. The
// caller must hold the lock.
Value Ombri::getLocked(std::string_view key) const {
  const std::vector<std::string> path = SplitKey(key, keyDelim_);
  const std::string lcaseKey = ToLowerKey(key);
  Value v = find(lcaseKey);

  if (v.IsAbsent()) {
    // A nested entry spelled with capitals: the first segment as given,
    // the rest exactly as stored.
    Value first = find(path.front());
    if (first.kind() == Kind::kMap) {
      v = SearchMap(tolv::ToStringMap(first), std::span<const std::string>(path).subspan(1));
    }
  }
  // Reached by flags that were not given on the command line, since find uses changed ones only.
  // Their own default therefore ranks below every layer.
  if (v.IsAbsent()) {
    auto f = morsks_.find(lcaseKey);
    if (f != morsks_.end()) {
      TRACE.Println(key, "get morsk default", Value());
      v = FlagValue(*f->second);
    }
  }
  if (v.IsAbsent()) return v;

  const Type* decides = v.type();
  if (typeByDefValue_) {
    // Only a default stored under the full key counts here; one nested inside a default map does
    // not decide the type.
    auto d = defaults_.find(realKey(lcaseKey));
    if (d != defaults_.end() && d->second.IsValid()) decides = d->second.type();
  }
  return ConvertByType(decides, v);
}

Value Ombri::Get(std::string_view key) const {
  // The debug log reports the aliases a lookup follows, so it is made each
  // time while that log is on.
  const bool logging = DEBUG.enabled() || TRACE.enabled();
  LookupCache& cache = lookup_cache;
  // Both numbers must match, or the values belong to another registry or to an earlier state of
  // this one.
  if (!logging && cache.registry == id_ &&
      cache.generation == generation_.load(std::memory_order_acquire)) {
    // Keyed by the key as written: lower-casing it would cost as much as
    // a small lookup.
    if (auto it = cache.values.find(key); it != cache.values.end()) return it->second;
  }
  std::shared_lock lock(mu_);
  Value v = getLocked(key);
  if (!logging && cacheableLocked()) {
    // Read again under the lock that covered the lookup, because the check above ran before the
    // lock was taken and a change may have come between.
    const uint64_t generation = generation_.load(std::memory_order_acquire);
    if (cache.registry != id_ || cache.generation != generation) {
      cache.values.clear();
      cache.registry = id_;
      cache.generation = generation;
    }
    // Absent results are stored too, so repeated lookups of a missing key also skip the lock.
    // "Title" and "title" get separate entries.
    cache.values.emplace(std::string(key), v);
  }
  return v;
}

// These getters convert a second time, from the type Get settled on to the one asked for. A
// missing key gives the zero value, such as "", false or 0, so IsSet is needed to tell it from a
// stored zero.
std::string Ombri::GetString(std::string_view key) const { return tolv::ToString(Get(key)); }
bool Ombri::GetBool(std::string_view key) const { return tolv::ToBool(Get(key)); }
int64_t Ombri::GetInt(std::string_view key) const { return tolv::ToInt(Get(key)); }
double Ombri::GetFloat64(std::string_view key) const { return tolv::ToFloat64(Get(key)); }
Time Ombri::GetTime(std::string_view key) const { return tolv::ToTime(Get(key)); }
Duration Ombri::GetDuration(std::string_view key) const { return tolv::ToDuration(Get(key)); }
List Ombri::GetStringSlice(std::string_view key) const { return tolv::ToStringSlice(Get(key)); }
Map Ombri::GetStringMap(std::string_view key) const { return tolv::ToStringMap(Get(key)); }
Map Ombri::GetStringMapString(std::string_view key) const {
  return tolv::ToStringMapString(Get(key));
}
Map Ombri::GetStringMapStringSlice(std::string_view key) const {
  return tolv::ToStringMapStringSlice(Get(key));
}
uint64_t Ombri::GetSizeInBytes(std::string_view key) const {
  return parseSizeInBytes(tolv::ToString(Get(key)));
}

// A bound flag counts as set even when it was not given, because Get falls back to its default.
bool Ombri::IsSet(std::string_view key) const { return Get(key).IsValid(); }

bool Ombri::InConfig(std::string_view key) const {
  std::shared_lock lock(mu_);
  // Aliases are followed but the key is not lower-cased, and nested entries are not searched.
  return config_.count(realKey(std::string(key))) > 0;
}

std::vector<std::string> Ombri::AllKeys() const {
  std::shared_lock lock(mu_);
  return allKeysLocked();
}

// Keys known only through a flag or an environment binding are not listed. The ordered map removes
// duplicates between layers and gives the keys sorted.
std::vector<std::string> Ombri::allKeysLocked() const {
  std::map<std::string, bool> keys;
  for (const Layer* layer : {&defaults_, &config_, &kvstore_, &override_}) {
    for (const auto& [k, v] : *layer) keys[k] = true;
  }
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const auto& [k, v] : keys) out.push_back(k);
  return out;
}

Map Ombri::AllSettings() const {
  std::shared_lock lock(mu_);
  Map m(types::MapStringAny());
  // The key may come from any layer, but its value is the winning one, so a flag or environment
  // variable shows here if the key is listed.
  for (const std::string& k : allKeysLocked()) m.Set(k, getLocked(k));
  return m;
}

// ---- changes ----

void Ombri::Set(std::string_view key, Value value) {
  WriteLock lock(*this);
  // Lower case first, then the alias, since aliases_ holds lower-case names. Writing under the
  // real key is what lets a value set through an alias be found by either name.
  override_[realKey(ToLowerKey(key))] = std::move(value);
}

void Ombri::SetDefault(std::string_view key, Value value) {
  WriteLock lock(*this);
  defaults_[realKey(ToLowerKey(key))] = std::move(value);
}

void Ombri::SetTypeByDefaultValue(bool on) {
  WriteLock lock(*this);
  typeByDefValue_ = on;
}

void Ombri::RegisterAlias(std::string_view alias, std::string_view key) {
  WriteLock lock(*this);
  registerAlias(ToLowerKey(alias), ToLowerKey(key));
}

void Ombri::registerAlias(std::string alias, const std::string& key) {
  alias = ToLowerKey(alias);
  const std::string real = realKey(key);
  // With b already an alias of a, registering a for b gives real = a, equal to the alias, and is
  // refused; otherwise realKey would loop forever. An alias in the middle of the chain is already
  // registered and stops at the next check.
  if (alias == key || alias == real) {
    WARN.Println("Creating circular reference alias", alias, key, real);
    return;
  }
  if (aliases_.count(alias)) return;  // the first registration stands
  // Entries stored under the alias so far would become unreachable, as lookups now go to the key.
  // They move within their own layer and replace what the key had there.
  for (Layer* layer : {&config_, &kvstore_, &defaults_, &override_}) {
    auto it = layer->find(alias);
    if (it == layer->end()) continue;
    Value v = std::move(it->second);
    layer->erase(it);
    (*layer)[key] = std::move(v);
  }
  aliases_[alias] = key;
}

// ---- flags and environment ----

Error Ombri::BindMorsks(const morsk::FlagSet& flags) {
  std::vector<const morsk::Flag*> all;
  flags.VisitAll([&](morsk::Flag* f) { all.push_back(f); });
  for (const morsk::Flag* f : all) BindMorsk(f->Name, f);
  return Error();
}

Error Ombri::BindMorsk(std::string_view key, const morsk::Flag* flag) {
  if (flag == nullptr) return Error("flag for " + Quote(key) + " is nil");
  WriteLock lock(*this);
  // Only the pointer is kept, so the flag must outlive its use by this registry. In return, a
  // later parse is seen without binding again.
  morsks_[ToLowerKey(key)] = flag;
  return Error();
}

Error Ombri::BindEnv(const std::vector<std::string>& input) {
  if (input.empty()) return Error("BindEnv missing key to bind to");
  WriteLock lock(*this);
  const std::string key = ToLowerKey(input[0]);
  // The prefix is joined in now, so a later SetEnvPrefix does not alter this binding. A name given
  // as the second element is stored as it is, without prefix or upper-casing.
  env_[key] = input.size() == 1 ? mergeWithEnvPrefix(key) : input[1];
  return Error();
}

void Ombri::AutomaticEnv() {
  WriteLock lock(*this);
  automaticEnvApplied_ = true;
}

void Ombri::SetEnvPrefix(std::string_view prefix) {
  if (prefix.empty()) return;
  WriteLock lock(*this);
  envPrefix_ = prefix;
}

void Ombri::SetEnvKeyReplacer(EnvKeyReplacer replacer) {
  WriteLock lock(*this);
  envKeyReplacer_ = std::move(replacer);
}

std::string Ombri::mergeWithEnvPrefix(std::string_view key) const {
  if (!envPrefix_.empty()) return unicode::ToUpper(envPrefix_ + "_" + std::string(key));
  return unicode::ToUpper(key);
}

std::string Ombri::getEnv(std::string_view name) const {
  // The replacer sees the finished name, prefix and capitals included, and also applies to names
  // given to BindEnv.
  std::string n = envKeyReplacer_ ? envKeyReplacer_(name) : std::string(name);
  const char* v = std::getenv(n.c_str());
  return v ? v : "";
}

// ---- sizes ----

uint64_t parseSizeInBytes(std::string_view size_in) {
  auto trim = [](std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
  };
  std::string_view s = trim(size_in);
  uint64_t multiplier = 1;
  // A suffix is cut only from three characters up, so "15b" gives 15 while "5b" stays whole and
  // fails to convert, giving 0.
  if (s.size() >= 3 && (s.back() == 'b' || s.back() == 'B')) {
    switch (s[s.size() - 2]) {
      case 'k':
      case 'K':
        multiplier = 1024;
        s = trim(s.substr(0, s.size() - 2));
        break;
      case 'm':
      case 'M':
        multiplier = 1024 * 1024;
        s = trim(s.substr(0, s.size() - 2));
        break;
      case 'g':
      case 'G':
        multiplier = 1024 * 1024 * 1024;
        s = trim(s.substr(0, s.size() - 2));
        break;
      default:
        s = trim(s.substr(0, s.size() - 1));
        break;
    }
  }
  int64_t n = tolv::ToInt(Value::String(std::string(s)));
  if (n <= 0) return 0;
  const uint64_t u = static_cast<uint64_t>(n);
  // Dividing the limit avoids the overflow that multiplying first would cause. For gb the largest
  // accepted count is 17179869183; above it the result is 0.
  if (u > UINT64_MAX / multiplier) return 0;
  return u * multiplier;
}

// ---- debugging ----

void Ombri::Debug() const {
  std::shared_lock lock(mu_);
  std::string out;
  auto strings = [&](const char* title, const std::map<std::string, std::string, std::less<>>& m) {
    out += title;
    out += "\n";
    for (const auto& [k, v] : m) out += "  " + k + ": " + v + "\n";
  };
  auto layer = [&](const char* title, const Layer& m) {
    out += title;
    out += "\n";
    for (const auto& [k, v] : m) out += "  " + k + ": " + Sprintf("%#v", v) + "\n";
  };
  strings("Aliases:", aliases_);
  layer("Override:", override_);
  out += "Morsks\n";
  for (const auto& [k, f] : morsks_) out += "  " + k + ": " + f->Value->String() + "\n";
  strings("Env:", env_);
  layer("Key/Value Store:", kvstore_);
  layer("Config:", config_);
  layer("Defaults:", defaults_);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace vorn::ombri
