// Locations: UTC, the process's local zone and interned fixed zones.
//
// The local zone is read through localtime_r, so it follows TZ as the
// process has it (after tzset). Fixed zones live for the whole run; the same
// name and offset always give the same object, which lets Time compare zones
// by pointer.
#include <time.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/time/time.h"

namespace vorn {

namespace {

Location::ZoneInfo LocalLookup(int64_t unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  tm out{};
  if (localtime_r(&t, &out) == nullptr) return {"UTC", 0};
  return {out.tm_zone ? out.tm_zone : "", static_cast<int>(out.tm_gmtoff)};
}

// a + b, wrapping instead of overflowing (far outside any real date).
int64_t Shift(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

struct FixedTable {
  std::mutex mu;
  std::map<std::pair<std::string, int>, std::unique_ptr<Location>, std::less<>> zones;
};

FixedTable& Fixeds() {
  static FixedTable* table = new FixedTable;  // never destroyed: zones outlive every Time
  return *table;
}

}  // namespace

const Location* Location::UTC() {
  static const Location* utc = new Location(Kind::kUtc, "UTC", 0);
  return utc;
}

const Location* Location::Local() {
  static const Location* local = new Location(Kind::kLocal, "Local", 0);
  return local;
}

const Location* Location::Fixed(std::string_view name, int offset_seconds) {
  FixedTable& table = Fixeds();
  std::lock_guard<std::mutex> lock(table.mu);
  auto key = std::make_pair(std::string(name), offset_seconds);
  auto it = table.zones.find(key);
  if (it == table.zones.end()) {
    auto loc = std::make_unique<Location>(Kind::kFixed, std::string(name), offset_seconds);
    it = table.zones.emplace(std::move(key), std::move(loc)).first;
  }
  return it->second.get();
}

Location::ZoneInfo Location::Lookup(int64_t unix_seconds) const {
  switch (kind_) {
    case Kind::kUtc:
      return {"UTC", 0};
    case Kind::kFixed:
      return {name_, offset_};
    case Kind::kLocal:
      return LocalLookup(unix_seconds);
  }
  return {"UTC", 0};
}

bool Location::LookupName(std::string_view abbrev, int64_t unix_seconds, int* offset) const {
  switch (kind_) {
    case Kind::kUtc:
      return false;
    case Kind::kFixed:
      if (name_ != abbrev) return false;
      *offset = offset_;
      return true;
    case Kind::kLocal:
      break;
  }
  // The readings the local zone uses within about half a year either side,
  // probed every 15 days, so both the standard and the summer reading are
  // seen.
  constexpr int64_t kStep = 15 * 86400;
  constexpr int kSteps = 13;
  ZoneInfo seen[2 * kSteps + 1];
  int n = 0;
  for (int k = -kSteps; k <= kSteps; ++k) {
    ZoneInfo z = LocalLookup(Shift(unix_seconds, k * kStep));
    bool dup = false;
    for (int i = 0; i < n && !dup; ++i)
      dup = seen[i].abbrev == z.abbrev && seen[i].offset == z.offset;
    if (!dup) seen[n++] = std::move(z);
  }
  // Prefer a reading with that name that is in force at the instant the
  // wall clock gives under it (two readings may share a name); otherwise
  // any reading with that name.
  for (int i = 0; i < n; ++i) {
    if (seen[i].abbrev != abbrev) continue;
    ZoneInfo at = LocalLookup(Shift(unix_seconds, -seen[i].offset));
    if (at.abbrev == abbrev) {
      *offset = at.offset;
      return true;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (seen[i].abbrev == abbrev) {
      *offset = seen[i].offset;
      return true;
    }
  }
  return false;
}

}  // namespace vorn
