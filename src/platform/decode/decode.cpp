/*
 * Fills the targets bound in a Fields table from a map of dynamic values. The Field overloads wrap
 * a target pointer in a Setter; DecodeMap starts DecodeInto, which matches entries to fields by
 * name, runs the setter or descends into a nested table, and gathers errors and unused names in
 * one Report. The helpers behind the built-in setters return an empty text for success or else the
 * reason, and a target is written only after success, so a bad entry leaves its field as it was
 * and the other fields still decode.
 */
#include "platform/decode/decode.h"

#include <cmath>
#include <limits>

#include "platform/format/format.h"
#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::decode {

namespace {

// A value may carry no type at all, so the pointer is tested before its name is read.
std::string TypeText(const Value& v) { return v.type() ? v.type()->name() : "<nil>"; }

std::string Needed(std::string_view what, const Value& v) {
  return "a " + std::string(what) + " is needed, the value is of type " + TypeText(v);
}

bool Weak(const Options& o) { return o.mode == Mode::kWeak; }

// A number of any kind as a double; false when v is no number.
bool AsNumber(const Value& v, double* out) {
  // Converting to double rounds whole numbers beyond 2^53, which is why DecodeWhole reads the
  // integer kinds itself instead of going through here.
  const Kind k = v.kind();
  if (IsSignedKind(k)) {
    *out = static_cast<double>(v.AsInt());
  } else if (IsUnsignedKind(k)) {
    *out = static_cast<double>(v.AsUint());
  } else if (IsFloatKind(k)) {
    *out = v.AsFloat();
  } else {
    return false;
  }
  return true;
}

// Weak mode tries a number first and a text second; other kinds fall through to the common
// message. With the test against 0, the number 2 gives true, and so does NaN.
std::string DecodeBool(const Value& v, const Options& o, bool* out) {
  if (v.kind() == Kind::kBool) {
    *out = v.AsBool();
    return "";
  }
  if (Weak(o)) {
    double n;
    if (AsNumber(v, &n)) {
      *out = n != 0;
      return "";
    }
    if (v.kind() == Kind::kString) {
      // The empty text is settled here and does not reach ParseBool.
      if (v.AsString().empty()) {
        *out = false;
        return "";
      }
      auto [b, err] = ParseBool(v.AsString());
      if (err) return "a bool is needed, the text " + Quote(v.AsString()) + " is no truth value";
      *out = b;
      return "";
    }
  }
  return Needed("bool", v);
}

using Wide = __int128;  // holds every int64 and uint64 value

// The sign is flipped in 128 bits, so the lowest int64 works as well: its magnitude, 2^63, does
// not fit int64 but does fit the uint64 that is printed.
std::string WideText(Wide w) {
  return w < 0 ? "-" + FormatUint(static_cast<uint64_t>(-w), 10)
               : FormatUint(static_cast<uint64_t>(w), 10);
}

// A whole number within [lo, hi], from any number kind (a float only
// without a fraction), and in weak mode from a text or a truth value.
std::string DecodeWhole(const Value& v, const Options& o, Wide lo, Wide hi, Wide* out) {
  // Each accepted kind is first brought into w, and one range check at the end serves them all.
  // *out is written only when that check passes, so callers must look at the reason before they
  // read it.
  const Kind k = v.kind();
  Wide w;
  std::string text;  // the value as written, for the range message
  if (IsSignedKind(k)) {
    w = v.AsInt();
  } else if (IsUnsignedKind(k)) {
    w = v.AsUint();
  } else if (IsFloatKind(k)) {
    const double f = v.AsFloat();
    // Infinity has to be named here because trunc leaves it unchanged and it would pass as having
    // no fraction; it would then be reported as out of range instead of as no whole number.
    if (std::isnan(f) || std::isinf(f) || std::trunc(f) != f) return Needed("whole number", v);
    // This must come before the casts, since converting a double that does not fit the integer
    // type is undefined. The limits are -2^63, included, and 2^64, excluded, both exact as
    // doubles. The field's own narrower limits are applied further down.
    if (f < -9223372036854775808.0 || f >= 18446744073709551616.0) {
      return "the value " + FormatFloat(f, 'g', -1, 64) + " is out of range";
    }
    // A negative number is cast by its magnitude, because uint64_t cannot take it directly: -3.0
    // becomes 3, then -3 as Wide.
    w = f < 0 ? -static_cast<Wide>(static_cast<uint64_t>(-f))
              : static_cast<Wide>(static_cast<uint64_t>(f));
    text = FormatFloat(f, 'g', -1, 64);
  } else if (Weak(o) && k == Kind::kBool) {
    w = v.AsBool() ? 1 : 0;
  } else if (Weak(o) && k == Kind::kString) {
    text = v.AsString();
    if (text.empty()) {
      w = 0;
    } else if (text[0] == '-') {
      // Only a text with a minus sign is parsed as signed. The others go through ParseUint, so
      // that values above the int64 maximum, up to 2^64 - 1, can still fill a uint64_t field.
      auto [i, err] = ParseInt(text, 0, 64);
      if (err) return "a whole number is needed, the text " + Quote(text) + " is none";
      w = i;
    } else {
      // Base 0 lets a prefix choose the base, so "0x10" is 16. A leading "+" is cut off first:
      // "+4" is parsed as "4".
      auto [u, err] = ParseUint(text[0] == '+' ? std::string_view(text).substr(1) : text, 0, 64);
      if (err) return "a whole number is needed, the text " + Quote(text) + " is none";
      w = u;
    }
  } else {
    return Needed("whole number", v);
  }
  // Both limits are Wide, so no signed and unsigned values are mixed in the comparison. For an int
  // field 1 << 40 stops here with "the value 1099511627776 is out of range"; text is empty for
  // integer kinds, hence WideText.
  if (w < lo || w > hi)
    return "the value " + (text.empty() ? WideText(w) : text) + " is out of range";
  *out = w;
  return "";
}

// Numbers of any kind are taken in both modes, so a whole 2 fills a double field even in strict
// mode; only truth values and texts depend on weak mode.
std::string DecodeFloat(const Value& v, const Options& o, double* out) {
  double n;
  if (AsNumber(v, &n)) {
    *out = n;
    return "";
  }
  if (Weak(o)) {
    if (v.kind() == Kind::kBool) {
      *out = v.AsBool() ? 1 : 0;
      return "";
    }
    if (v.kind() == Kind::kString) {
      if (v.AsString().empty()) {
        *out = 0;
        return "";
      }
      auto [f, err] = ParseFloat(v.AsString(), 64);
      if (err) return "a number is needed, the text " + Quote(v.AsString()) + " is none";
      *out = f;
      return "";
    }
  }
  return Needed("number", v);
}

std::string DecodeText(const Value& v, const Options& o, std::string* out) {
  if (v.kind() == Kind::kString) {
    *out = v.AsString();
    return "";
  }
  if (Weak(o)) {
    double n;
    // AsNumber serves only as a test of the kind here. The text is made from v itself, so large
    // whole numbers do not pass through a double.
    if (v.kind() == Kind::kBool || AsNumber(v, &n)) {
      *out = FormatValue(v);
      return "";
    }
    if (auto text = v.TextForm()) {
      *out = *text;
      return "";
    }
  }
  return Needed("text", v);
}

// The elements of a list value; in weak mode a single value is a list of
// one. False when v is no list.
bool Elements(const Value& v, const Options& o, std::vector<Value>* out) {
  if (v.kind() == Kind::kList || v.kind() == Kind::kArray) {
    *out = v.AsList().elems();
    return true;
  }
  // A map is not wrapped, so a map given for a list of texts is refused as a whole rather than as
  // a bad element.
  if (Weak(o) && v.kind() != Kind::kMap) {
    *out = {v};
    return true;
  }
  return false;
}

// The texts are gathered aside and moved to *out at the very end. The vector setter passes its
// target straight in and relies on this: a bad third element must not leave the first two behind.
std::string DecodeTexts(const Value& v, const Options& o, std::vector<std::string>* out) {
  std::vector<Value> elems;
  if (!Elements(v, o, &elems)) return Needed("list of texts", v);
  std::vector<std::string> texts;
  texts.reserve(elems.size());
  for (const Value& e : elems) {
    std::string text;
    if (!DecodeText(e, o, &text).empty()) {
      return "a list of texts is needed, an element is of type " + TypeText(e);
    }
    texts.push_back(std::move(text));
  }
  *out = std::move(texts);
  return "";
}

bool Skipped(const Value& v) { return v.IsAbsent() || v.IsNil(); }

// Works in three steps: collect the entries under text keys, let each field look for its entry,
// then list what was left over. Errors therefore follow the order of the table, not that of the
// map. path is the prefix for error lines, empty at the top, and top is false for nested tables.
void DecodeInto(const Value& input, const Fields& fields, const Options& options,
                const std::string& path, Report& report, bool top) {
  if (Skipped(input)) return;
  if (input.kind() != Kind::kMap) {
    report.errors.push_back({path, Needed("map", input)});
    return;
  }
  // The entries below point at values inside this map, so it has to stay alive until the function
  // ends.
  const Map map = input.AsMap();
  // The key of each entry as a text; non-text keys take part in weak mode by
  // their printed form.
  std::vector<std::pair<std::string, const Value*>> entries;
  for (const auto& [key, value] : map) {
    if (key.kind() == Kind::kString) {
      entries.push_back({key.AsString(), &value});
    } else if (Weak(options)) {
      entries.push_back({FormatValue(key), &value});
    } else if (top) {
      // Outside weak mode a non-text key can match no field, so it is reported at once. Inside a
      // nested map it is passed over without a report.
      report.unused.push_back(FormatValue(key));
    }
  }
  // Kept by position, not by name, so "TITLE" and "Title" are told apart. A taken entry is not
  // withheld from later fields; two fields whose names differ only in case can read the same one.
  std::vector<bool> taken(entries.size(), false);
  for (const Fields::Entry& field : fields.entries()) {
    size_t found = entries.size();
    // Exact names are searched through all entries before case is ignored. In one combined pass
    // "TITLE" could win over a later "Title". The second half of each loop condition stops at the
    // first match.
    for (size_t i = 0; i < entries.size() && found == entries.size(); i++) {
      if (entries[i].first == field.name) found = i;
    }
    if (found == entries.size() && options.names == Names::kIgnoreCase) {
      const std::string lower = unicode::ToLower(field.name);
      for (size_t i = 0; i < entries.size() && found == entries.size(); i++) {
        if (unicode::ToLower(entries[i].first) == lower) found = i;
      }
    }
    if (found == entries.size()) continue;
    // Marked before the value is looked at, so an entry that is nil or fails to decode is not
    // listed as unused as well.
    taken[found] = true;
    const Value& value = *entries[found].second;
    if (Skipped(value)) continue;
    const std::string field_path = path.empty() ? field.name : path + "." + field.name;
    // A Record entry has an empty setter, and calling an empty std::function throws, so this
    // branch must leave before field.set. The path grows on the way down: "Server", then
    // "Server.Port".
    if (field.nested) {
      DecodeInto(value, *field.nested, options, field_path, report, false);
      continue;
    }
    std::string reason = field.set(value, options);
    if (!reason.empty()) report.errors.push_back({field_path, std::move(reason)});
  }
  // Leftover entries of nested maps are not reported, only those of the outermost one.
  if (!top) return;
  for (size_t i = 0; i < entries.size(); i++) {
    if (!taken[i]) report.unused.push_back(entries[i].first);
  }
}

}  // namespace

