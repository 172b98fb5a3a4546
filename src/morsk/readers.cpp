/*
 * Converts between text and the values flags hold: integers, booleans, comma-separated records, IP
 * addresses, masks and networks. The integer readers share one digit loop that reports syntax and
 * range failures separately, and the public functions turn these into errors quoting the whole
 * input. Addresses are parsed into 16 bytes, with IPv4 behind a fixed 12-byte prefix; the printing
 * functions recognise that prefix and go back to dotted form. The functions keep no state between
 * calls, and the address parsers without an error result signal bad text with an empty optional.
 */
#include "morsk/readers.h"

#include <limits>
#include <tuple>

#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::morsk {

namespace {

// Callers pass the full input, including the sign and base prefix they have stripped for
// themselves, so the message shows what was given.
Error SyntaxError(std::string_view s) {
  return Error("parsing " + Quote(s) + ": invalid syntax", ErrorCode::kInvalid);
}
Error RangeError(std::string_view s) {
  return Error("parsing " + Quote(s) + ": value out of range", ErrorCode::kInvalid);
}

// 99 is larger than the bases in use (8, 10 and 16), so the single test d >= base in ReadDigits
// rejects both foreign characters and digits too big for the base.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Splits off the base prefix: "0x"/"0X" with at least one digit after it is
// hexadecimal, any other leading "0" octal.
std::pair<int, std::string_view> BasePrefix(std::string_view s) {
  if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return {16, s.substr(2)};
  // A lone "0" leaves no digits, which ReadDigits reads as 0. "0x" with nothing after it also
  // lands here and then fails on the x.
  if (!s.empty() && s[0] == '0') return {8, s.substr(1)};
  return {10, s};
}

// Kept apart from the value because a range failure still carries a usable number, the maximum,
// while a syntax failure carries 0.
enum class DigitsStatus { kOk, kSyntax, kRange };
struct Digits {
  uint64_t value;
  DigitsStatus status;
};

// Digits in a base, without sign, up to max. Overflow stops at once with max.
Digits ReadDigits(std::string_view digits, int base, uint64_t max) {
  uint64_t n = 0;
  for (char c : digits) {
    int d = DigitValue(c);
    if (d >= base) return {0, DigitsStatus::kSyntax};
    // Tests before multiplying, so n cannot wrap. With max 255 and base 10, n = 25 and d = 5 gives
    // 250 / 10 = 25 and passes, making 255; d = 6 gives 249 / 10 = 24 and is out of range.
    if (n > (max - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
      return {max, DigitsStatus::kRange};
    }
    n = n * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return {n, DigitsStatus::kOk};
}

// A signed reading of digits in base; |min| = 2^(bits-1).
Result<int64_t> ReadSigned(std::string_view s, int bits, bool prefixes) {
  if (s.empty()) return {0, SyntaxError(s)};
  std::string_view body = s;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return {0, SyntaxError(s)};
  int base = 10;
  // The sign is already gone here, so "-0x10" is read as base 16 and gives -16.
  if (prefixes) std::tie(base, body) = BasePrefix(body);
  // For 8 bits, limit is 128, max 127 and min -128. bits must lie between 1 and 64 for the shift
  // to be defined.
  const uint64_t limit = uint64_t{1} << (bits - 1);
  const int64_t max = static_cast<int64_t>(limit - 1);
  const int64_t min = -max - 1;
  // Reads against the full 64-bit maximum, not limit, because the allowed magnitude depends on the
  // sign: in 8 bits 128 is too large, but -128 fits.
  Digits d = ReadDigits(body, base, std::numeric_limits<uint64_t>::max());
  if (d.status == DigitsStatus::kSyntax) return {0, SyntaxError(s)};
  if (d.status == DigitsStatus::kRange || (!neg && d.value >= limit) || (neg && d.value > limit)) {
    return {neg ? min : max, RangeError(s)};
  }
  // The magnitude 2^63 does not fit in int64_t and could not be negated, so min is returned
  // directly.
  if (neg) return {d.value == limit ? min : -static_cast<int64_t>(d.value), Error()};
  return {static_cast<int64_t>(d.value), Error()};
}

// Shifting a 64-bit value by 64 is undefined, so that width is handled apart. For 8 bits the
// result is 255.
uint64_t MaxUnsigned(int bits) {
  return bits >= 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
}

}  // namespace

// Accepts no sign: "+5" is a syntax error because "+" is not a digit. On a range error the value
// is the largest for the width, such as 255 for 8 bits.
Result<uint64_t> ReadUint(std::string_view s, int bits) {
  if (s.empty()) return {0, SyntaxError(s)};
  auto [base, digits] = BasePrefix(s);
  Digits d = ReadDigits(digits, base, MaxUnsigned(bits));
  if (d.status == DigitsStatus::kSyntax) return {0, SyntaxError(s)};
  if (d.status == DigitsStatus::kRange) return {d.value, RangeError(s)};
  return {d.value, Error()};
}

// Honours base prefixes, so "010" is 8 and "0x10" is 16.
Result<int64_t> ReadInt(std::string_view s, int bits) { return ReadSigned(s, bits, true); }

// Takes the digits as decimal whatever they start with: "010" is 10 and "0x10" is a syntax error.
Result<int64_t> ReadDecimal(std::string_view s) { return ReadSigned(s, 64, false); }

// Only these exact spellings count; "tRUE" and "yes" are errors. The false returned with an error
// has to be told apart from a real false by checking the error.
Result<bool> ReadBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "TRUE" || s == "true" || s == "True") {
    return {true, Error()};
  }
  if (s == "0" || s == "f" || s == "F" || s == "FALSE" || s == "false" || s == "False") {
    return {false, Error()};
  }
  return {false, SyntaxError(s)};
}

