// Integers to text, and reading integers, floats and booleans from text.
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/format/strconv.h"

namespace vorn {

namespace {

// Number text is built from the last digit backwards in a local buffer, then appended to the
// caller's string; signed values write their minus first and pass the magnitude to AppendUint. In
// the other direction, ParseUint and ParseInt share ScanUint, whose kind code ScanError turns into
// a message. ParseInt strips the sign before the scan and applies the signed limits after it.
// ParseFloat relies on std::from_chars and asks IsOverflow which way an out-of-range text went. On
// a range error the value returned beside the error is the nearest limit or an infinity.
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

Error NumError(const char* fn, std::string_view s, std::string_view what) {
  std::string msg = "strconv.";
  msg += fn;
  msg += ": parsing ";
  AppendQuote(msg, s);
  msg += ": ";
  msg += what;
  return Error(std::move(msg), ErrorCode::kInvalid);
}

constexpr std::string_view kSyntax = "invalid syntax";
constexpr std::string_view kRange = "value out of range";

bool EqualFold(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Unsigned digits of s (no sign) in base 0 or 2..36. kind 0: fine, 1:
// syntax, 2: range, 3: bad base.
struct UintScan {
  // Stays 0 on a syntax or base error; on a range error it holds the largest value of bit_size
  // bits, which ParseUint returns beside the error.
  uint64_t value = 0;
  int kind = 0;
};

UintScan ScanUint(std::string_view s, int base, int bit_size) {
  UintScan r;
  if (bit_size <= 0 || bit_size > 64) bit_size = 64;
  if (s.empty()) {
    r.kind = 1;
    return r;
  }
  size_t i = 0;
  if (base == 0) {
    if (s[0] == '0' && s.size() > 1 && (s[1] == 'x' || s[1] == 'X')) {
      // "0x" alone has no digits and is a syntax error, while a lone "0" takes the octal branch,
      // skips its only character and yields 0.
      if (s.size() < 3) {
        r.kind = 1;
        return r;
      }
      base = 16;
      i = 2;
    } else if (s[0] == '0') {
      base = 8;
      i = 1;
    } else {
      base = 10;
    }
  } else if (base < 2 || base > 36) {
    r.kind = 3;
    return r;
  }
  const uint64_t max_val =
      bit_size == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bit_size) - 1;
  // The smallest n whose product with base no longer fits 64 bits. For base 10 it is
  // 1844674407370955162, and ten times that is just above the maximum, 18446744073709551615.
  const uint64_t cutoff = std::numeric_limits<uint64_t>::max() / static_cast<uint64_t>(base) + 1;
  uint64_t n = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'Z') {
      v = c - 'A' + 10;
    } else {
      r.kind = 1;
      return r;
    }
    // Letters count up to 35 whatever the base, so this test rejects the excess. It also rejects
    // the x of "0x1f" when base is given as 16, since the prefix is read only for base 0.
    if (v >= base) {
      r.kind = 1;
      return r;
    }
    if (n >= cutoff) {  // n * base overflows
      r.value = max_val;
      r.kind = 2;
      return r;
    }
    n *= static_cast<uint64_t>(base);
    uint64_t n1 = n + static_cast<uint64_t>(v);
    // The product fits, but adding the digit can still wrap: 1844674407370955161 followed by a 6
    // gives 0, which is less than n. The second test applies the narrower bit_size limit.
    if (n1 < n || n1 > max_val) {
      r.value = max_val;
      r.kind = 2;
      return r;
    }
    n = n1;
  }
  r.value = n;
  return r;
}

Error ScanError(const char* fn, std::string_view s, int kind, int base) {
  if (kind == 3) return NumError(fn, s, "invalid base " + std::to_string(base));
  return NumError(fn, s, kind == 2 ? kRange : kSyntax);
}

// Whether a decimal text that from_chars found out of range is too large
// (rather than too small): the position of its first non-zero digit plus
// its exponent.
bool IsOverflow(std::string_view s) {
  // The text must come without its sign. In "0.00123e400" the two zeros after the point give pos
  // -2, and -2 + 400 is positive, so it is too large; "1e-400" gives 1 - 400 and is too small.
  long long pos = 0;  // decimal exponent of the first significant digit + 1
  bool seen_point = false;
  bool seen_digit = false;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      seen_point = true;
    } else if (c >= '0' && c <= '9') {
      if (!seen_digit && c == '0') {
        if (seen_point) --pos;
        continue;
      }
      if (!seen_digit) seen_digit = true;
      if (!seen_point) ++pos;
    } else {
      break;
    }
  }
  long long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // Further digits are dropped once exp reaches 100000000, so an exponent of any length stays
      // below 1000000000 and cannot overflow.
      if (exp < 100000000) exp = exp * 10 + (s[i] - '0');
    }
    if (neg) exp = -exp;
  }
  return pos + exp > 0;
}

}  // namespace

