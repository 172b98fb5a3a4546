// Decoding a map of dynamic values onto the settable fields of a C++ record,
// by name: the settings registry's Unmarshal, a page's renderer options, the
// sitemap settings.
//
// A record lists its settable fields once in a Fields table, each bound to
// the C++ member it fills:
//
//   decode::Fields fields;
//   fields.Field("Smartypants", &options.Smartypants)
//       .Field("Title", &options.Title)
//       .TextList("Extensions", &options.Extensions);
//   decode::Report report = decode::DecodeMap(section, fields, {decode::Mode::kWeak});
//
// Each field takes the entry named like it: an entry of exactly its name,
// else (unless the names are compared exactly) the first entry, in key
// order, whose name equals it without regard to letter case. Entries no field
// takes are listed in the report; an absent or nil entry leaves its field as
// it was, and so does an entry that cannot be decoded, which gives one error
// line. A nested Fields table decodes a map entry field by field.
//
// Two modes. Strict: a truth value only from a truth value, a text only from
// a text, numbers from numbers of any kind (a whole-number field takes a
// floating-point number only without a fraction, and only in range), lists
// element by element. Weak, in addition: texts, numbers and truth values
// convert into each other (a text is read as a number or a truth value, the
// empty text as 0 or false; a number is true when not 0; a truth value is 1
// or 0; a number or truth value becomes its printed form), a value with a
// text form becomes that text, and a single value becomes a list of one.
//
// Decoding writes only through the table's pointers; no locks. Tables are
// cheap and made per call.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn::decode {

enum class Mode { kStrict, kWeak };
enum class Names { kIgnoreCase, kExact };

struct Options {
  Mode mode = Mode::kStrict;
  Names names = Names::kIgnoreCase;
};

// Decodes one value into one field; an empty result means done, else the
// reason ("a bool is needed, the value is of type string").
using Setter = std::function<std::string(const Value& v, const Options& options)>;

class Fields {
 public:
  Fields& Field(std::string name, bool* target);
  Fields& Field(std::string name, int* target);
  Fields& Field(std::string name, int64_t* target);
  Fields& Field(std::string name, uint64_t* target);
  Fields& Field(std::string name, double* target);
  Fields& Field(std::string name, std::string* target);
  Fields& Field(std::string name, std::vector<std::string>* target);
  // Any value, as it is.
  Fields& Field(std::string name, Value* target);
  // A map, as it is.
  Fields& Field(std::string name, Map* target);
  // A list of texts, stored as a []string list.
  Fields& TextList(std::string name, List* target);
  // A nested record: a map entry decoded onto its table, which must outlive
  // the decoding. Its error lines name the field path ("Outer.Inner: ...").
  Fields& Record(std::string name, Fields* nested);
  // A field of another type.
  Fields& Custom(std::string name, Setter setter);

  struct Entry {
    std::string name;
    Setter set;
    Fields* nested = nullptr;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

struct FieldError {
  std::string field;  // the field path; empty when the input itself is wrong
  std::string reason;
  std::string Text() const { return field.empty() ? reason : field + ": " + reason; }
};

struct Report {
  std::vector<FieldError> errors;   // in field order
  std::vector<std::string> unused;  // names of the entries no field took, in key order
  bool Failed(std::string_view field) const;
  // The error lines, one a line; empty when everything decoded.
  std::vector<std::string> Lines() const;
  // The lines joined as one error; none when everything decoded.
  Error error() const;
};

// Decodes input, which must be a map (absent or nil decodes nothing), onto
// the fields.
Report DecodeMap(const Value& input, const Fields& fields, Options options = {});

// DecodeMap with the names compared without case; its error.
Error Decode(const Value& input, const Fields& fields, Mode mode);

}  // namespace vorn::decode
