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
  const Type* t = v.type();
  const Method* m = error_method ? t->error_method() : t->string_method();
  Value self = v;
  if (!m && t->kind() == Kind::kPointer && t->elem()) {
    const Type* e = t->elem();
    m = error_method ? e->error_method() : e->string_method();
    if (m && e->kind() != Kind::kRecord) self = v.Elem();
  }
  if (!m) return std::nullopt;
  if (v.kind() == Kind::kPointer && v.IsNil()) return std::string("<nil>");
  auto [out, err] = m->call(self, {});
  if (err) return err.message();
  return out.AsString();
}

bool IsSignedInt(const Type* t) {
  return t == types::Int() || t == types::Int64() || t == types::Int32() || t == types::Int16() ||
         t == types::Int8();
}

// Float to int64 toward zero, defined for every input: NaN gives 0, values
// beyond the int64 range give its nearest limit.
int64_t TruncateToInt64(double f) {
  if (std::isnan(f)) return 0;
  if (f >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (f < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(f);
}

// An optional sign, then "0x"/"0X" and hex digits, or "0" and octal digits,
// or decimal digits; nothing else.
bool IsIntegerText(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  auto all = [&](size_t from, auto pred) {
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
    return all(i, [](char c) { return c >= '0' && c <= '7'; });
  }
  return all(i, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Value indirect(const Value& v) {
  Value cur = v;
  while (cur.kind() == Kind::kPointer && !cur.IsNil()) cur = cur.Elem();
  return cur;
}

Value indirectToStringerOrError(const Value& v) {
  Value cur = v;
  while (cur.kind() == Kind::kPointer && !cur.IsNil() && !HasTextForm(cur.type())) {
    cur = cur.Elem();
  }
  return cur;
}

Result<bool> ToBoolE(const Value& arg) {
  Value v = indirect(arg);
  Called("ToBoolE called on type:", v);
  const Type* t = v.type();
  if (!t) return {false, Error()};
  if (t == types::Bool()) return {v.AsBool(), Error()};
  if (t == types::Int()) return {v.AsInt() != 0, Error()};
  if (t == types::String()) {
    auto [b, err] = ParseBool(v.AsString());
    if (err) return {false, err};
    return {b, Error()};
  }
  return {false, CastError("Unable to Cast %#v to bool", v)};
}

Result<int64_t> ToIntE(const Value& arg) {
  Value v = indirect(arg);
  Called("ToIntE called on type:", v);
  const Type* t = v.type();
  if (!t) return {0, Error()};
  if (IsSignedInt(t)) return {v.AsInt(), Error()};
  if (t == types::Float64()) return {TruncateToInt64(v.AsFloat()), Error()};
  if (t == types::Bool()) return {v.AsBool() ? 1 : 0, Error()};
  if (t == types::String()) {
    const std::string& s = v.AsString();
    if (IsIntegerText(s)) {
      auto [n, err] = ParseInt(s, 0, 64);
      if (!err) return {n, Error()};
    }
  }
  return {0, CastError("Unable to Cast %#v to int", v)};
}

Result<double> ToFloat64E(const Value& arg) {
  Value v = indirect(arg);
  Called("ToFloat64E called on type:", v);
  const Type* t = v.type();
  if (t == types::Float64() || t == types::Float32()) return {v.AsFloat(), Error()};
  if (t && IsSignedInt(t)) return {static_cast<double>(v.AsInt()), Error()};
  if (t == types::String()) {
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
  Value v = indirectToStringerOrError(arg);
  Called("ToStringE called on type:", v);
  const Type* t = v.type();
  if (!t) return {"", Error()};
  if (t == types::String()) return {v.AsString(), Error()};
  if (t == types::Int()) return {FormatInt(v.AsInt(), 10), Error()};
  if (t == types::Float64()) return {FormatFloat(v.AsFloat(), 'f', -1, 64), Error()};
  if (t == types::Bytes()) {
    std::string s;
    List bytes = v.AsList();
    s.reserve(bytes.size());
    for (const Value& b : bytes) s.push_back(static_cast<char>(b.AsUint()));
    return {std::move(s), Error()};
  }
  if (t == types::HTML() || t == types::URL()) return {v.AsString(), Error()};
  if (auto text = CallTextMethod(v, false)) return {std::move(*text), Error()};
  if (auto text = CallTextMethod(v, true)) return {std::move(*text), Error()};
  return {"", CastError("Unable to Cast %#v to string", v)};
}

Result<Time> ToTimeE(const Value& arg) {
  Value v = indirect(arg);
  Called("ToTimeE called on type:", v);
  const Type* t = v.type();
  if (t == types::Time()) return {v.AsTime(), Error()};
  if (t == types::String()) {
    auto [time, err] = StringToDate(v.AsString());
    if (err) return {Time(), Error("Could not parse Date/Time format: " + err.message() + "\n")};
    return {time, Error()};
  }
  return {Time(), CastError("Unable to Cast %#v to Time\n", v)};
}

Result<Duration> ToDurationE(const Value& arg) {
  Value v = indirect(arg);
  Called("ToDurationE called on type:", v);
  const Type* t = v.type();
  if (t == types::Duration()) return {v.AsDuration(), Error()};
  if (t == types::String()) {
    auto [d, err] = ParseDuration(v.AsString());
    if (err) return {Duration(), err};
    return {d, Error()};
  }
  return {Duration(), CastError("Unable to Cast %#v to Duration\n", v)};
}

bool ToBool(const Value& v) { return ToBoolE(v).first; }
int64_t ToInt(const Value& v) { return ToIntE(v).first; }
double ToFloat64(const Value& v) { return ToFloat64E(v).first; }
std::string ToString(const Value& v) { return std::move(ToStringE(v).first); }
Time ToTime(const Value& v) { return ToTimeE(v).first; }
Duration ToDuration(const Value& v) { return ToDurationE(v).first; }

}  // namespace vorn::tolv
