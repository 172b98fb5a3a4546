// Builders and dumps for the conversion tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace vorn::tolv::testing {

inline Value S(std::string s) { return Value::String(std::move(s)); }
inline Value I(int64_t i) { return Value::Int(i); }
inline Value F(double f) { return Value::Float64(f); }
inline Value B(bool b) { return Value::Bool(b); }

inline Value L(const Type* t, std::vector<Value> elems) { return Value(List(t, std::move(elems))); }

inline Value M(const Type* t, std::vector<std::pair<Value, Value>> entries) {
  Map m(t);
  for (auto& [k, v] : entries) m.Set(k, v);
  return Value(m);
}

// "a|b|c" of a list of texts (or of anything, by each element's text).
inline std::string Join(const List& l) {
  std::string out;
  for (size_t i = 0; i < l.size(); ++i) {
    if (i) out += '|';
    const Value& e = l[i];
    if (e.kind() == Kind::kString) {
      out += e.AsString();
    } else if (IsSignedKind(e.kind())) {
      out += std::to_string(e.AsInt());
    } else {
      out += "?";
    }
  }
  return out;
}

// "k=v;k2=v2" in key order; list values as Join gives them.
inline std::string Dump(const Map& m) {
  std::string out;
  for (const auto& [k, v] : m) {
    if (!out.empty()) out += ';';
    out += k.AsString() + "=";
    if (v.kind() == Kind::kList) {
      out += Join(v.AsList());
    } else if (v.kind() == Kind::kString) {
      out += v.AsString();
    } else if (IsSignedKind(v.kind())) {
      out += "int:" + std::to_string(v.AsInt());
    } else {
      out += "?";
    }
  }
  return out;
}

}  // namespace vorn::tolv::testing
