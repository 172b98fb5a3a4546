// where: the elements of a list whose value under a key path stands in a
// relation to a match value; and the walk of a key path (also used by sort).
#include <algorithm>

#include "platform/format/format.h"
#include "platform/unicode/unicode.h"
#include "tpl/funcs.h"
#include "tpl/internal.h"

namespace vorn::tpl {

using internal::Indirect;
using internal::IsListKind;
using internal::Slot;

namespace internal {

namespace {

// Filters a list by comparing what each element has under a key with a match value. Where parses
// the operator, gets each value through FollowPath or a direct map lookup, and lets checkCondition
// decide. FollowPath takes one name at a time through evaluateSubElem, which tries a method, then
// a record field or map entry. A missing map entry is no error at the end of a path and is
// compared as nil, whereas a failed step or an unknown operator ends the whole call.
bool Exported(std::string_view name) { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }

// The receiver a method is called on: references followed, except that a
// reference to a record stays one.
Value MethodReceiver(const Value& v) {
  Value r = v;
  while (r.kind() == Kind::kPointer && !r.IsNil()) {
    // Stopping here lets Lookup see the reference type: a reference to a reference to a record is
    // followed once, not twice.
    if (r.type()->elem() && r.type()->elem()->kind() == Kind::kRecord) break;
    r = r.Elem();
  }
  return r;
}

bool IsErrorType(const Type* t) { return t == types::Error(); }

}  // namespace

// Resolves one name on obj. A method wins over a field or map entry of the same name, and no
// method is called on a nil reference.
Result<Slot> evaluateSubElem(const Slot& obj, std::string_view name) {
  if (obj.missing()) return {{}, Error("can't evaluate an invalid value")};
  // Taken before references are followed, so errors name the type the caller passed.
  std::string typ = obj.TypeName();
  auto [v, is_nil] = Indirect(obj);
  std::string n(name);

  if (!is_nil && v.IsValid()) {
    Value recv = MethodReceiver(obj.held ? v : obj.value);
    Member m = recv.type()->Lookup(name);
    if (m.method) {
      if (!Exported(name)) return {{}, Error(n + " is an unexported method of type " + typ)};
      const Signature& sig = m.method->sig;
      // A usable method takes no parameters and gives either one result that is not an error, or a
      // result and an error.
      bool ok = sig.params.empty() && sig.num_results >= 1 && sig.num_results <= 2;
      if (ok && sig.num_results == 1) ok = !IsErrorType(sig.result) && !sig.returns_error;
      if (ok && sig.num_results == 2) ok = sig.returns_error;
      if (!ok) {
        return {{}, Error(n + " is a method of type " + typ + " but doesn't satisfy requirements")};
      }
      auto [res, err] = m.method->call(m.Receiver(recv), {});
      if (err) {
        return {{},
                Error("error at calling a method " + n + " of type " + typ + ": " + err.message())};
      }
      // The held flag comes from the declared result type, not from the value returned, so the
      // next step knows it is looking into an any.
      return {Slot{std::move(res), sig.result == types::Any()}, Error()};
    }
  }
  if (is_nil) {
    return {{},
            Error("can't evaluate a nil pointer of type " + typ +
                  " by a struct field or map key name " + n)};
  }
  if (v.kind() == Kind::kRecord) {
    Member m = v.type()->Lookup(name);
    if (!m.field) return {{}, Error(n + " isn't a field of struct type " + typ)};
    if (!m.field->exported())
      return {{}, Error(n + " is an unexported field of struct type " + typ)};
    Value fv = m.field->get(m.Receiver(v));
    return {Slot{std::move(fv), m.field->type == types::Any()}, Error()};
  }
  if (v.kind() == Kind::kMap) {
    const Type* key = v.type()->key();
    if (key == types::String() || key == types::Any()) {
      const Value* e = v.AsMap().Find(name);
      // An absent key gives a missing slot without an error. Where can then compare it with nil,
      // but a further step of the path fails on it.
      if (e == nullptr) return {Slot{}, Error()};
      return {Slot{*e, HoldsAny(v.type())}, Error()};
    }
    return {{}, Error(n + " isn't a key of map type " + typ)};
  }
  return {{}, Error(n + " is neither a struct field, a method nor a map element of type " + typ)};
}

// An error at any step ends the walk. For the path "a.b", an absent "b" gives a missing slot,
// while an absent "a" makes the step to "b" an error.
Result<Slot> FollowPath(Slot obj, const std::vector<std::string>& path) {
  for (const auto& name : path) {
    auto [next, err] = evaluateSubElem(obj, name);
    if (err) return {{}, err};
    obj = std::move(next);
  }
  return {obj, Error()};
}

}  // namespace internal

namespace {

// What one side of a comparison gives: a number, a text, a second count.
struct Comparable {
  enum class K { kNone, kInt, kString, kTime } k = K::kNone;
  int64_t i = 0;
  std::string s;
};

// Times are reduced to their second count, so two times within the same second compare as equal. A
// value of a kind not listed here stays kNone and can't be compared.
Comparable Take(const Value& v) {
  Comparable c;
  if (IsSignedKind(v.kind())) {
    c.k = Comparable::K::kInt;
    c.i = v.AsInt();
  } else if (v.kind() == Kind::kString) {
    c.k = Comparable::K::kString;
    c.s = v.AsString();
  } else if (internal::IsTime(v)) {
    c.k = Comparable::K::kTime;
    c.i = internal::timeUnix(v);
  }
  return c;
}

// An empty op means equality, which is what Where passes when it gets only a match value.
bool IsEquality(std::string_view op) { return op.empty() || op == "=" || op == "==" || op == "eq"; }
bool IsInequality(std::string_view op) { return op == "!=" || op == "<>" || op == "ne"; }

// Tells whether vs stands in relation op to match. Values that can't be compared give false, not
// an error.
Result<bool> checkCondition(const Slot& vs, const Value& match, std::string_view op) {
  auto [v, v_nil] = Indirect(vs);
  if (v.IsAbsent()) v_nil = true;
  auto [mv, mv_nil] = Indirect(match);
  if (mv.IsAbsent()) mv_nil = true;
  // Two nils are equal and a nil differs from whatever is not nil. Other operators give false
  // here, "not in" included, and an unknown one is not reported.
  if (v_nil || mv_nil) {
    if (IsEquality(op)) return {v_nil == mv_nil, Error()};
    if (IsInequality(op)) return {v_nil != mv_nil, Error()};
    return {false, Error()};
  }

  Comparable left, right;
  bool pair = false;
  bool have_list = false;
  std::vector<Comparable> list;
  if (v.type() == mv.type()) {
    left = Take(v);
    right = Take(mv);
    pair = left.k != Comparable::K::kNone;
  } else {
    // Different types meet only when match is a list of exactly v's type, as "in" needs. Otherwise
    // the answer is false for each operator, so a number != a text is false too.
    if (!IsListKind(mv.kind()) || mv.type()->elem() != v.type()) return {false, Error()};
    left = Take(v);
    if (left.k != Comparable::K::kNone) {
      have_list = true;
      for (const Value& e : mv.AsList()) list.push_back(Take(e));
    }
  }

  auto compare = [&](auto cmp) -> bool {
    // Without two comparable values of one type no relation holds, not even inequality.
    if (!pair) return false;
    if (left.k == Comparable::K::kString) return cmp(left.s.compare(right.s), 0);
    // Both kinds of comparison give a sign that cmp sets against 0. Comparing the numbers, not
    // subtracting them, avoids overflow for far-apart values.
    return cmp(left.i < right.i ? -1 : (left.i > right.i ? 1 : 0), 0);
  };
  if (IsEquality(op)) return {compare([](int c, int) { return c == 0; }), Error()};
  if (IsInequality(op)) return {compare([](int c, int) { return c != 0; }), Error()};
  if (op == ">=" || op == "ge") return {compare([](int c, int) { return c >= 0; }), Error()};
  if (op == ">" || op == "gt") return {compare([](int c, int) { return c > 0; }), Error()};
  if (op == "<=" || op == "le") return {compare([](int c, int) { return c <= 0; }), Error()};
  if (op == "<" || op == "lt") return {compare([](int c, int) { return c < 0; }), Error()};
  if (op == "in" || op == "not in") {
    bool r;
    bool numeric = left.k == Comparable::K::kInt || left.k == Comparable::K::kTime;
    if (numeric && have_list && !list.empty()) {
      r = std::any_of(list.begin(), list.end(), [&](const Comparable& e) { return e.i == left.i; });
    } else if (left.k == Comparable::K::kString) {
      if (have_list) {
        r = std::any_of(list.begin(), list.end(),
                        [&](const Comparable& e) { return e.s == left.s; });
      } else {
        // Two texts of the same type are tested for containment: "ell" is in "hello".
        r = pair && right.s.find(left.s) != std::string::npos;
      }
    } else {
      return {false, Error()};
    }
    return {op == "in" ? r : !r, Error()};
  }
  // Reached only when neither side is nil and the types go together, so an unknown operator goes
  // unnoticed on a list without such elements.
  return {false, Error("no such an operator")};
}

std::string TrimSpace(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e) {
    unicode::Decoded d = unicode::DecodeRune(s.substr(b));
    if (!unicode::IsSpace(d.rune)) break;
    b += static_cast<size_t>(d.width);
  }
  while (e > b) {
    unicode::Decoded d = unicode::DecodeLastRune(s.substr(b, e - b));
    if (!unicode::IsSpace(d.rune)) break;
    e -= static_cast<size_t>(d.width);
  }
  return std::string(s.substr(b, e - b));
}

}  // namespace