// Works on whole UTF-8 characters, so multi-byte spaces are removed too. An invalid byte, decoded
// as kRuneError with width 1, stops the trimming. The result is a view into the caller's text and
// lives no longer than that text.
std::string_view TrimSpace(std::string_view s) {
  while (!s.empty()) {
    auto d = unicode::DecodeRune(s);
    if (!(d.rune == unicode::kRuneError && d.width == 1) && unicode::IsSpace(d.rune)) {
      s.remove_prefix(static_cast<size_t>(d.width));
    } else {
      break;
    }
  }
  while (!s.empty()) {
    auto d = unicode::DecodeLastRune(s);
    if (!(d.rune == unicode::kRuneError && d.width == 1) && unicode::IsSpace(d.rune)) {
      s.remove_suffix(static_cast<size_t>(d.width));
    } else {
      break;
    }
  }
  return s;
}

// ---- comma-separated values ----

Result<std::vector<std::string>> ReadCSVRecord(std::string_view s) {
  // Lines keep their "\n"; a "\r\n" ending counts as "\n".
  size_t pos = 0;
  int line_no = 0;
  // Copies the next line into the caller's buffer and advances pos and line_no. At the end of the
  // input it returns false and leaves the buffer unchanged.
  auto next_line = [&](std::string& line) -> bool {
    if (pos >= s.size()) return false;
    size_t nl = s.find('\n', pos);
    size_t end = nl == std::string_view::npos ? s.size() : nl + 1;
    line.assign(s.substr(pos, end - pos));
    pos = end;
    ++line_no;
    // Drops a carriage return that ends the input without a line feed; the next test turns "a\r\n"
    // into "a\n".
    if (nl == std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
      line.erase(line.size() - 2, 1);
    }
    return true;
  };
  auto parse_error = [&](int line, size_t col, const char* what) {
    return Error("parse error on line " + std::to_string(line) + ", column " + std::to_string(col) +
                     ": " + what,
                 ErrorCode::kInvalid);
  };

  std::string line;
  for (;;) {
    // Empty input, or input made only of line breaks, has its own error code, so a caller can tell
    // it from a malformed record.
    if (!next_line(line)) return {{}, Error("EOF", ErrorCode::kEof)};
    if (line != "\n") break;  // empty lines before the record are skipped
  }
  // line_no moves on when a quoted field spans lines; the error for a missing closing quote names
  // the line where the record began.
  const int record_line = line_no;
  std::vector<std::string> fields;
  std::string_view rest = line;
  // Each pass reads one field. After a comma there is another pass even if nothing follows, so
  // "a," gives "a" and an empty field.
  for (;;) {
    if (rest.empty() || rest[0] != '"') {
      // A plain field up to the next comma or the line end.
      size_t comma = rest.find(',');
      std::string_view field = rest.substr(0, comma);
      if (comma == std::string_view::npos && !field.empty() && field.back() == '\n') {
        field.remove_suffix(1);
      }
      size_t quote = field.find('"');
      if (quote != std::string_view::npos) {
        // Columns count bytes from 1: in a"b the quote is at column 2.
        size_t col = line.size() - rest.size() + quote + 1;
        return {{}, parse_error(line_no, col, "bare \" in non-quoted field")};
      }
      fields.emplace_back(field);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
      continue;
    }
    // A quoted field, possibly over several lines.
    std::string field;
    rest.remove_prefix(1);
    bool done_record = false;
    for (;;) {
      size_t q = rest.find('"');
      if (q != std::string_view::npos) {
        field.append(rest.substr(0, q));
        rest.remove_prefix(q + 1);
        // A doubled quote inside a quoted field stands for one quote character, and the field goes
        // on.
        if (!rest.empty() && rest[0] == '"') {
          field.push_back('"');
          rest.remove_prefix(1);
        } else if (!rest.empty() && rest[0] == ',') {
          rest.remove_prefix(1);
          break;
        } else if (rest.empty() || rest == "\n") {
          // The record ends here, and later lines of the input are not read.
          done_record = true;
          break;
        } else {
          // rest begins just after the quote, so the difference is that quote's own column counted
          // from 1.
          size_t col = line.size() - rest.size();
          return {{}, parse_error(line_no, col, "extraneous or missing \" in quoted-field")};
        }
      } else if (!rest.empty()) {
        // The line break belongs to the field; go on with the next line.
        field.append(rest);
        if (!next_line(line)) {
          return {{},
                  parse_error(record_line, line.size() + 1,
                              "extraneous or missing \" in quoted-field")};
        }
        // next_line has overwritten the buffer that rest pointed into, so the view must be taken
        // anew.
        rest = line;
      } else {
        // Reached when the text stops right after the opening quote or after a doubled quote,
        // leaving nothing to append.
        return {
            {},
            parse_error(record_line, line.size() + 1, "extraneous or missing \" in quoted-field")};
      }
    }
    fields.push_back(std::move(field));
    if (done_record) break;
  }
  return {fields, Error()};
}

