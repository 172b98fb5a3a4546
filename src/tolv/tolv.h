// Tolv: conversions of loosely typed dynamic values into typed ones.
//
// Values from config files, front matter, data files and template arguments
// arrive as dynamic Values; these functions give a truth value, a number, a
// text, a time, a duration, a map or a list from them. Each conversion comes
// as an error form (ToIntE) that returns the result and an Error, and a plain
// form (ToInt) that returns the result alone: on failure the zero value, or
// the partial or empty map or list the error form returned beside its error.
//
// Matching is by exact type, never by kind alone: an int64 is not an int, a
// template.HTML is not a string, a []string is not a []interface {}. Maps and
// lists that come back unchanged are the caller's own object (shared
// storage); every other map or list result is new. Every error form writes
// one DEBUG line naming itself and the type of its argument; when DEBUG goes
// nowhere that costs one check. No conversion throws or ends the program.
// Stateless: safe from any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/time/time.h"
#include "platform/value/value.h"

namespace vorn::tolv {

// true, 1 for a non-zero int, the boolean parser's words for a text.
Result<bool> ToBoolE(const Value& v);
bool ToBool(const Value& v);

// A time value, or a text in one of the StringToDate layouts.
Result<Time> ToTimeE(const Value& v);
Time ToTime(const Value& v);

// A duration value, or a text the duration parser reads ("1h30m").
Result<Duration> ToDurationE(const Value& v);
Duration ToDuration(const Value& v);

// Floats, the signed integer types, and texts the float parser reads.
Result<double> ToFloat64E(const Value& v);
double ToFloat64(const Value& v);

// The signed integer types, float64 (truncated toward zero; NaN gives 0 and
// values beyond the int64 range give its limits), bools, and texts with an
// optional sign and a base prefix ("0x1F", "010", "-12").
Result<int64_t> ToIntE(const Value& v);
int64_t ToInt(const Value& v);

// Texts, trusted-content texts, int, float64 (shortest form, no exponent),
// []uint8, text forms (String methods) and error messages.
Result<std::string> ToStringE(const Value& v);
std::string ToString(const Value& v);

// Results of type map[string]string.
Result<Map> ToStringMapStringE(const Value& v);
Map ToStringMapString(const Value& v);

// Results of type map[string][]string.
Result<Map> ToStringMapStringSliceE(const Value& v);
Map ToStringMapStringSlice(const Value& v);

// Results of type map[string]interface {}.
Result<Map> ToStringMapE(const Value& v);
Map ToStringMap(const Value& v);

// A result of type []interface {}.
Result<List> ToSliceE(const Value& v);

// A result of type []string; a text is split at Unicode white space.
Result<List> ToStringSliceE(const Value& v);
List ToStringSlice(const Value& v);

// A result of type []int.
Result<List> ToIntSliceE(const Value& v);
List ToIntSlice(const Value& v);

// The text parsed with the date layouts, in their order.
Result<Time> StringToDate(std::string_view s);

// The first layout in list order that parses the whole text decides; when
// none does, the zero time and "Unable to parse date: TEXT".
Result<Time> parseDateWith(std::string_view s, const std::vector<std::string_view>& layouts);

// Follows references (pointers) down to a value that is not a non-nil
// reference. Absent stays absent; a nil reference is returned as it is.
Value indirect(const Value& v);

// As indirect, but stops at a value whose type has a text form (a String
// method) or is an error, so such a reference is kept.
Value indirectToStringerOrError(const Value& v);

}  // namespace vorn::tolv
