// Conversions between numbers and text, and the quoting notation: the same
// digit engine and quoting rules that the format verbs use.
//
// Float text: 'e' d.ddde+XX, 'f' ddd.ddd, 'g' 'e' for exponents below -4 or
// at least the precision (6 for the shortest digits), else 'f', trailing
// zeros removed; 'b' mantissa "p" binary exponent. Fixed digit counts are
// rounded half to even on the exact binary value. Infinities are "+Inf" and
// "-Inf", not-a-number "NaN".
//
// Everything here is a pure function, safe from any thread. Parse functions
// return their errors with the message texts shown below; they never throw.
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
void AppendFloat(std::string& out, double f, char fmt, int prec, int bit_size);
// base 2..36, lower-case digits; a base outside that range is taken as 10.
std::string FormatInt(int64_t i, int base);
std::string FormatUint(uint64_t u, int base);
void AppendInt(std::string& out, int64_t i, int base);
void AppendUint(std::string& out, uint64_t u, int base);

// base 0 reads a prefix: "0x" hex, "0" octal, else decimal; ParseInt takes
// a leading sign. bit_size 0 means 64. Errors are
// "strconv.ParseInt: parsing \"TEXT\": invalid syntax" and "... value out of range"
// (then the value is the nearest limit), "... invalid base N".
Result<int64_t> ParseInt(std::string_view s, int base, int bit_size);
Result<uint64_t> ParseUint(std::string_view s, int base, int bit_size);
// Decimal digits with an optional point and exponent, or inf, infinity, nan
// (any case), with an optional sign. Too large gives the signed infinity and
// "strconv.ParseFloat: parsing \"TEXT\": value out of range"; too small gives
// zero or the nearest subnormal, without error. Else "...: invalid syntax".
Result<double> ParseFloat(std::string_view s, int bit_size);
// 1 t T TRUE true True, 0 f F FALSE false False; else
// "strconv.ParseBool: parsing \"TEXT\": invalid syntax".
Result<bool> ParseBool(std::string_view s);

// "%q" of a text: double quotes with escapes; ascii_only escapes every
// non-ASCII character too ("%+q").
std::string Quote(std::string_view s, bool ascii_only = false);
void AppendQuote(std::string& out, std::string_view s, bool ascii_only = false);
// "%q" of a character: single quotes. A value that is not a code point (a
// surrogate, above U+10FFFF, negative) is quoted as U+FFFD.
std::string QuoteRune(int32_t r, bool ascii_only = false);
void AppendQuoteRune(std::string& out, int32_t r, bool ascii_only = false);
// True when the text can be written between back quotes ("%#q"): valid
// UTF-8 without back quote, U+FEFF or control characters other than TAB.
bool CanBackquote(std::string_view s);
// Reads a double-quoted, single-quoted (one character) or back-quoted
// literal; error "invalid syntax".
Result<std::string> Unquote(std::string_view s);

// One character or escape at the start of s, inside a literal quoted with
// quote ('"' or '\''): value is the code point (or the byte of \x and octal
// escapes, then multibyte is false), tail the rest of s. The quote character
// itself unescaped, \' inside "...", \" inside '...', a bad escape or an
// empty s give the error "invalid syntax".
struct UnquotedChar {
  char32_t value = 0;
  bool multibyte = false;
  std::string_view tail;
};
Result<UnquotedChar> UnquoteChar(std::string_view s, char quote);

}  // namespace vorn