// args is a match value, or an operator and a match value. With key ".Size", operator ">" and
// match 5, elements of sizes 3 and 7 leave the second. Maps are not accepted as seq.
Result<Value> Where(const Value& seq, const Value& key, std::span<const Value> args) {
  Value match;
  std::string op;
  if (args.size() == 1) {
    match = args[0];
  } else if (args.size() == 2) {
    if (args[0].type() != types::String()) {
      return {Value(), Error("operator argument must be string type")};
    }
    // Case and outer spaces don't matter, so " IN " works as "in"; the space inside "not in" must
    // be exactly one.
    op = TrimSpace(unicode::ToLower(args[0].AsString()));
    match = args[1];
  } else {
    return {Value(), Error("can't evaluate the array by no match argument or more than or equal "
                           "to two arguments")};
  }
  auto [sv, is_nil] = Indirect(seq);
  if (is_nil) return {Value(), Error("can't iterate over a nil value of type " + TypeName(seq))};
  bool text_key = key.type() == types::String();
  std::vector<std::string> path;
  if (text_key) path = internal::KeyPath(key.AsString());
  if (!IsListKind(sv.kind())) return {Value(), Error("can't iterate over " + TypeName(seq))};

  List list = sv.AsList();
  // A fixed-size array gives a list type, since the result may be shorter than the source.
  List result(internal::SliceTypeOf(sv.type()));
  for (size_t i = 0; i < list.size(); ++i) {
    Slot elem = internal::ElementOf(list, i);
    Slot v;
    if (text_key) {
      auto [found, err] = internal::FollowPath(elem, path);
      if (err) return {Value(), err};
      v = std::move(found);
    } else {
      auto [ev, enil] = Indirect(elem);
      // A key that is not a plain string is looked up only in map elements. For other elements, or
      // a key type the map can't take, v stays missing and is compared as nil.
      if (!enil && ev.kind() == Kind::kMap) {
        if (key.IsAbsent()) return {Value(), Error("where: a map key can't be absent")};
        if (key.type()->AssignableTo(ev.type()->key())) {
          if (const Value* e = ev.AsMap().Find(key)) v = Slot{*e, internal::HoldsAny(ev.type())};
        }
      }
    }
    auto [ok, err] = checkCondition(v, match, op);
    if (err) return {Value(), err};
    // The element itself is kept, not the value found under the key, and the source order remains.
    if (ok) result.push_back(list[i]);
  }
  return {Value(result), Error()};
}

}  // namespace vorn::tpl
