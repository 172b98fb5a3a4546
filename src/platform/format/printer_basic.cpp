// One scalar under the current flags: padding to the width, integers in
// every base, characters, floats, texts and their hex and quoted forms.
// Everything is appended to the output in place; padding on the left is
// inserted in front of what was just written.
#include "platform/format/printer.h"
#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::format_detail {

namespace {

// Most methods here note the length of out_ as start, append their text, and give start to
// PadFrom, which measures what was added and fills it up to the width. Zeros that belong after a
// sign cannot be added that way, so FmtInteger and FmtFloat place them themselves. FmtSbx works
// out its length beforehand and pads through WritePadding. All of them read the shared flags in
// f_, and a method that changes a flag for an inner call restores it before returning.
constexpr char kLower[] = "0123456789abcdefx";
// Index 16 in both tables is the letter of the hex prefix, so digits[16] gives 0x or 0X in the
// same case as the digits.
constexpr char kUpper[] = "0123456789ABCDEFX";

size_t CountRunes(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return unicode::RuneCount(s);
  }
  return s.size();
}

}  // namespace

void Printer::PadFrom(size_t start) {
  if (!f_.wid_present || f_.wid <= 0) return;
  // Width counts characters, not bytes: a two-byte letter takes one column. With width 5, "ab"
  // gets three pad characters.
  size_t n = CountRunes(std::string_view(out_).substr(start));
  if (n >= static_cast<size_t>(f_.wid)) return;
  size_t pad = static_cast<size_t>(f_.wid) - n;
  char c = f_.zero ? '0' : ' ';
  if (f_.minus) {
    out_.append(pad, c);
  } else {
    out_.insert(start, pad, c);
  }
}

void Printer::PadFromNoZero(size_t start) {
  bool zero = f_.zero;
  // Switched off for one call only, because the caller has already written its zeros or must not
  // have them. The old value goes back for whatever is printed next under the same flags.
  f_.zero = false;
  PadFrom(start);
  f_.zero = zero;
}

void Printer::PadString(std::string_view s) {
  size_t start = out_.size();
  out_.append(s);
  PadFrom(start);
}

void Printer::WritePadding(int n) {
  if (n > 0) out_.append(static_cast<size_t>(n), f_.zero ? '0' : ' ');
}

void Printer::WriteVerb(char32_t verb) {
  if (verb < 0x80) {
    out_.push_back(static_cast<char>(verb));
  } else {
    unicode::AppendRune(out_, verb);
  }
}

void Printer::FmtBoolean(bool b) { PadString(b ? "true" : "false"); }

