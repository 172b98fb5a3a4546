// sort, delimit and apply: whole lists (or the values of maps) turned into
// something new.
#include <algorithm>

#include "platform/format/format.h"
#include "tolv/tolv.h"
#include "tpl/funcs.h"
#include "tpl/internal.h"

namespace vorn::tpl {

using internal::Indirect;
using internal::IsListKind;
using internal::Slot;

namespace {

// Turns a list or map into an ordered list, a joined text or a list of function results. Sort
// pairs each element with the slot it is ordered by, orders the pairs and keeps only the elements.
// Delimit passes a map through Sort first, so its values are joined in key order. Apply finds a
// function by name and runs it on each element through applyFnToThis, which checks argument count
// and types before the call. All three follow references with Indirect before they look at the
// kind.
struct Pair {
  Value value;
  Slot sort_by;
};

}  // namespace

// args holds an optional key and an optional direction. Without a key a list is ordered by its
// elements and a map by its keys; "value" orders either by the values themselves; other keys are
// followed as a path into each value. The result is a list even for a map.
Result<Value> Sort(const Value& seq, std::span<const Value> args) {
  auto [sv, is_nil] = Indirect(seq);
  if (is_nil) return {Value(), Error("can't iterate over a nil value")};
  if (!IsListKind(sv.kind()) && sv.kind() != Kind::kMap) {
    return {Value(), Error("can't sort " + TypeName(seq))};
  }
  std::string key;
  bool desc = false;
  if (!args.empty()) {
    auto [k, err] = tolv::ToStringE(args[0]);
    // A key that has no text form counts as no key.
    if (!err) key = std::move(k);
  }
  if (args.size() > 1) {
    auto [d, err] = tolv::ToStringE(args[1]);
    // Only the exact text "desc" turns the order round; "DESC" or a failed conversion leaves it
    // ascending.
    desc = !err && d == "desc";
  }
  bool by_self = key.empty() || key == "value";
  std::vector<std::string> path = internal::KeyPath(key);

  std::vector<Pair> pairs;
  const Type* elem_type = sv.type()->elem();
  if (IsListKind(sv.kind())) {
    List l = sv.AsList();
    pairs.reserve(l.size());
    for (size_t i = 0; i < l.size(); ++i) {
      Slot e = internal::ElementOf(l, i);
      Pair p{l[i], e};
      if (!by_self) {
        auto [s, err] = internal::FollowPath(e, path);
        if (err) return {Value(), err};
        p.sort_by = std::move(s);
      }
      pairs.push_back(std::move(p));
    }
  } else {
    Map m = sv.AsMap();
    bool held = internal::HoldsAny(sv.type());
    for (const auto& [k, v] : m) {
      // The map key is the default sort_by and stays in place when no sort key was given.
      Pair p{v, Slot{k, false}};
      if (key == "value") {
        p.sort_by = Slot{v, held};
      } else if (!key.empty()) {
        auto [s, err] = internal::FollowPath(Slot{v, held}, path);
        if (err) return {Value(), err};
        p.sort_by = std::move(s);
      }
      pairs.push_back(std::move(p));
    }
  }
  // A path that ends at an absent map entry gives a missing slot, which can't be ordered. A single
  // pair is never compared, so it passes without a value there.
  if (pairs.size() > 1) {
    for (const Pair& p : pairs) {
      if (p.sort_by.missing()) {
        return {Value(), Error("can't sort by " + key + ": an element has no value there")};
      }
    }
  }
  // A stable sort: the order of equal elements is kept, and a comparison
  // that is not a strict order (texts against numbers) cannot upset it.
  std::stable_sort(pairs.begin(), pairs.end(), [desc](const Pair& a, const Pair& b) {
    // Swapping the operands, not reversing the result, keeps equal elements in input order: 1a,
    // 1b, 2 ordered by number come out as 2, 1a, 1b.
    if (desc) return internal::LessThan(b.sort_by.value, a.sort_by.value);
    return internal::LessThan(a.sort_by.value, b.sort_by.value);
  });
  List out(types::ListOf(elem_type));
  out.reserve(pairs.size());
  for (Pair& p : pairs) out.push_back(std::move(p.value));
  return {Value(out), Error()};
}

Result<Value> Delimit(const Value& seq, const Value& delimiter, std::span<const Value> last) {
  auto [delim, err] = tolv::ToStringE(delimiter);
  if (err) return {Value(), err};
  bool has_last = !last.empty();
  std::string last_delim;
  if (has_last) {
    auto [l, lerr] = tolv::ToStringE(last[0]);
    if (!lerr) last_delim = std::move(l);
  }
  auto [sv, is_nil] = Indirect(seq);
  if (is_nil) return {Value(), Error("can't iterate over a nil value")};
  Value elems = sv;
  if (sv.kind() == Kind::kMap) {
    auto [sorted, serr] = Sort(sv, {});
    if (serr) return {Value(), serr};
    elems = sorted;
  }
  std::string out;
  if (IsListKind(elems.kind())) {
    List l = elems.AsList();
    size_t n = l.size();
    for (size_t i = 0; i < n; ++i) {
      auto [text, terr] = tolv::ToStringE(l[i]);
      if (terr) continue;
      out += text;
      // The choice goes by position: for three elements with ", " and " and ", i = 0 appends ", "
      // and i = 1 appends " and ", giving "a, b and c".
      if (has_last && i + 2 == n) {
        out += last_delim;
      } else if (i + 1 < n) {
        out += delim;
      }
    }
  } else if (elems.kind() != Kind::kString) {
    return {Value(), Error("can't iterate over " + TypeName(seq))};
  }
  // A text's elements are its bytes, none of which is a text: nothing.
  return {Value::OfString(types::HTML(), std::move(out)), Error()};
}

namespace {

std::string ArgTypeName(const Slot& s) { return s.missing() ? "<nil>" : s.TypeName(); }

// A parameter of type any takes whatever is not missing. A typed parameter refuses a held value
// even when the value inside has the right type, so a text from a list of any does not fit a
// string parameter.
bool Fits(const Slot& arg, const Type* param) {
  if (param == types::Any()) return !arg.missing();
  if (arg.held || arg.value.IsAbsent()) return false;
  return arg.value.type()->AssignableTo(param);
}

Result<Value> applyFnToThis(const FuncObject& fn, const Slot& self, std::span<const Value> args) {
  std::vector<Slot> call;
  call.reserve(args.size());
  for (const Value& a : args) {
    // A plain string "." stands for the current element and may occur more than once; "." in
    // another text type is passed on literally.
    if (a.type() == types::String() && a.AsString() == ".") {
      call.push_back(self);
    } else {
      call.push_back(Slot{a, false});
    }
  }
  const Signature& sig = fn.signature();
  // m counts the fixed parameters. With parameters (string, list of any) and variadic set, m is 1:
  // argument 0 is checked against string, later ones against the list's element type.
  size_t m = sig.params.size() - (sig.variadic ? 1 : 0);
  if (call.size() < m || (!sig.variadic && call.size() > m)) {
    return {Value(),
            Error("can't apply " + fn.name() + " with " + std::to_string(call.size()) +
                  " arguments: it takes " + (sig.variadic ? "at least " : "") + std::to_string(m))};
  }
  for (size_t i = 0; i < call.size(); ++i) {
    const Type* param = i < m ? sig.params[i] : sig.params.back()->elem();
    if (!Fits(call[i], param)) {
      return {Value(),
              Error("called apply using " + ArgTypeName(call[i]) + " as type " + param->name())};
    }
  }
  std::vector<Value> values;
  values.reserve(call.size());
  for (Slot& s : call) values.push_back(std::move(s.value));
  auto [v, err] = fn.Call(values);
  if (err) return {Value(), err};
  return {std::move(v), Error()};
}

}  // namespace

// The order of the checks shows in the result: an absent seq gives an empty list whatever the
// function name, and an unknown name is reported before a seq that is no list.
Result<Value> Apply(const Value& seq, std::string_view fname, std::span<const Value> args) {
  if (seq.IsAbsent()) return {Value(List(types::ListOfAny())), Error()};
  if (fname == "apply") return {Value(), Error("can't apply myself (no turtles allowed)")};
  auto [sv, is_nil] = Indirect(seq);
  if (is_nil) return {Value(), Error("can't iterate over a nil value")};
  const auto& table = FuncMap();
  auto it = table.find(fname);
  const FuncObject* fn = it == table.end() ? nullptr : AsFunc(it->second);
  if (fn == nullptr) return {Value(), Error("can't find function " + std::string(fname))};
  if (!IsListKind(sv.kind())) return {Value(), Error("can't apply over " + TypeName(seq))};
  List l = sv.AsList();
  List out(types::ListOfAny(), std::vector<Value>(l.size()));
  for (size_t i = 0; i < l.size(); ++i) {
    auto [v, err] = applyFnToThis(*fn, internal::ElementOf(l, i), args);
    if (err) return {Value(), err};
    out.Set(i, std::move(v));
  }
  return {Value(out), Error()};
}

}  // namespace vorn::tpl
