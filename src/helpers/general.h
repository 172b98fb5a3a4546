// General helpers shared across Vorn: a free TCP port, the markup kind of an
// extension, small text and list utilities, reading a byte reader whole or
// scanning it, the once-per-message error log, the flag-name normaliser the
// command framework is given, and the program's version text.
//
// Everything but DistinctErrorLog() is stateless and safe from any thread;
// the log itself is safe for any number of tasks. Functions that can fail
// return their error beside the result; the reading helpers never fail.
#pragma once

#include <cstdint>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/reader.h"
#include "morsk/morsk.h"
#include "notewarden/notewarden.h"
#include "platform/error/error.h"
#include "platform/format/format.h"

namespace vorn::helpers {

// ---- Free port --------------------------------------------------------------

struct TCPAddr {
  std::string ip;  // "::" or "0.0.0.0" for every interface
  int port = 0;
  // "[::]:43211" or "0.0.0.0:43211".
  std::string String() const;
};

// Listens on every interface with port 0, takes the port the system chose
// and closes the listener again: the port was free a moment ago.
Result<TCPAddr> FindAvailablePort();

// ---- Markup kinds -----------------------------------------------------------

// "markdown", "asciidoc", "rst", "tessel", "html" or "unknown" for an
// extension without its dot (letter case ignored).
std::string GuessType(std::string_view ext);

// ---- Texts and lists --------------------------------------------------------

// Exact, case-sensitive membership.
bool InStringArray(const std::vector<std::string>& arr, std::string_view el);
// The first character upper-cased (an invalid first byte becomes U+FFFD).
std::string FirstUpper(std::string_view s);
// The list without repeats, in the order of first occurrence.
std::vector<std::string> UniqueStrings(const std::vector<std::string>& s);
// Each element lower-cased.
std::vector<std::string> SliceToLower(const std::vector<std::string>& s);

// The setting "theme" is a non-empty text.
bool ThemeSet();

// ---- Readers ----------------------------------------------------------------

// The reader read to its end (or to its first error) through a pooled
// buffer. A null reader gives empty bytes.
std::string ReaderToBytes(Reader* r);
std::string ReaderToString(Reader* r);

// Whether the reader holds the bytes sub, without reading it whole. A null
// reader or an empty sub is false; a match is only ever found among bytes
// the reader delivered.
bool ReaderContains(Reader* r, std::string_view sub);

// ---- Once-per-message error log ---------------------------------------------

// Logs each distinct message once at ERROR; remembers every message it
// logged for the life of the process. Safe for any number of tasks.
class DistinctErrorLogger {
 public:
  DistinctErrorLogger() = default;
  DistinctErrorLogger(const DistinctErrorLogger&) = delete;
  DistinctErrorLogger& operator=(const DistinctErrorLogger&) = delete;

  template <class... A>
  void Printf(std::string_view format, const A&... args) {
    const Value vals[] = {FmtArg(args)..., Value()};
    PrintfValues(format, std::span<const Value>(vals, sizeof...(A)));
  }
  void PrintfValues(std::string_view format, std::span<const Value> args);

  // The lock of the record, as the log itself uses it.
  void Lock() { mu_.lock(); }
  void Unlock() { mu_.unlock(); }
  void RLock() { mu_.lock_shared(); }
  void RUnlock() { mu_.unlock_shared(); }

 private:
  std::shared_mutex mu_;
  std::set<std::string, std::less<>> m_;
};

std::unique_ptr<DistinctErrorLogger> NewDistinctErrorLogger();

// The one process-wide log.
DistinctErrorLogger& DistinctErrorLog();

// ---- Flags and version ------------------------------------------------------

// Reads "baseUrl" as "baseURL" and "uglyUrls" as "uglyURLs"; every other
// name is returned unchanged. The flag set is not used.
morsk::NormalizedName NormalizeVornFlags(morsk::FlagSet* f, std::string_view name);

// The version number with its suffix, and without: both "0.15".
std::string VornVersion();
std::string VornReleaseVersion();

// The number in the general format with at most two significant digits,
// then the suffix.
std::string vornVersion(float version, std::string_view suffix);
std::string vornVersionNoSuffix(float version);

}  // namespace vorn::helpers
