// The template function table, in its order of registration.
#include "tpl/funcs.h"

#include <cstdlib>

#include "helpers/arithmetic.h"
#include "helpers/digest.h"
#include "helpers/url.h"
#include "platform/inflect/inflect.h"
#include "platform/unicode/unicode.h"
#include "tolv/tolv.h"
#include "tpl/internal.h"
#include "tpl/remote.h"
#include "tpl/tpl.h"

namespace vorn::tpl {

namespace {

using internal::Func;
using Args = std::span<const Value>;

// Short names for the types keep the signatures in the table below on one line.
const Type* S() { return types::String(); }
const Type* A() { return types::Any(); }
const Type* Strings() { return types::ListOfString(); }
const Type* Anys() { return types::ListOfAny(); }

Value Text(std::string s) { return Value::String(std::move(s)); }
// The HTML type tells markup apart from plain text, which the templates escape on output.
Value Html(std::string s) { return Value::OfString(types::HTML(), std::move(s)); }

// The wrapped functions return typed results, the table needs a Value; value and error are passed
// on together, so on failure the value must be ignored.
Result<Value> TextResult(Result<std::string> r) {
  return {Value::String(std::move(r.first)), std::move(r.second)};
}
Result<Value> BoolResult(Result<bool> r) { return {Value::Bool(r.first), std::move(r.second)}; }
Result<Value> Plain(Value v) { return {std::move(v), Error()}; }

// One entry of the table: the name and its function value.
struct Entry {
  // Same as the name stored in fn; MakeEntries reads it from there.
  std::string name;
  Value fn;
};

// The pointer f is captured by value, since the closure outlives this call. In the calls of Func
// the first flag marks a last parameter that may repeat, and the second a function that can return
// an error.
Value TextToText(std::string name, std::string (*f)(std::string_view)) {
  return Func(name, {S()}, false, S(), false,
              [f](Args a) { return Plain(Text(f(a[0].AsString()))); });
}

// The comparisons accept any two values and have no error to return, hence the false second flag.
Value Compare(std::string name, bool (*f)(const Value&, const Value&)) {
  return Func(name, {A(), A()}, false, types::Bool(), false,
              [f](Args a) { return Plain(Value::Bool(f(a[0], a[1]))); });
}

// The text is retyped as t without changing a character; the new type is the whole effect.
Value Trusted(std::string name, const Type* t) {
  return Func(name, {S()}, false, t, false,
              [t](Args a) { return Plain(Value::OfString(t, a[0].AsString())); });
}

// The character op selects the operation inside DoArithmetic, so the four operators share this one
// wrapper.
Value Arithmetic(std::string name, char op) {
  return Func(name, {A(), A()}, false, A(), true,
              [op](Args a) { return helpers::DoArithmetic(a[0], a[1], op); });
}

// For functions that take any value and can fail, mostly because it has no text form.
Value AnyToText(std::string name, Result<std::string> (*f)(const Value&)) {
  return Func(name, {A()}, false, S(), true, [f](Args a) { return TextResult(f(a[0])); });
}

// The digest is taken from the value's text form; if the conversion fails, its error is returned
// and nothing is hashed.
Result<std::string> MD5(const Value& v) {
  auto [s, err] = tolv::ToStringE(v);
  if (err) return {"", err};
  return {helpers::Md5String(s), Error()};
}

Result<std::string> SHA1(const Value& v) {
  auto [s, err] = tolv::ToStringE(v);
  if (err) return {"", err};
  return {helpers::Sha1String(s), Error()};
}

// Converts to text first, as MD5 does, so a failed conversion never reaches the inflection rules.
Result<std::string> Pluralize(const Value& v) {
  auto [s, err] = tolv::ToStringE(v);
  if (err) return {"", err};
  return {inflect::Pluralize(s), Error()};
}

Result<std::string> Singularize(const Value& v) {
  auto [s, err] = tolv::ToStringE(v);
  if (err) return {"", err};
  return {inflect::Singularize(s), Error()};
}

// The order of the add calls is the order FuncNames reports. Arguments are read by index without a
// check here, so the indices in a lambda must fit the signature beside it.
std::vector<Entry> MakeEntries() {
  std::vector<Entry> e;
  // A braced list is evaluated from left to right, so the name is copied out of fn before fn is
  // moved away; swapping the two fields of Entry would break this.
  auto add = [&e](Value fn) { e.push_back(Entry{AsFunc(fn)->name(), std::move(fn)}); };

  // Lambdas without captures convert to the plain function pointer that TextToText takes; one with
  // a capture would not compile.
  add(TextToText("urlize", [](std::string_view s) { return helpers::URLize(s); }));
  add(TextToText("sanitizeURL", [](std::string_view s) { return helpers::SanitizeURL(s); }));
  // Names are matched with their case, so a second spelling needs its own entry; isSet and isset
  // are another such pair.
  add(TextToText("sanitizeurl", [](std::string_view s) { return helpers::SanitizeURL(s); }));
  add(Compare("eq", Eq));
  add(Compare("ne", Ne));
  add(Compare("gt", Gt));
  add(Compare("ge", Ge));
  add(Compare("lt", Lt));
  add(Compare("le", Le));
  // The whole argument list goes to Dictionary, which pairs it up: three arguments are an error.
  add(Func("dict", {Anys()}, true, types::MapStringAny(), true,
           [](Args a) { return Dictionary(a); }));
  add(Func("in", {A(), A()}, false, types::Bool(), true,
           [](Args a) { return BoolResult(In(a[0], a[1])); }));
  // subspan(1) is the repeating tail and may be empty; slicestr "hello" 1 3 passes "hello" and a
  // tail of two values.
  add(Func("slicestr", {A(), Anys()}, true, S(), true,
           [](Args a) { return TextResult(Slicestr(a[0], a.subspan(1))); }));
  add(Func("substr", {A(), Anys()}, true, S(), true,
           [](Args a) { return TextResult(Substr(a[0], a.subspan(1))); }));
  add(Func("split", {A(), S()}, false, Strings(), true,
           [](Args a) { return Split(a[0], a[1].AsString()); }));
  add(Func("intersect", {A(), A()}, false, A(), true,
           [](Args a) { return Intersect(a[0], a[1]); }));
  add(Func("isSet", {A(), A()}, false, types::Bool(), true,
           [](Args a) { return BoolResult(IsSet(a[0], a[1])); }));
  add(Func("isset", {A(), A()}, false, types::Bool(), true,
           [](Args a) { return BoolResult(IsSet(a[0], a[1])); }));
  add(Func("echoParam", {A(), A()}, false, A(), true,
           [](Args a) { return ReturnWhenSet(a[0], a[1]); }));
  add(Trusted("safeHTML", types::HTML()));
  add(Trusted("safeCSS", types::CSS()));
  add(Trusted("safeJS", types::JS()));
  add(Trusted("safeURL", types::URL()));
  add(Func("absURL", {S()}, false, types::HTML(), false,
           [](Args a) { return Plain(Html(helpers::AbsURL(a[0].AsString()))); }));
  add(Func("relURL", {S()}, false, types::HTML(), false,
           [](Args a) { return Plain(Html(helpers::RelURL(a[0].AsString()))); }));
  add(Func("markdownify", {S()}, false, types::HTML(), false,
           [](Args a) { return Plain(Markdownify(a[0].AsString())); }));
  add(Func("first", {A(), A()}, false, A(), true, [](Args a) { return First(a[0], a[1]); }));
  add(Func("last", {A(), A()}, false, A(), true, [](Args a) { return Last(a[0], a[1]); }));
  add(Func("after", {A(), A()}, false, A(), true, [](Args a) { return After(a[0], a[1]); }));
  // Two fixed arguments come first, so a call with four passes a tail of two.
  add(Func("where", {A(), A(), Anys()}, true, A(), true,
           [](Args a) { return Where(a[0], a[1], a.subspan(2)); }));
  add(Func("delimit", {A(), A(), Anys()}, true, types::HTML(), true,
           [](Args a) { return Delimit(a[0], a[1], a.subspan(2)); }));
  add(Func("sort", {A(), Anys()}, true, A(), true,
           [](Args a) { return Sort(a[0], a.subspan(1)); }));
  add(Func("highlight", {A(), S(), S()}, false, types::HTML(), false,
           [](Args a) { return Plain(Highlight(a[0], a[1].AsString(), a[2].AsString())); }));
  add(Arithmetic("add", '+'));
  add(Arithmetic("sub", '-'));
  add(Arithmetic("div", '/'));
  // Not made by Arithmetic, because Mod accepts integers alone and its result type is fixed.
  add(Func("mod", {A(), A()}, false, types::Int64(), true, [](Args a) {
    auto [r, err] = Mod(a[0], a[1]);
    return Result<Value>{Value::Int64(r), err};
  }));
  add(Arithmetic("mul", '*'));
  // True when the remainder is 0: 6 and 3 give true, 7 and 3 give false.
  add(Func("modBool", {A(), A()}, false, types::Bool(), true,
           [](Args a) { return BoolResult(ModBool(a[0], a[1])); }));
  add(TextToText("lower", [](std::string_view s) { return unicode::ToLower(s); }));
  add(TextToText("upper", [](std::string_view s) { return unicode::ToUpper(s); }));
  add(TextToText("title", [](std::string_view s) { return Title(s); }));
  add(Func("partial", {S(), Anys()}, true, types::HTML(), false,
           [](Args a) { return Plain(Partial(a[0].AsString(), a.subspan(1))); }));
  add(Func("ref", {A(), S()}, false, types::HTML(), false,
           [](Args a) { return Plain(Ref(a[0], a[1].AsString())); }));
  add(Func("relref", {A(), S()}, false, types::HTML(), false,
           [](Args a) { return Plain(RelRef(a[0], a[1].AsString())); }));
  add(Func("apply", {A(), S(), Anys()}, true, A(), true,
           [](Args a) { return Apply(a[0], a[1].AsString(), a.subspan(2)); }));
  add(AnyToText("chomp", Chomp));
  add(Func("replace", {A(), A(), A()}, false, S(), true,
           [](Args a) { return TextResult(Replace(a[0], a[1], a[2])); }));
  add(Func("trim", {A(), S()}, false, S(), true,
           [](Args a) { return TextResult(Trim(a[0], a[1].AsString())); }));
  // The layout comes first, so that a date can be piped in as the last argument.
  add(Func("dateFormat", {S(), A()}, false, S(), true,
           [](Args a) { return TextResult(DateFormat(a[0].AsString(), a[1])); }));
  // The second flag is false here and for getCSV and readDir: the template gets a value and no
  // error.
  add(Func("getJSON", {Strings()}, true, A(), false, [](Args a) { return Plain(GetJSON(a)); }));
  add(Func("getCSV", {S(), Strings()}, true, types::ListOf(Strings()), false,
           [](Args a) { return Plain(GetCSV(a[0].AsString(), a.subspan(1))); }));
  add(Func("readDir", {S()}, false, A(), false,
           [](Args a) { return Plain(ReadDir(a[0].AsString())); }));
  // The return type is spelled out because a lambda cannot deduce one from the braced lists it
  // returns.
  add(Func("seq", {Anys()}, true, types::ListOfInt(), true, [](Args a) -> Result<Value> {
    auto [nums, err] = helpers::Seq(a);
    if (err) return {Value(), err};
    List out(types::ListOfInt());
    out.reserve(nums.size());
    for (int64_t n : nums) out.push_back(Value::Int(n));
    return {Value(out), Error()};
  }));
  add(Func("getenv", {S()}, false, S(), false, [](Args a) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* v = std::getenv(a[0].AsString().c_str());
    return Plain(Text(v ? v : ""));
  }));
  add(AnyToText("base64Decode", Base64Decode));
  add(AnyToText("base64Encode", Base64Encode));
  add(AnyToText("pluralize", Pluralize));
  add(AnyToText("singularize", Singularize));
  add(AnyToText("md5", MD5));
  add(AnyToText("sha1", SHA1));
  return e;
}

// Built on first use and shared by FuncMap and FuncNames, so both describe the same functions. It
// is never deleted, so it stays usable while other static objects are destroyed.
const std::vector<Entry>& Entries() {
  static const std::vector<Entry>* entries = new std::vector<Entry>(MakeEntries());
  return *entries;
}

}  // namespace

const tmpl::FuncMap& FuncMap() {
  static const tmpl::FuncMap* table = [] {
    auto* m = new tmpl::FuncMap;
    // Assignment by name means that a repeated name would keep its last function, while FuncNames
    // would list it twice.
    for (const Entry& e : Entries()) (*m)[e.name] = e.fn;
    return m;
  }();
  return *table;
}

// The names in order of registration, which the lookup table is not asked to preserve.
const std::vector<std::string>& FuncNames() {
  static const std::vector<std::string>* names = [] {
    auto* n = new std::vector<std::string>;
    for (const Entry& e : Entries()) n->push_back(e.name);
    return n;
  }();
  return *names;
}

}  // namespace vorn::tpl
