// morsk: named sets of command-line flags, parsed in the GNU manner.
//
// A FlagSet holds Flags; each Flag has a long name, an optional one-letter
// shorthand, a usage text and a typed Value that writes through to storage
// owned by whoever defined the flag. Parse reads --name, --name=value,
// --name value, -n, -nvalue, -n=value, clusters such as -abc, the "--" that
// ends the flags, and positional arguments mixed in anywhere. FlagUsages
// lists the flags as usage lines. The twenty typed kinds (bool, count,
// duration, numbers, text, lists, IP addresses) are defined through the
// K/KP/KVar/KVarP operations and read back with GetK (values.h).
//
// Flag records are shared, not copied: a flag added to several sets is the
// same record in each, so a value set through one is seen through all.
//
// Errors come back as vorn::Error, except that defining a flag twice or a
// shorthand longer than one character throws morsk::Panic: that is a
// programming error made while commands are put together, and nothing
// catches it. The policy ErrorPanic also throws Panic for a parse failure.
//
// Not thread-safe: sets are defined and parsed on one thread before work
// starts; afterwards they are only read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/time/time.h"

namespace vorn::morsk {

// A flag's typed storage.
class Value {
 public:
  virtual ~Value() = default;
  // Reads the text and stores it; an error for text that cannot be read.
  virtual Error Set(std::string_view text) = 0;
  // The current value as text.
  virtual std::string String() const = 0;
  // The name of the kind: "bool", "int", "string", ...
  virtual std::string Type() const = 0;
};

// A flag name after normalisation: the key of a set's flag maps.
using NormalizedName = std::string;

class FlagSet;
using NormalizeFunc = std::function<NormalizedName(FlagSet*, std::string_view)>;

// What Parse does after a failure.
enum class ErrorHandling {
  ErrorReturn = 0,  // return the error
  ErrorExit = 1,    // end the process with exit status 2
  ErrorPanic = 2,   // throw Panic carrying the error text
};

// Thrown for definition clashes and under ErrorPanic.
class Panic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One defined flag.
struct Flag {
  std::string Name;       // long name, normalised once in a set
  std::string Shorthand;  // empty or one byte
  std::string Usage;
  std::shared_ptr<morsk::Value> Value;
  std::string DefValue;             // Value->String() at definition
  bool Changed = false;             // set by parsing or FlagSet::Set; never cleared
  std::string NoOptDefVal;          // used when given without a value; empty: needs one
  std::string Deprecated;           // non-empty: warns when set, not listed
  bool Hidden = false;              // not listed
  std::string ShorthandDeprecated;  // non-empty: warns on the shorthand, none listed
  std::map<std::string, std::vector<std::string>> Annotations;
};

using FlagPtr = std::shared_ptr<Flag>;

// The error returned when help is asked for through -h or --help that the
// set does not define. Compare with Error::Is.
const Error& ErrHelp();

// Two IP address kinds share one byte form: 16 bytes for an address read
// from text (IPv4 in the mapped form), 4 or 16 when given as a default; a
// mask is 4 bytes when read from text.
using IPBytes = std::vector<uint8_t>;
struct IPNetwork {
  IPBytes IP;
  IPBytes Mask;
};

class FlagSet {
 public:
  // A zero set: no name, ErrorReturn, interspersed parsing off. NewFlagSet
  // makes a set ready for use.
  FlagSet() = default;
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  // The set's usage printer; empty prints the default usage.
  std::function<void()> Usage;

  void Init(std::string_view name, ErrorHandling policy);
  const std::string& name() const { return name_; }
  // Null means the process's standard error.
  void SetOutput(std::ostream* out) { output_ = out; }
  void SetInterspersed(bool on) { interspersed_ = on; }
  // Installs the normaliser and re-keys the flags defined so far.
  void SetNormalizeFunc(NormalizeFunc f);
  // The installed normaliser, or the identity.
  NormalizeFunc GetNormalizeFunc() const;

  // ---- definition ----
  Flag* VarPF(std::shared_ptr<morsk::Value> value, std::string_view name,
              std::string_view shorthand, std::string_view usage);
  void VarP(std::shared_ptr<morsk::Value> value, std::string_view name, std::string_view shorthand,
            std::string_view usage);
  void Var(std::shared_ptr<morsk::Value> value, std::string_view name, std::string_view usage);
  // Adds a ready flag as the same record; throws Panic on a clash.
  void AddFlag(FlagPtr flag);
  // Adds, in name order, every flag of other whose name is not found here.
  void AddFlagSet(FlagSet* other);

  // ---- lookup and change ----
  Flag* Lookup(std::string_view name) const;
  FlagPtr LookupShared(std::string_view name) const;
  bool Changed(std::string_view name) const;
  bool HasFlags() const { return !formal_.empty(); }
  // Sets a flag as if given on the command line, without any output.
  Error Set(std::string_view name, std::string_view value);
  Error SetAnnotation(std::string_view name, std::string_view key, std::vector<std::string> values);
  Error MarkDeprecated(std::string_view name, std::string_view usage_message);
  Error MarkShorthandDeprecated(std::string_view name, std::string_view usage_message);
  Error MarkHidden(std::string_view name);
  // Every defined flag, in ascending byte order of the names.
  void VisitAll(const std::function<void(Flag*)>& fn) const;
  // Every flag set so far, in name order.
  void Visit(const std::function<void(Flag*)>& fn) const;

