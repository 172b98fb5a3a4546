// Pieces shared by the files of the time layer and by nothing else: the
// proleptic Gregorian calendar arithmetic and the layout element scanner.
//
// Instants are counted in "internal" seconds since January 1 of year 1,
// 00:00:00 UTC; a wall clock reading in a zone is the same count shifted by
// the zone's offset ("absolute" seconds).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/time/time.h"

namespace vorn::time_internal {

inline constexpr int64_t kSecondsPerMinute = 60;
inline constexpr int64_t kSecondsPerHour = 3600;
inline constexpr int64_t kSecondsPerDay = 86400;
// Days from January 1 of year 1 to January 1, 1970.
inline constexpr int64_t kDaysToUnixEpoch = 719162;
// Internal seconds minus Unix seconds.
inline constexpr int64_t kUnixToInternal = kDaysToUnixEpoch * kSecondsPerDay;

inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since January 1 of year 1 for a valid date (month 1-12, day 1-31;
// a day past the month's end runs into the next month).
int64_t DaysFromCivil(int64_t year, int month, int day);

// The calendar fields of a wall clock reading given as absolute seconds.
struct Fields {
  int64_t year = 1;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int yday = 1;   // 1-366
  int hour = 0;
  int minute = 0;
  int second = 0;
  Weekday weekday = Weekday::kMonday;
};
Fields SplitAbsolute(int64_t abs_seconds);

extern const char* const kLongMonthNames[12];
extern const char* const kShortMonthNames[12];
extern const char* const kLongDayNames[7];
extern const char* const kShortDayNames[7];

// The layout elements (see time.h for the notation).
enum class Elem {
  kNone,                   // no element: the rest of the layout is literal
  kLongMonth,              // January
  kMonth,                  // Jan
  kNumMonth,               // 1
  kZeroMonth,              // 01
  kLongWeekDay,            // Monday
  kWeekDay,                // Mon
  kDay,                    // 2
  kUnderDay,               // _2
  kZeroDay,                // 02
  kHour,                   // 15
  kHour12,                 // 3
  kZeroHour12,             // 03
  kMinute,                 // 4
  kZeroMinute,             // 04
  kSecond,                 // 5
  kZeroSecond,             // 05
  kLongYear,               // 2006
  kYear,                   // 06
  kPM,                     // PM
  kpm,                     // pm
  kTZ,                     // MST
  kISO8601TZ,              // Z0700
  kISO8601SecondsTZ,       // Z070000
  kISO8601ColonTZ,         // Z07:00
  kISO8601ColonSecondsTZ,  // Z07:00:00
  kNumTZ,                  // -0700
  kNumSecondsTZ,           // -070000
  kNumShortTZ,             // -07
  kNumColonTZ,             // -07:00
  kNumColonSecondsTZ,      // -07:00:00
  kFracSecond0,            // .000 (digits = number of zeros)
  kFracSecond9,            // .999 (digits = number of nines)
};

// One step of the layout scan: the literal text before the next element,
// the element (kNone at the end), its own text and the layout after it.
struct Chunk {
  std::string_view prefix;
  Elem elem = Elem::kNone;
  int digits = 0;  // fraction width for kFracSecond0/9
  std::string_view text;
  std::string_view suffix;
};
Chunk NextChunk(std::string_view layout);

}  // namespace vorn::time_internal
