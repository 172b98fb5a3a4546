/*
 * Checks the time code from both sides: tables of layouts and texts drive Format and Parse, while
 * direct calls cover the calendar arithmetic, normalisation, zones and comparisons. Most results
 * are compared through String(), so one string covers the date, clock, fraction, offset and
 * abbreviation together, and a mismatch may come from formatting as well as from parsing or Date.
 * Tests whose outcome depends on the local zone hold a TzScope first, before the first local
 * lookup. TZ belongs to the whole process, so such tests must not run at the same time on several
 * threads.
 */
#include "platform/time/time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "platform/time/internal.h"

namespace vorn {
namespace {

// Sets TZ for the life of the object and restores it after.
class TzScope {
 public:
  explicit TzScope(const char* tz) {
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // once setenv has replaced the variable.
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // localtime_r need not notice a changed TZ by itself, so the new zone takes effect for local
    // lookups only after this call.
    tzset();
  }
  ~TzScope() {
    // A TZ that was unset and a TZ that was set to empty text are different states, so the first
    // is restored by removing the variable, not by writing an empty one.
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Without a second tzset the C library could keep using the scope's zone after TZ itself has
    // been put back.
    tzset();
  }

 private:
  // Empty when TZ was not set at construction.
  std::optional<std::string> old_;
};

// POSIX rule strings spell out the offsets and changes themselves, so no zone database entry is
// needed. The sign counts hours west of UTC: PST8 is -08:00. Daylight time runs from the second
// Sunday of March to the first Sunday of November, changing at the default 02:00.
constexpr const char* kPacific = "PST8PDT,M3.2.0,M11.1.0";
// The -1 means one hour east, so CET is +01:00. Summer time runs from the last Sunday of March to
// the last Sunday of October, week 5 meaning the last one; the /3 puts the autumn change at 03:00
// instead of the default 02:00.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// 2009-02-04 21:00:57.0123456 PST.
constexpr int64_t kRefUnix = 1233810057;
// The leading zero and the two trailing zeros matter: nine digits read 012345600, which shows
// padding, trimming and cutting apart from one another in the fraction cases.
constexpr int64_t kRefNsec = 12345600;

struct FormatCase {
  const char* layout;
  const char* want;
};

// All rows render the one reference instant. Fractions are cut, not rounded: six digits of
// .0123456 give .012345. Zeros in a layout keep a fixed width, while nines drop trailing zeros
// and, if nothing is left, the point too, so .9 prints nothing here. The Janet row checks that
// "Jan" and "Mon" inside longer words stay literal while the full month name is replaced.
const FormatCase kFormatCases[] = {
    {layout::kANSIC, "Wed Feb  4 21:00:57 2009"},
    {layout::kUnixDate, "Wed Feb  4 21:00:57 PST 2009"},
    {layout::kUnixDateNumericZone, "Wed Feb 04 21:00:57 -0800 2009"},
    {layout::kRFC822, "04 Feb 09 21:00 PST"},
    {layout::kRFC822Z, "04 Feb 09 21:00 -0800"},
    {layout::kRFC850, "Wednesday, 04-Feb-09 21:00:57 PST"},
    {layout::kRFC1123, "Wed, 04 Feb 2009 21:00:57 PST"},
    {layout::kRFC1123Z, "Wed, 04 Feb 2009 21:00:57 -0800"},
    {layout::kRFC3339, "2009-02-04T21:00:57-08:00"},
    {layout::kRFC3339Nano, "2009-02-04T21:00:57.0123456-08:00"},
    {layout::kKitchen, "9:00PM"},
    {"3pm", "9pm"},
    {"3PM", "9PM"},
    {"03:04:05 pm", "09:00:57 pm"},
    {"06 01 02", "09 02 04"},
    {"Hi Janet, the Month is January", "Hi Janet, the Month is February"},
    {layout::kStamp, "Feb  4 21:00:57"},
    {layout::kStampMilli, "Feb  4 21:00:57.012"},
    {layout::kStampMicro, "Feb  4 21:00:57.012345"},
    {layout::kStampNano, "Feb  4 21:00:57.012345600"},
    {"2006-01-02 15:04:05.999999999 -0700 MST", "2009-02-04 21:00:57.0123456 -0800 PST"},
    // Elements beyond the predefined layouts.
    {"1/2/06 3:4:5", "2/4/09 9:0:57"},  // 5 is the second without padding
    {"-07|-07:00:00|-070000|Z07:00:00", "-08|-08:00:00|-080000|-08:00:00"},
    {"Monday January _2 002", "Wednesday February  4 004"},  // 002 is 0 then 02
    {".9 .99 .000 .0000000000", " .01 .012 .012345600"},     // a long run stops at nine
    {"15.09|.0|.9|", "21.09|.0||"},  // a run that another digit follows is literal
    {"2006-01-02T15:04:05.999Z07:00", "2009-02-04T21:00:57.012-08:00"},
};

// Runs the table twice, through the local zone and through a fixed zone with the same abbreviation
// and offset. Both must give the same text, so neither kind of zone may leak into the output.
TEST(TimeFormat, ReferenceVectors) {
  TzScope tz(kPacific);
  Time local = Time::Unix(kRefUnix, kRefNsec);
  // Offsets are seconds east of UTC, hence the minus sign for Pacific time, opposite to the sign
  // in the TZ string.
  Time fixed = local.In(Location::Fixed("PST", -8 * 3600));
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(local.Format(c.layout), c.want);
    EXPECT_EQ(fixed.Format(c.layout), c.want);
  }
  EXPECT_EQ(local.String(), "2009-02-04 21:00:57.0123456 -0800 PST");
}

// Covers what the reference instant cannot show. An offset of 5400 seconds is 1:30, so the
// hours-only element prints +01 and a nameless zone prints +0130 where its abbreviation would
// stand. An offset of -(3600 + 25) prints as -0100 without a seconds element and as -01:00:25 with
// one. No TzScope is needed, since all the times are in UTC or fixed zones.
TEST(TimeFormat, ZonesAndYears) {
  const struct {
    const char* name;
    Time t;
    const char* layout;
    const char* want;
  } cases[] = {
      {"zero time", Time(), "2006-01-02 15:04:05.999999999 -0700 MST",
       "0001-01-01 00:00:00 +0000 UTC"},
      {"Z for UTC", Time::Date(2015, 3, 9, 8, 5, 3, 0, nullptr), "Z07:00|Z0700|Z070000|-07:00",
       "Z|Z|Z|+00:00"},
      {"nameless zone prints its offset",
       Time::Date(2015, 3, 9, 8, 5, 3, 0, Location::Fixed("", 5400)), "MST -07", "+0130 +01"},
      {"offset seconds", Time::Date(2015, 3, 9, 8, 5, 3, 0, Location::Fixed("LMT", -(3600 + 25))),
       "-0700 -07:00:00 Z070000", "-0100 -01:00:25 -010025"},
      {"negative year", Time::Date(-45, 1, 1, 0, 0, 0, 0, nullptr), "2006 06 Mon", "-0045 45 Sat"},
      {"five-digit year", Time::Date(12345, 6, 7, 0, 0, 0, 0, nullptr), "2006-01-02",
       "12345-06-07"},
      {"midnight and noon on 12-hour clock", Time::Date(2015, 3, 9, 0, 30, 0, 0, nullptr),
       "3:04PM 03pm", "12:30AM 12am"},
      {"noon", Time::Date(2015, 3, 9, 12, 0, 0, 0, nullptr), "3PM", "12PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.t.Format(c.layout), c.want);
  }
  // String() trims the fraction, so 250000000 nanoseconds appear as .25.
  EXPECT_EQ(Time::Date(2015, 3, 9, 8, 5, 3, 250000000, Location::Fixed("CET", 3600)).String(),
            "2015-03-09 08:05:03.25 +0100 CET");
}

struct ParseCase {
  const char* name;
  const char* layout;
  const char* value;
  const char* want;  // String() of the result
};

// With the local zone at US Pacific time.
const ParseCase kParseCases[] = {
    {"ANSIC", layout::kANSIC, "Thu Feb  4 21:00:57 2010", "2010-02-04 21:00:57 +0000 UTC"},
    {"blank runs", layout::kANSIC, "Thu      Feb     4     21:00:57     2010",
     "2010-02-04 21:00:57 +0000 UTC"},
    {"case", layout::kANSIC, "THU FEB 4 21:00:57 2010", "2010-02-04 21:00:57 +0000 UTC"},
    {"fraction without layout", layout::kANSIC, "Thu Feb  4 21:00:57.01234 2010",
     "2010-02-04 21:00:57.01234 +0000 UTC"},
    {"fraction past nine digits is cut", layout::kANSIC, "Thu Feb  4 21:00:57.0123456789 2010",
     "2010-02-04 21:00:57.012345678 +0000 UTC"},
    {"RFC3339 local offset", layout::kRFC3339, "2010-02-04T21:00:57-08:00",
     "2010-02-04 21:00:57 -0800 PST"},
    {"RFC3339 nano", layout::kRFC3339, "2010-02-04T21:00:57.012345678-08:00",
     "2010-02-04 21:00:57.012345678 -0800 PST"},
    {"RFC3339 Z", layout::kRFC3339, "2010-02-04T21:00:57Z", "2010-02-04 21:00:57 +0000 UTC"},
    {"RFC3339 foreign offset", layout::kRFC3339, "2010-02-04T21:00:57+01:00",
     "2010-02-04 21:00:57 +0100 +0100"},
    {"short offset", "2006-01-02 15:04:05-07", "2010-02-04 21:00:57-08",
     "2010-02-04 21:00:57 -0800 PST"},
    {"UnixDate local abbreviation", layout::kUnixDate, "Thu Feb  4 21:00:57 PST 2010",
     "2010-02-04 21:00:57 -0800 PST"},
    {"summer abbreviation in winter", layout::kRFC1123, "Thu, 04 Feb 2010 21:00:57 PDT",
     "2010-02-04 20:00:57 -0800 PST"},
    {"summer abbreviation in summer", layout::kRFC1123, "Sun, 04 Jul 2010 21:00:57 PDT",
     "2010-07-04 21:00:57 -0700 PDT"},
    {"GMT with hours", layout::kUnixDate, "Fri Feb  5 05:00:57 GMT-8 2010",
     "2010-02-05 05:00:57 -0800 GMT-8"},
    {"GMT out of range is GMT", "MST-07", "GMT+13", "0000-01-01 00:00:00 +1300 GMT"},
    {"unknown abbreviation", layout::kRFC1123, "Thu, 04 Feb 2010 21:00:57 CEST",
     "2010-02-04 21:00:57 +0000 CEST"},
    {"UTC abbreviation", layout::kUnixDate, "Thu Feb  4 21:00:57 UTC 2010",
     "2010-02-04 21:00:57 +0000 UTC"},
    {"special abbreviation", "MST 2006", "ChST 2010", "2010-01-01 00:00:00 +0000 ChST"},
    {"numeric offset with abbreviation", "2006-01-02 15:04:05.9999 -0700 MST",
     "2010-02-04 21:00:57 -0800 PST", "2010-02-04 21:00:57 -0800 PST"},
    {"offset and foreign abbreviation", "2006-01-02 15:04 -0700 MST", "2010-02-04 21:00 -0800 AKST",
     "2010-02-04 21:00:00 -0800 AKST"},
    {"fraction after seconds", layout::kStamp, "Feb  4 21:00:57.012345678",
     "0000-02-04 21:00:57.012345678 +0000 UTC"},
    {"nines fraction", "Jan _2 15:04:05.999", "Feb  4 21:00:57.012345678",
     "0000-02-04 21:00:57.012345678 +0000 UTC"},
    {"one-digit fraction", "2006.01.02.15.04.05.0", "2010.02.04.21.00.57.0",
     "2010-02-04 21:00:57 +0000 UTC"},
    {"kitchen", layout::kKitchen, "9:00PM", "0000-01-01 21:00:00 +0000 UTC"},
    {"midnight AM", "3:04pm", "12:30am", "0000-01-01 00:30:00 +0000 UTC"},
    {"noon PM", "03:04PM", "12:30PM", "0000-01-01 12:30:00 +0000 UTC"},
    {"two-digit year 69", layout::kRFC822Z, "09 Mar 69 08:05 +0100",
     "1969-03-09 08:05:00 +0100 +0100"},
    {"two-digit year 68", layout::kRFC822Z, "09 Mar 68 08:05 +0100",
     "2068-03-09 08:05:00 +0100 +0100"},
    {"long names", "Monday, January 2 2006", "wednesday, FEBRUARY 4 2009",
     "2009-02-04 00:00:00 +0000 UTC"},
    {"day past month end runs on", "2006-01-02", "2015-02-30", "2015-03-02 00:00:00 +0000 UTC"},
    {"day zero is the day before", "2006-01-02", "2015-03-00", "2015-02-28 00:00:00 +0000 UTC"},
    {"seconds offset", "15:04:05 -07:00:00", "10:00:00 +01:30:15",
     "0000-01-01 10:00:00 +0130 +0130"},
    {"Z in a seconds zone", "2006 Z07:00:00", "2010 Z", "2010-01-01 00:00:00 +0000 UTC"},
    {"trailing blank matches nothing", "2006 ", "2010", "2010-01-01 00:00:00 +0000 UTC"},
};

// Parses the table with Pacific time as the local zone. A summer abbreviation in winter still sets
// the offset: 21:00:57 PDT is 04:00:57 UTC the next day, which is then shown as 20:00:57 PST. An
// abbreviation the local zone does not use keeps its name at offset zero. Fields missing from the
// layout default to year 0, January, day 1 and midnight.
TEST(TimeParse, Vectors) {
  TzScope tz(kPacific);
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    auto [t, err] = Parse(c.layout, c.value);
    // ASSERT leaves the whole test at the first failure, so later rows are not tried after a parse
    // error; the EXPECT below lets the loop go on.
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(t.String(), c.want);
  }
  // The instant is right, whatever the zone it is shown in.
  auto [gmt, err] = Parse(layout::kUnixDate, "Fri Feb  5 05:00:57 GMT-8 2010");
  ASSERT_FALSE(err);
  // Eight hours behind UTC, 05:00:57 is 13:00:57 UTC. The expected value comes from Date, not from
  // the parser, so the two paths check each other.
  EXPECT_EQ(gmt.Unix(), Time::Date(2010, 2, 5, 13, 0, 57, 0, nullptr).Unix());
}

struct ErrorCase {
  const char* layout;
  const char* value;
  const char* want;
};

// Two message forms appear: text that does not fit names the layout and element and quotes the
// rest of the value from the point of failure, while a number out of range names only the field.
// With both hour 24 and second 60 in one value, the hour is reported. Ten fraction digits against
// nine zeros leave one digit as extra text. Day 32 is refused here, although the parse table
// accepts February 30 and day zero and lets Date normalise them.
const ErrorCase kErrorCases[] = {
    {layout::kANSIC, "Thu Feb  4 21:00:60 2010",
     "parsing time \"Thu Feb  4 21:00:60 2010\": second out of range"},
    {layout::kANSIC, "Thu Feb  4 21:61:57 2010",
     "parsing time \"Thu Feb  4 21:61:57 2010\": minute out of range"},
    {layout::kANSIC, "Thu Feb  4 24:00:60 2010",
     "parsing time \"Thu Feb  4 24:00:60 2010\": hour out of range"},
    {layout::kANSIC, "Feb  4 21:00:60 2010",
     "parsing time \"Feb  4 21:00:60 2010\" as \"Mon Jan _2 15:04:05 2006\": cannot parse \"Feb  4 "
     "21:00:60 2010\" as \"Mon\""},
    {layout::kStampNano, "Dec  7 11:22:01.000000",
     "parsing time \"Dec  7 11:22:01.000000\" as \"Jan _2 15:04:05.000000000\": cannot parse "
     "\".000000\" as \".000000000\""},
    {layout::kStampNano, "Dec  7 11:22:01.0000000000",
     "parsing time \"Dec  7 11:22:01.0000000000\": extra text: 0"},
    {layout::kRFC3339, "2006-01-02T15:04:05Z07:00",
     "parsing time \"2006-01-02T15:04:05Z07:00\": extra text: 07:00"},
    {layout::kRFC3339, "2006-01-02T15:04_abc",
     "parsing time \"2006-01-02T15:04_abc\" as \"2006-01-02T15:04:05Z07:00\": cannot parse "
     "\"_abc\" "
     "as \":\""},
    {layout::kRFC3339, "2006-01-02T15:04:05_abc",
     "parsing time \"2006-01-02T15:04:05_abc\" as \"2006-01-02T15:04:05Z07:00\": cannot parse "
     "\"_abc\" as \"Z07:00\""},
    {"2006-01-02", "2010-13-04", "parsing time \"2010-13-04\": month out of range"},
    {"2006-01-02", "2010-02-32", "parsing time \"2010-02-32\": day out of range"},
    {"3:04PM", "13:04PM", "parsing time \"13:04PM\": hour out of range"},
    // A field that is not a number names the field, not a range.
    {"2006-01-02", "2010-xx-04",
     "parsing time \"2010-xx-04\" as \"2006-01-02\": cannot parse \"xx-04\" as \"01\""},
    {"2006", "20x6", "parsing time \"20x6\" as \"2006\": cannot parse \"20x6\" as \"2006\""},
    {"06", "+1", "parsing time \"+1\" as \"06\": cannot parse \"+1\" as \"06\""},
    {"2006 MST", "2010 cet",
     "parsing time \"2010 cet\" as \"2006 MST\": cannot parse \"cet\" as \"MST\""},
    {"MST", "ABCD", "parsing time \"ABCD\" as \"MST\": cannot parse \"ABCD\" as \"MST\""},
    {"3PM", "3XM", "parsing time \"3XM\" as \"3PM\": cannot parse \"XM\" as \"PM\""},
    {"3pm", "3PM", "parsing time \"3PM\" as \"3pm\": cannot parse \"PM\" as \"pm\""},
    {"-07:00", "+0100",
     "parsing time \"+0100\" as \"-07:00\": cannot parse \"+0100\" as \"-07:00\""},
    {"-0700", "Z", "parsing time \"Z\" as \"-0700\": cannot parse \"Z\" as \"-0700\""},
    {"15:04:05.000", "10:00:00.+12",
     "parsing time \"10:00:00.+12\" as \"15:04:05.000\": cannot parse \".+12\" as \".000\""},
    {"02 Jan", "2 Jan", "parsing time \"2 Jan\" as \"02 Jan\": cannot parse \"2 Jan\" as \"02\""},
    {"Jan 2", "Janx 2", "parsing time \"Janx 2\" as \"Jan 2\": cannot parse \"x 2\" as \" \""},
    {"2006 01", "201001", "parsing time \"201001\" as \"2006 01\": cannot parse \"01\" as \" \""},
    {"2006-01-02", "", "parsing time \"\" as \"2006-01-02\": cannot parse \"\" as \"2006\""},
    {"", "x", "parsing time \"x\": extra text: x"},
};

// Messages are compared in full because they are shown to users; changing the wording or the
// quoted remainder means changing the table.
TEST(TimeParse, Errors) {
  TzScope tz(kPacific);
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.value);
    auto [t, err] = Parse(c.layout, c.value);
    // Must be fatal, since the message is worth reading only when there is an error.
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.want);
    // A failed parse must also hand back the zero time, not a partly filled one.
    EXPECT_TRUE(t.IsZero());
  }
}