// ---- IP addresses ----

namespace {

// The first 12 bytes of an IPv4 address in 16-byte form. ParseIPv4 writes them and To4 looks for
// them.
const uint8_t kV4InV6Prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// Dotted decimal, four parts of at most three digits without leading zeros.
std::optional<IPBytes> ParseIPv4(std::string_view s) {
  IPBytes out(kV4InV6Prefix, kV4InV6Prefix + 12);
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (s.empty() || s[0] != '.') return std::nullopt;
      s.remove_prefix(1);
    }
    size_t n = 0;
    int value = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
      // Refuses a second digit after a zero, so "0" passes and "01" does not.
      if (n > 0 && s[0] == '0') return std::nullopt;  // leading zero
      value = value * 10 + (s[n] - '0');
      // Checked after each digit, which also keeps value from growing without limit on long input.
      if (value > 255) return std::nullopt;
      ++n;
    }
    if (n == 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(value));
    s.remove_prefix(n);
  }
  if (!s.empty()) return std::nullopt;
  return out;
}

// Writes groups from the left and notes in ellipsis the byte position where "::" stood; the gap is
// opened at the end, once the number of missing bytes is known. i is the next byte to fill.
std::optional<IPBytes> ParseIPv6(std::string_view s) {
  IPBytes ip(16, 0);
  int ellipsis = -1;
  size_t i = 0;
  if (s.size() >= 2 && s[0] == ':' && s[1] == ':') {
    ellipsis = 0;
    s.remove_prefix(2);
    if (s.empty()) return ip;
  }
  while (i < 16) {
    // A hex group of up to four digits.
    size_t n = 0;
    unsigned value = 0;
    while (n < s.size() && DigitValue(s[n]) < 16) {
      value = value * 16 + static_cast<unsigned>(DigitValue(s[n]));
      ++n;
      if (n > 4) return std::nullopt;
    }
    if (n == 0) return std::nullopt;
    // A dotted IPv4 tail.
    if (n < s.size() && s[n] == '.') {
      // Without "::" the dotted tail must be the last four bytes, so exactly six groups have to
      // come before it.
      if (ellipsis < 0 && i != 12) return std::nullopt;
      if (i + 4 > 16) return std::nullopt;
      // The digits just scanned as hex are still at the front of s, so the whole tail is read
      // again as decimal.
      auto v4 = ParseIPv4(s);
      if (!v4) return std::nullopt;
      for (int k = 0; k < 4; ++k) ip[i + k] = (*v4)[12 + k];
      i += 4;
      s = {};
      break;
    }
    ip[i] = static_cast<uint8_t>(value >> 8);
    ip[i + 1] = static_cast<uint8_t>(value);
    i += 2;
    s.remove_prefix(n);
    if (s.empty()) break;
    // A group must be followed by a colon and at least one more character. That also makes the
    // s[0] test after the removal valid.
    if (s[0] != ':' || s.size() == 1) return std::nullopt;
    s.remove_prefix(1);
    if (s[0] == ':') {
      if (ellipsis >= 0) return std::nullopt;
      ellipsis = static_cast<int>(i);
      s.remove_prefix(1);
      if (s.empty()) break;
    }
  }
  if (!s.empty()) return std::nullopt;
  if (i < 16) {
    if (ellipsis < 0) return std::nullopt;
    size_t n = 16 - i;
    // Moves the groups after "::" to the end, last byte first because source and target can
    // overlap. For "1::2", i is 4, ellipsis 2 and n 12: bytes 2 and 3 go to 14 and 15, and bytes 2
    // to 13 become zero.
    for (int j = static_cast<int>(i) - 1; j >= ellipsis; --j) ip[j + n] = ip[j];
    for (size_t j = static_cast<size_t>(ellipsis); j < static_cast<size_t>(ellipsis) + n; ++j) {
      ip[j] = 0;
    }
  } else if (ellipsis >= 0) {
    return std::nullopt;  // "::" standing for no group at all
  }
  return ip;
}

