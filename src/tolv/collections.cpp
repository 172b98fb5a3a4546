// Conversions to maps and lists.
#include "platform/format/format.h"
#include "platform/unicode/unicode.h"
#include "tolv/internal.h"
#include "tolv/tolv.h"

namespace vorn::tolv {

namespace internal {

// The converters below compare types by pointer, so a value matches when its type is this very
// object. Each of these functions builds its type once, on first call, and returns the same
// pointer afterwards.
const Type* MapAnyString() {
  static const Type* t = types::MapOf(types::Any(), types::String());
  return t;
}
const Type* MapStringStrings() {
  static const Type* t = types::MapOf(types::String(), types::ListOfString());
  return t;
}
const Type* MapAnyStrings() {
  static const Type* t = types::MapOf(types::Any(), types::ListOfString());
  return t;
}
const Type* MapStringAnys() {
  static const Type* t = types::MapOf(types::String(), types::ListOfAny());
  return t;
}
const Type* MapAnyAnys() {
  static const Type* t = types::MapOf(types::Any(), types::ListOfAny());
  return t;
}

}  // namespace internal

namespace {

using internal::Called;
using internal::CastError;

Value Text(std::string s) { return Value::String(std::move(s)); }

List OneText(Value text) { return List(types::ListOfString(), {std::move(text)}); }

}  // namespace

// A map that already has the target type is handed back without copying its entries, so changes to
// the result reach the argument. The other accepted types fill a new map. ToString drops
// conversion errors, so a value with no text form, such as true, becomes "" and no error is
// reported.
Result<Map> ToStringMapStringE(const Value& v) {
  Called("ToStringMapStringE called on type:", v);
  const Type* t = v.type();
  if (t == types::MapStringString()) return {v.AsMap(), Error()};
  Map out(types::MapStringString());
  if (t == types::MapStringAny()) {
    for (const auto& [k, val] : v.AsMap()) out.Set(k.AsString(), Text(ToString(val)));
  } else if (t == internal::MapAnyString()) {
    for (const auto& [k, val] : v.AsMap()) out.Set(ToString(k), val);
  } else if (t == types::MapAnyAny()) {
    // Different keys can turn into the same text: 1 and "1" both become "1", and the entry visited
    // last wins.
    for (const auto& [k, val] : v.AsMap()) out.Set(ToString(k), Text(ToString(val)));
  } else {
    // The map returned with the error is empty but has the right type, so ToStringMapString can
    // pass it on as it is.
    return {out, CastError("Unable to Cast %#v to map[string]string", v)};
  }
  return {out, Error()};
}

// Whether a text value is split depends on the source type. "a b" stays one element when it comes
// from map[string]string or map[string]interface{}, but becomes "a" and "b" when it comes from a
// map with interface{} keys.
Result<Map> ToStringMapStringSliceE(const Value& v) {
  Called("ToStringMapStringSliceE called on type:", v);
  const Type* t = v.type();
  if (t == internal::MapStringStrings()) return {v.AsMap(), Error()};
  Map out(internal::MapStringStrings());
  if (t == internal::MapStringAnys()) {
    for (const auto& [k, val] : v.AsMap()) out.Set(k.AsString(), Value(ToStringSlice(val)));
  } else if (t == types::MapStringAny()) {
    for (const auto& [k, val] : v.AsMap())
      out.Set(k.AsString(), Value(OneText(Text(ToString(val)))));
  } else if (t == types::MapStringString()) {
    for (const auto& [k, val] : v.AsMap()) out.Set(k.AsString(), Value(OneText(val)));
  } else if (t == internal::MapAnyStrings() || t == internal::MapAnyString() ||
             t == internal::MapAnyAnys()) {
    // ToStringSlice splits plain text at white space and turns a failed conversion into an empty
    // list without an error.
    for (const auto& [k, val] : v.AsMap()) out.Set(ToString(k), Value(ToStringSlice(val)));
  } else if (t == types::MapAnyAny()) {
    // Unlike the branches above, this one reports failures. It stops at the first bad key or value
    // and returns the entries converted so far: {"a":"x", "b":false} gives a=[x] together with the
    // error.
    for (const auto& [k, val] : v.AsMap()) {
      auto [key, key_err] = ToStringE(k);
      if (key_err) return {out, CastError("Unable to Cast %#v to map[string][]string", v)};
      auto [list, list_err] = ToStringSliceE(val);
      if (list_err) return {out, CastError("Unable to Cast %#v to map[string][]string", v)};
      out.Set(key, Value(list));
    }
  } else {
    return {out, CastError("Unable to Cast %#v to map[string][]string", v)};
  }
  return {out, Error()};
}

// Values keep their own types and just the keys become text. A map[string]string is refused, not
// widened.
Result<Map> ToStringMapE(const Value& v) {
  Called("ToStringMapE called on type:", v);
  const Type* t = v.type();
  if (t == types::MapStringAny()) return {v.AsMap(), Error()};
  Map out(types::MapStringAny());
  if (t == types::MapAnyAny()) {
    for (const auto& [k, val] : v.AsMap()) out.Set(ToString(k), val);
    return {out, Error()};
  }
  return {out, CastError("Unable to Cast %#v to map[string]interface{}", v)};
}

Result<List> ToSliceE(const Value& v) {
  Called("ToSliceE called on type:", v);
  const Type* t = v.type();
  if (t == types::ListOfAny() || t == types::ListOfMapStringAny()) {
    // Builds a new list even when the type already matches, so appending to the result does not
    // change the argument, in contrast to the other list converters here.
    return {List(types::ListOfAny(), v.AsList().elems()), Error()};
  }
  return {List(types::ListOfAny()),
          Error(Sprintf("Unable to Cast %#v of type %v to []interface{}", v, TypeName(v)))};
}

Result<List> ToStringSliceE(const Value& v) {
  Called("ToStringSliceE called on type:", v);
  const Type* t = v.type();
  if (t == types::ListOfAny()) {
    List out(types::ListOfString());
    List in = v.AsList();
    out.reserve(in.size());
    // An element that cannot be converted becomes "" and keeps its place: [1, "x y", true] gives
    // "1", "x y", "". Elements are not split.
    for (const Value& e : in) out.push_back(Text(ToString(e)));
    return {out, Error()};
  }
  if (t == types::ListOfString()) return {v.AsList(), Error()};
  if (t == types::String()) {
    List out(types::ListOfString());
    // Empty or blank text has no fields and gives an empty list without an error.
    for (std::string& field : unicode::Fields(v.AsString())) out.push_back(Text(std::move(field)));
    return {out, Error()};
  }
  // Other values become a single unsplit element, so 5 gives ["5"]. If ToStringE fails, as it does
  // for a bool, control falls through to the error below. An absent value has a null type and
  // skips this step.
  if (t) {
    auto [s, err] = ToStringE(v);
    if (!err) return {OneText(Text(std::move(s))), Error()};
  }
  return {List(types::ListOfString()), CastError("Unable to Cast %#v to []string", v)};
}

Result<List> ToIntSliceE(const Value& v) {
  Called("ToIntSliceE called on type:", v);
  const Type* t = v.type();
  // This must come before t->kind(), since an absent value has a null type.
  if (!t) return {List(types::ListOfInt()), CastError("Unable to Cast %#v to []int", v)};
  if (t == types::ListOfInt()) return {v.AsList(), Error()};
  if (t->kind() == Kind::kList || t->kind() == Kind::kArray) {
    List in = v.AsList();
    std::vector<Value> out;
    out.reserve(in.size());
    for (const Value& e : in) {
      auto [n, err] = ToIntE(e);
      // One bad element discards the whole result: [1, "x"] returns an empty list, not [1].
      if (err) return {List(types::ListOfInt()), CastError("Unable to Cast %#v to []int", v)};
      out.push_back(Value::Int(n));
    }
    return {List(types::ListOfInt(), std::move(out)), Error()};
  }
  return {List(types::ListOfInt()), CastError("Unable to Cast %#v to []int", v)};
}

// These wrappers drop the error and return whatever came with it: an empty result of the right
// type or, from ToStringMapStringSlice, possibly a partial map.
Map ToStringMapString(const Value& v) { return ToStringMapStringE(v).first; }
Map ToStringMapStringSlice(const Value& v) { return ToStringMapStringSliceE(v).first; }
Map ToStringMap(const Value& v) { return ToStringMapE(v).first; }
List ToStringSlice(const Value& v) { return ToStringSliceE(v).first; }
List ToIntSlice(const Value& v) { return ToIntSliceE(v).first; }

}  // namespace vorn::tolv