// The date layouts that front matter dates are tried against, one value each.
TEST(TimeParse, FrontMatterLayouts) {
  // One value gives two expected texts because the local zone decides how offsets and
  // abbreviations are matched. With central Europe as local zone, +0100 in March takes the name
  // CET; with UTC it stays a fixed zone that prints its offset as its name. The abbreviation CET
  // alone changes the instant as well: offset zero under UTC, +0100 under central Europe.
  const struct {
    const char* layout;
    const char* value;
    const char* in_utc;  // String() with TZ=UTC
    const char* in_cet;  // String() with the local zone at central Europe
  } cases[] = {
      {"2006-01-02T15:04:05Z07:00", "2015-03-09T08:05:03+01:00", "2015-03-09 08:05:03 +0100 +0100",
       "2015-03-09 08:05:03 +0100 CET"},
      {"2006-01-02T15:04:05Z07:00", "2015-03-09T08:05:03.250+01:00",
       "2015-03-09 08:05:03.25 +0100 +0100", "2015-03-09 08:05:03.25 +0100 CET"},
      {"2006-01-02T15:04:05", "2015-03-09T08:05:03", "2015-03-09 08:05:03 +0000 UTC",
       "2015-03-09 08:05:03 +0000 UTC"},
      {layout::kRFC1123Z, "Mon, 09 Mar 2015 08:05:03 +0100", "2015-03-09 08:05:03 +0100 +0100",
       "2015-03-09 08:05:03 +0100 CET"},
      {layout::kRFC1123, "Mon, 09 Mar 2015 08:05:03 CET", "2015-03-09 08:05:03 +0000 CET",
       "2015-03-09 08:05:03 +0100 CET"},
      {layout::kRFC822Z, "09 Mar 15 08:05 +0100", "2015-03-09 08:05:00 +0100 +0100",
       "2015-03-09 08:05:00 +0100 CET"},
      {layout::kRFC822, "09 Mar 15 08:05 CET", "2015-03-09 08:05:00 +0000 CET",
       "2015-03-09 08:05:00 +0100 CET"},
      {layout::kANSIC, "Mon Mar  9 08:05:03 2015", "2015-03-09 08:05:03 +0000 UTC",
       "2015-03-09 08:05:03 +0000 UTC"},
      {layout::kUnixDate, "Mon Mar  9 08:05:03 CET 2015", "2015-03-09 08:05:03 +0000 CET",
       "2015-03-09 08:05:03 +0100 CET"},
      {layout::kUnixDateNumericZone, "Mon Mar 09 08:05:03 +0100 2015",
       "2015-03-09 08:05:03 +0100 +0100", "2015-03-09 08:05:03 +0100 CET"},
      {"2006-01-02 15:04:05Z07:00", "2015-03-09 08:05:03+01:00", "2015-03-09 08:05:03 +0100 +0100",
       "2015-03-09 08:05:03 +0100 CET"},
      {"2006-01-02", "2015-03-09", "2015-03-09 00:00:00 +0000 UTC",
       "2015-03-09 00:00:00 +0000 UTC"},
      {"02 Jan 2006", "09 Mar 2015", "2015-03-09 00:00:00 +0000 UTC",
       "2015-03-09 00:00:00 +0000 UTC"},
      {"2006-01-02 15:04:05 -07:00", "2015-03-09 08:05:03 +01:00",
       "2015-03-09 08:05:03 +0100 +0100", "2015-03-09 08:05:03 +0100 CET"},
      {"2006-01-02 15:04:05 -0700", "2015-03-09 08:05:03 +0100", "2015-03-09 08:05:03 +0100 +0100",
       "2015-03-09 08:05:03 +0100 CET"},
      // Summer time in central Europe: the summer name is the local zone's.
      {layout::kRFC1123, "Thu, 09 Jul 2015 08:05:03 CEST", "2015-07-09 08:05:03 +0000 CEST",
       "2015-07-09 08:05:03 +0200 CEST"},
  };
  for (const char* tz_name : {"UTC0", kCentralEurope}) {
    // Built inside the loop body, so TZ is restored before the next zone is set.
    TzScope tz(tz_name);
    // Compared as string_view because == on two char pointers would compare addresses, not text.
    bool cet = std::string_view(tz_name) == kCentralEurope;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tz_name) + " " + c.value);
      auto [t, err] = Parse(c.layout, c.value);
      ASSERT_FALSE(err) << err.message();
      EXPECT_EQ(t.String(), cet ? c.in_cet : c.in_utc);
    }
  }
}

