// Float to text: decimal digits from std::to_chars (shortest round-trip
// digits, or an exact digit count rounded half to even), laid out here in
// the 'e', 'f' and 'g' forms; 'b' is written from the bits.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/format/strconv.h"

namespace vorn {

namespace {

// A double holds at most 767 significant decimal digits and 1074 digits
// after the point; asking to_chars for more only adds zeros, which the
// layout writes itself.
constexpr int kMaxSignificant = 800;
constexpr int kMaxFraction = 1100;
// Also the size of Decimal::d, so every digit that to_chars can leave in its buffer fits there
// too.
constexpr int kBufSize = 1500;  // 309 integer digits + point + kMaxFraction

// Decimal digits d[0..nd) without trailing zeros, the value being
// 0.d[0]d[1]... * 10^dp. Zero has nd == 0 and dp == 0.
struct Decimal {
  char d[kBufSize];
  int nd = 0;
  int dp = 0;

  void Trim() {
    while (nd > 0 && d[nd - 1] == '0') --nd;
    // Zero has a single form, with no digits and dp 0, which the layout code relies on.
    if (nd == 0) dp = 0;
  }

  // From to_chars scientific output: "D[.DDD]e±XX".
  void FromScientific(const char* p, const char* end) {
    nd = 0;
    const char* e = std::find(p, end, 'e');
    for (const char* q = p; q < e; ++q) {
      if (*q != '.') d[nd++] = *q;
    }
    int exp = 0;
    // from_chars does not accept a leading plus, so it is stepped over; a minus is left for it to
    // read. For "1.25e+06" the digits are 125, exp is 6 and dp becomes 7, as 0.125 * 10^7 is the
    // same value.
    std::from_chars(e + 1 + (e[1] == '+'), end, exp);
    dp = exp + 1;
    // A leading zero only for zero itself.
    if (nd > 0 && d[0] == '0') nd = 0;
    Trim();
  }

  // From to_chars fixed output: "DDD[.DDD]".
  void FromFixed(const char* p, const char* end) {
    nd = 0;
    dp = 0;
    bool point = false;
    bool leading = true;
    for (const char* q = p; q < end; ++q) {
      if (*q == '.') {
        point = true;
        continue;
      }
      // Leading zeros are not stored, but those after the point move dp down. "0.00123" gives the
      // digits 123 with dp -2, while "120.5" gives 1205 with dp 3.
      if (leading && *q == '0') {
        if (point) --dp;
        continue;
      }
      leading = false;
      d[nd++] = *q;
      if (!point) ++dp;
    }
    Trim();
  }
};

// Writes one digit, prec more and the exponent. Digits past prec are cut, not rounded, so the
// caller must have rounded dec already or chosen prec to fit.
void AppendExponentForm(std::string& out, bool neg, const Decimal& dec, int prec, char e) {
  if (neg) out.push_back('-');
  out.push_back(dec.nd > 0 ? dec.d[0] : '0');
  if (prec > 0) {
    out.push_back('.');
    // This is -1 for zero, which has no digits; the max below then makes the whole fraction zeros.
    int have = std::min(dec.nd - 1, prec);
    if (have > 0) out.append(dec.d + 1, static_cast<size_t>(have));
    out.append(static_cast<size_t>(prec - std::max(have, 0)), '0');
  }
  out.push_back(e);
  int exp = dec.nd == 0 ? 0 : dec.dp - 1;
  out.push_back(exp < 0 ? '-' : '+');
  if (exp < 0) exp = -exp;
  // The exponent has at least two digits and a third only from 100 up. Three are enough, as a
  // double's decimal exponent lies between -324 and 308.
  if (exp >= 100) out.push_back(static_cast<char>('0' + exp / 100));
  out.push_back(static_cast<char>('0' + exp / 10 % 10));
  out.push_back(static_cast<char>('0' + exp % 10));
}

void AppendFixedForm(std::string& out, bool neg, const Decimal& dec, int prec) {
  if (neg) out.push_back('-');
  if (dec.dp > 0) {
    // Integer places beyond the stored digits are zeros: the digit 1 with dp 6 prints as 100000.
    int m = std::min(dec.nd, dec.dp);
    out.append(dec.d, static_cast<size_t>(m));
    out.append(static_cast<size_t>(dec.dp - m), '0');
  } else {
    out.push_back('0');
  }
  if (prec <= 0) return;
  out.push_back('.');
  // Fraction digit i (1-based) is d[dp + i - 1] where that index exists.
  int written = 0;
  // A negative dp means zeros between the point and the first digit. The digits 123 with dp -2 and
  // prec 5 print as 0.00123; with prec 1 only one zero is written and no digit.
  if (dec.dp < 0) {
    int zeros = std::min(-dec.dp, prec);
    out.append(static_cast<size_t>(zeros), '0');
    written = zeros;
  }
  int from = std::max(dec.dp, 0);
  if (written < prec && from < dec.nd) {
    int n = std::min(dec.nd - from, prec - written);
    out.append(dec.d + from, static_cast<size_t>(n));
    written += n;
  }
  out.append(static_cast<size_t>(prec - written), '0');
}

// %b: decimal mantissa, 'p', signed binary exponent.
void AppendBinaryForm(std::string& out, double f, int bit_size) {
  // The value is mant * 2^exp with mant a whole number, so the width of the fraction field is
  // taken off the exponent. For the double 1.0, mant is 2^52 and exp is 0 - 52, which prints
  // 4503599627370496p-52.
  uint64_t mant;
  int exp;
  bool neg;
  int mantbits;
  if (bit_size == 32) {
    uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(f));
    neg = bits >> 31;
    exp = static_cast<int>((bits >> 23) & 0xFF);
    mant = bits & ((1u << 23) - 1);
    mantbits = 23;
    if (exp == 0) {
      exp = 1;
    } else {
      mant |= 1u << 23;
    }
    exp -= 127;
  } else {
    uint64_t bits = std::bit_cast<uint64_t>(f);
    neg = bits >> 63;
    exp = static_cast<int>((bits >> 52) & 0x7FF);
    mant = bits & ((uint64_t{1} << 52) - 1);
    mantbits = 52;
    // A subnormal has no hidden leading bit and uses the exponent of the smallest normal number,
    // so its field counts as 1, not 0.
    if (exp == 0) {
      exp = 1;
    } else {
      mant |= uint64_t{1} << 52;
    }
    exp -= 1023;
  }
  exp -= mantbits;
  if (neg) out.push_back('-');
  AppendUint(out, mant, 10);
  out.push_back('p');
  // AppendInt writes a minus by itself but no plus.
  if (exp >= 0) out.push_back('+');
  AppendInt(out, exp, 10);
}

}  // namespace

