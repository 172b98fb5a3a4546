// Durations: the text form ("1h2m3.5s", "1.5ms", "0") and its parser.
#include <cstdint>
#include <string>

#include "platform/time/time.h"

namespace vorn {

double Duration::Seconds() const {
  int64_t sec = ns_ / kSecond.count();
  int64_t nsec = ns_ % kSecond.count();
  return static_cast<double>(sec) + static_cast<double>(nsec) * 1e-9;
}

double Duration::Minutes() const {
  int64_t min = ns_ / kMinute.count();
  int64_t nsec = ns_ % kMinute.count();
  return static_cast<double>(min) + static_cast<double>(nsec) * (1e-9 / 60);
}

double Duration::Hours() const {
  int64_t hour = ns_ / kHour.count();
  int64_t nsec = ns_ % kHour.count();
  return static_cast<double>(hour) + static_cast<double>(nsec) * (1e-9 / 3600);
}

namespace {

// Writes the fraction of v (prec digits) backwards before buf[w], without
// trailing zeros and without the point when nothing remains; returns the new
// start and leaves the integer part in v.
int FormatFraction(char* buf, int w, uint64_t& v, int prec) {
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    int digit = static_cast<int>(v % 10);
    print = print || digit != 0;
    if (print) buf[--w] = static_cast<char>('0' + digit);
    v /= 10;
  }
  if (print) buf[--w] = '.';
  return w;
}

int FormatInt(char* buf, int w, uint64_t v) {
  do {
    buf[--w] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return w;
}

}  // namespace

std::string Duration::String() const {
  // The longest text is "-2562047h47m16.854775808s".
  char buf[32];
  int w = sizeof buf;
  uint64_t u = static_cast<uint64_t>(ns_);
  bool neg = ns_ < 0;
  if (neg) u = 0 - u;  // also right for the most negative value

  if (u < static_cast<uint64_t>(kSecond.count())) {
    // Below a second: the largest unit that fits, with decimals.
    if (u == 0) return "0";
    int prec = 0;
    buf[--w] = 's';
    if (u < static_cast<uint64_t>(kMicrosecond.count())) {
      buf[--w] = 'n';
    } else if (u < static_cast<uint64_t>(kMillisecond.count())) {
      prec = 3;
      buf[--w] = '\xB5';  // U+00B5 MICRO SIGN in UTF-8
      buf[--w] = '\xC2';
    } else {
      prec = 6;
      buf[--w] = 'm';
    }
    w = FormatFraction(buf, w, u, prec);
    w = FormatInt(buf, w, u);
  } else {
    buf[--w] = 's';
    w = FormatFraction(buf, w, u, 9);
    w = FormatInt(buf, w, u % 60);  // seconds
    u /= 60;
    if (u > 0) {
      buf[--w] = 'm';
      w = FormatInt(buf, w, u % 60);  // minutes
      u /= 60;
      if (u > 0) {  // hours are the largest unit: days differ in length
        buf[--w] = 'h';
        w = FormatInt(buf, w, u);
      }
    }
  }
  if (neg) buf[--w] = '-';
  return std::string(buf + w, sizeof buf - w);
}

namespace {

// Reads leading digits into x; false when they overflow 63 bits.
bool LeadingInt(std::string_view& s, int64_t* x) {
  int64_t v = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v > (INT64_MAX - (s[i] - '0')) / 10) return false;
    v = v * 10 + (s[i] - '0');
  }
  s.remove_prefix(i);
  *x = v;
  return true;
}

struct Unit {
  std::string_view name;
  int64_t ns;
};
constexpr Unit kUnits[] = {
    {"ns", 1},           {"us", 1000},      {"\xC2\xB5s", 1000},  // U+00B5 MICRO SIGN
    {"\xCE\xBCs", 1000},                                          // U+03BC GREEK SMALL LETTER MU
    {"ms", 1000000},     {"s", 1000000000}, {"m", 60 * 1000000000LL}, {"h", 3600 * 1000000000LL},
};

Error Invalid(std::string_view orig) {
  return Error("time: invalid duration " + std::string(orig), ErrorCode::kInvalid);
}

}  // namespace

Result<Duration> ParseDuration(std::string_view text) {
  // [-+]?([0-9]*(\.[0-9]*)?[a-z]+)+
  const std::string_view orig = text;
  std::string_view s = text;
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s == "0") return {Duration(), {}};
  if (s.empty()) return {Duration(), Invalid(orig)};

  int64_t d = 0;
  bool first = true;
  while (!s.empty()) {
    if (!(s[0] == '.' || (s[0] >= '0' && s[0] <= '9'))) return {Duration(), Invalid(orig)};
    // The whole part.
    int64_t v = 0;
    size_t before = s.size();
    if (!LeadingInt(s, &v)) return {Duration(), Invalid(orig)};
    bool pre = s.size() != before;
    // The fraction, read as one integer and its scale.
    int64_t f = 0;
    double scale = 1;
    bool post = false;
    if (!s.empty() && s[0] == '.') {
      s.remove_prefix(1);
      size_t start = s.size();
      if (!LeadingInt(s, &f)) return {Duration(), Invalid(orig)};
      for (size_t n = start - s.size(); n > 0; --n) scale *= 10;
      post = s.size() != start;
    }
    if (!pre && !post) return {Duration(), Invalid(orig)};  // ".s", "-.s"

    size_t i = 0;
    while (i < s.size() && s[i] != '.' && !(s[i] >= '0' && s[i] <= '9')) ++i;
    if (i == 0) {
      // A lone number is a malformed duration; a number without its unit
      // after other groups is a missing unit.
      if (first && s.empty()) return {Duration(), Invalid(orig)};
      return {Duration(),
              Error("time: missing unit in duration " + std::string(orig), ErrorCode::kInvalid)};
    }
    std::string_view u = s.substr(0, i);
    s.remove_prefix(i);
    int64_t unit = 0;
    for (const Unit& k : kUnits) {
      if (k.name == u) unit = k.ns;
    }
    if (unit == 0) {
      return {Duration(),
              Error("time: unknown unit " + std::string(u) + " in duration " + std::string(orig),
                    ErrorCode::kInvalid)};
    }
    if (v > INT64_MAX / unit) return {Duration(), Invalid(orig)};
    v *= unit;
    if (f > 0) {
      // In double so that fractions of an hour come out to the nanosecond;
      // the added part is at most one unit, so the cast is safe.
      int64_t part =
          static_cast<int64_t>(static_cast<double>(f) * (static_cast<double>(unit) / scale));
      if (__builtin_add_overflow(v, part, &v)) return {Duration(), Invalid(orig)};
    }
    if (__builtin_add_overflow(d, v, &d)) return {Duration(), Invalid(orig)};
    first = false;
  }
  return {Duration(neg ? -d : d), {}};
}

}  // namespace vorn