// The local zone is Pacific while the zone passed in is CET, so using the wrong one would show in
// the offset or in the zone pointer.
TEST(TimeParse, InLocation) {
  TzScope tz(kPacific);
  const Location* cet = Location::Fixed("CET", 3600);
  auto [t, err] = ParseInLocation("2006-01-02 15:04", "2015-03-09 08:05", cet);
  ASSERT_FALSE(err);
  EXPECT_EQ(t.String(), "2015-03-09 08:05:00 +0100 CET");
  // Comparing pointers is enough to identify the zone because fixed zones are interned.
  EXPECT_EQ(t.location(), cet);
  // The given zone stands in for the local one when offsets are matched.
  auto [u, err2] = ParseInLocation(layout::kRFC3339, "2015-03-09T08:05:00+01:00", cet);
  ASSERT_FALSE(err2);
  EXPECT_EQ(u.location(), cet);
  auto [v, err3] = ParseInLocation(layout::kRFC822, "09 Mar 15 08:05 CET", cet);
  ASSERT_FALSE(err3);
  // This == needs the same zone pointer as well as the same instant, so the abbreviation must have
  // resolved to the zone passed in and not to a fixed zone at offset zero.
  EXPECT_EQ(v, t);
}

// Formats, parses and formats again. The times cover the local zone, UTC and a nameless zone at
// 19800 seconds, or +05:30, whose half hour would be lost if only the hours of the offset were
// read.
TEST(TimeParse, RoundTripsThroughFormat) {
  TzScope tz(kPacific);
  Time ref = Time::Unix(kRefUnix, kRefNsec);
  for (const char* l :
       {layout::kRFC3339Nano, layout::kRFC1123Z, layout::kRFC822Z,
        "2006-01-02T15:04:05.000000000Z07:00:00", "Z070000 2006-01-02 15:04:05.999999999"}) {
    SCOPED_TRACE(l);
    for (Time t : {ref, ref.UTC(), ref.In(Location::Fixed("", 19800))}) {
      auto [back, err] = Parse(l, t.Format(l));
      ASSERT_FALSE(err) << err.message();
      // Only layouts with a fraction after the seconds carry the full instant. RFC1123Z drops
      // .0123456 and RFC822Z drops the seconds too, so for those only the text can be compared.
      if (std::string_view(l).find("05.") != std::string_view::npos) {
        EXPECT_TRUE(back.Equal(t));
      }
      // The repeated text must match even where precision was lost, since formatting the parsed
      // value drops nothing further.
      EXPECT_EQ(back.Format(l), t.Format(l));
    }
  }
}

