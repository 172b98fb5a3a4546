/*
 * Checks which date texts can be read, which instant and zone come out, and what a failure
 * returns. The process is first pinned to UTC, since zone abbreviations and texts without a zone
 * are read against the local zone. The tables then go through StringToDate with its built-in
 * layouts, parseDateWith with layouts chosen by the test, and ToTimeE and ToTime, which also
 * accept values that are not text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tolv/tolv.h"
#include "tolv/tolv_test_util.h"

namespace vorn::tolv {
namespace {

using namespace vorn::tolv::testing;

// The zone abbreviation cases depend on the local zone: run in UTC.
const bool kUtc = [] {
  // Runs while the file's globals are initialised, before any test body here. tzset makes the C
  // library pick up the changed TZ.
  setenv("TZ", "UTC", 1);
  tzset();
  return true;
}();

// Treats the clock digits as if they were UTC. The real instant is this value minus the offset:
// 08:05:03+01:00 is full - 3600, which is 07:05:03 UTC.
int64_t WallUnix(int y, int mo, int d, int h, int mi, int s) {
  return Time::Date(y, mo, d, h, mi, s, 0, Location::UTC()).Unix();
}

TEST(StringToDate, Layouts) {
  ASSERT_TRUE(kUtc);
  const int64_t full = WallUnix(2015, 3, 9, 8, 5, 3);
  const int64_t minutes = WallUnix(2015, 3, 9, 8, 5, 0);
  const int64_t midnight = WallUnix(2015, 3, 9, 0, 0, 0);
  // The number at the start of a case name is the position of the matching layout in DateLayouts.
  // There is no 11, because that entry repeats the sixth, which always matches first.
  struct Case {
    const char* name;
    const char* text;
    int64_t wall;        // the wall clock read, as if in UTC
    int offset;          // seconds east of UTC
    const char* abbrev;  // nullptr: not checked
    int nsec;
  };
  // With UTC as the local zone, "CET" keeps its name but gets offset 0, so its wall time is also
  // its instant. "-0130" is -(3600 + 1800) = -5400 seconds. A fraction after the seconds is read
  // even though the layout has none: ".5" gives 500000000 nanoseconds.
  const Case cases[] = {
      {"1 rfc3339", "2015-03-09T08:05:03+01:00", full, 3600, nullptr, 0},
      {"1 rfc3339 Z", "2015-03-09T08:05:03Z", full, 0, "UTC", 0},
      {"1 rfc3339 fraction", "2015-03-09T08:05:03.250+01:00", full, 3600, nullptr, 250000000},
      {"2 without zone", "2015-03-09T08:05:03", full, 0, "UTC", 0},
      {"3 rfc1123z", "Mon, 09 Mar 2015 08:05:03 +0100", full, 3600, nullptr, 0},
      {"3 weekday not checked", "Fri, 09 Mar 2015 08:05:03 +0100", full, 3600, nullptr, 0},
      {"3 names any case", "mon, 09 MAR 2015 08:05:03 +0100", full, 3600, nullptr, 0},
      {"4 rfc1123", "Mon, 09 Mar 2015 08:05:03 CET", full, 0, "CET", 0},
      {"4 rfc1123 UTC", "Mon, 09 Mar 2015 08:05:03 UTC", full, 0, "UTC", 0},
      {"5 rfc822z", "09 Mar 15 08:05 +0100", minutes, 3600, nullptr, 0},
      {"6 rfc822", "09 Mar 15 08:05 CET", minutes, 0, "CET", 0},
      {"6 two-digit year 69 is 1969", "09 Mar 69 08:05 UTC", WallUnix(1969, 3, 9, 8, 5, 0), 0,
       nullptr, 0},
      {"6 two-digit year 68 is 2068", "09 Mar 68 08:05 UTC", WallUnix(2068, 3, 9, 8, 5, 0), 0,
       nullptr, 0},
      {"7 ansic", "Mon Mar  9 08:05:03 2015", full, 0, "UTC", 0},
      {"8 unix date", "Mon Mar  9 08:05:03 CET 2015", full, 0, "CET", 0},
      {"9 numeric zone", "Mon Mar 09 08:05:03 +0100 2015", full, 3600, nullptr, 0},
      {"10 blank for T", "2015-03-09 08:05:03+01:00", full, 3600, nullptr, 0},
      {"12 date alone", "2015-03-09", midnight, 0, "UTC", 0},
      {"13 day month year", "09 Mar 2015", midnight, 0, "UTC", 0},
      {"14 offset with colon", "2015-03-09 08:05:03 +01:00", full, 3600, nullptr, 0},
      {"15 offset without colon", "2015-03-09 08:05:03 -0130", full, -5400, nullptr, 0},
      {"one-digit hour", "2015-03-09T8:05:03Z", full, 0, nullptr, 0},
      {"fraction not in layout", "2015-03-09 08:05:03.5 +0100", full, 3600, nullptr, 500000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [t, err] = StringToDate(c.text);
    ASSERT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(t.Unix(), c.wall - c.offset);
    EXPECT_EQ(t.Zone().offset, c.offset);
    if (c.abbrev) {
      EXPECT_EQ(t.Zone().abbrev, c.abbrev);
    }
    EXPECT_EQ(t.nanosecond(), c.nsec);
  }
}

// A layout has to match the whole text, so one leading or trailing space is enough to fail. "09
// Mar 2015 08:05" fails because no layout joins a four-digit year in that order with a time. The
// message repeats the input unchanged.
TEST(StringToDate, Failures) {
  const char* const texts[] = {
      "March 9, 2015",
      "2015-13-09",
      "2015-03-09T24:00:00",
      "2015-3-09",
      " 2015-03-09",
      "2015-03-09 ",
      "09 Mar 2015 08:05",
      "",
      "2015-03-09T08:05:03+0100x",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto [t, err] = StringToDate(text);
    EXPECT_TRUE(t.IsZero());
    EXPECT_EQ(err.ok() ? "" : err.message(), std::string("Unable to parse date: ") + text);
  }
}

// The first layout fails, the second reads 3 April and ends the search, so the third, which would
// give 4 March, has no effect.
TEST(ParseDateWith, FirstLayoutThatParsesWins) {
  // Both layouts read the text, as day/month and as month/day.
  auto [t, err] = parseDateWith("03/04/2015", {"not a match", "02/01/2006", "01/02/2006"});
  ASSERT_TRUE(err.ok()) << err.message();
  EXPECT_EQ(t.day(), 3);
  EXPECT_EQ(t.month(), Month::kApril);
  // With no layouts the loop does not run and the usual error comes back with a zero time.
  auto [none, none_err] = parseDateWith("x", {});
  EXPECT_TRUE(none.IsZero());
  EXPECT_EQ(none_err.message(), "Unable to parse date: x");
}

// A reference to a time is followed to the time itself. For bad text the parse error is wrapped in
// a longer message that ends in a newline, as do the cast errors.
TEST(ToTime, Cases) {
  Time t = Time::Date(2015, 3, 9, 8, 5, 3, 0, Location::Fixed("CET", 3600));
  struct Case {
    const char* name;
    Value in;
    Time want;
    std::string err;
  };
  const Case cases[] = {
      {"time", Value::Time(t), t, ""},
      {"reference to time", Value::PointerTo(Value::Time(t)), t, ""},
      {"text", S("2015-03-09"), Time::Date(2015, 3, 9, 0, 0, 0, 0, Location::UTC()), ""},
      {"text bad", S("March 9, 2015"), Time(),
       "Could not parse Date/Time format: Unable to parse date: March 9, 2015\n"},
      {"int", I(5), Time(), "Unable to Cast 5 to Time\n"},
      {"absent", Value(), Time(), "Unable to Cast <nil> to Time\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToTimeE(c.in);
    EXPECT_TRUE(got == c.want) << got.String() << " != " << c.want.String();
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    // ToTime drops the error, so failed input gives the zero time.
    EXPECT_TRUE(ToTime(c.in) == c.want);
  }
}

}  // namespace
}  // namespace vorn::tolv