// Appends f in the form fmt asks for; a negative prec means the fewest digits that read back as
// the same value. NaN and infinities ignore fmt and prec, and an unknown fmt comes out as a
// percent sign and the letter.
void AppendFloat(std::string& out, double f, char fmt, int prec, int bit_size) {
  if (std::isnan(f)) {
    out.append("NaN");
    return;
  }
  if (std::isinf(f)) {
    out.append(f > 0 ? "+Inf" : "-Inf");
    return;
  }
  if (fmt == 'b') {
    AppendBinaryForm(out, f, bit_size);
    return;
  }
  if (fmt == 'F') fmt = 'f';
  if (fmt != 'e' && fmt != 'E' && fmt != 'f' && fmt != 'g' && fmt != 'G') {
    out.push_back('%');
    out.push_back(fmt);
    return;
  }
  // signbit also sees the sign of negative zero, which a comparison with 0 would miss.
  bool neg = std::signbit(f);
  double a = std::fabs(f);
  char buf[kBufSize];
  Decimal dec;
  bool shortest = prec < 0;
  if (shortest) {
    // The narrowing to float matters: 0.1f then gives 0.1, not the longer digits that its value
    // needs as a double.
    std::to_chars_result r =
        bit_size == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(a),
                                       std::chars_format::scientific)
                       : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    dec.FromScientific(buf, r.ptr);
    switch (fmt) {
      case 'e':
      case 'E':
        prec = std::max(dec.nd - 1, 0);
        break;
      case 'f':
        // Just enough places for the stored digits: 1234.5 has nd 5 and dp 4, so one place; 100000
        // needs none.
        prec = std::max(dec.nd - dec.dp, 0);
        break;
      default:
        prec = dec.nd;
        break;
    }
  } else if (fmt == 'f') {
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed,
                                           std::min(prec, kMaxFraction));
    dec.FromFixed(buf, r.ptr);
  } else {
    if ((fmt == 'g' || fmt == 'G') && prec == 0) prec = 1;
    // For 'e' prec counts digits after the point, for 'g' all significant ones. to_chars wants the
    // digits after the point, hence the 1 taken off again in the call.
    int significant = (fmt == 'e' || fmt == 'E') ? prec + 1 : prec;
    significant = std::min(significant, kMaxSignificant);
    std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, significant - 1);
    dec.FromScientific(buf, r.ptr);
  }

  switch (fmt) {
    case 'e':
    case 'E':
      AppendExponentForm(out, neg, dec, prec, fmt);
      return;
    case 'f':
      AppendFixedForm(out, neg, dec, prec);
      return;
    default: {
      int eprec = prec;
      // Chooses between the two layouts of 'g'. A precision larger than the digits present is
      // lowered to them, unless the digits end left of the point: 100 at precision 5 keeps 5, so
      // its exponent 2 still gives the fixed form.
      if (eprec > dec.nd && dec.nd >= dec.dp) eprec = dec.nd;
      // In the shortest form the limit is 6 whatever the digit count: 100000 stays fixed and 1e6
      // becomes 1e+06.
      if (shortest) eprec = 6;
      int exp = dec.dp - 1;
      char e = fmt == 'G' ? 'E' : 'e';
      if (exp < -4 || exp >= eprec) {
        if (prec > dec.nd) prec = dec.nd;
        AppendExponentForm(out, neg, dec, prec - 1, e);
        return;
      }
      // Drops the zeros that precision alone would add: 1.0 at precision 3 has one digit, so no
      // fraction is written and it prints as 1.
      if (prec > dec.dp) prec = dec.nd;
      AppendFixedForm(out, neg, dec, std::max(prec - dec.dp, 0));
      return;
    }
  }
}

std::string FormatFloat(double f, char fmt, int prec, int bit_size) {
  std::string out;
  AppendFloat(out, f, fmt, prec, bit_size);
  return out;
}

}  // namespace vorn
