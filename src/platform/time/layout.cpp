// The layout scanner: finds the next element of a reference-time layout.
//
// The layout is read left to right; at each byte the first element that
// matches there is taken, anything else is literal text. Formatting and
// parsing both walk a layout with NextChunk.
#include "platform/time/internal.h"

namespace vorn::time_internal {

// Formatting indexes the month tables with month minus one, and parsing adds one to the index it
// finds, so both must stay in calendar order.
const char* const kLongMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
const char* const kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Formatting indexes the day tables with the numeric value of Weekday, so their order must follow
// that enum.
const char* const kLongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
const char* const kShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

namespace {

// Tells whether a short name runs on into a longer word. It is false for an empty rest, so "Jan"
// at the very end of a layout still counts as an element.
bool StartsWithLower(std::string_view s) { return !s.empty() && s[0] >= 'a' && s[0] <= 'z'; }

bool IsDigitAt(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

struct Named {
  std::string_view text;
  Elem elem;
};

// Zone forms after '-' and 'Z', longest first where one is a prefix of
// another.
constexpr Named kDashZones[] = {
    {"-070000", Elem::kNumSecondsTZ}, {"-07:00:00", Elem::kNumColonSecondsTZ},
    {"-0700", Elem::kNumTZ},          {"-07:00", Elem::kNumColonTZ},
    {"-07", Elem::kNumShortTZ},
};
constexpr Named kZZones[] = {
    {"Z070000", Elem::kISO8601SecondsTZ},
    {"Z07:00:00", Elem::kISO8601ColonSecondsTZ},
    {"Z0700", Elem::kISO8601TZ},
    {"Z07:00", Elem::kISO8601ColonTZ},
};
// Indexed by the second digit minus '1': "02" picks slot 1, kZeroDay, and "06" picks slot 5, the
// two-digit year.
constexpr Elem kZeroElems[6] = {Elem::kZeroMonth,  Elem::kZeroDay,    Elem::kZeroHour12,
                                Elem::kZeroMinute, Elem::kZeroSecond, Elem::kYear};

}  // namespace

// The views in the result point into layout, so its storage must outlive the Chunk. Callers go on
// by passing suffix back in; an element takes at least one byte, so the walk ends.
Chunk NextChunk(std::string_view layout) {
  auto found = [&](size_t i, size_t len, Elem elem, int digits = 0) {
    Chunk c;
    c.prefix = layout.substr(0, i);
    c.elem = elem;
    c.digits = digits;
    c.text = layout.substr(i, len);
    c.suffix = layout.substr(i + len);
    return c;
  };
  for (size_t i = 0; i < layout.size(); ++i) {
    std::string_view rest = layout.substr(i);
    switch (layout[i]) {
      case 'J':  // January, Jan
        if (rest.starts_with("Jan")) {
          // The full name goes first, since the short form would refuse it for the 'u' that
          // follows. "Janet" fails both tests, and the scan moves on with the 'J' as literal text.
          if (rest.starts_with("January")) return found(i, 7, Elem::kLongMonth);
          if (!StartsWithLower(rest.substr(3))) return found(i, 3, Elem::kMonth);
        }
        break;
      case 'M':  // Monday, Mon, MST
        if (rest.starts_with("Mon")) {
          if (rest.starts_with("Monday")) return found(i, 6, Elem::kLongWeekDay);
          if (!StartsWithLower(rest.substr(3))) return found(i, 3, Elem::kWeekDay);
        }
        if (rest.starts_with("MST")) return found(i, 3, Elem::kTZ);
        break;
      case '0':  // 01 02 03 04 05 06
        // Other pairs leave this zero literal and the scan resumes at the next byte: "002" gives
        // the prefix "0" and then "02" as kZeroDay.
        if (rest.size() >= 2 && rest[1] >= '1' && rest[1] <= '6') {
          return found(i, 2, kZeroElems[rest[1] - '1']);
        }
        break;
      case '1':  // 15, 1
        // Must come before the lone '1', or "15" would read as a month followed by a second.
        if (rest.size() >= 2 && rest[1] == '5') return found(i, 2, Elem::kHour);
        return found(i, 1, Elem::kNumMonth);
      case '2':  // 2006, 2
        if (rest.starts_with("2006")) return found(i, 4, Elem::kLongYear);
        return found(i, 1, Elem::kDay);
      case '_':  // _2
        if (rest.size() >= 2 && rest[1] == '2') return found(i, 2, Elem::kUnderDay);
        break;
      case '3':
        return found(i, 1, Elem::kHour12);
      case '4':
        return found(i, 1, Elem::kMinute);
      case '5':
        return found(i, 1, Elem::kSecond);
      case 'P':  // PM
        if (rest.size() >= 2 && rest[1] == 'M') return found(i, 2, Elem::kPM);
        break;
      case 'p':  // pm
        if (rest.size() >= 2 && rest[1] == 'm') return found(i, 2, Elem::kpm);
        break;
      case '-':
        // The first hit wins, so the table order decides between "-070000" and "-0700". A dash
        // that starts no zone form is literal, as in "2006-01-02".
        for (const Named& z : kDashZones) {
          if (rest.starts_with(z.text)) return found(i, z.text.size(), z.elem);
        }
        break;
      case 'Z':
        for (const Named& z : kZZones) {
          if (rest.starts_with(z.text)) return found(i, z.text.size(), z.elem);
        }
        break;
      case '.':  // .000 or .999: a run of one repeated digit, not followed by another digit
        if (rest.size() >= 2 && (rest[1] == '0' || rest[1] == '9')) {
          char ch = rest[1];
          size_t j = 1;
          while (j < rest.size() && rest[j] == ch) ++j;
          // Without this test the point in "02.01.2006" would start a fraction: the run ".0" is
          // followed by '1', so the point stays literal and "01" is found next as the month.
          if (!IsDigitAt(rest, j)) {
            // The length j includes the point and the digit count does not: ".000" stops at j = 4
            // and gives digits = 3.
            return found(i, j, ch == '0' ? Elem::kFracSecond0 : Elem::kFracSecond9,
                         static_cast<int>(j - 1));
          }
        }
        break;
      default:
        break;
    }
  }
  // No element is left, so the whole layout becomes the prefix and elem stays kNone, which callers
  // must take as the signal to stop. An empty layout ends here too, with an empty prefix.
  Chunk end;
  end.prefix = layout;
  return end;
}

}  // namespace vorn::time_internal
