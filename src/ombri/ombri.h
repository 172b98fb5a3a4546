// Ombri: the settings registry.
//
// A registry holds settings in layers and answers a lookup with the value of
// the highest layer that has the key: explicit values (Set), bound
// command-line flags that were given, environment variables, the config
// file, a key/value store, bound flags' defaults, then defaults
// (SetDefault). Top-level keys are case-insensitive (stored lower case;
// nested maps keep their keys as read), an alias stands for another key
// and moves the values stored under it, and a dotted key ("params.foo")
// reaches into nested maps. The typed getters convert what they find
// through tolv, so a missing or unconvertible value gives the empty value of
// the getter's type.
//
// The config half (config_file.h) finds and reads the config file in JSON,
// TOML, YAML or properties form and watches it for changes.
//
// The program uses one program-wide registry through the free functions at
// the end of this header (key separator ".", config name "config"); tests
// make their own Ombri records. Every operation is safe from any thread: one
// reader-writer lock per registry, held shared by lookups and exclusively by
// changes, so a lookup sees the config layer either before or after a
// re-read, never half-filled. Lookups never fail; the operations that can
// fail return a vorn::Error.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "morsk/morsk.h"
#include "ombri/config_errors.h"
#include "platform/decode/decode.h"
#include "platform/error/error.h"
#include "platform/fsnotify/fsnotify.h"
#include "platform/time/time.h"
#include "platform/value/value.h"

namespace vorn::ombri {

// The config formats, in search order.
extern const std::vector<std::string> SupportedExts;
// Names of the key/value stores that remote providers may name.
extern const std::vector<std::string> SupportedRemoteProviders;

// A key/value-store source. The registry has no reader for such stores;
// providers are only listed.
class RemoteProvider {
 public:
  virtual ~RemoteProvider() = default;
  virtual std::string Provider() const = 0;
  virtual std::string Endpoint() const = 0;
  virtual std::string Path() const = 0;
  virtual std::string SecretKeyring() const = 0;
};

struct defaultRemoteProvider final : RemoteProvider {
  std::string provider;
  std::string endpoint;
  std::string path;
  std::string secretKeyring;

  std::string Provider() const override { return provider; }
  std::string Endpoint() const override { return endpoint; }
  std::string Path() const override { return path; }
  std::string SecretKeyring() const override { return secretKeyring; }
  bool operator==(const defaultRemoteProvider& o) const {
    return provider == o.provider && endpoint == o.endpoint && path == o.path &&
           secretKeyring == o.secretKeyring;
  }
};

// A reader of remote key/value stores: the data a provider holds, and a
// reader that follows its changes. This program has none.
class remoteConfigFactory {
 public:
  virtual ~remoteConfigFactory() = default;
  virtual Result<std::unique_ptr<std::istream>> Get(const RemoteProvider& rp) = 0;
  virtual Result<std::unique_ptr<std::istream>> Watch(const RemoteProvider& rp) = 0;
};

// The program-wide reader of remote stores. It stays empty in this program,
// so reading or watching remote providers fails; set it before any registry
// reads remote configuration, never while one does.
extern remoteConfigFactory* RemoteConfig;

// Called after the config file changed and was read again, on the watch's
// own thread, one event at a time.
using ChangeCallback = std::function<void(const fsnotify::Event&)>;
// Runs the watch's work for one change (the re-read and the callback); the
// command layer installs one that holds its build lock around the work.
using WatchGuard = std::function<void(const std::function<void()>& work)>;
// Rewrites environment variable names before they are read.
using EnvKeyReplacer = std::function<std::string(std::string_view)>;

class Ombri {
 public:
  // keyDelim ".", configName "config", every layer empty.
  Ombri();
  // Stops the watches this registry started.
  ~Ombri();
  Ombri(const Ombri&) = delete;
  Ombri& operator=(const Ombri&) = delete;

  // ---- lookups (shared lock) ----