// Tests the day count and its inverse directly, without zones. Running through negative years
// matters because the 400-year eras and the split into days and seconds depend on division that
// rounds down, where plain C++ division rounds toward zero.
TEST(Time, CalendarArithmetic) {
  using time_internal::DaysFromCivil;
  using time_internal::SplitAbsolute;
  EXPECT_EQ(DaysFromCivil(1, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), time_internal::kDaysToUnixEpoch);
  EXPECT_EQ(DaysFromCivil(2001, 1, 1) - DaysFromCivil(2000, 1, 1), 366);  // 400-year leap
  EXPECT_EQ(DaysFromCivil(1901, 1, 1) - DaysFromCivil(1900, 1, 1), 365);  // century, no leap
  // Every day over some 5500 years either side of year 1 reads back as itself.
  int64_t prev_days = DaysFromCivil(-5500, 1, 1) - 1;
  for (int64_t y = -5500; y <= 5500; ++y) {
    for (int m = 1; m <= 12; ++m) {
      int64_t days = DaysFromCivil(y, m, 1);
      // Each month must start right after the previous one ended; a gap or overlap in the day
      // count would fail here.
      ASSERT_EQ(days, prev_days + 1) << y << "-" << m;
      // 3661 seconds is 01:01:01, which the check below packs as 1 * 10000 + 1 * 100 + 1 = 10101.
      auto f = SplitAbsolute(days * 86400 + 3661);
      ASSERT_EQ(f.year, y);
      ASSERT_EQ(f.month, m);
      ASSERT_EQ(f.day, 1);
      ASSERT_EQ(f.hour * 10000 + f.minute * 100 + f.second, 10101);
      // The month length is worked out separately from the code under test. A negative year may
      // give a negative remainder, but comparing it with zero still works: -4 and year 0 are leap
      // years, -100 is not.
      int len = m == 2 ? (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 29 : 28)
                       : (m == 4 || m == 6 || m == 9 || m == 11 ? 30 : 31);
      prev_days = days + len - 1;
      // Splitting the last day as well catches an error at the month's end that the first day
      // would not show.
      ASSERT_EQ(SplitAbsolute(prev_days * 86400).day, len);
    }
  }
  Time t = Time::Date(2009, 2, 4, 21, 0, 57, 0, nullptr);
  EXPECT_EQ(t.weekday(), Weekday::kWednesday);
  // 31 days of January plus 4 make 35; the count starts at 1, not 0.
  EXPECT_EQ(t.year_day(), 35);
  EXPECT_EQ(Time::Date(2000, 12, 31, 0, 0, 0, 0, nullptr).year_day(), 366);
  // Year 0 is a leap year of 366 days, or 52 weeks and 2 days. January 1 of year 1 is a Monday, so
  // two weekdays earlier is Saturday; the day number is negative here.
  EXPECT_EQ(Time::Date(0, 1, 1, 0, 0, 0, 0, nullptr).weekday(), Weekday::kSaturday);
  EXPECT_STREQ(MonthName(Month::kSeptember), "September");
  EXPECT_STREQ(WeekdayName(Weekday::kSunday), "Sunday");
}

