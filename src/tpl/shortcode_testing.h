// A test record for what a shortcode template gets: positional or named
// parameters, the inner text and the page, with the Get of the real
// shortcode record (which the site model does not have yet).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/value/record.h"

namespace vorn::tpl::testing {

class FakeShortcode : public Object {
 public:
  Value Params;
  Value Inner = Value::OfString(types::HTML(), "");
  Value Page;
  bool IsNamedParams = false;

  Value Get(Value key) const {
    if (Params.IsAbsent()) return Value();
    if (IsSignedKind(key.kind())) {
      if (IsNamedParams) return Value::String("error: cannot access named params by position");
      List l = Params.AsList();
      if (key.AsInt() < 0 || static_cast<size_t>(key.AsInt()) >= l.size()) {
        return Value::String("error: index out of range for positional param at position " +
                             std::to_string(key.AsInt()));
      }
      return l[static_cast<size_t>(key.AsInt())];
    }
    if (!IsNamedParams)
      return Value::String("error: cannot access positional params by string name");
    Value v = Params.AsMap().Get(key.AsString());
    return v.IsAbsent() ? Value::String("") : v;
  }

  static const Type* RecordType() {
    static const Type* t = RecordBuilder<FakeShortcode>("vornlib.ShortcodeWithPage")
                               .Field("Params", &FakeShortcode::Params)
                               .Field("Inner", &FakeShortcode::Inner)
                               .Field("Page", &FakeShortcode::Page)
                               .Field("IsNamedParams", &FakeShortcode::IsNamedParams)
                               .Method("Get", &FakeShortcode::Get)
                               .Build();
    return t;
  }
};

// Shortcode data with positional parameters and an inner text.
inline Value Positional(std::initializer_list<const char*> params, std::string inner = "") {
  auto s = MakeRef<FakeShortcode>();
  List l(types::ListOfString());
  for (const char* p : params) l.push_back(Value::String(p));
  s->Params = Value(l);
  s->Inner = Value::OfString(types::HTML(), std::move(inner));
  return RecordPtr(s);
}

// Shortcode data with named parameters.
inline Value Named(std::initializer_list<std::pair<const char*, const char*>> params) {
  auto s = MakeRef<FakeShortcode>();
  Map m(types::MapStringString());
  for (const auto& [k, v] : params) m.Set(k, Value::String(v));
  s->Params = Value(m);
  s->IsNamedParams = true;
  return RecordPtr(s);
}

}  // namespace vorn::tpl::testing
