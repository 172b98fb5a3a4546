/*
 * Supplies the data the engine's tests run over: a record type with many kinds of fields and
 * methods, and a table of small functions. The field values are built once and handed out by
 * getters, so records made by MakeT share them. The type is likewise built on first use and kept.
 */
#include "platform/template/testdata_test.h"

#include <stdexcept>

#include "platform/format/format.h"

namespace vorn::tmpl::testing {

namespace {

struct Data {
  Value u, msi, msione, msiempty, mxi, si, siempty, psi, nil, empty3, ps, f, errf, w, nilw;
};

// Built on the first call and never freed, so values stay valid until the process ends.
// T::RecordType calls this function, so the initialiser must not ask for T's type: re-entering a
// static's initialisation is undefined.
Data& D() {
  static Data* d = [] {
    auto* d = new Data;
    d->u = RecordPtr(MakeRef<U>());
    Map msi(types::MapOf(types::String(), types::Int()));
    msi.Set("one", Value::Int(1));
    msi.Set("two", Value::Int(2));
    msi.Set("three", Value::Int(3));
    d->msi = Value(msi);
    Map one(types::MapOf(types::String(), types::Int()));
    one.Set("one", Value::Int(1));
    // A map with a single entry gives the same output whatever order it is walked in.
    d->msione = Value(one);
    d->msiempty = Value(Map(types::MapOf(types::String(), types::Int())));
    Map mxi(types::MapStringAny());
    mxi.Set("one", Value::Int(1));
    // The key is present but holds no value, which is a different case from a missing key.
    mxi.Set("nil", Value());
    d->mxi = Value(mxi);
    d->si = Value(List(types::ListOfInt(), {Value::Int(3), Value::Int(4), Value::Int(5)}));
    d->siempty = Value(List(types::ListOfInt()));
    d->psi = Value::PointerTo(
        Value(List(types::ListOfInt(), {Value::Int(21), Value::Int(22), Value::Int(23)})));
    // A null pointer that still has a type, unlike the empty Value().
    d->nil = Value::Nil(types::PointerTo(types::Int()));
    // Holds two elements, 7 and 8, despite its name; the field exposing it is declared as Any.
    d->empty3 = Value(List(types::ListOfInt(), {Value::Int(7), Value::Int(8)}));
    d->ps = Value::PointerTo(Value::String("a string"));
    d->f = MakeFunc("F", []() { return 7; });
    d->errf = MakeFunc("ErrF", []() -> Result<int> { return {0, Error("errf failed")}; });
    auto named = MakeRef<Named>();
    named->name = "w";
    d->w = RecordPtr(named);
    d->nilw = Value::Nil(types::PointerTo(Named::RecordType()));
    return d;
  }();
  return *d;
}

// Adds a field that has no C++ member behind it: the getter ignores the record. The declared type
// is passed separately because the value may not show it, as with Empty0, which is declared Any
// and returns no value.
template <class G>
RecordBuilder<T>& Typed(RecordBuilder<T>& b, const char* name, const Type* type, G get) {
  return b.FieldFn(name, type, [get](const T&) { return get(); });
}

}  // namespace

std::string T::Method3(Value v) const { return "Method3: " + FormatValue(v); }

const Type* T::RecordType() {
  static const Type* t = [] {
    RecordBuilder<T> b("tmpl.T");
    b.Embed<Base>();
    b.Field("I", &T::I).Field("X", &T::X).Field("True", &T::True);
    // The getters return the shared values, so two records from MakeT give the same map or list.
    Typed(b, "U", types::PointerTo(U::RecordType()), [] { return D().u; });
    Typed(b, "MSI", types::MapOf(types::String(), types::Int()), [] { return D().msi; });
    Typed(b, "MSIone", types::MapOf(types::String(), types::Int()), [] { return D().msione; });
    Typed(b, "MSIEmpty", types::MapOf(types::String(), types::Int()), [] { return D().msiempty; });
    Typed(b, "MXI", types::MapStringAny(), [] { return D().mxi; });
    Typed(b, "SI", types::ListOfInt(), [] { return D().si; });
    Typed(b, "SIEmpty", types::ListOfInt(), [] { return D().siempty; });
    Typed(b, "PSI", types::PointerTo(types::ListOfInt()), [] { return D().psi; });
    Typed(b, "NIL", types::PointerTo(types::Int()), [] { return D().nil; });
    Typed(b, "Empty0", types::Any(), [] { return Value(); });
    Typed(b, "Empty3", types::Any(), [] { return D().empty3; });
    Typed(b, "U16", types::Uint16(), [] { return Value::OfUint(types::Uint16(), 16); });
    Typed(b, "Uthree", types::Uint(), [] { return Value::OfUint(types::Uint(), 3); });
    Typed(b, "Three", types::Int(), [] { return Value::Int(3); });
    Typed(b, "NegOne", types::Int(), [] { return Value::Int(-1); });
    Typed(b, "PS", types::PointerTo(types::String()), [] { return D().ps; });
    // The type is taken from the function value itself, so the declaration and the value cannot
    // disagree.
    Typed(b, "F", D().f.type(), [] { return D().f; });
    Typed(b, "ErrF", D().errf.type(), [] { return D().errf; });
    Typed(b, "W", types::PointerTo(Named::RecordType()), [] { return D().w; });
    Typed(b, "NilW", types::PointerTo(Named::RecordType()), [] { return D().nilw; });
    Typed(b, "private", types::Int(), [] { return Value::Int(0); });
    b.Method("Method0", &T::Method0).Method("Method1", &T::Method1);
    // Method2 is declared by hand. The callback reads its arguments by position, so the order and
    // types listed here must match AsUint and AsString below: 16 and "x" give "Method2: 16 x".
    Signature sig2;
    sig2.params = {types::Uint16(), types::String()};
    sig2.result = types::String();
    b.RawMethod("Method2", sig2, [](const Value&, std::span<const Value> args) -> Result<Value> {
      return {
          Value::String("Method2: " + std::to_string(args[0].AsUint()) + " " + args[1].AsString()),
          Error()};
    });
    b.Method("Method3", &T::Method3).Method("MyError", &T::MyError);
    return b.Build();
  }();
  return t;
}

Value MakeT() { return RecordPtr(MakeRef<T>()); }

// Builds a new map on each call, so a test may change its copy freely.
FuncMap TestFuncs() {
  FuncMap m;
  m["add"] = MakeFunc("add", [](int a, int b) { return a + b; });
  m["upper"] = MakeFunc("upper", [](std::string s) {
    // toupper is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  });
  m["zeroArgs"] = MakeFunc("zeroArgs", []() { return std::string("zeroArgs"); });
  m["oneArg"] = MakeFunc("oneArg", [](std::string s) { return "oneArg=" + s; });
  // Reports failure through the Result, whereas "throws" below raises a C++ exception.
  m["erroring"] = MakeFunc("erroring", []() -> Result<std::string> {
    return {"", Error("erroring failed")};
  });
  m["count"] = MakeFunc("count", [](int n) {
    List l(types::ListOfString());
    // Gives a, b, c for 3 and an empty list for zero or less; above 26 the characters run past z.
    for (int i = 0; i < n; ++i) l.push_back(Value::String(std::string(1, char('a' + i))));
    return l;
  });
  m["stringer"] = MakeFunc("stringer", []() {
    auto n = MakeRef<Named>();
    n->name = "s";
    return RecordVal(n);
  });
  m["throws"] = MakeFunc("throws", []() -> std::string { throw std::runtime_error("boom"); });
  return m;
}

}  // namespace vorn::tmpl::testing
