// Helpers shared by the format readers and writers of this folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/time/time.h"
#include "platform/value/value.h"

namespace vorn::codec_internal {

// "FORMAT: line L, column C: MESSAGE" (line and column from 1); the column
// is left out when 0, the whole position when line is 0.
Error SyntaxError(std::string_view format, int line, int column, std::string_view message);
// "FORMAT: MESSAGE".
Error EncodeError(std::string_view format, std::string_view message);

// Line and column (from 1) of a byte offset in data.
void LineColumn(std::string_view data, size_t offset, int* line, int* column);

// The value a writer writes for v: references followed to the value they
// point at (absent for a nil reference).
Value Deref(const Value& v);

// Text of a map key for formats whose keys are texts: texts as they are,
// integers and bools as written, floats as FloatText. Fails for other kinds.
Result<std::string> KeyText(const Value& key, std::string_view format);

// A finite float as the shortest text that reads back to it at bit_size (64,
// or 32 for a float32): fixed notation for 1e-6 <= |f| < 1e21, else with
// exponent ("1e+21", "1.5e-07"); always with a "." or an exponent, so that it
// reads back as a float ("3.0").
std::string FloatText(double f, int bit_size = 64);

// Time as RFC 3339 with as many fraction digits as needed.
std::string TimeText(const Time& t);

// A fixed zone for a UTC offset in seconds: UTC for zero, else an unnamed
// fixed zone.
const Location* ZoneForOffset(int offset_seconds);

// Days in a month of the proleptic Gregorian calendar.
int DaysIn(int year, int month);

// s with every byte that does not begin a valid UTF-8 sequence replaced by
// U+FFFD.
std::string ValidUTF8(std::string_view s);

// Kind tests the writers use (after Deref).
inline bool IsMap(const Value& v) { return v.kind() == Kind::kMap; }
inline bool IsList(const Value& v) { return v.kind() == Kind::kList || v.kind() == Kind::kArray; }
inline bool IsTime(const Value& v) { return v.type() == types::Time(); }

}  // namespace vorn::codec_internal
