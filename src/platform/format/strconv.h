// Conversions between numbers and text, and the quoting notation: the same
// digit engine and quoting rules that the format verbs use. Safe from any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/error.h"

namespace vorn {

// fmt: 'g', 'G', 'e', 'E', 'f', 'F' or 'b'; prec -1 means the shortest digits
// that read back to the same value at bit_size (32 or 64). 'g' with prec -1
// switches to exponent form for exponents below -4 and from 6 on.
std::string FormatFloat(double f, char fmt, int prec, int bit_size);
std::string FormatInt(int64_t i, int base);
std::string FormatUint(uint64_t u, int base);

// base 0 reads a prefix: "0x" hex, "0" octal, else decimal. Errors are
// "strconv.ParseInt: parsing \"TEXT\": invalid syntax" and "... value out of range".
Result<int64_t> ParseInt(std::string_view s, int base, int bit_size);
Result<uint64_t> ParseUint(std::string_view s, int base, int bit_size);
// Errors "strconv.ParseFloat: parsing \"TEXT\": invalid syntax" / "value out of range".
Result<double> ParseFloat(std::string_view s, int bit_size);
// 1 t T TRUE true True, 0 f F FALSE false False; else
// "strconv.ParseBool: parsing \"TEXT\": invalid syntax".
Result<bool> ParseBool(std::string_view s);

// "%q" of a text: double quotes with escapes; ascii_only escapes every
// non-ASCII character too ("%+q").
std::string Quote(std::string_view s, bool ascii_only = false);
// "%q" of a character: single quotes.
std::string QuoteRune(int32_t r, bool ascii_only = false);
// True when the text can be written between back quotes ("%#q").
bool CanBackquote(std::string_view s);
// Reads a double-quoted, single-quoted (one character) or back-quoted
// literal; error "invalid syntax".
Result<std::string> Unquote(std::string_view s);

}  // namespace vorn
