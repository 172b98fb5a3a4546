// The text readers behind the typed values: whole numbers with base
// prefixes, bool words, one record of comma-separated values, IP addresses,
// masks and CIDR networks, and their text forms. Internal to morsk (the
// tests use them too). Pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morsk/morsk.h"
#include "platform/error/error.h"

namespace vorn::morsk {

// A signed number of `bits` bits: optional sign, then "0x"/"0X" and hex
// digits, a leading "0" and octal digits, or decimal digits. On a syntax
// error the value is 0; out of range, the nearest end of the range. The
// value comes back with the error in both cases.
Result<int64_t> ReadInt(std::string_view s, int bits);
// The same without a sign.
Result<uint64_t> ReadUint(std::string_view s, int bits);
// A decimal number of 64 bits, optional sign, no prefix.
Result<int64_t> ReadDecimal(std::string_view s);
// "1", "t", "T", "TRUE", "true", "True" and the false words.
Result<bool> ReadBool(std::string_view s);

// One record of comma-separated values (double-quoted fields, "" for a
// quote inside them, empty lines before the record skipped, the rest after
// the record's line ignored). An empty text is an error ("EOF").
Result<std::vector<std::string>> ReadCSVRecord(std::string_view s);

// White space (Unicode) removed from both ends.
std::string_view TrimSpace(std::string_view s);

// A dotted IPv4 or an IPv6 address in its 16-byte form; none when it does
// not read.
std::optional<IPBytes> ParseIP(std::string_view s);
// An address of 4 or 16 bytes as text; "<nil>" for an empty one.
std::string IPString(const IPBytes& ip);
// The 4 bytes of an IPv4 address, when ip is one (4 bytes or mapped form).
std::optional<IPBytes> To4(const IPBytes& ip);
// A mask as hex digits; "<nil>" when empty.
std::string MaskString(const IPBytes& mask);
// An IP address or 8 hex digits; the last four bytes of the address.
std::optional<IPBytes> ParseIPv4Mask(std::string_view s);
// CIDR notation: the network (address with the host bits cleared, 4 bytes
// for IPv4) and its mask; error "invalid CIDR address: TEXT".
Result<IPNetwork> ParseCIDR(std::string_view s);
// "addr/len", or "addr/hexmask" for a mask that is not a prefix; "<nil>"
// when address or mask is missing or they do not fit.
std::string IPNetString(const IPNetwork& n);

}  // namespace vorn::morsk
