// Parsing a text by a reference-time layout.
//
// The layout is walked element by element; literal text must match (a blank
// matches a run of blanks), each element reads its field, and what the text
// says about the zone decides the zone of the result (see Parse in time.h).
// Errors quote the whole value and, where a part failed to match, the layout,
// the rest of the value from that point, and the element expected there.
#include <string>

#include "platform/time/internal.h"
#include "platform/time/time.h"

namespace vorn {

using namespace time_internal;

namespace {

bool IsDigit(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

std::string_view CutSpace(std::string_view s) {
  while (!s.empty() && s[0] == ' ') s.remove_prefix(1);
  return s;
}

// Matches the literal prefix at the start of value; a blank in the prefix
// takes a run of blanks in the value.
bool Skip(std::string_view& value, std::string_view prefix) {
  while (!prefix.empty()) {
    if (prefix[0] == ' ') {
      if (!value.empty() && value[0] != ' ') return false;
      prefix = CutSpace(prefix);
      value = CutSpace(value);
      continue;
    }
    if (value.empty() || value[0] != prefix[0]) return false;
    prefix.remove_prefix(1);
    value.remove_prefix(1);
  }
  return true;
}

// One or two digits (exactly two when fixed).
bool GetNum(std::string_view& value, bool fixed, int* out) {
  if (!IsDigit(value, 0)) return false;
  if (!IsDigit(value, 1)) {
    if (fixed) return false;
    *out = value[0] - '0';
    value.remove_prefix(1);
    return true;
  }
  *out = (value[0] - '0') * 10 + (value[1] - '0');
  value.remove_prefix(2);
  return true;
}

// Exactly n digits, as a number.
bool Digits(std::string_view s, size_t n, int* out) {
  if (s.size() < n) return false;
  int x = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!IsDigit(s, i)) return false;
    x = x * 10 + (s[i] - '0');
  }
  *out = x;
  return true;
}

// The nanoseconds of a run of fraction digits; digits past the ninth are cut.
int Nanoseconds(std::string_view digits) {
  int ns = 0;
  for (size_t i = 0; i < 9; ++i) ns = ns * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  return ns;
}

bool EqualFold(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == y) continue;
    x |= 0x20;
    y |= 0x20;
    if (x != y || x < 'a' || x > 'z') return false;
  }
  return true;
}

// Finds the name of tab that starts value (ASCII letters in any case).
template <size_t N>
bool Lookup(const char* const (&tab)[N], std::string_view& value, int* index) {
  for (size_t i = 0; i < N; ++i) {
    std::string_view name = tab[i];
    if (value.size() >= name.size() && EqualFold(value.substr(0, name.size()), name)) {
      *index = static_cast<int>(i);
      value.remove_prefix(name.size());
      return true;
    }
  }
  return false;
}

// The length of "GMT" and, when a sign and an hour count in -14..-1 or
// 1..12 follow, of those too.
size_t ParseGMT(std::string_view value) {
  std::string_view rest = value.substr(3);
  if (rest.empty() || (rest[0] != '-' && rest[0] != '+')) return 3;
  size_t n = 1;
  int64_t x = 0;
  while (IsDigit(rest, n)) {
    x = x * 10 + (rest[n] - '0');
    if (x > 100) return 3;  // far out of range; also keeps x from overflowing
    ++n;
  }
  if (rest[0] == '-') x = -x;
  if (x == 0 || x < -14 || x > 12) return 3;
  return 3 + n;
}

// The length of a zone abbreviation at the start of value, 0 if none.
size_t ParseTimeZone(std::string_view value) {
  if (value.size() < 3) return 0;
  if (value.starts_with("ChST") || value.starts_with("MeST")) return 4;
  if (value.starts_with("GMT")) return ParseGMT(value);
  size_t upper = 0;
  while (upper < 6 && upper < value.size() && value[upper] >= 'A' && value[upper] <= 'Z') ++upper;
  switch (upper) {
    case 3:
      return 3;
    case 4:
      return value[3] == 'T' ? 4 : 0;
    case 5:
      return value[4] == 'T' ? 5 : 0;
    default:
      return 0;
  }
}

bool IsNumericZone(Elem e) {
  switch (e) {
    case Elem::kISO8601TZ:
    case Elem::kISO8601SecondsTZ:
    case Elem::kISO8601ColonTZ:
    case Elem::kISO8601ColonSecondsTZ:
    case Elem::kNumTZ:
    case Elem::kNumSecondsTZ:
    case Elem::kNumShortTZ:
    case Elem::kNumColonTZ:
    case Elem::kNumColonSecondsTZ:
      return true;
    default:
      return false;
  }
}

