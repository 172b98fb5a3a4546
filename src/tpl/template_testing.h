// Helpers for tests that run templates: lists of plain values and a small
// way to run a template text with the function table.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/template/template.h"
#include "platform/value/value.h"
#include "tpl/funcs.h"

namespace vorn::tpl::testing {

inline Value Strings(std::initializer_list<const char*> s) {
  List l(types::ListOfString());
  for (const char* e : s) l.push_back(Value::String(e));
  return Value(l);
}

inline Value Ints(std::initializer_list<int> v) {
  List l(types::ListOfInt());
  for (int e : v) l.push_back(Value::Int(e));
  return Value(l);
}

inline Value Anys(std::initializer_list<Value> v) { return Value(List(types::ListOfAny(), v)); }

// Runs text with the function table; the output, or "ERROR: " and the
// message of a failed call ("error calling NAME: MESSAGE" gives MESSAGE
// alone) or of any other failure.
inline std::string RunTemplate(const std::string& text, const Value& data) {
  tmpl::Template t = tmpl::Template::New("t");
  t.Funcs(FuncMap());
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  if (Error err = t.Execute(out, data); err) {
    std::string m = err.message();
    size_t at = m.find("error calling ");
    if (at != std::string::npos) {
      size_t colon = m.find(": ", at);
      return "ERROR: " + m.substr(colon + 2);
    }
    return "ERROR: " + m;
  }
  return out;
}

}  // namespace vorn::tpl::testing