const char kHex[] = "0123456789abcdef";

std::string HexBytes(const IPBytes& b) {
  std::string out;
  for (uint8_t c : b) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

// The prefix length of a mask of ones then zeros; -1 otherwise.
int SimpleMaskLength(const IPBytes& mask) {
  int n = 0;
  size_t i = 0;
  for (; i < mask.size() && mask[i] == 0xff; ++i) n += 8;
  if (i < mask.size()) {
    uint8_t b = mask[i];
    while (b & 0x80) {
      ++n;
      b = static_cast<uint8_t>(b << 1);
    }
    // A one left after the first zero bit means the ones are not contiguous, as in 0xa0.
    if (b != 0) return -1;
    for (++i; i < mask.size(); ++i) {
      if (mask[i] != 0) return -1;
    }
  }
  return n;
}

}  // namespace

std::optional<IPBytes> ParseIP(std::string_view s) {
  for (char c : s) {
    if (c == '.') return ParseIPv4(s);
    if (c == ':') return ParseIPv6(s);
  }
  return std::nullopt;
}

// Yields the four-byte form for a four-byte address or a 16-byte one with the IPv4 prefix, and
// nothing for other input.
std::optional<IPBytes> To4(const IPBytes& ip) {
  if (ip.size() == 4) return ip;
  if (ip.size() == 16 && std::equal(ip.begin(), ip.begin() + 12, kV4InV6Prefix)) {
    return IPBytes(ip.begin() + 12, ip.end());
  }
  return std::nullopt;
}