// Date first looks up the offset with the wall clock taken as UTC, then again at the instant that
// gives. For 02:30 on the spring change the first lookup gives -8 hours, hence 10:30 UTC, which is
// already past the change at 10:00 UTC. The offset there is -7 hours, so the result is 09:30 UTC,
// just before the change, and it prints as 01:30 PST.
TEST(Time, DateNormalisesAndFindsOffset) {
  TzScope tz(kPacific);
  EXPECT_EQ(Time::Date(2009, 2, 4, 21, 0, 57, 12345600, Location::Local()),
            Time::Unix(kRefUnix, kRefNsec));
  // Month 14 becomes index 13 from zero, which carries one year and leaves index 1, February 2015.
  EXPECT_EQ(Time::Date(2014, 14, 1, 0, 0, 0, 0, nullptr).String(), "2015-02-01 00:00:00 +0000 UTC");
  // The borrow travels upward from the smallest field: nanosecond -1 becomes 999999999, seconds
  // and minutes become 59, hour -1 drops to -2 and becomes 22, and the day falls back to December
  // 31. Normalising the larger fields first would miss these borrows.
  EXPECT_EQ(Time::Date(2015, 1, 1, -1, 0, 0, -1, nullptr).String(),
            "2014-12-31 22:59:59.999999999 +0000 UTC");
  EXPECT_EQ(Time::Date(2015, 7, 4, 12, 0, 0, 0, Location::Local()).String(),
            "2015-07-04 12:00:00 -0700 PDT");
  // 02:30 does not exist on the morning clocks go forward; it reads as 01:30 PST.
  EXPECT_EQ(Time::Date(2010, 3, 14, 2, 30, 0, 0, Location::Local()).String(),
            "2010-03-14 01:30:00 -0800 PST");
  // Unix gives a time in the local zone, so UTC() is needed for a text that does not depend on TZ.
  EXPECT_EQ(Time::Unix(0, 0).UTC().String(), "1970-01-01 00:00:00 +0000 UTC");
  // Nanosecond -1 rounds down to a borrow of one second and a remainder of 999999999.
  EXPECT_EQ(Time::Unix(0, -1).UTC().String(), "1969-12-31 23:59:59.999999999 +0000 UTC");
  EXPECT_EQ(Location::Local()->name(), "Local");
  EXPECT_EQ(Location::UTC()->name(), "UTC");
}