  // The value of the highest layer that holds the key, converted by its
  // type (texts, bools, integers to int, floats to float64, times,
  // durations, []string lists through tolv; other values unchanged); absent
  // when no layer has it.
  Value Get(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  bool GetBool(std::string_view key) const;
  int64_t GetInt(std::string_view key) const;
  double GetFloat64(std::string_view key) const;
  Time GetTime(std::string_view key) const;
  Duration GetDuration(std::string_view key) const;
  // A []string list.
  List GetStringSlice(std::string_view key) const;
  // map[string]interface {}; a value that is no map gives an empty map.
  Map GetStringMap(std::string_view key) const;
  // map[string]string.
  Map GetStringMapString(std::string_view key) const;
  // map[string][]string.
  Map GetStringMapStringSlice(std::string_view key) const;
  // A size text such as "10kb", "1 GB", "512"; 0 when it is no size.
  uint64_t GetSizeInBytes(std::string_view key) const;

  // Whether Get gives a value (a key stored with an absent value is not set).
  bool IsSet(std::string_view key) const;
  // Whether the config layer holds the key (after aliases; not lower-cased).
  bool InConfig(std::string_view key) const;
  // Every top-level key of the defaults, config, key/value-store and
  // explicit layers, once each, sorted.
  std::vector<std::string> AllKeys() const;
  // Every key of AllKeys with its Get value (map[string]interface {}).
  Map AllSettings() const;

  // ---- changes (exclusive lock) ----

  void Set(std::string_view key, Value value);
  void SetDefault(std::string_view key, Value value);
  // Makes alias stand for key; values stored under the alias move to the
  // key. An alias onto itself (also through other aliases) is refused with a
  // WARN line; a second registration of an alias changes nothing.
  void RegisterAlias(std::string_view alias, std::string_view key);
  // Convert found values by the type of the key's default, when it has one.
  void SetTypeByDefaultValue(bool on);

  // ---- decoding onto records (unmarshal.cpp) ----

  // Decodes Get(key) onto the record's fields with the map-to-record decoder
  // in its strict mode; the decoder's error.
  Error UnmarshalKey(std::string_view key, const decode::Fields& target) const;
  // Decodes AllSettings onto the record's fields in the decoder's weak mode;
  // on success lower-cases the top-level keys of the config, defaults,
  // explicit and key/value-store layers.
  Error Unmarshal(const decode::Fields& target);

  // ---- flags and environment ----

  // Binds every flag of the set under its own name (in name order).
  Error BindMorsks(const morsk::FlagSet& flags);
  // Binds one flag under the key; the flag must outlive the registry.
  // A null flag gives "flag for \"key\" is nil".
  Error BindMorsk(std::string_view key, const morsk::Flag* flag);
  // BindEnv(key) binds the key to the variable named after it (with the
  // prefix, upper case); BindEnv(key, name) to the variable name.
  Error BindEnv(const std::vector<std::string>& input);
  // Look every key up in the environment as well.
  void AutomaticEnv();
  void SetEnvPrefix(std::string_view prefix);
  void SetEnvKeyReplacer(EnvKeyReplacer replacer);

  // ---- config file (config_file.cpp) ----

  // Adds a search folder, made absolute ("$HOME" and a leading "$NAME"
  // expanded); an empty text and a folder listed already are skipped.
  void AddConfigPath(std::string_view folder);
  // Each stores a non-empty text and ignores an empty one.
  void SetConfigFile(std::string_view path);
  void SetConfigName(std::string_view name);
  void SetConfigType(std::string_view type);
  // The config file set, or the one the last successful search found.
  std::string ConfigFileUsed() const;
  // Finds the config file and reads it into a new config layer. Errors:
  // UnsupportedConfigError (no file found, or an unknown extension), the
  // read error of the file, ConfigParseError.
  Error ReadInConfig();
  // Reads a config document of the config type into a new config layer.
  Error ReadConfig(std::string_view content);

  // ---- watch (watch.cpp) ----

  void OnConfigChange(ChangeCallback callback);
  void SetWatchGuard(WatchGuard guard);
  // Starts watching the config file in use (its folder, so that a save by
  // rename is seen too), or, with none, each search folder; returns at
  // once. A notifier that cannot be made or a search folder that cannot be
  // watched is written on standard error and ends the process with status 1.
  void WatchConfig();

  // ---- remote providers (remote.cpp) ----

  Error AddRemoteProvider(std::string_view provider, std::string_view endpoint,
                          std::string_view path);
  Error AddSecureRemoteProvider(std::string_view provider, std::string_view endpoint,
                                std::string_view path, std::string_view secretkeyring);
  // Without a reader of remote stores (RemoteConfig empty, as in this
  // program) both fail with RemoteConfigError; WatchRemoteConfig first
  // fails with "No Files Found" when no provider is listed. With a reader,
  // the first provider whose data reads and parses (by the config type)
  // becomes the key/value-store layer, else "No Files Found".
  Error ReadRemoteConfig();
  Error WatchRemoteConfig();

  // Prints every layer on standard output.
  void Debug() const;

  // Internal parts, public for the files of this package.
  struct Watch;
  std::string mergeWithEnvPrefix(std::string_view key) const;
  std::string getEnv(std::string_view name) const;

 private:
  using Layer = std::map<std::string, Value, std::less<>>;

  std::string realKey(std::string key) const;
  Value find(const std::string& key) const;
  Value getLocked(std::string_view key) const;
  std::vector<std::string> allKeysLocked() const;
  void registerAlias(std::string alias, const std::string& key);
  std::string getConfigFile();
  std::string getConfigType();
  Error readInto(std::string_view content, const std::string& type);
  void insensitiviseMaps();
  Error getKeyValueConfig(bool watch);

  // Every change takes the lock through a WriteLock, which moves the
  // generation on when it lets go; a thread's cache of looked-up values
  // holds for one generation of one registry.
  class WriteLock {
   public:
    explicit WriteLock(Ombri& o) : o_(o), lock_(o.mu_) {}
    ~WriteLock() { o_.generation_.fetch_add(1, std::memory_order_release); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

   private:
    Ombri& o_;
    std::unique_lock<std::shared_mutex> lock_;
  };
  // Whether a value found now stays what a lookup returns until the next
  // change: not when the environment or bound flags take part.
  bool cacheableLocked() const;

  mutable std::shared_mutex mu_;
  std::atomic<uint64_t> generation_{0};
  const uint64_t id_;  // this registry among all made in the process
  std::string keyDelim_ = ".";
  std::vector<std::string> configPaths_;
  std::vector<defaultRemoteProvider> remoteProviders_;
  std::string configName_ = "config";
  std::string configFile_;
  std::string configType_;
  std::string envPrefix_;
  bool automaticEnvApplied_ = false;
  EnvKeyReplacer envKeyReplacer_;
  Layer config_;
  Layer override_;
  Layer defaults_;
  Layer kvstore_;
  std::map<std::string, const morsk::Flag*, std::less<>> morsks_;
  std::map<std::string, std::string, std::less<>> env_;
  std::map<std::string, std::string, std::less<>> aliases_;
  bool typeByDefValue_ = false;
  ChangeCallback onConfigChange_;
  WatchGuard watchGuard_;
  std::vector<std::shared_ptr<Watch>> watches_;
};

// The size of a text: a number with an optional "kb", "mb" or "gb" (any
// case); 0 when it is no size or the product overflows.
uint64_t parseSizeInBytes(std::string_view size);

// ---- the program-wide registry ----

Ombri& Instance();

Value Get(std::string_view key);
std::string GetString(std::string_view key);
bool GetBool(std::string_view key);
int64_t GetInt(std::string_view key);
double GetFloat64(std::string_view key);
Time GetTime(std::string_view key);
Duration GetDuration(std::string_view key);
List GetStringSlice(std::string_view key);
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

void AddConfigPath(std::string_view folder);
void SetConfigFile(std::string_view path);
void SetConfigName(std::string_view name);
void SetConfigType(std::string_view type);
std::string ConfigFileUsed();
Error ReadInConfig();
void OnConfigChange(ChangeCallback callback);
void SetWatchGuard(WatchGuard guard);
void WatchConfig();

}  // namespace vorn::ombri
