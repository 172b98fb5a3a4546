// Comparisons (eq, ne, gt, ge, lt, le), the map builder dict and the modulo
// functions.
#include "platform/format/strconv.h"
#include "tpl/funcs.h"
#include "tpl/internal.h"

namespace vorn::tpl {

namespace {

// Numbers of every width as one type each, for eq.
Value Normalize(const Value& v) {
  Kind k = v.kind();
  if (IsSignedKind(k)) return Value::Int64(v.AsInt());
  if (IsUnsignedKind(k) && k != Kind::kUintptr) return Value::Uint64(v.AsUint());
  if (IsFloatKind(k)) return Value::Float64(v.AsFloat());
  return v;
}

struct Number {
  double f = 0;
  bool failed_text = false;  // a text that does not read as a number
  std::string text;
};

Number ComparisonNumber(const Value& v) {
  Number n;
  Kind k = v.kind();
  if (internal::IsListKind(k) || k == Kind::kMap) {
    n.f = static_cast<double>(v.Len());
  } else if (IsSignedKind(k)) {
    n.f = static_cast<double>(v.AsInt());
  } else if (IsFloatKind(k)) {
    n.f = v.AsFloat();
  } else if (k == Kind::kString) {
    auto [f, err] = ParseFloat(v.AsString(), 64);
    n.f = f;
    if (err) {
      n.failed_text = true;
      n.text = v.AsString();
    }
  } else if (internal::IsTime(v)) {
    n.f = static_cast<double>(internal::timeUnix(v));
  }
  return n;
}

// The two comparison numbers; two texts that are no numbers become (0, 1),
// (0, 0) or (1, 0) by their byte order.
std::pair<double, double> CompareGetFloat(const Value& a, const Value& b) {
  Number l = ComparisonNumber(a);
  Number r = ComparisonNumber(b);
  if (l.failed_text && r.failed_text) {
    int c = l.text.compare(r.text);
    if (c < 0) return {0, 1};
    if (c > 0) return {1, 0};
    return {0, 0};
  }
  return {l.f, r.f};
}

}  // namespace

bool Eq(const Value& x, const Value& y) { return DeepEqual(Normalize(x), Normalize(y)); }
bool Ne(const Value& x, const Value& y) { return !Eq(x, y); }

bool Gt(const Value& a, const Value& b) {
  auto [l, r] = CompareGetFloat(a, b);
  return l > r;
}
bool Ge(const Value& a, const Value& b) {
  auto [l, r] = CompareGetFloat(a, b);
  return l >= r;
}
bool Lt(const Value& a, const Value& b) {
  auto [l, r] = CompareGetFloat(a, b);
  return l < r;
}
bool Le(const Value& a, const Value& b) {
  auto [l, r] = CompareGetFloat(a, b);
  return l <= r;
}

bool internal::LessThan(const Value& a, const Value& b) { return Lt(a, b); }

Result<Value> Dictionary(std::span<const Value> values) {
  if (values.size() % 2 != 0) return {Value(), Error("invalid dict call")};
  Map m(types::MapStringAny());
  for (size_t i = 0; i < values.size(); i += 2) {
    if (values[i].type() != types::String()) {
      return {Value(), Error("dict keys must be strings")};
    }
    m.Set(values[i].AsString(), values[i + 1]);
  }
  return {Value(m), Error()};
}

Result<int64_t> Mod(const Value& a, const Value& b) {
  if (!IsSignedKind(a.kind()) || !IsSignedKind(b.kind())) {
    return {0, Error("Modulo operator can't be used with non integer value")};
  }
  int64_t bi = b.AsInt();
  if (bi == 0) return {0, Error("The number can't be divided by zero at modulo operation")};
  if (bi == -1) return {0, Error()};  // also for the smallest integer, which would trap
  return {a.AsInt() % bi, Error()};
}

Result<bool> ModBool(const Value& a, const Value& b) {
  auto [r, err] = Mod(a, b);
  if (err) return {false, err};
  return {r == 0, Error()};
}

}  // namespace vorn::tpl
