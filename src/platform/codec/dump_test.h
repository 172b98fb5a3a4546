// A one-line dump of a dynamic value with its types, for the codec tests:
//   map[string]interface {}{"a":int64(1) "b":[]interface {}["x" nil]}
#pragma once

#include <cmath>
#include <string>

#include "platform/codec/internal.h"
#include "platform/value/value.h"

namespace vorn::codec_test {

// Calls itself for list elements, map keys and map values, so nested values show their types at
// each level. An absent value is caught first, before its type is asked for.
inline std::string Dump(const Value& v) {
  Kind k = v.kind();
  if (k == Kind::kInvalid) return "nil";
  if (k == Kind::kBool) return v.AsBool() ? "true" : "false";
  if (IsSignedKind(k)) return v.type()->name() + "(" + std::to_string(v.AsInt()) + ")";
  if (IsUnsignedKind(k)) return v.type()->name() + "(" + std::to_string(v.AsUint()) + ")";
  if (IsFloatKind(k)) {
    double f = v.AsFloat();
    // NaN and the infinities are spelled out here; only finite numbers reach FloatText.
    std::string s = std::isnan(f)   ? "NaN"
                    : std::isinf(f) ? (f > 0 ? "+Inf" : "-Inf")
                                    : codec_internal::FloatText(f);
    return v.type()->name() + "(" + s + ")";
  }
  if (k == Kind::kString) {
    // The text is not escaped, so a quote inside it appears as it is.
    std::string s = "\"" + v.AsString() + "\"";
    // Only the plain string type goes unnamed; other string types are wrapped in their name.
    return v.type() == types::String() ? s : v.type()->name() + "(" + s + ")";
  }
  if (v.type() == types::Time()) return "time(" + v.AsTime().String() + ")";
  if (k == Kind::kList || k == Kind::kArray) {
    std::string s = v.type()->name() + "[";
    bool first = true;
    for (const Value& e : v.AsList()) {
      if (!first) s += " ";
      first = false;
      s += Dump(e);
    }
    return s + "]";
  }
  if (k == Kind::kMap) {
    std::string s = v.type()->name() + "{";
    bool first = true;
    // Nothing is sorted here: entries appear in the order the map yields them.
    for (const auto& [key, e] : v.AsMap()) {
      if (!first) s += " ";
      first = false;
      s += Dump(key) + ":" + Dump(e);
    }
    return s + "}";
  }
  // Other kinds show only their type, not their content.
  return "<" + v.type()->name() + ">";
}

}  // namespace vorn::codec_test
