// Points in time with their zone, the reference-time layouts for formatting
// and parsing, and durations with their text form and parser.
//
// A Time keeps its instant (seconds since January 1 of year 1, UTC, plus
// nanoseconds; proleptic Gregorian calendar, years before 1 allowed) and the
// zone it is shown in: UTC, the local zone from TZ, or a fixed zone with a
// name and offset. Fixed zones are interned, so zones compare by pointer.
//
// Layouts are written as the reference moment Mon Jan 2 15:04:05 MST 2006
// (offset -0700) would be: "2006-01-02" is year, month, day; "15:04:05.000"
// is hours, minutes, seconds and a three-digit fraction; "Z07:00" is "Z" for
// UTC or the offset with a colon. Everything that is not an element is
// literal text. Format writes the fields in the time's own zone; Parse and
// ParseInLocation read them back (case-insensitive names, blank runs, a
// fraction after the seconds even when the layout shows none).
//
// All functions are safe from any thread. The local zone is read through
// localtime_r, so it follows TZ as the process had it at its last tzset().
// Errors come back as Result values; the messages are the user-visible ones:
//   parsing time "VALUE" as "LAYOUT": cannot parse "REST" as "ELEMENT"
//   parsing time "VALUE": extra text: REST
//   parsing time "VALUE": month out of range   (day, hour, minute, second)
//   time: invalid duration TEXT / time: missing unit in duration TEXT /
//   time: unknown unit UNIT in duration TEXT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/error/error.h"

namespace vorn {

// A signed count of nanoseconds.
class Duration {
 public:
  constexpr Duration() = default;
  constexpr explicit Duration(int64_t ns) : ns_(ns) {}
  constexpr int64_t count() const { return ns_; }
  double Seconds() const;
  double Minutes() const;
  double Hours() const;
  // "1h2m3.5s", "1.5ms", "0" for zero.
  std::string String() const;
  constexpr auto operator<=>(const Duration&) const = default;
  constexpr Duration operator+(Duration o) const { return Duration(ns_ + o.ns_); }
  constexpr Duration operator-(Duration o) const { return Duration(ns_ - o.ns_); }

 private:
  int64_t ns_ = 0;
};

inline constexpr Duration kNanosecond{1};
inline constexpr Duration kMicrosecond{1000};
inline constexpr Duration kMillisecond{1000000};
inline constexpr Duration kSecond{1000000000};
inline constexpr Duration kMinute{60 * 1000000000LL};
inline constexpr Duration kHour{3600 * 1000000000LL};

// "1h30m", "-1.5s", "300ms"; errors "time: invalid duration TEXT", ...
Result<Duration> ParseDuration(std::string_view text);

// A zone: UTC, the process's local zone, or a fixed offset with a name.
class Location {
 public:
  static const Location* UTC();
  static const Location* Local();
  // Fixed zones are interned: the same name and offset give the same object.
  static const Location* Fixed(std::string_view name, int offset_seconds);

  const std::string& name() const { return name_; }
  // The abbreviation and offset in force at a Unix second.
  struct ZoneInfo {
    std::string abbrev;
    int offset = 0;  // seconds east of UTC
  };
  ZoneInfo Lookup(int64_t unix_seconds) const;
  // The offset the zone uses with the abbreviation abbrev around the Unix
  // second (for the local zone: the readings in force within about half a
  // year, preferring one in force then). False when the zone does not use
  // that abbreviation; UTC uses none.
  bool LookupName(std::string_view abbrev, int64_t unix_seconds, int* offset) const;

  enum class Kind { kUtc, kLocal, kFixed };
  Kind kind() const { return kind_; }

  Location(Kind kind, std::string name, int offset)
      : kind_(kind), name_(std::move(name)), offset_(offset) {}

 private:
  Kind kind_;
  std::string name_;
  int offset_ = 0;
};

enum class Month {
  kJanuary = 1,
  kFebruary,
  kMarch,
  kApril,
  kMay,
  kJune,
  kJuly,
  kAugust,
  kSeptember,
  kOctober,
  kNovember,
  kDecember
};
enum class Weekday { kSunday = 0, kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday };
const char* MonthName(Month m);
const char* WeekdayName(Weekday d);

class Time {
 public:
  // The zero time: January 1, year 1, 00:00:00 UTC.
  Time() = default;