// A numeric offset in the form of element e; sets *utc for "Z" where the
// element allows it.
bool ParseOffset(std::string_view& value, Elem e, int* offset, bool* utc) {
  bool iso = e == Elem::kISO8601TZ || e == Elem::kISO8601ColonTZ || e == Elem::kISO8601SecondsTZ ||
             e == Elem::kISO8601ColonSecondsTZ;
  if (iso && !value.empty() && value[0] == 'Z') {
    value.remove_prefix(1);
    *utc = true;
    return true;
  }
  if (value.empty() || (value[0] != '+' && value[0] != '-')) return false;
  bool colon = e == Elem::kISO8601ColonTZ || e == Elem::kNumColonTZ ||
               e == Elem::kISO8601ColonSecondsTZ || e == Elem::kNumColonSecondsTZ;
  bool seconds = e == Elem::kISO8601SecondsTZ || e == Elem::kNumSecondsTZ ||
                 e == Elem::kISO8601ColonSecondsTZ || e == Elem::kNumColonSecondsTZ;
  int hh = 0, mm = 0, ss = 0;
  size_t pos = 1;
  if (!Digits(value.substr(pos), 2, &hh)) return false;
  pos += 2;
  if (e != Elem::kNumShortTZ) {
    if (colon && (pos >= value.size() || value[pos++] != ':')) return false;
    if (!Digits(value.substr(pos), 2, &mm)) return false;
    pos += 2;
    if (seconds) {
      if (colon && (pos >= value.size() || value[pos++] != ':')) return false;
      if (!Digits(value.substr(pos), 2, &ss)) return false;
      pos += 2;
    }
  }
  *offset = (hh * 60 + mm) * 60 + ss;
  if (value[0] == '-') *offset = -*offset;
  value.remove_prefix(pos);
  return true;
}

Error CannotParse(std::string_view value, std::string_view layout, std::string_view rest,
                  std::string_view elem) {
  std::string m = "parsing time \"";
  m.append(value).append("\" as \"").append(layout).append("\": cannot parse \"");
  m.append(rest).append("\" as \"").append(elem).append("\"");
  return Error(std::move(m), ErrorCode::kInvalid);
}

Error ParseFailure(std::string_view value, std::string_view message) {
  std::string m = "parsing time \"";
  m.append(value).append("\"").append(message);
  return Error(std::move(m), ErrorCode::kInvalid);
}

Time Shifted(Time t, int offset_seconds) {
  return t.Add(Duration(-int64_t{offset_seconds} * kSecond.count()));
}

