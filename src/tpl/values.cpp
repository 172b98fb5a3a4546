// How the template functions look at dynamic values: held values, following
// references, list types, points in time, function values.
#include "platform/format/format.h"
#include "tpl/internal.h"

namespace vorn::tpl::internal {

// Describes a value together with whether its container holds elements of type any. ElementOf sets
// that held flag, TypeName reports the container's view of the type, and Indirect uses the flag to
// tell a held nothing from a plain absent value. KeyPath and Func prepare key paths and function
// values.
std::string Slot::TypeName() const {
  if (held) return types::Any()->name();
  return vorn::TypeName(value);
}

bool HoldsAny(const Type* container) { return container && container->elem() == types::Any(); }

Slot ElementOf(const List& l, size_t i) { return Slot{l[i], HoldsAny(l.type())}; }

// An absent value that is not held comes back with the nil flag false, so callers must test for
// absence themselves.
Indirected Indirect(const Slot& s) {
  if (s.held && s.value.IsAbsent()) return {Value(), true};
  Value cur = s.value;
  while (cur.kind() == Kind::kPointer) {
    if (cur.IsNil()) return {cur, true};
    // Read before cur is replaced, since the element type belongs to the reference being left.
    bool to_any = cur.type()->elem() == types::Any();
    Value next = cur.Elem();
    if (to_any && next.IsAbsent()) return {Value(), true};
    cur = std::move(next);
  }
  return {cur, false};
}

const Type* SliceTypeOf(const Type* t) {
  if (t->kind() == Kind::kArray) return types::ListOf(t->elem());
  return t;
}

bool IsTime(const Value& v) { return v.type() == types::Time(); }

int64_t timeUnix(const Value& v) { return v.AsTime().Unix(); }

// Outer dots are dropped and inner ones kept as empty names: ".a..b." gives "a", "", "b". The
// result is never an empty vector.
std::vector<std::string> KeyPath(std::string_view key) {
  size_t b = key.find_first_not_of('.');
  if (b == std::string_view::npos) return {""};
  size_t e = key.find_last_not_of('.');
  key = key.substr(b, e - b + 1);
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t dot = key.find('.', start);
    if (dot == std::string_view::npos) {
      out.emplace_back(key.substr(start));
      return out;
    }
    out.emplace_back(key.substr(start, dot - start));
    start = dot + 1;
  }
}

Value Func(std::string name, std::vector<const Type*> params, bool variadic, const Type* result,
           bool returns_error, NativeFn fn) {
  Signature sig;
  sig.params = std::move(params);
  sig.variadic = variadic;
  sig.result = result;
  sig.returns_error = returns_error;
  sig.num_results = returns_error ? 2 : 1;
  return MakeFuncValue(std::move(name), std::move(sig), std::move(fn));
}

}  // namespace vorn::tpl::internal