// The Field overloads and TextList all end here. The table keeps the order of the calls, which
// becomes the order of the error lines.
Fields& Fields::Custom(std::string name, Setter setter) {
  entries_.push_back({std::move(name), std::move(setter), nullptr});
  return *this;
}

Fields& Fields::Record(std::string name, Fields* nested) {
  entries_.push_back({std::move(name), nullptr, nested});
  return *this;
}

// The setter captures the bare pointer, so the target must still exist when the table is used for
// decoding. This holds for the other overloads too.
Fields& Fields::Field(std::string name, bool* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    bool b = false;
    std::string reason = DecodeBool(v, o, &b);
    if (reason.empty()) *target = b;
    return reason;
  });
}

// The limits passed to DecodeWhole are those of the target type, so the cast cannot change the
// value. w has no value until the reason is known to be empty.
Fields& Fields::Field(std::string name, int* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    Wide w;
    std::string reason =
        DecodeWhole(v, o, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &w);
    if (reason.empty()) *target = static_cast<int>(w);
    return reason;
  });
}

Fields& Fields::Field(std::string name, int64_t* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    Wide w;
    std::string reason = DecodeWhole(v, o, std::numeric_limits<int64_t>::min(),
                                     std::numeric_limits<int64_t>::max(), &w);
    if (reason.empty()) *target = static_cast<int64_t>(w);
    return reason;
  });
}

