// Conversions to truth values, numbers, texts, times and durations, and the
// reference following they share.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/format/format.h"
#include "platform/format/strconv.h"
#include "tolv/internal.h"
#include "tolv/tolv.h"

namespace vorn::tolv {

namespace internal {

void LogCall(const char* label, const Value& v) { notewarden::DEBUG.Println(label, TypeName(v)); }

Error CastError(const char* format, const Value& v) { return Error(Sprintf(format, v)); }

}  // namespace internal

namespace {

using internal::Called;
using internal::CastError;

// The types matched here, looked up once (each types:: call has its own
// guard; the conversions are on hot paths).
struct Known {
  const Type* Bool = types::Bool();
  const Type* Int = types::Int();
  const Type* Int64 = types::Int64();
  const Type* Int32 = types::Int32();
  const Type* Int16 = types::Int16();
  const Type* Int8 = types::Int8();
  const Type* Float64 = types::Float64();
  const Type* Float32 = types::Float32();
  const Type* String = types::String();
  const Type* Bytes = types::Bytes();
  const Type* HTML = types::HTML();
  const Type* URL = types::URL();
  const Type* Time = types::Time();
  const Type* Duration = types::Duration();
};

// Built on the first call; a local static is initialised once even when threads race for it. The
// conversions compare these pointers with a value's type, which is what makes matching exact.
const Known& K() {
  static const Known k;
  return k;
}

// arg itself, or what indirect reaches when arg is a reference (kept in
// store); saves a copy in the common case.
const Value& Follow(const Value& arg, Value& store) {
  // The result refers to arg or to store, so both must outlive it; callers therefore declare store
  // as a local ahead of the call. A nil reference also takes the second path and comes back still
  // a reference.
  if (arg.kind() != Kind::kPointer) return arg;
  store = indirect(arg);
  return store;
}

// Looks through one level of reference only: *Time has a text form because Time does, but **Time
// has none, so indirectToStringerOrError takes one step from there and stops at *Time.
bool HasTextForm(const Type* t) {
  if (t->string_method() || t->error_method()) return true;
  if (t->kind() == Kind::kPointer && t->elem()) {
    return t->elem()->string_method() || t->elem()->error_method();
  }
  return false;
}

// The text a String method (error_method false) or an Error method gives,
// also through a reference to a type that has one.
std::optional<std::string> CallTextMethod(const Value& v, bool error_method) {
  // The type is dereferenced at once, so v must not be absent; ToStringE returns before this for
  // an absent value.
  const Type* t = v.type();
  const Method* m = error_method ? t->error_method() : t->string_method();
  Value self = v;
  if (!m && t->kind() == Kind::kPointer && t->elem()) {
    const Type* e = t->elem();
    m = error_method ? e->error_method() : e->string_method();
    // When the method belongs to the element type, a non-record element is passed as the receiver
    // itself, while for a record the reference is passed on.
    if (m && e->kind() != Kind::kRecord) self = v.Elem();
  }
  // Tested ahead of the nil check, so a nil *int, which has no method to call, ends in ToStringE's
  // cast error and not in the text "<nil>".
  if (!m) return std::nullopt;
  if (v.kind() == Kind::kPointer && v.IsNil()) return std::string("<nil>");
  auto [out, err] = m->call(self, {});
  // A failed call still yields a text, the error's message, and ToStringE then returns it without
  // an error.
  if (err) return err.message();
  return out.AsString();
}

bool IsSignedInt(const Type* t) {
  const Known& k = K();
  return t == k.Int || t == k.Int64 || t == k.Int32 || t == k.Int16 || t == k.Int8;
}

// Float to int64 toward zero, defined for every input: NaN gives 0, values
// beyond the int64 range give its nearest limit.
int64_t TruncateToInt64(double f) {
  // NaN must be caught first: it compares false with both limits and would reach the cast, which
  // is undefined for it.
  if (std::isnan(f)) return 0;
  // The two tests differ on purpose. 2^63 is a double but one more than the largest int64, so it
  // must saturate (>=); -2^63 is exactly the smallest int64, so it may go on to the cast (<).
  if (f >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (f < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(f);
}

// An optional sign, then "0x"/"0X" and hex digits, or "0" and octal digits,
// or decimal digits; nothing else.
bool IsIntegerText(std::string_view s) {
  // Checks the form only, not the size: "9223372036854775808" passes here and it is ParseInt that
  // refuses it.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  auto all = [&](size_t from, auto pred) {
    // An empty run of digits is refused, which is what rejects "0x".
    if (from == s.size()) return false;
    for (size_t j = from; j < s.size(); ++j) {
      if (!pred(s[j])) return false;
    }
    return true;
  };
  if (s[i] == '0') {
    if (i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      return all(i + 2, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      });
    }
    // Starts at the leading zero itself, so a plain "0" passes as octal. "010" passes too, while
    // "08" and "0b1" fail on their second character.
    return all(i, [](char c) { return c >= '0' && c <= '7'; });
  }
  return all(i, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Value indirect(const Value& v) {
  // Walks on a copy, so the caller's value is left as it is. A nil reference ends the walk, since
  // there is nothing behind it, and keeps its type: **int with a nil inside gives a nil *int.
  Value cur = v;
  while (cur.kind() == Kind::kPointer && !cur.IsNil()) cur = cur.Elem();
  return cur;
}

Value indirectToStringerOrError(const Value& v) {
  Value cur = v;
  // The text form is tested before each step, so a *Time is returned whole while a **string is
  // followed down to its string.
  while (cur.kind() == Kind::kPointer && !cur.IsNil() && !HasTextForm(cur.type())) {
    cur = cur.Elem();
  }
  return cur;
}

Result<bool> ToBoolE(const Value& arg) {
  Value store;
  const Value& v = Follow(arg, store);
  // Logged after following, so the line names the type that is matched below, int for an *int
  // argument.
  Called("ToBoolE called on type:", v);
  const Type* t = v.type();
  const Known& k = K();
  // Absent counts as false without an error; ToFloat64E, ToTimeE and ToDurationE report an error
  // for it instead.
  if (!t) return {false, Error()};
  if (t == k.Bool) return {v.AsBool(), Error()};
  if (t == k.Int) return {v.AsInt() != 0, Error()};
  if (t == k.String) {
    auto [b, err] = ParseBool(v.AsString());
    // The parser's own error is passed on, so a bad text does not get the "Unable to Cast" message
    // that a wrong type gets.
    if (err) return {false, err};
    return {b, Error()};
  }
  return {false, CastError("Unable to Cast %#v to bool", v)};
}

Result<int64_t> ToIntE(const Value& arg) {
  Value store;
  const Value& v = Follow(arg, store);
  Called("ToIntE called on type:", v);
  const Type* t = v.type();
  const Known& k = K();
  if (!t) return {0, Error()};
  if (IsSignedInt(t)) return {v.AsInt(), Error()};
  if (t == k.Float64) return {TruncateToInt64(v.AsFloat()), Error()};
  if (t == k.Bool) return {v.AsBool() ? 1 : 0, Error()};
  if (t == k.String) {
    const std::string& s = v.AsString();
    if (IsIntegerText(s)) {
      // Base 0 lets the prefix choose the base: "0x1F" gives 31 and "010" gives 8. On an overflow
      // the code falls through to the cast error, so badly formed and oversized texts are reported
      // alike.
      auto [n, err] = ParseInt(s, 0, 64);
      if (!err) return {n, Error()};
    }
  }
  return {0, CastError("Unable to Cast %#v to int", v)};
}

Result<double> ToFloat64E(const Value& arg) {
  Value store;
  const Value& v = Follow(arg, store);
  Called("ToFloat64E called on type:", v);
  const Type* t = v.type();
  const Known& k = K();
  if (t == k.Float64 || t == k.Float32) return {v.AsFloat(), Error()};
  // IsSignedInt accepts five exact types, so a Duration or an unsigned value goes on to the cast
  // error.
  if (t && IsSignedInt(t)) return {static_cast<double>(v.AsInt()), Error()};
  if (t == k.String) {
    const std::string& s = v.AsString();
    // Decimal notation and the words for infinity and not-a-number only.
    if (s.find_first_of("xX_") == std::string::npos) {
      auto [f, err] = ParseFloat(s, 64);
      if (!err) return {f, Error()};
    }
  }
  return {0, CastError("Unable to Cast %#v to float", v)};
}

Result<std::string> ToStringE(const Value& arg) {
  Value store;
  if (arg.kind() == Kind::kPointer) store = indirectToStringerOrError(arg);
  // Both branches are lvalues of the same type, so v binds without a copy; store is filled only
  // for a reference.
  const Value& v = arg.kind() == Kind::kPointer ? store : arg;
  Called("ToStringE called on type:", v);
  const Type* t = v.type();
  const Known& k = K();
  if (!t) return {"", Error()};
  if (t == k.String) return {v.AsString(), Error()};
  if (t == k.Int) return {FormatInt(v.AsInt(), 10), Error()};
  // Precision -1 asks for the fewest digits that read back as the same double, and 'f' rules out
  // an exponent: 1e21 becomes a 1 and 21 zeros.
  if (t == k.Float64) return {FormatFloat(v.AsFloat(), 'f', -1, 64), Error()};
  if (t == k.Bytes) {
    std::string s;
    List bytes = v.AsList();
    s.reserve(bytes.size());
    // Each element becomes one char, with no check that the bytes form valid UTF-8.
    for (const Value& b : bytes) s.push_back(static_cast<char>(b.AsUint()));
    return {std::move(s), Error()};
  }
  if (t == k.HTML || t == k.URL) return {v.AsString(), Error()};
  // Comes after the exact matches, so a named type with kind int and a String method, not being
  // types::Int, gets its method's text. String is tried before Error and wins when a type has
  // both.
  if (auto text = CallTextMethod(v, false)) return {std::move(*text), Error()};
  if (auto text = CallTextMethod(v, true)) return {std::move(*text), Error()};
  return {"", CastError("Unable to Cast %#v to string", v)};
}

Result<Time> ToTimeE(const Value& arg) {
  Value store;
  const Value& v = Follow(arg, store);
  Called("ToTimeE called on type:", v);
  const Type* t = v.type();
  const Known& k = K();
  if (t == k.Time) return {v.AsTime(), Error()};
  if (t == k.String) {
    auto [time, err] = StringToDate(v.AsString());
    // Unlike ToDurationE, which hands on the parser's error untouched, this wraps the message and
    // ends it with a newline.
    if (err) return {Time(), Error("Could not parse Date/Time format: " + err.message() + "\n")};
    return {time, Error()};
  }
  return {Time(), CastError("Unable to Cast %#v to Time\n", v)};
}

Result<Duration> ToDurationE(const Value& arg) {
  Value store;
  const Value& v = Follow(arg, store);
  Called("ToDurationE called on type:", v);
  const Type* t = v.type();
  const Known& k = K();
  if (t == k.Duration) return {v.AsDuration(), Error()};
  if (t == k.String) {
    auto [d, err] = ParseDuration(v.AsString());
    if (err) return {Duration(), err};
    return {d, Error()};
  }
  return {Duration(), CastError("Unable to Cast %#v to Duration\n", v)};
}

// The plain forms drop the error and keep the first half of the pair, which on failure is the zero
// value.
bool ToBool(const Value& v) { return ToBoolE(v).first; }
int64_t ToInt(const Value& v) { return ToIntE(v).first; }
double ToFloat64(const Value& v) { return ToFloat64E(v).first; }
std::string ToString(const Value& v) { return std::move(ToStringE(v).first); }
Time ToTime(const Value& v) { return ToTimeE(v).first; }
Duration ToDuration(const Value& v) { return ToDurationE(v).first; }

}  // namespace vorn::tolv
