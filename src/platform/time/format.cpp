// Formatting a Time by a reference-time layout.
//
// Every element writes its part of the time as read in the time's own zone;
// literal text is copied unchanged.
#include <cstdlib>

#include "platform/time/internal.h"
#include "platform/time/time.h"

namespace vorn {

using namespace time_internal;

namespace {

// Decimal digits of x, zero-padded to width; negative numbers get '-' first.
void AppendInt(std::string& b, int64_t x, int width) {
  uint64_t u = static_cast<uint64_t>(x);
  if (x < 0) {
    b += '-';
    u = 0 - u;
  }
  char buf[24];
  int i = sizeof buf;
  do {
    buf[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  for (int w = static_cast<int>(sizeof buf) - i; w < width; ++w) b += '0';
  b.append(buf + i, sizeof buf - i);
}

// '.' and the first n of the nine fraction digits, cut. With trim, trailing
// zeros go, and nothing at all is written when no digit remains.
void AppendFraction(std::string& b, int nsec, int n, bool trim) {
  char digits[9];
  for (int i = 8; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + nsec % 10);
    nsec /= 10;
  }
  if (n > 9) n = 9;
  if (trim) {
    while (n > 0 && digits[n - 1] == '0') --n;
    if (n == 0) return;
  }
  b += '.';
  b.append(digits, n);
}

bool IsISO(Elem e) {
  return e == Elem::kISO8601TZ || e == Elem::kISO8601ColonTZ || e == Elem::kISO8601SecondsTZ ||
         e == Elem::kISO8601ColonSecondsTZ;
}

// The numeric zone forms: sign, hours, then minutes and seconds as the
// element asks, with or without colons; the Z forms write "Z" for UTC.
void AppendOffset(std::string& b, int offset, Elem e) {
  if (offset == 0 && IsISO(e)) {
    b += 'Z';
    return;
  }
  bool colon = e == Elem::kISO8601ColonTZ || e == Elem::kNumColonTZ ||
               e == Elem::kISO8601ColonSecondsTZ || e == Elem::kNumColonSecondsTZ;
  bool seconds = e == Elem::kISO8601SecondsTZ || e == Elem::kNumSecondsTZ ||
                 e == Elem::kISO8601ColonSecondsTZ || e == Elem::kNumColonSecondsTZ;
  int zone = offset / 60;  // whole minutes
  bool negative = seconds ? offset < 0 : zone < 0;
  b += negative ? '-' : '+';
  zone = std::abs(zone);
  AppendInt(b, zone / 60, 2);
  if (e == Elem::kNumShortTZ) return;
  if (colon) b += ':';
  AppendInt(b, zone % 60, 2);
  if (seconds) {
    if (colon) b += ':';
    AppendInt(b, std::abs(offset) % 60, 2);
  }
}

}  // namespace

std::string Time::Format(std::string_view layout) const {
  Location::ZoneInfo zone = Zone();
  Fields f = SplitAbsolute(static_cast<int64_t>(static_cast<uint64_t>(sec_) +
                                                static_cast<uint64_t>(int64_t{zone.offset})));
  std::string b;
  b.reserve(layout.size() + 10);
  while (!layout.empty()) {
    Chunk c = NextChunk(layout);
    b.append(c.prefix);
    if (c.elem == Elem::kNone) break;
    layout = c.suffix;
    int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    switch (c.elem) {
      case Elem::kNone:
        break;
      case Elem::kYear:
        AppendInt(b, (f.year < 0 ? -f.year : f.year) % 100, 2);
        break;
      case Elem::kLongYear:
        AppendInt(b, f.year, 4);
        break;
      case Elem::kMonth:
        b += kShortMonthNames[f.month - 1];
        break;
      case Elem::kLongMonth:
        b += kLongMonthNames[f.month - 1];
        break;
      case Elem::kNumMonth:
        AppendInt(b, f.month, 0);
        break;
      case Elem::kZeroMonth:
        AppendInt(b, f.month, 2);
        break;
      case Elem::kWeekDay:
        b += kShortDayNames[static_cast<int>(f.weekday)];
        break;
      case Elem::kLongWeekDay:
        b += kLongDayNames[static_cast<int>(f.weekday)];
        break;
      case Elem::kDay:
        AppendInt(b, f.day, 0);
        break;
      case Elem::kUnderDay:
        if (f.day < 10) b += ' ';
        AppendInt(b, f.day, 0);
        break;
      case Elem::kZeroDay:
        AppendInt(b, f.day, 2);
        break;
      case Elem::kHour:
        AppendInt(b, f.hour, 2);
        break;
      case Elem::kHour12:
        AppendInt(b, hour12, 0);
        break;
      case Elem::kZeroHour12:
        AppendInt(b, hour12, 2);
        break;
      case Elem::kMinute:
        AppendInt(b, f.minute, 0);
        break;
      case Elem::kZeroMinute:
        AppendInt(b, f.minute, 2);
        break;
      case Elem::kSecond:
        AppendInt(b, f.second, 0);
        break;
      case Elem::kZeroSecond:
        AppendInt(b, f.second, 2);
        break;
      case Elem::kPM:
        b += f.hour >= 12 ? "PM" : "AM";
        break;
      case Elem::kpm:
        b += f.hour >= 12 ? "pm" : "am";
        break;
      case Elem::kTZ:
        if (!zone.abbrev.empty()) {
          b += zone.abbrev;
        } else {
          // A zone without a name prints its offset instead.
          AppendOffset(b, zone.offset, Elem::kNumTZ);
        }
        break;
      case Elem::kISO8601TZ:
      case Elem::kISO8601SecondsTZ:
      case Elem::kISO8601ColonTZ:
      case Elem::kISO8601ColonSecondsTZ:
      case Elem::kNumTZ:
      case Elem::kNumSecondsTZ:
      case Elem::kNumShortTZ:
      case Elem::kNumColonTZ:
      case Elem::kNumColonSecondsTZ:
        AppendOffset(b, zone.offset, c.elem);
        break;
      case Elem::kFracSecond0:
      case Elem::kFracSecond9:
        AppendFraction(b, nsec_, c.digits, c.elem == Elem::kFracSecond9);
        break;
    }
  }
  return b;
}

}  // namespace vorn