Result<Time> ParseWith(std::string_view layout, std::string_view value, const Location* default_loc,
                       const Location* local) {
  const std::string_view all_layout = layout, all_value = value;
  bool am = false, pm = false;
  int year = 0, month = 1, day = 1, hour = 0, min = 0, sec = 0, nsec = 0;
  bool in_utc = false;
  bool have_offset = false;
  int zone_offset = 0;
  std::string_view zone_name;

  for (;;) {
    Chunk c = NextChunk(layout);
    if (!Skip(value, c.prefix))
      return {Time(), CannotParse(all_value, all_layout, value, c.prefix)};
    if (c.elem == Elem::kNone) {
      if (!value.empty()) {
        return {Time(), ParseFailure(all_value, std::string(": extra text: ").append(value))};
      }
      break;
    }
    layout = c.suffix;
    const std::string_view hold = value;
    bool ok = true;
    const char* range = nullptr;
    int ignored = 0;
    switch (c.elem) {
      case Elem::kNone:
        break;
      case Elem::kYear:
        ok = Digits(value, 2, &year);
        if (ok) {
          value.remove_prefix(2);
          year += year >= 69 ? 1900 : 2000;
        }
        break;
      case Elem::kLongYear:
        ok = Digits(value, 4, &year);
        if (ok) value.remove_prefix(4);
        break;
      case Elem::kMonth:
        ok = Lookup(kShortMonthNames, value, &month);
        ++month;
        break;
      case Elem::kLongMonth:
        ok = Lookup(kLongMonthNames, value, &month);
        ++month;
        break;
      case Elem::kNumMonth:
      case Elem::kZeroMonth:
        ok = GetNum(value, c.elem == Elem::kZeroMonth, &month);
        if (ok && (month < 1 || month > 12)) range = "month";
        break;
      case Elem::kWeekDay:  // read for its form only
        ok = Lookup(kShortDayNames, value, &ignored);
        break;
      case Elem::kLongWeekDay:
        ok = Lookup(kLongDayNames, value, &ignored);
        break;
      case Elem::kDay:
      case Elem::kUnderDay:
      case Elem::kZeroDay:
        if (c.elem == Elem::kUnderDay && !value.empty() && value[0] == ' ') value.remove_prefix(1);
        ok = GetNum(value, c.elem == Elem::kZeroDay, &day);
        if (ok && day > 31) range = "day";
        break;
      case Elem::kHour:
        ok = GetNum(value, false, &hour);
        if (ok && hour >= 24) range = "hour";
        break;
      case Elem::kHour12:
      case Elem::kZeroHour12:
        ok = GetNum(value, c.elem == Elem::kZeroHour12, &hour);
        if (ok && hour > 12) range = "hour";
        break;
      case Elem::kMinute:
      case Elem::kZeroMinute:
        ok = GetNum(value, c.elem == Elem::kZeroMinute, &min);
        if (ok && min >= 60) range = "minute";
        break;
      case Elem::kSecond:
      case Elem::kZeroSecond: {
        ok = GetNum(value, c.elem == Elem::kZeroSecond, &sec);
        if (!ok) break;
        if (sec >= 60) {
          range = "second";
          break;
        }
        // A fraction in the value is read here when the layout has none next.
        if (value.size() >= 2 && value[0] == '.' && IsDigit(value, 1)) {
          Elem next = NextChunk(layout).elem;
          if (next == Elem::kFracSecond0 || next == Elem::kFracSecond9) break;
          size_t n = 1;
          while (IsDigit(value, n)) ++n;
          nsec = Nanoseconds(value.substr(1, n - 1));
          value.remove_prefix(n);
        }
        break;
      }
      case Elem::kPM:
      case Elem::kpm: {
        bool upper = c.elem == Elem::kPM;
        std::string_view p = value.substr(0, 2);
        if (p == (upper ? "PM" : "pm")) {
          pm = true;
        } else if (p == (upper ? "AM" : "am")) {
          am = true;
        } else {
          ok = false;
        }
        if (ok) value.remove_prefix(2);
        break;
      }
      case Elem::kTZ: {
        if (value.starts_with("UTC")) {
          in_utc = true;
          value.remove_prefix(3);
          break;
        }
        size_t n = ParseTimeZone(value);
        ok = n > 0;
        if (ok) {
          zone_name = value.substr(0, n);
          value.remove_prefix(n);
        }
        break;
      }
      case Elem::kFracSecond0: {
        size_t n = static_cast<size_t>(c.digits);
        ok = value.size() > n && value[0] == '.';
        for (size_t i = 1; ok && i <= n; ++i) ok = IsDigit(value, i);
        if (ok) {
          nsec = Nanoseconds(value.substr(1, n));
          value.remove_prefix(n + 1);
        }
        break;
      }
      case Elem::kFracSecond9: {
        if (value.size() < 2 || value[0] != '.' || !IsDigit(value, 1)) break;  // omitted
        size_t n = 0;
        while (n < 9 && IsDigit(value, n + 1)) ++n;
        nsec = Nanoseconds(value.substr(1, n));
        value.remove_prefix(n + 1);
        break;
      }
      default:
        if (IsNumericZone(c.elem)) {
          bool utc = false;
          ok = ParseOffset(value, c.elem, &zone_offset, &utc);
          if (utc) {
            in_utc = true;
          } else if (ok) {
            have_offset = true;
          }
        }
        break;
    }
    if (range != nullptr) {
      return {Time(), ParseFailure(all_value, std::string(": ") + range + " out of range")};
    }
    if (!ok) return {Time(), CannotParse(all_value, all_layout, hold, c.text)};
  }

  if (pm && hour < 12) {
    hour += 12;
  } else if (am && hour == 12) {
    hour = 0;
  }

  if (in_utc) return {Time::Date(year, month, day, hour, min, sec, nsec, Location::UTC()), {}};

  if (have_offset) {
    Time t =
        Shifted(Time::Date(year, month, day, hour, min, sec, nsec, Location::UTC()), zone_offset);
    // The local zone is taken when it has this offset (and this name, when
    // one was given) at that instant.
    Location::ZoneInfo here = local->Lookup(t.Unix());
    if (here.offset == zone_offset && (zone_name.empty() || here.abbrev == zone_name)) {
      return {t.In(local), {}};
    }
    return {t.In(Location::Fixed(zone_name, zone_offset)), {}};
  }

  if (!zone_name.empty()) {
    Time t = Time::Date(year, month, day, hour, min, sec, nsec, Location::UTC());
    int offset = 0;
    if (local->LookupName(zone_name, t.Unix(), &offset)) return {Shifted(t, offset).In(local), {}};
    // An unknown abbreviation gives a zone of that name at offset zero,
    // except GMT+h / GMT-h, which is that many hours off; the wall clock
    // read stays the wall clock in that zone.
    offset = 0;
    if (zone_name.size() > 3 && zone_name.starts_with("GMT")) {
      int hours = 0;
      for (char ch : zone_name.substr(4)) hours = hours * 10 + (ch - '0');
      offset = (zone_name[3] == '-' ? -hours : hours) * 3600;
    }
    return {Shifted(t, offset).In(Location::Fixed(zone_name, offset)), {}};
  }

  return {Time::Date(year, month, day, hour, min, sec, nsec, default_loc), {}};
}

}  // namespace

Result<Time> Parse(std::string_view layout, std::string_view value) {
  return ParseWith(layout, value, Location::UTC(), Location::Local());
}

Result<Time> ParseInLocation(std::string_view layout, std::string_view value, const Location* loc) {
  if (loc == nullptr) loc = Location::UTC();
  return ParseWith(layout, value, loc, loc);
}

}  // namespace vorn