  // ---- parsing ----
  Error Parse(const std::vector<std::string>& arguments);
  bool Parsed() const { return parsed_; }
  const std::vector<std::string>& Args() const { return args_; }
  int NArg() const { return static_cast<int>(args_.size()); }
  std::string Arg(int i) const;
  int NFlag() const { return static_cast<int>(actual_.size()); }
  // Positional arguments before "--" in the last parse that met one; -1 if none.
  int ArgsLenAtDash() const { return args_len_at_dash_; }

  // ---- usage ----
  std::string FlagUsages() const;
  void PrintDefaults() const;

  // ---- the twenty kinds (values.h); definitions in define.cpp ----
#define MORSK_KIND(K, T)                                                                \
  void K##Var(T* p, std::string_view name, const T& value, std::string_view usage);     \
  void K##VarP(T* p, std::string_view name, std::string_view shorthand, const T& value, \
               std::string_view usage);                                                 \
  T* K(std::string_view name, const T& value, std::string_view usage);                  \
  T* K##P(std::string_view name, std::string_view shorthand, const T& value,            \
          std::string_view usage);
  MORSK_KIND(Bool, bool)
  MORSK_KIND(Duration, vorn::Duration)
  MORSK_KIND(Float32, float)
  MORSK_KIND(Float64, double)
  MORSK_KIND(Int, int64_t)
  MORSK_KIND(Int8, int8_t)
  MORSK_KIND(Int32, int32_t)
  MORSK_KIND(Int64, int64_t)
  MORSK_KIND(Uint, uint64_t)
  MORSK_KIND(Uint8, uint8_t)
  MORSK_KIND(Uint16, uint16_t)
  MORSK_KIND(Uint32, uint32_t)
  MORSK_KIND(Uint64, uint64_t)
  MORSK_KIND(String, std::string)
  MORSK_KIND(StringSlice, std::vector<std::string>)
  MORSK_KIND(IntSlice, std::vector<int64_t>)
  MORSK_KIND(IP, IPBytes)
  MORSK_KIND(IPMask, IPBytes)
  MORSK_KIND(IPNet, IPNetwork)
#undef MORSK_KIND
  // Counts take no default: they start at 0.
  void CountVar(int64_t* p, std::string_view name, std::string_view usage);
  void CountVarP(int64_t* p, std::string_view name, std::string_view shorthand,
                 std::string_view usage);
  int64_t* Count(std::string_view name, std::string_view usage);
  int64_t* CountP(std::string_view name, std::string_view shorthand, std::string_view usage);

  // Typed getters: the flag's String read back by its kind (getters.cpp).
  Result<bool> GetBool(std::string_view name) const;
  Result<int64_t> GetCount(std::string_view name) const;
  Result<vorn::Duration> GetDuration(std::string_view name) const;
  Result<float> GetFloat32(std::string_view name) const;
  Result<double> GetFloat64(std::string_view name) const;
  Result<int64_t> GetInt(std::string_view name) const;
  Result<int8_t> GetInt8(std::string_view name) const;
  Result<int32_t> GetInt32(std::string_view name) const;
  Result<int64_t> GetInt64(std::string_view name) const;
  Result<uint64_t> GetUint(std::string_view name) const;
  Result<uint8_t> GetUint8(std::string_view name) const;
  Result<uint16_t> GetUint16(std::string_view name) const;
  Result<uint32_t> GetUint32(std::string_view name) const;
  Result<uint64_t> GetUint64(std::string_view name) const;
  Result<std::string> GetString(std::string_view name) const;
  Result<std::vector<std::string>> GetStringSlice(std::string_view name) const;
  Result<std::vector<int64_t>> GetIntSlice(std::string_view name) const;
  Result<IPBytes> GetIP(std::string_view name) const;
  Result<IPBytes> GetIPv4Mask(std::string_view name) const;
  Result<IPNetwork> GetIPNet(std::string_view name) const;

 private:
  // The parse steps (parse.cpp); each may consume arguments from the front
  // of rest.
  Error parseArgs(std::vector<std::string> arguments);
  Error parseLongArg(const std::string& s, std::vector<std::string>& rest, size_t& next);
  Error parseShortArg(const std::string& s, std::vector<std::string>& rest, size_t& next);
  Error setFlag(const FlagPtr& flag, std::string_view value, std::string_view source);
  NormalizedName normalizeFlagName(std::string_view name) const;
  std::ostream& out() const;
  void usage() const;
  // Writes the text and a line break to out(), prints the usage, returns the error.
  Error failf(std::string text) const;
  // The common body of the typed getters: the flag's String, or the error.
  Result<std::string> getFlagType(std::string_view name, std::string_view type) const;
  void defaultUsage() const;

  std::string name_;
  bool parsed_ = false;
  std::map<NormalizedName, FlagPtr> actual_;
  std::map<NormalizedName, FlagPtr> formal_;
  std::map<char, FlagPtr> shorthands_;
  std::vector<std::string> args_;
  int args_len_at_dash_ = 0;
  ErrorHandling error_handling_ = ErrorHandling::ErrorReturn;
  std::ostream* output_ = nullptr;
  bool interspersed_ = false;
  NormalizeFunc normalize_name_func_;
};

// A new empty set: argsLenAtDash -1, interspersed parsing on, standard
// error as output, no normaliser and no usage callback.
std::shared_ptr<FlagSet> NewFlagSet(std::string_view name, ErrorHandling policy);

// The process-wide set, named after the program, policy ErrorExit. The
// program defines no flags on it; the command framework merges it in.
FlagSet& CommandLine();
// The usage callback used for CommandLine instead of that set's own Usage.
// Its default prints "Usage of <program>:" and the process-wide
// PrintDefaults to standard error.
extern std::function<void()> Usage;
// PrintDefaults of CommandLine.
void PrintDefaults();

}  // namespace vorn::morsk
