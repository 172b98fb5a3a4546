// Readers and writers of the data formats that config files, front matter and
// data files are written in: JSON, TOML, YAML and Java-style properties. The
// readers turn bytes into dynamic values (platform/value); the writers turn
// dynamic values back into text.
//
// Types by format (they matter: the conversions and templates tell int from
// int64 and map[string]interface {} from map[interface {}]interface {}):
//   JSON  objects map[string]interface {}, arrays []interface {}, every
//         number float64, null absent.
//   TOML  tables map[string]interface {}, arrays []interface {}, arrays of
//         tables ([[x]]) []map[string]interface {}, integers int64, floats
//         float64, dates and times time.Time (an offset date-time at a fixed
//         zone, UTC for offset zero; a local date-time in UTC; a date at
//         midnight UTC; a time of day on January 1 of year 0, UTC).
//   YAML  plain scalars typed by the YAML 1.1 rules (null, the y/yes/on
//         booleans, int with 0x/0o/0/0b forms and "_", float64 with .inf and
//         .nan, timestamps as time.Time); quoted scalars and !!str stay text;
//         sequences []interface {}; mappings map[interface {}]interface {}
//         (DecodeYAMLMap makes the top level map[string]interface {}).
//   properties  every value a text; keys stay flat ("a.b" is one key).
//
// Every function is safe from any thread and never throws: errors come back
// as the Error of the Result, with the format, line and column in the text
// ("toml: line 3, column 7: ..."). A reader that fails returns an absent
// value or an empty map; the properties reader returns the entries read
// before the failing line. The readers limit nesting (kMaxNesting) and the
// YAML reader limits how far aliases may multiply a document, so hostile
// input costs bounded time and stack. Writers sort map keys, follow
// references, write time values as RFC 3339 texts (TOML and YAML as their
// own date-time scalars) and fail on values the format cannot hold
// (functions, records other than time, NaN in JSON).
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn {

// The deepest nesting of lists and maps that readers accept and writers
// write.
inline constexpr int kMaxNesting = 1000;

// One JSON document (surrounding white space allowed, nothing else). Empty
// input is an error.
Result<Value> DecodeJSON(std::string_view data);
// indent > 0: one member or element a line, each level indented by that many
// spaces, no line prefix, no final line feed; indent < 0: on one line without
// blanks; indent 0: one member a line, not indented. Keys sorted; invalid
// UTF-8 in texts becomes U+FFFD; NaN and infinities fail.
Result<std::string> EncodeJSON(const Value& v, int indent = 3);

// A TOML document into a new map[string]interface {}.
Result<Map> DecodeTOML(std::string_view data);
// v must be a map (keys of any kind are written as their text). Within each
// table the keys are sorted, plain values come first, then sub-tables and
// arrays of tables ([[x]]); a table's header and entries are indented by two
// spaces a level below the top; a blank line precedes each top-level table
// and each [[x]]. Absent map values are left out. Ends with a line feed
// unless empty.
Result<std::string> EncodeTOML(const Value& v);

// The first document of a YAML stream as any value (absent for an empty
// document); every mapping is map[interface {}]interface {}.
Result<Value> DecodeYAMLDocument(std::string_view data);
// As DecodeYAMLDocument, but the document must be a mapping (or empty, which
// gives an empty map); the top-level mapping becomes map[string]interface {}
// whose keys are the keys' texts as written, nested ones stay
// map[interface {}]interface {}.
Result<Map> DecodeYAMLMap(std::string_view data);
// Block style, keys sorted, texts quoted only where the plain form would read
// back as something else. Ends with a line feed.
Result<std::string> EncodeYAML(const Value& v);

// A properties file: key=value, key: value or key value; "#" and "!"
// comment lines; a line ending in an odd number of backslashes continues on
// the next (its leading blanks dropped); escapes \t \n \r \f \uXXXX, and a
// backslash before any other character keeps that character. Every value is
// a text; a later key replaces an earlier one.
Result<Map> DecodeProperties(std::string_view data);

}  // namespace vorn