void AppendUint(std::string& out, uint64_t u, int base) {
  if (base < 2 || base > 36) base = 10;
  // 64 characters hold the longest case, a full 64-bit value in base 2. The loops run at least
  // once, so 0 prints as "0".
  char buf[64];
  int i = 64;
  if (base == 10) {  // a constant divisor compiles to a multiplication
    do {
      buf[--i] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
  } else {
    do {
      buf[--i] = kDigits[u % static_cast<uint64_t>(base)];
      u /= static_cast<uint64_t>(base);
    } while (u != 0);
  }
  out.append(buf + i, static_cast<size_t>(64 - i));
}

void AppendInt(std::string& out, int64_t i, int base) {
  if (i < 0) {
    out.push_back('-');
    // Negating as unsigned gives the right magnitude even for the smallest int64_t, whose signed
    // negation would overflow.
    AppendUint(out, uint64_t{0} - static_cast<uint64_t>(i), base);
  } else {
    AppendUint(out, static_cast<uint64_t>(i), base);
  }
}

std::string FormatInt(int64_t i, int base) {
  std::string out;
  AppendInt(out, i, base);
  return out;
}

std::string FormatUint(uint64_t u, int base) {
  std::string out;
  AppendUint(out, u, base);
  return out;
}

Result<uint64_t> ParseUint(std::string_view s, int base, int bit_size) {
  UintScan r = ScanUint(s, base, bit_size);
  if (r.kind != 0) return {r.value, ScanError("ParseUint", s, r.kind, base)};
  return {r.value, Error()};
}

Result<int64_t> ParseInt(std::string_view s, int base, int bit_size) {
  if (bit_size <= 0 || bit_size > 64) bit_size = 64;
  if (s.empty()) return {0, NumError("ParseInt", s, kSyntax)};
  std::string_view digits = s;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    digits.remove_prefix(1);
  }
  UintScan r = ScanUint(digits, base, bit_size);
  if (r.kind != 0 && r.kind != 2) return {0, ScanError("ParseInt", s, r.kind, base)};
  // One past the largest positive value, and also the magnitude of the smallest negative one. For
  // 8 bits it is 128: "128" is out of range and returns 127, while "-128" passes.
  const uint64_t cutoff = uint64_t{1} << (bit_size - 1);
  if (!neg && (r.kind == 2 || r.value >= cutoff)) {
    return {static_cast<int64_t>(cutoff - 1), NumError("ParseInt", s, kRange)};
  }
  if (neg && (r.kind == 2 || r.value > cutoff)) {
    return {-static_cast<int64_t>(cutoff - 1) - 1, NumError("ParseInt", s, kRange)};
  }
  int64_t n = neg ? static_cast<int64_t>(uint64_t{0} - r.value) : static_cast<int64_t>(r.value);
  return {n, Error()};
}

Result<double> ParseFloat(std::string_view s, int bit_size) {
  std::string_view body = s;
  bool neg = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (EqualFold(body, "inf") || EqualFold(body, "infinity")) {
    double inf = std::numeric_limits<double>::infinity();
    return {neg ? -inf : inf, Error()};
  }
  // Equal sizes mean that no sign was removed, so "nan" is accepted and "+nan" falls through to
  // the syntax error.
  if (body.size() == s.size() && EqualFold(body, "nan")) {
    return {std::numeric_limits<double>::quiet_NaN(), Error()};
  }
  // Only digits and a point may start the number (from_chars would take
  // "nan(...)" and "infinity" forms the notation does not have).
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) {
    return {0, NumError("ParseFloat", s, kSyntax)};
  }
  const char* first = body.data();
  const char* last = body.data() + body.size();
  double value = 0;
  std::from_chars_result r;
  if (bit_size == 32) {
    float fv = 0;
    r = std::from_chars(first, last, fv, std::chars_format::general);
    value = fv;
  } else {
    r = std::from_chars(first, last, value, std::chars_format::general);
  }
  // from_chars succeeds on a valid prefix, so the x left over in "1.5x" has to be caught here. For
  // an out-of-range value ptr still marks the end of the matched text, which lets this test come
  // first.
  if (r.ptr != last) return {0, NumError("ParseFloat", s, kSyntax)};
  if (r.ec == std::errc::result_out_of_range) {
    if (IsOverflow(body)) {
      double inf = std::numeric_limits<double>::infinity();
      return {neg ? -inf : inf, NumError("ParseFloat", s, kRange)};
    }
    // Too small for even the smallest subnormal: zero, as reading rounds.
    value = 0;
  } else if (r.ec != std::errc()) {
    return {0, NumError("ParseFloat", s, kSyntax)};
  }
  // The sign is put back last, so "-1e-400" comes out as negative zero.
  return {neg ? -value : value, Error()};
}

Result<bool> ParseBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") {
    return {true, Error()};
  }
  if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") {
    return {false, Error()};
  }
  return {false, NumError("ParseBool", s, kSyntax)};
}

}  // namespace vorn
