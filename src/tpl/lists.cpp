// List and map functions: intersect, in, first, last, after, isset and
// echoParam.
#include "platform/format/format.h"
#include "tolv/tolv.h"
#include "tpl/funcs.h"
#include "tpl/internal.h"

namespace vorn::tpl {

using internal::ElementOf;
using internal::Indirect;
using internal::IsListKind;
using internal::Slot;

namespace {

// The match of intersect and in: whole numbers by value across widths,
// floats by value, texts of one type by content. Held values never match.
bool SameScalar(const Value& x, const Value& y) {
  // The kind of x picks the rule and y must belong to the same family, so a whole 3 does not match
  // a float 3.0. Kinds without a rule, such as unsigned numbers and lists, end as no match.
  Kind xk = x.kind(), yk = y.kind();
  if (IsSignedKind(xk)) return IsSignedKind(yk) && x.AsInt() == y.AsInt();
  if (IsFloatKind(xk)) return IsFloatKind(yk) && x.AsFloat() == y.AsFloat();
  if (xk == Kind::kString) return x.type() == y.type() && x.AsString() == y.AsString();
  return false;
}

Error CantIterate(const Value& v) { return Error("can't iterate over " + TypeName(v)); }

// The checks that first, last and after share; the sequence reached and
// the count.
struct Cut {
  Value seq;
  // At least 1 after a successful PrepareCut, but possibly larger than len; each caller handles
  // that case itself.
  int64_t count = 0;
  size_t len = 0;
};
Result<Cut> PrepareCut(const Value& limit, const Value& seq) {
  if (limit.IsAbsent() || seq.IsAbsent()) {
    return {{}, Error("both limit and seq must be provided")};
  }
  auto [count, err] = tolv::ToIntE(limit);
  if (err) return {{}, err};
  // Zero is refused along with negative numbers, which lets the callers cast the count to an
  // unsigned type without wrapping.
  if (count < 1) return {{}, Error("can't return negative/empty count of items from sequence")};
  auto [v, is_nil] = Indirect(seq);
  if (is_nil) return {{}, Error("can't iterate over a nil value")};
  // The error names the type of seq as it was passed in, not of the value reached through it.
  if (!IsListKind(v.kind()) && v.kind() != Kind::kString) return {{}, CantIterate(seq)};
  return {Cut{v, count, v.Len()}, Error()};
}

// Elements [from, to) of a list or text, keeping its type.
Value Slice(const Value& seq, size_t from, size_t to) {
  // Callers keep from <= to <= length, so neither substr nor the iterators below run past the end.
  if (seq.kind() == Kind::kString) {
    return Value::OfString(seq.type(), seq.AsString().substr(from, to - from));
  }
  List l = seq.AsList();
  std::vector<Value> elems(l.begin() + static_cast<ptrdiff_t>(from),
                           l.begin() + static_cast<ptrdiff_t>(to));
  return Value(List(internal::SliceTypeOf(seq.type()), std::move(elems)));
}

}  // namespace

Result<Value> Intersect(const Value& l1, const Value& l2) {
  // An absent list counts as empty and gives an empty result, while a present value that is no
  // list is an error.
  if (l1.IsAbsent() || l2.IsAbsent()) return {Value(List(types::ListOfAny())), Error()};
  if (!IsListKind(l1.kind())) return {Value(), CantIterate(l1)};
  if (!IsListKind(l2.kind())) return {Value(), CantIterate(l2)};
  List a = l1.AsList(), b = l2.AsList();
  List r(internal::SliceTypeOf(l1.type()));
  // Held elements cannot match, so the result is known to be empty; it still carries the list type
  // derived from l1.
  if (internal::HoldsAny(l1.type()) || internal::HoldsAny(l2.type())) return {Value(r), Error()};
  for (const Value& x : a) {
    for (const Value& y : b) {
      if (!SameScalar(x, y)) continue;
      bool have = false;
      // Looking through r first keeps duplicates out: [1 1 2] with [1 1] gives [1]. The result
      // follows the order of the first list.
      for (const Value& z : r) have = have || SameScalar(z, x);
      // The element of the first list goes in: it has the result's
      // element type even when the second list's numbers are of another
      // width.
      if (!have) r.push_back(x);
    }
  }
  return {Value(r), Error()};
}

Result<bool> In(const Value& l, const Value& v) {
  auto absent_text = [] { return Error("can't look for an absent value in a text"); };
  if (IsListKind(l.kind())) {
    List list = l.AsList();
    for (size_t i = 0; i < list.size(); ++i) {
      // Unlike Intersect, this looks into held values, so a text inside a list of "interface {}"
      // can be found.
      auto [e, is_nil] = Indirect(ElementOf(list, i));
      if (is_nil || e.IsAbsent()) continue;
      // An absent v is an error only once a text element turns up; a list of numbers just answers
      // false.
      if (e.kind() == Kind::kString && v.IsAbsent()) return {false, absent_text()};
      if (SameScalar(e, v)) return {true, Error()};
    }
    return {false, Error()};
  }
  if (l.kind() == Kind::kString) {
    if (v.IsAbsent()) return {false, absent_text()};
    // The types are compared first, so v is read as a text only when it is one. An empty v is
    // found in every text of its type.
    return {v.type() == l.type() && l.AsString().find(v.AsString()) != std::string::npos, Error()};
  }
  return {false, Error()};
}

Result<Value> First(const Value& limit, const Value& seq) {
  auto [c, err] = PrepareCut(limit, seq);
  if (err) return {Value(), err};
  // A count beyond the end takes the whole sequence: first 5 of 3 elements gives n = 3.
  size_t n = std::min(static_cast<uint64_t>(c.count), static_cast<uint64_t>(c.len));
  return {Slice(c.seq, 0, n), Error()};
}

Result<Value> Last(const Value& limit, const Value& seq) {
  auto [c, err] = PrepareCut(limit, seq);
  if (err) return {Value(), err};
  size_t n = std::min(static_cast<uint64_t>(c.count), static_cast<uint64_t>(c.len));
  // Last 2 of 5 elements cuts [3, 5). Since n never exceeds len, the subtraction cannot wrap below
  // zero.
  return {Slice(c.seq, c.len - n, c.len), Error()};
}

Result<Value> After(const Value& index, const Value& seq) {
  auto [c, err] = PrepareCut(index, seq);
  if (err) return {Value(), err};
  // Skipping everything is an error, not an empty result: after 3 of 3 elements fails, after 2 of
  // 3 leaves one.
  if (static_cast<uint64_t>(c.count) >= c.len) return {Value(), Error("no items left")};
  return {Slice(c.seq, static_cast<size_t>(c.count), c.len), Error()};
}

Result<bool> IsSet(const Value& a, const Value& key) {
  if (IsListKind(a.kind())) {
    if (!IsSignedKind(key.kind())) {
      return {false, Error("isset: a list index must be a whole number, not " + TypeName(key))};
    }
    return {key.AsInt() < static_cast<int64_t>(a.Len()), Error()};
  }
  if (a.kind() == Kind::kMap) {
    if (key.IsAbsent()) return {false, Error("isset: a map key can't be absent")};
    // A key of another type is simply not set. The types must be identical here, whereas
    // ReturnWhenSet accepts an assignable key.
    if (key.type() != a.type()->key()) return {false, Error()};
    return {a.AsMap().Find(key) != nullptr, Error()};
  }
  return {false, Error()};
}

Result<Value> ReturnWhenSet(const Value& a, const Value& k) {
  auto [av, is_nil] = Indirect(a);
  Value empty = Value::String("");
  if (is_nil) return {empty, Error()};
  Slot found;
  bool has = false;
  if (IsListKind(av.kind())) {
    // Only a plain int serves as an index; another type or an index out of range falls through to
    // the empty text.
    if (k.type() == types::Int() && k.AsInt() >= 0 && k.AsInt() < static_cast<int64_t>(av.Len())) {
      found = ElementOf(av.AsList(), static_cast<size_t>(k.AsInt()));
      has = true;
    }
  } else if (av.kind() == Kind::kMap) {
    if (k.IsAbsent()) return {empty, Error("echoParam: a map key can't be absent")};
    if (k.type()->AssignableTo(av.type()->key())) {
      if (const Value* v = av.AsMap().Find(k)) {
        found = Slot{*v, internal::HoldsAny(av.type())};
        has = true;
      }
    }
  }
  // A held value gives the empty text even if it contains a number or a text, so entries of a
  // map[string]interface {} print nothing.
  if (!has || found.held) return {empty, Error()};
  const Value& v = found.value;
  Kind kind = v.kind();
  // Numbers are widened to 64 bits and texts become plain strings, so a named type is dropped on
  // the way out.
  if (IsSignedKind(kind)) return {Value::Int64(v.AsInt()), Error()};
  if (IsUnsignedKind(kind)) return {Value::Uint64(v.AsUint()), Error()};
  if (IsFloatKind(kind)) return {Value::Float64(v.AsFloat()), Error()};
  if (kind == Kind::kString) return {Value::String(v.AsString()), Error()};
  return {empty, Error()};
}

}  // namespace vorn::tpl