void Printer::FmtInteger(uint64_t u, int base, bool is_signed, bool upper) {
  const char* digits = upper ? kUpper : kLower;
  bool negative = is_signed && static_cast<int64_t>(u) < 0;
  if (negative) u = uint64_t{0} - u;
  // The 0 and - flags matter only with a width, and # adds nothing in base 10, so none of them
  // needs testing here.
  if (base == 10 && !f_.wid_present && !f_.prec_present && !f_.plus && !f_.space) {
    // The common %d and %v: sign and digits, nothing to pad.
    if (negative) out_.push_back('-');
    AppendUint(out_, u, 10);
    return;
  }
  // Leading zeros come from a precision (%.3d) or from the 0 flag with a
  // width (%03d); with both, the precision wins and padding is blank.
  int prec = 0;
  if (f_.prec_present) {
    prec = f_.prec;
    if (prec == 0 && u == 0) {  // nothing but padding
      bool zero = f_.zero;
      f_.zero = false;
      WritePadding(f_.wid_present ? f_.wid : 0);
      f_.zero = zero;
      return;
    }
  } else if (f_.zero && f_.wid_present) {
    // The width becomes a digit count. For -42 with %05d, prec is 5 - 1 = 4, two zeros are added
    // to the two digits, and the result is "-0042".
    prec = f_.wid;
    if (negative || f_.plus || f_.space) --prec;  // room for the sign
  }
  // Holds a 64-bit value in base 2. Zeros from the precision go straight to out_, so a large
  // precision cannot overrun the buffer.
  char buf[64];
  int i = 64;
  switch (base) {  // constant divisors and shifts: much faster than a division by base
    case 10:
      do {
        buf[--i] = static_cast<char>('0' + u % 10);
        u /= 10;
      } while (u != 0);
      break;
    case 16:
      do {
        buf[--i] = digits[u & 0xF];
        u >>= 4;
      } while (u != 0);
      break;
    case 8:
      do {
        buf[--i] = static_cast<char>('0' + (u & 7));
        u >>= 3;
      } while (u != 0);
      break;
    default:  // 2
      do {
        buf[--i] = static_cast<char>('0' + (u & 1));
        u >>= 1;
      } while (u != 0);
      break;
  }
  int ndigits = 64 - i;
  int zeros = prec > ndigits ? prec - ndigits : 0;

  size_t start = out_.size();
  if (negative) {
    out_.push_back('-');
  } else if (f_.plus) {
    out_.push_back('+');
  } else if (f_.space) {
    out_.push_back(' ');
  }
  if (f_.sharp) {
    if (base == 8) {
      // An octal number needs just one leading 0, so none is added when precision zeros already
      // supply it or the value is itself 0: 8 prints as "010".
      if (zeros == 0 && buf[i] != '0') out_.push_back('0');
    } else if (base == 16) {
      out_.push_back('0');
      out_.push_back(digits[16]);
    }
  }
  if (zeros > 0) out_.append(static_cast<size_t>(zeros), '0');
  out_.append(buf + i, static_cast<size_t>(ndigits));
  PadFromNoZero(start);
}

void Printer::Fmt0x64(uint64_t u, bool leading0x) {
  // The caller's choice of prefix replaces the # flag during the call. The value is passed as
  // unsigned, so one with its top bit set prints without a minus.
  bool sharp = f_.sharp;
  f_.sharp = leading0x;
  FmtInteger(u, 16, false, false);
  f_.sharp = sharp;
}

void Printer::FmtUnicode(uint64_t u) {
  int prec = 4;
  if (f_.prec_present && f_.prec > 4) prec = f_.prec;
  char buf[16];
  int i = 16;
  uint64_t v = u;
  do {
    buf[--i] = kUpper[v & 0xF];
    v >>= 4;
  } while (v != 0);
  int ndigits = 16 - i;
  size_t start = out_.size();
  out_.append("U+");
  if (prec > ndigits) out_.append(static_cast<size_t>(prec - ndigits), '0');
  out_.append(buf + i, static_cast<size_t>(ndigits));
  // The range is checked on the 64-bit value before the cast, which could otherwise cut a huge
  // number down to a valid character. With #, 0x41 prints as "U+0041 'A'".
  if (f_.sharp && u <= unicode::kMaxRune && unicode::IsPrint(static_cast<char32_t>(u))) {
    out_.append(" '");
    unicode::AppendRune(out_, static_cast<char32_t>(u));
    out_.push_back('\'');
  }
  PadFromNoZero(start);
}

void Printer::FmtC(uint64_t c) {
  char32_t r = c > unicode::kMaxRune ? unicode::kRuneError : static_cast<char32_t>(c);
  size_t start = out_.size();
  unicode::AppendRune(out_, r);
  PadFrom(start);
}

void Printer::FmtQc(uint64_t c) {
  char32_t r = c > unicode::kMaxRune ? unicode::kRuneError : static_cast<char32_t>(c);
  size_t start = out_.size();
  AppendQuoteRune(out_, static_cast<int32_t>(r), f_.plus);
  PadFrom(start);
}