  // The current time, in the local zone.
  static Time Now();
  // The instant of a Unix time, in the local zone (nsec may lie outside
  // 0..999999999 and is carried into the seconds).
  static Time Unix(int64_t sec, int64_t nsec);
  // Out-of-range fields are normalised (month 13 is January of the next
  // year, February 30 is early March). A null loc means UTC.
  static Time Date(int year, int month, int day, int hour, int min, int sec, int nsec,
                   const Location* loc);

  bool IsZero() const;
  int64_t Unix() const;
  int64_t UnixNano() const;

  // Calendar fields in the time's own zone.
  int year() const;
  Month month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int nanosecond() const;
  Weekday weekday() const;
  int year_day() const;
  // The zone abbreviation and offset in force at this instant.
  Location::ZoneInfo Zone() const;
  const Location* location() const;

  // The same instant shown in loc (null means UTC).
  Time In(const Location* loc) const;
  Time UTC() const { return In(Location::UTC()); }
  Time Local() const { return In(Location::Local()); }

  Time Add(Duration d) const;
  // this - other, held to the range of a Duration.
  Duration Sub(const Time& other) const;
  bool Before(const Time& o) const;
  bool After(const Time& o) const;
  // Same instant, whatever the zones.
  bool Equal(const Time& o) const;

  std::string Format(std::string_view layout) const;
  // "2006-01-02 15:04:05.999999999 -0700 MST".
  std::string String() const;

  // Same instant and same zone.
  bool operator==(const Time& o) const;

 private:
  int64_t sec_ = 0;                // seconds since January 1, year 1, UTC
  int32_t nsec_ = 0;               // 0..999999999
  const Location* loc_ = nullptr;  // nullptr means UTC
};

// Parses value by layout; a value without zone is taken in UTC. "Z" and
// "UTC" give UTC. A numeric offset gives the local zone when it has that
// offset then (and the parsed abbreviation, if any), else a fixed zone with
// that offset. An abbreviation alone gives the local zone when it uses that
// abbreviation around then, else a fixed zone of that name at offset zero
// ("GMT+h" / "GMT-h": h hours), keeping the wall clock read.
Result<Time> Parse(std::string_view layout, std::string_view value);
// As Parse, but a value without zone is taken in loc, and loc takes the
// place of the local zone when offsets and abbreviations are matched.
Result<Time> ParseInLocation(std::string_view layout, std::string_view value, const Location* loc);

namespace layout {
inline constexpr const char* kANSIC = "Mon Jan _2 15:04:05 2006";
inline constexpr const char* kUnixDate = "Mon Jan _2 15:04:05 MST 2006";
inline constexpr const char* kUnixDateNumericZone = "Mon Jan 02 15:04:05 -0700 2006";
inline constexpr const char* kRFC822 = "02 Jan 06 15:04 MST";
inline constexpr const char* kRFC822Z = "02 Jan 06 15:04 -0700";
inline constexpr const char* kRFC850 = "Monday, 02-Jan-06 15:04:05 MST";
inline constexpr const char* kRFC1123 = "Mon, 02 Jan 2006 15:04:05 MST";
inline constexpr const char* kRFC1123Z = "Mon, 02 Jan 2006 15:04:05 -0700";
inline constexpr const char* kRFC3339 = "2006-01-02T15:04:05Z07:00";
inline constexpr const char* kRFC3339Nano = "2006-01-02T15:04:05.999999999Z07:00";
inline constexpr const char* kKitchen = "3:04PM";
inline constexpr const char* kStamp = "Jan _2 15:04:05";
inline constexpr const char* kStampMilli = "Jan _2 15:04:05.000";
inline constexpr const char* kStampMicro = "Jan _2 15:04:05.000000";
inline constexpr const char* kStampNano = "Jan _2 15:04:05.000000000";
}  // namespace layout

}  // namespace vorn