std::string IPString(const IPBytes& ip) {
  if (ip.empty()) return "<nil>";
  if (auto v4 = To4(ip)) {
    return std::to_string((*v4)[0]) + "." + std::to_string((*v4)[1]) + "." +
           std::to_string((*v4)[2]) + "." + std::to_string((*v4)[3]);
  }
  if (ip.size() != 16) return "?" + HexBytes(ip);
  // The first longest run of two or more zero groups becomes "::".
  int best = -1, best_len = 0;
  for (int i = 0; i < 16; i += 2) {
    int j = i;
    while (j < 16 && ip[j] == 0 && ip[j + 1] == 0) j += 2;
    // Lengths are in bytes, so 4 means two groups. The strict comparison keeps the earlier of two
    // equal runs.
    if (j - i >= 4 && j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    if (j > i) i = j - 2;
  }
  std::string out;
  for (int i = 0; i < 16; i += 2) {
    if (i == best) {
      out += "::";
      // The loop adds the last 2 itself, landing on the first group after the run.
      i += best_len - 2;
      continue;
    }
    if (!out.empty() && out.back() != ':') out.push_back(':');
    unsigned group = (static_cast<unsigned>(ip[i]) << 8) | ip[i + 1];
    char buf[8];
    int n = 0;
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned d = (group >> shift) & 15;
      // Leading zeros are skipped but the last digit is always written: 0x00a0 gives "a0" and 0
      // gives "0".
      if (d != 0 || started || shift == 0) {
        buf[n++] = kHex[d];
        started = true;
      }
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string MaskString(const IPBytes& mask) {
  if (mask.empty()) return "<nil>";
  return HexBytes(mask);
}

std::optional<IPBytes> ParseIPv4Mask(std::string_view s) {
  auto ip = ParseIP(s);
  if (!ip) {
    if (s.size() != 8) return std::nullopt;
    std::string dotted;
    for (int i = 0; i < 4; ++i) {
      std::string pair = "0x" + std::string(s.substr(static_cast<size_t>(2 * i), 2));
      auto [v, err] = ReadInt(pair, 64);
      if (err) return std::nullopt;
      if (i > 0) dotted.push_back('.');
      dotted += std::to_string(v);
    }
    ip = ParseIP(dotted);
    if (!ip) return std::nullopt;
  }
  return IPBytes(ip->end() - 4, ip->end());
}

Result<IPNetwork> ParseCIDR(std::string_view s) {
  Error bad("invalid CIDR address: " + std::string(s), ErrorCode::kInvalid);
  size_t slash = s.find('/');
  if (slash == std::string_view::npos) return {{}, bad};
  std::string_view addr = s.substr(0, slash), len = s.substr(slash + 1);
  int bits = 128;
  // IPv4 is tried first because it sets the width. An IPv4 address written in IPv6 form fails here
  // and keeps 128 bits.
  std::optional<IPBytes> ip = ParseIPv4(addr);
  if (ip) {
    bits = 32;
  } else {
    ip = ParseIPv6(addr);
  }
  if (!ip || len.empty()) return {{}, bad};
  int n = 0;
  for (char c : len) {
    if (c < '0' || c > '9') return {{}, bad};
    n = n * 10 + (c - '0');
    // Stops as soon as the length exceeds the width, so "/33" is refused for IPv4 and long digit
    // strings cannot overflow n.
    if (n > bits) return {{}, bad};
  }
  if (n > bits) return {{}, bad};
  IPNetwork net;
  size_t width = static_cast<size_t>(bits / 8);
  net.Mask.assign(width, 0);
  // Sets the first n bits from the high end. For n = 20 and IPv4 the bytes become ff, ff, f0 and
  // 00.
  for (int i = 0; i < n; ++i)
    net.Mask[static_cast<size_t>(i / 8)] |= static_cast<uint8_t>(0x80 >> (i % 8));
  IPBytes base = bits == 32 ? IPBytes(ip->end() - 4, ip->end()) : *ip;
  for (size_t i = 0; i < width; ++i) base[i] &= net.Mask[i];
  net.IP = std::move(base);
  return {net, Error()};
}

std::string IPNetString(const IPNetwork& n) {
  // The network number and mask of one width, as the address is shown.
  IPBytes ip;
  if (auto v4 = To4(n.IP)) {
    ip = *v4;
  } else if (n.IP.size() == 16) {
    ip = n.IP;
  } else {
    return "<nil>";
  }
  IPBytes mask = n.Mask;
  // The address may have been shortened to four bytes while its mask still has 16; the last four
  // belong to it.
  if (mask.size() == 16 && ip.size() == 4) {
    mask.erase(mask.begin(), mask.begin() + 12);
  }
  if (mask.size() != ip.size()) return "<nil>";
  IPBytes number(ip.size());
  for (size_t i = 0; i < ip.size(); ++i) number[i] = ip[i] & mask[i];
  int l = SimpleMaskLength(mask);
  if (l < 0) return IPString(number) + "/" + MaskString(mask);
  return IPString(number) + "/" + std::to_string(l);
}

}  // namespace vorn::morsk