TEST(Time, ZonesAreInternedAndCompared) {
  const Location* a = Location::Fixed("CET", 3600);
  EXPECT_EQ(a, Location::Fixed("CET", 3600));
  EXPECT_NE(a, Location::Fixed("CET", 7200));
  // The name is part of a fixed zone's identity, so the same offset without a name is another
  // zone.
  EXPECT_NE(a, Location::Fixed("", 3600));
  Time t = Time::Date(2015, 3, 9, 8, 5, 3, 0, a);
  EXPECT_EQ(t, Time::Date(2015, 3, 9, 8, 5, 3, 0, Location::Fixed("CET", 3600)));
  // Here == tells zones apart while Equal, just below, compares only the instant.
  EXPECT_NE(t, t.UTC());
  EXPECT_TRUE(t.Equal(t.UTC()));
  // Null and UTC are stored alike, as a null zone pointer; otherwise == would treat two UTC times
  // as different.
  EXPECT_EQ(t.UTC(), t.In(nullptr));
  EXPECT_EQ(t.UTC().location(), Location::UTC());
  EXPECT_TRUE(Time().IsZero());
  EXPECT_EQ(Time(), Time::Date(1, 1, 1, 0, 0, 0, 0, Location::UTC()));
}

// The start value is one nanosecond short of a full second, so adding 2 gives 1000000001 and
// carries a second with 1 left over. Adding -2 afterwards takes the nanoseconds to -1, which
// borrows that second back.
TEST(Time, AddSubCompare) {
  Time t = Time::Date(2015, 3, 9, 8, 5, 3, 999999999, nullptr);
  Time u = t.Add(Duration(2));
  EXPECT_EQ(u.String(), "2015-03-09 08:05:04.000000001 +0000 UTC");
  EXPECT_EQ(u.Add(Duration(-2)), t);
  EXPECT_EQ(u.Sub(t), Duration(2));
  EXPECT_EQ(t.Sub(u), Duration(-2));
  EXPECT_TRUE(t.Before(u));
  EXPECT_TRUE(u.After(t));
  // Both comparisons are strict: a time is not after itself.
  EXPECT_FALSE(t.After(t));
  // Duration has no multiplication, so thirty minutes are built from the raw count.
  EXPECT_EQ(t.Add(kHour + Duration(30 * kMinute.count())).String(),
            "2015-03-09 09:35:03.999999999 +0000 UTC");
  // Beyond the range of a duration, the difference is held at its ends.
  Time far = Time::Date(2900, 1, 1, 0, 0, 0, 0, nullptr);
  // A 64-bit count of nanoseconds reaches about 292 years either way, while these times lie 2899
  // years apart, so Sub must stop at the limits instead of wrapping.
  EXPECT_EQ(far.Sub(Time()), Duration(INT64_MAX));
  EXPECT_EQ(Time().Sub(far), Duration(INT64_MIN));
  EXPECT_EQ(Time::Unix(1, 500).UnixNano(), 1000000500);
}

}  // namespace
}  // namespace vorn
