// Typing of plain YAML scalars by the YAML 1.1 rules: the null words, the
// y/yes/on booleans, integers in the forms a C-like integer parser with a
// base prefix reads, floats, timestamps; everything else is text.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/codec/internal.h"
#include "platform/codec/yaml_internal.h"

namespace vorn::codec_internal {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Any character that is not a letter or digit gives 99, above every base used here, and letters
// count up to 35, so the one test against the base in ParseDigits rejects both kinds. An "8" in an
// octal number or an "f" in a decimal one fails the same way.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Digits of s in base into *out; false on an empty text, a bad digit or
// overflow past limit.
bool ParseDigits(std::string_view s, int base, uint64_t limit, uint64_t* out) {
  // An empty text reaches here when only a sign or a prefix was written, as in "+" or "0x".
  if (s.empty()) return false;
  uint64_t n = 0;
  for (char c : s) {
    int d = DigitValue(c);
    if (d >= base) return false;
    // The check runs before the multiplication, so n never wraps. With the limit
    // 9223372036854775807 and base 10, a last digit 8 gives (limit - 8) / 10 = 922337203685477579,
    // less than the n of 922337203685477580, so the number is refused; a last digit 7 gives
    // 922337203685477580 and passes.
    if (n > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    n = n * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  *out = n;
  return true;
}

// Base from the prefix: 0x hex, 0o octal, 0b binary, a leading 0 octal.
int TakeBase(std::string_view* s) {
  // A lone "0" is too short for a prefix and stays decimal, which keeps its one digit for
  // ParseDigits.
  if (s->size() >= 2 && (*s)[0] == '0') {
    char p = (*s)[1];
    if (p == 'x' || p == 'X') {
      s->remove_prefix(2);
      return 16;
    }
    if (p == 'o' || p == 'O') {
      s->remove_prefix(2);
      return 8;
    }
    if (p == 'b' || p == 'B') {
      s->remove_prefix(2);
      return 2;
    }
    // "017" becomes "17" in base 8, which is 15. "08" becomes "8", which base 8 refuses, so the
    // caller goes on to read it as the float 8.0.
    s->remove_prefix(1);
    return 8;
  }
  return 10;
}

std::optional<int64_t> ParseSigned(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = TakeBase(&s);
  // The negative range reaches one further than the positive one, so the limit on the magnitude
  // depends on the sign.
  uint64_t limit = neg ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  uint64_t n = 0;
  if (!ParseDigits(s, base, limit, &n)) return std::nullopt;
  // The magnitude 9223372036854775808 does not fit in an int64, so it cannot be converted and then
  // negated; INT64_MIN is returned for it directly.
  if (neg) return n == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(n);
  return static_cast<int64_t>(n);
}

// Takes no sign: a leading "+" is a bad digit here. ResolvePlainYAML asks ParseSigned first, so a
// success there means a value above the int64 range.
std::optional<uint64_t> ParseUnsigned(std::string_view s) {
  int base = TakeBase(&s);
  uint64_t n = 0;
  if (!ParseDigits(s, base, UINT64_MAX, &n)) return std::nullopt;
  return n;
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool LooksLikeFloat(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t int_start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  bool int_digits = i > int_start;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t frac_start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    // Digits may be missing on one side of the point but not on both: ".5" and "1." pass, "." does
    // not.
    if (!int_digits && i == frac_start) return false;
  } else if (!int_digits) {
    return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == exp_start) return false;
  }
  return i == s.size();
}

// A float of that form; nullopt when it overflows (an underflow is zero).
std::optional<double> ParseFloat(std::string_view s) {
  bool neg = !s.empty() && s[0] == '-';
  // std::from_chars does not accept a leading "+", so the sign is taken off here and a minus is
  // put back at the end, which also keeps the sign of a negative zero.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  double f = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
  if (ec == std::errc::result_out_of_range) {
    size_t e = s.find_first_of("eE");
    // from_chars reports overflow and underflow with the same code and leaves f unset, so the sign
    // of the exponent decides: "1e-400" becomes 0, "1e400" gives nullopt and ends up as text.
    if (e == std::string_view::npos || e + 1 >= s.size() || s[e + 1] != '-') return std::nullopt;
    f = 0;
  } else if (ec != std::errc() || ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  return neg ? -f : f;
}

// 1 or 2 digits (up to max_digits) at s[*i].
bool Digits(std::string_view s, size_t* i, int min_digits, int max_digits, int* out) {
  // Reading stops at max_digits even if more digits follow, and the caller's test of the next
  // character then refuses the text: in "20155-1-1" the year is 2015 and the next character is
  // "5", not "-". The index has moved even on failure, so a caller must give up then, not try
  // another form from there.
  int n = 0;
  int count = 0;
  while (*i < s.size() && count < max_digits && IsDigit(s[*i])) {
    n = n * 10 + (s[*i] - '0');
    ++*i;
    ++count;
  }
  if (count < min_digits) return false;
  *out = n;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<Time> ParseYAMLTimestamp(std::string_view s) {
  size_t i = 0;
  int year = 0, month = 0, day = 0;
  if (!Digits(s, &i, 4, 4, &year) || i >= s.size() || s[i] != '-') return std::nullopt;
  ++i;
  if (!Digits(s, &i, 1, 2, &month) || i >= s.size() || s[i] != '-') return std::nullopt;
  ++i;
  if (!Digits(s, &i, 1, 2, &day)) return std::nullopt;
  // The month is tested before DaysIn is called with it. "2015-02-30" fails here and so stays
  // text.
  if (month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return std::nullopt;
  if (i == s.size()) return Time::Date(year, month, day, 0, 0, 0, 0, Location::UTC());

  if (s[i] == 'T' || s[i] == 't') {
    ++i;
  } else if (IsBlank(s[i])) {
    while (i < s.size() && IsBlank(s[i])) ++i;
  } else {
    return std::nullopt;
  }
  int hour = 0, minute = 0, second = 0;
  if (!Digits(s, &i, 1, 2, &hour) || i >= s.size() || s[i] != ':') return std::nullopt;
  ++i;
  if (!Digits(s, &i, 1, 2, &minute) || i >= s.size() || s[i] != ':') return std::nullopt;
  ++i;
  if (!Digits(s, &i, 1, 2, &second)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  int nanos = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    // The first digit counts hundreds of millions of nanoseconds, so ".10" gives 100000000. After
    // nine digits the scale is 0 and further ones add nothing.
    int scale = 100000000;
    while (i < s.size() && IsDigit(s[i])) {
      nanos += (s[i] - '0') * scale;  // digits past the ninth are dropped
      scale /= 10;
      ++i;
    }
  }
  const Location* loc = Location::UTC();
  // Remembers where the blanks before a zone begin, so that blanks followed by nothing can be told
  // from a text that simply ends.
  size_t zone = i;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i < s.size()) {
    if (s[i] == 'Z') {
      ++i;
    } else if (s[i] == '+' || s[i] == '-') {
      int sign = s[i] == '-' ? -1 : 1;
      ++i;
      int oh = 0, om = 0;
      if (!Digits(s, &i, 1, 2, &oh)) return std::nullopt;
      if (i < s.size() && s[i] == ':') {
        ++i;
        if (!Digits(s, &i, 2, 2, &om)) return std::nullopt;
      }
      if (oh > 23 || om > 59) return std::nullopt;
      // The offset is in seconds east of UTC: "-05:00" and "-5" both give -18000.
      loc = ZoneForOffset(sign * (oh * 3600 + om * 60));
    } else {
      return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
  } else if (i != zone) {
    return std::nullopt;  // trailing blanks without a zone
  }
  return Time::Date(year, month, day, hour, minute, second, nanos, loc);
}

Value ResolvePlainYAML(std::string_view s) {
  if (s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL") return Value();
  static constexpr std::string_view kTrue[] = {"y",    "Y",    "yes", "Yes", "YES", "true",
                                               "True", "TRUE", "on",  "On",  "ON"};
  static constexpr std::string_view kFalse[] = {"n",     "N",     "no",  "No",  "NO", "false",
                                                "False", "FALSE", "off", "Off", "OFF"};
  // The words match only in the listed spellings, so "yES" falls through and stays text.
  for (std::string_view w : kTrue) {
    if (s == w) return Value::Bool(true);
  }
  for (std::string_view w : kFalse) {
    if (s == w) return Value::Bool(false);
  }
  if (s == ".inf" || s == ".Inf" || s == ".INF" || s == "+.inf" || s == "+.Inf" || s == "+.INF") {
    return Value::Float64(HUGE_VAL);
  }
  if (s == "-.inf" || s == "-.Inf" || s == "-.INF") return Value::Float64(-HUGE_VAL);
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return Value::Float64(std::nan(""));

  // The empty text has already returned as null, so there is a first character to look at.
  char c = s[0];
  if (c == '.') {
    if (LooksLikeFloat(s)) {
      if (auto f = ParseFloat(s)) return Value::Float64(*f);
    }
  } else if (IsDigit(c) || c == '+' || c == '-') {
    if (auto t = ParseYAMLTimestamp(s)) return Value::Time(*t);
    std::string plain;
    plain.reserve(s.size());
    // Underscores are dropped only for the number forms, so "1_000_000" reads as 1000000. The
    // timestamp was tried on the text as written, and "_1" does not get here because of its first
    // character.
    for (char ch : s) {
      if (ch != '_') plain += ch;
    }
    // The narrowest fit wins: int64, then uint64, then float64. 9223372036854775808 is a uint64,
    // while 99999999999999999999 is too large for both integer types and becomes a float64.
    if (auto i = ParseSigned(plain)) return Value::Int(*i);
    if (auto u = ParseUnsigned(plain)) return Value::Uint64(*u);
    if (LooksLikeFloat(plain)) {
      if (auto f = ParseFloat(plain)) return Value::Float64(*f);
    }
  }
  // Returns s and not the stripped copy, so a text that turned out to be no number keeps its
  // underscores.
  return Value::String(std::string(s));
}

}  // namespace vorn::codec_internal
