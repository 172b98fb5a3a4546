// Time: the instant (internal seconds plus nanoseconds), its zone, and the
// proleptic Gregorian calendar that turns instants into fields and back.
#include "platform/time/time.h"

#include <time.h>

#include "platform/time/internal.h"

namespace vorn {

using namespace time_internal;

namespace time_internal {

// Days from civil, after the well-known era-based method: years are counted
// from March so that the leap day is the last day of the counted year.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  int64_t y = year - (month <= 2 ? 1 : 0);
  int64_t era = FloorDiv(y, 400);
  int64_t yoe = y - era * 400;                                             // [0, 399]
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // [0, 365]
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                     // [0, 146096]
  // Day 0 of this count is March 1 of year 0, which is 306 days before
  // January 1 of year 1.
  return era * 146097 + doe - 306;
}

Fields SplitAbsolute(int64_t abs_seconds) {
  Fields f;
  int64_t days = FloorDiv(abs_seconds, kSecondsPerDay);
  int64_t secs = abs_seconds - days * kSecondsPerDay;
  f.hour = static_cast<int>(secs / kSecondsPerHour);
  f.minute = static_cast<int>(secs % kSecondsPerHour / kSecondsPerMinute);
  f.second = static_cast<int>(secs % kSecondsPerMinute);
  // January 1 of year 1 was a Monday.
  f.weekday = static_cast<Weekday>(FloorMod(days + 1, 7));

  int64_t z = days + 306;  // days since March 1 of year 0
  int64_t era = FloorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f.year = yoe + era * 400 + (f.month <= 2 ? 1 : 0);
  f.yday = static_cast<int>(days - DaysFromCivil(f.year, 1, 1) + 1);
  return f;
}

}  // namespace time_internal

const char* MonthName(Month m) {
  int i = static_cast<int>(m);
  return i >= 1 && i <= 12 ? kLongMonthNames[i - 1] : "";
}

const char* WeekdayName(Weekday d) {
  int i = static_cast<int>(d);
  return i >= 0 && i <= 6 ? kLongDayNames[i] : "";
}

namespace {

// Carries the overflow of lo beyond [0, base) into hi.
void Norm(int64_t& hi, int64_t& lo, int64_t base) {
  int64_t carry = FloorDiv(lo, base);
  hi += carry;
  lo -= carry * base;
}

int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace

Time Time::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return Unix(ts.tv_sec, ts.tv_nsec);
}

Time Time::Unix(int64_t sec, int64_t nsec) {
  if (nsec < 0 || nsec >= 1000000000) {
    sec = WrapAdd(sec, FloorDiv(nsec, 1000000000));
    nsec = FloorMod(nsec, 1000000000);
  }
  Time t;
  t.sec_ = WrapAdd(sec, kUnixToInternal);
  t.nsec_ = static_cast<int32_t>(nsec);
  t.loc_ = Location::Local();
  return t;
}

Time Time::Date(int year, int month, int day, int hour, int min, int sec, int nsec,
                const Location* loc) {
  int64_t y = year, mo = int64_t{month} - 1, d = day, h = hour, mi = min, s = sec, ns = nsec;
  Norm(y, mo, 12);
  Norm(s, ns, 1000000000);
  Norm(mi, s, 60);
  Norm(h, mi, 60);
  Norm(d, h, 24);

  int64_t days = DaysFromCivil(y, static_cast<int>(mo) + 1, 1) + d - 1;
  int64_t abs = days * kSecondsPerDay + h * kSecondsPerHour + mi * kSecondsPerMinute + s;

  if (loc == nullptr) loc = Location::UTC();
  int64_t unix = abs - kUnixToInternal;
  // The offset is looked up at the wall clock reading taken as UTC first;
  // when the instant that gives lies under another offset (near a change of
  // offset), the offset in force at that instant is used.
  int offset = loc->Lookup(unix).offset;
  if (offset != 0) {
    int other = loc->Lookup(unix - offset).offset;
    if (other != offset) offset = other;
  }
  Time t;
  t.sec_ = abs - offset;
  t.nsec_ = static_cast<int32_t>(ns);
  t.loc_ = loc == Location::UTC() ? nullptr : loc;
  return t;
}

bool Time::IsZero() const { return sec_ == 0 && nsec_ == 0; }

int64_t Time::Unix() const { return WrapAdd(sec_, -kUnixToInternal); }

int64_t Time::UnixNano() const {
  uint64_t n = static_cast<uint64_t>(Unix()) * 1000000000ULL + static_cast<uint64_t>(nsec_);
  return static_cast<int64_t>(n);
}

const Location* Time::location() const { return loc_ ? loc_ : Location::UTC(); }

Location::ZoneInfo Time::Zone() const { return location()->Lookup(Unix()); }

namespace {

Fields FieldsOf(const Time& t) {
  int offset = t.Zone().offset;
  return SplitAbsolute(WrapAdd(WrapAdd(t.Unix(), kUnixToInternal), offset));
}

}  // namespace

int Time::year() const { return static_cast<int>(FieldsOf(*this).year); }
Month Time::month() const { return static_cast<Month>(FieldsOf(*this).month); }
int Time::day() const { return FieldsOf(*this).day; }
int Time::hour() const { return FieldsOf(*this).hour; }
int Time::minute() const { return FieldsOf(*this).minute; }
int Time::second() const { return FieldsOf(*this).second; }
int Time::nanosecond() const { return nsec_; }
Weekday Time::weekday() const { return FieldsOf(*this).weekday; }
int Time::year_day() const { return FieldsOf(*this).yday; }

Time Time::In(const Location* loc) const {
  Time t = *this;
  t.loc_ = (loc == nullptr || loc == Location::UTC()) ? nullptr : loc;
  return t;
}

Time Time::Add(Duration d) const {
  Time t = *this;
  t.sec_ = WrapAdd(t.sec_, d.count() / 1000000000);
  int32_t nsec = t.nsec_ + static_cast<int32_t>(d.count() % 1000000000);
  if (nsec >= 1000000000) {
    t.sec_ = WrapAdd(t.sec_, 1);
    nsec -= 1000000000;
  } else if (nsec < 0) {
    t.sec_ = WrapAdd(t.sec_, -1);
    nsec += 1000000000;
  }
  t.nsec_ = nsec;
  return t;
}

Duration Time::Sub(const Time& other) const {
  // Exact in 128 bits, then held to the range of a duration.
  __int128 d = (static_cast<__int128>(sec_) - other.sec_) * 1000000000 + (nsec_ - other.nsec_);
  if (d > INT64_MAX) return Duration(INT64_MAX);
  if (d < INT64_MIN) return Duration(INT64_MIN);
  return Duration(static_cast<int64_t>(d));
}

bool Time::Before(const Time& o) const {
  return sec_ < o.sec_ || (sec_ == o.sec_ && nsec_ < o.nsec_);
}

bool Time::After(const Time& o) const {
  return sec_ > o.sec_ || (sec_ == o.sec_ && nsec_ > o.nsec_);
}

bool Time::Equal(const Time& o) const { return sec_ == o.sec_ && nsec_ == o.nsec_; }

bool Time::operator==(const Time& o) const {
  return sec_ == o.sec_ && nsec_ == o.nsec_ && loc_ == o.loc_;
}

std::string Time::String() const { return Format("2006-01-02 15:04:05.999999999 -0700 MST"); }

}  // namespace vorn