// With 0 as the lower limit, -1 is refused instead of wrapping to a huge number.
Fields& Fields::Field(std::string name, uint64_t* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    Wide w;
    std::string reason = DecodeWhole(v, o, 0, std::numeric_limits<uint64_t>::max(), &w);
    if (reason.empty()) *target = static_cast<uint64_t>(w);
    return reason;
  });
}

Fields& Fields::Field(std::string name, double* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    double f = 0;
    std::string reason = DecodeFloat(v, o, &f);
    if (reason.empty()) *target = f;
    return reason;
  });
}

Fields& Fields::Field(std::string name, std::string* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    std::string text;
    std::string reason = DecodeText(v, o, &text);
    if (reason.empty()) *target = std::move(text);
    return reason;
  });
}

Fields& Fields::Field(std::string name, std::vector<std::string>* target) {
  return Custom(std::move(name),
                [target](const Value& v, const Options& o) { return DecodeTexts(v, o, target); });
}

// Takes any kind and ignores the mode, but does not get to see absent or nil values, because
// DecodeInto skips those first.
Fields& Fields::Field(std::string name, Value* target) {
  return Custom(std::move(name), [target](const Value& v, const Options&) {
    *target = v;
    return std::string();
  });
}

// Weak mode changes nothing here: no other kind is converted to a map.
Fields& Fields::Field(std::string name, Map* target) {
  return Custom(std::move(name), [target](const Value& v, const Options&) {
    if (v.kind() != Kind::kMap) return Needed("map", v);
    *target = v.AsMap();
    return std::string();
  });
}

