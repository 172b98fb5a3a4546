// Records and functions the engine's tests execute over.
#pragma once

#include <string>

#include "platform/template/template.h"
#include "platform/value/record.h"

namespace vorn::tmpl::testing {

struct U : Object {
  std::string V = "v";
  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<U>("tmpl.U").Field("V", &U::V).Method("TrueFalse", &U::TrueFalse).Build();
    return t;
  }
  std::string TrueFalse(bool b) const { return b ? "true" : ""; }
};

// A record with a text form.
struct Named : Object {
  std::string name;
  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<Named>("tmpl.Named").Method("String", &Named::String).Build();
    return t;
  }
  std::string String() const { return "<" + name + ">"; }
};

struct Base : Object {
  std::string Inherited = "inherited";
  static const Type* RecordType() {
    static const Type* t = RecordBuilder<Base>("tmpl.Base")
                               .Field("Inherited", &Base::Inherited)
                               .Method("BaseMethod", &Base::BaseMethod)
                               .Build();
    return t;
  }
  std::string BaseMethod() const { return "base"; }
};

struct T : Base {
  int I = 17;
  std::string X = "x";
  bool True = true;
  static const Type* RecordType();

  std::string Method0() const { return "M0"; }
  int Method1(int x) const { return x; }
  std::string Method3(Value v) const;
  Result<std::string> MyError(bool fail) const {
    if (fail) return {"", Error("myerror")};
    return {"ok", Error()};
  }
};

// The T of the test tables.
Value MakeT();

// Functions: add(a, b int) int, upper(s string) string, zeroArgs() string,
// erroring() (string, error), count(n int) []string, oneArg(s string) string,
// stringer() tmpl.Named, throws() string (the callable throws).
FuncMap TestFuncs();

}  // namespace vorn::tmpl::testing
