// The % format verbs over dynamic values: printf, print and println
// semantics, width and precision, the wrong-verb and missing-operand forms,
// type names (%T), the default, %+v and %#v forms of every kind, and text
// forms (String and Error methods) used where the verbs allow them.
//
// Formatting never fails: a wrong verb, a missing or extra operand, a bad
// width or index, or a text-form method that fails is written into the
// output in its %!VERB(...) form. Map entries print in key order. A list,
// map or record met again inside itself prints as %!VERB(CYCLE), nesting
// deeper than 200 levels as %!VERB(TOO DEEP). The
// Append forms write into the caller's string without other allocation
// (text-form methods make their own texts). Safe from any thread, as long
// as no one changes the printed lists and maps meanwhile.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn {

// Formats args by format: "%d items in %s", "%5.2f", "%[2]d", "%T", "%q"...
std::string Sprintf(std::string_view format, std::span<const Value> args);
void AppendSprintf(std::string& out, std::string_view format, std::span<const Value> args);

// Operands in their %v form; a blank between two operands when neither is a
// text.
std::string Sprint(std::span<const Value> args);
void AppendSprint(std::string& out, std::span<const Value> args);

// Operands in their %v form, separated by single blanks, and a line feed.
std::string Sprintln(std::span<const Value> args);

// The %T name of a value ("<nil>" for an absent one).
std::string TypeName(const Value& v);

// One value in its %v form (what print writes for it).
std::string FormatValue(const Value& v);
void AppendValue(std::string& out, const Value& v);

// C++ operands for the variadic forms below.
inline Value FmtArg(const Value& v) { return v; }
inline Value FmtArg(const char* s) { return Value::String(s); }
inline Value FmtArg(std::string_view s) { return Value::String(std::string(s)); }
inline Value FmtArg(const std::string& s) { return Value::String(s); }
inline Value FmtArg(bool b) { return Value::Bool(b); }
inline Value FmtArg(int i) { return Value::Int(i); }
inline Value FmtArg(long i) { return Value::Int64(i); }
inline Value FmtArg(long long i) { return Value::Int64(i); }
inline Value FmtArg(unsigned u) { return Value::OfUint(types::Uint(), u); }
inline Value FmtArg(unsigned long u) { return Value::Uint64(u); }
inline Value FmtArg(unsigned long long u) { return Value::Uint64(u); }
inline Value FmtArg(double f) { return Value::Float64(f); }
inline Value FmtArg(const Error& e) { return e ? Value::Error(e) : Value(); }
inline Value FmtArg(const Time& t) { return Value::Time(t); }
inline Value FmtArg(Duration d) { return Value::Duration(d); }
// Any other pointer would silently become a bool; pass a span of Values to
// the span forms instead.
template <class T>
Value FmtArg(const T*) = delete;

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  const Value vals[] = {FmtArg(args)..., Value()};
  return Sprintf(format, std::span<const Value>(vals, sizeof...(A)));
}
template <class... A>
void AppendSprintf(std::string& out, std::string_view format, const A&... args) {
  const Value vals[] = {FmtArg(args)..., Value()};
  AppendSprintf(out, format, std::span<const Value>(vals, sizeof...(A)));
}
template <class... A>
std::string Sprint(const A&... args) {
  const Value vals[] = {FmtArg(args)..., Value()};
  return Sprint(std::span<const Value>(vals, sizeof...(A)));
}
template <class... A>
std::string Sprintln(const A&... args) {
  const Value vals[] = {FmtArg(args)..., Value()};
  return Sprintln(std::span<const Value>(vals, sizeof...(A)));
}

}  // namespace vorn