Fields& Fields::TextList(std::string name, List* target) {
  return Custom(std::move(name), [target](const Value& v, const Options& o) {
    std::vector<std::string> texts;
    std::string reason = DecodeTexts(v, o, &texts);
    if (!reason.empty()) return reason;
    List list(types::ListOfString());
    list.reserve(texts.size());
    for (std::string& t : texts) list.push_back(Value::String(std::move(t)));
    *target = std::move(list);
    return reason;
  });
}

// Compares the full path as written in the error, so a nested field is asked for as "Server.Port",
// with the case used in the table.
bool Report::Failed(std::string_view field) const {
  for (const FieldError& e : errors) {
    if (e.field == field) return true;
  }
  return false;
}

std::vector<std::string> Report::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(errors.size());
  for (const FieldError& e : errors) lines.push_back(e.Text());
  return lines;
}

Error Report::error() const {
  if (errors.empty()) return Error();
  std::string text;
  for (const FieldError& e : errors) text += (text.empty() ? "" : "\n") + e.Text();
  return Error(std::move(text), ErrorCode::kInvalid);
}

Report DecodeMap(const Value& input, const Fields& fields, Options options) {
  Report report;
  DecodeInto(input, fields, options, "", report, true);
  return report;
}

// Returns the errors only; entries that no field took go unnoticed, so callers who care about them
// need DecodeMap.
Error Decode(const Value& input, const Fields& fields, Mode mode) {
  return DecodeMap(input, fields, {mode, Names::kIgnoreCase}).error();
}

}  // namespace vorn::decode