void Printer::FmtFloat(double v, int size, char verb, int prec) {
  if (f_.prec_present) prec = f_.prec;
  size_t start = out_.size();
  AppendFloat(out_, v, verb, prec, size);
  char first = out_[start];
  bool has_sign = first == '-' || first == '+';
  char lead = out_[start + (has_sign ? 1 : 0)];
  // The first letter after an optional sign tells infinity and NaN from numbers, whose text starts
  // with a digit.
  if (lead == 'I' || lead == 'N') {
    // Infinities keep their sign; NaN gets one only when asked. Neither is
    // padded with zeros.
    if (lead == 'N') {
      if (f_.plus) {
        out_.insert(start, 1, '+');
      } else if (f_.space) {
        out_.insert(start, 1, ' ');
      }
    } else if (first == '+' && f_.space && !f_.plus) {
      out_[start] = ' ';
    }
    PadFromNoZero(start);
    return;
  }
  char sign = has_sign ? first : '+';
  if (f_.space && sign == '+' && !f_.plus) sign = ' ';
  if (f_.plus || sign != '+') {
    // With %+08.2f, 3.14159 is first written as "3.14" and becomes "+3.14" here. Three zeros then
    // go in at start + 1, giving "+0003.14"; PadFrom would have put them before the sign.
    if (!has_sign) out_.insert(start, 1, sign);
    // Zero padding goes between the sign and the digits.
    if (f_.zero && f_.wid_present && !f_.minus) {
      size_t len = out_.size() - start;
      if (static_cast<size_t>(f_.wid) > len) {
        out_.insert(start + 1, static_cast<size_t>(f_.wid) - len, '0');
      }
      return;
    }
  }
  PadFrom(start);
}

std::string_view Printer::Truncate(std::string_view s) const {
  if (!f_.prec_present) return s;
  size_t n = static_cast<size_t>(f_.prec);
  size_t i = 0;
  while (i < s.size()) {
    // Tested only at the start of a character, so a multi-byte one is never split: precision 2
    // keeps the first three bytes of "héllo". The loop needs DecodeRune to return a width of at
    // least 1 to advance.
    if (n == 0) return s.substr(0, i);
    --n;
    unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : static_cast<size_t>(unicode::DecodeRune(s.substr(i)).width);
  }
  return s;
}

void Printer::FmtS(std::string_view s) { PadString(Truncate(s)); }

void Printer::FmtQ(std::string_view s) {
  // Cutting before quoting makes the precision count characters of the text, while the width
  // applied at the end also counts quotes and escapes.
  s = Truncate(s);
  size_t start = out_.size();
  if (f_.sharp && CanBackquote(s)) {
    out_.push_back('`');
    out_.append(s);
    out_.push_back('`');
  } else {
    AppendQuote(out_, s, f_.plus);
  }
  PadFrom(start);
}

void Printer::FmtSbx(std::string_view s, bool upper) {
  const char* digits = upper ? kUpper : kLower;
  size_t length = s.size();
  // The precision limits the number of bytes encoded.
  if (f_.prec_present && static_cast<size_t>(f_.prec) < length)
    length = static_cast<size_t>(f_.prec);
  // Empty input gets no 0x prefix, only padding. Returning here also keeps length - 1 below from
  // wrapping around.
  if (length == 0) {
    if (f_.wid_present) WritePadding(f_.wid);
    return;
  }
  // The exact output length, needed before any digit is written so that left padding can go first.
  // Three bytes with both # and space take 6 * 2 + 2 = 14 characters, as in "0x61 0x62 0x63"; with
  // # alone they take 8.
  size_t width = 2 * length;
  if (f_.space) {
    if (f_.sharp) width *= 2;  // each byte gets its own 0x
    width += length - 1;       // and a blank between bytes
  } else if (f_.sharp) {
    width += 2;
  }
  bool pad = f_.wid_present && static_cast<size_t>(f_.wid) > width;
  if (pad && !f_.minus) WritePadding(f_.wid - static_cast<int>(width));
  if (f_.sharp) {
    out_.push_back('0');
    out_.push_back(digits[16]);
  }
  for (size_t i = 0; i < length; ++i) {
    if (f_.space && i > 0) {
      out_.push_back(' ');
      if (f_.sharp) {
        out_.push_back('0');
        out_.push_back(digits[16]);
      }
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    out_.push_back(digits[c >> 4]);
    out_.push_back(digits[c & 0xF]);
  }
  if (pad && f_.minus) WritePadding(f_.wid - static_cast<int>(width));
}

}  // namespace vorn::format_detail
