// Internal to the template functions: how they look at dynamic values.
//
// A value taken out of a slot declared "any" (an element of a
// []interface {}, a map[string]interface {} entry, a field of type any) is a
// held dynamic value: some functions see its contents, others see only the
// slot, whose type is "interface {}" and which is empty when it holds
// nothing. Slot keeps that distinction where the functions need it; a
// missing value (no map entry at all) is neither held nor present.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn::tpl::internal {

struct Slot {
  Value value;
  bool held = false;  // taken out of a slot of type "interface {}"

  bool missing() const { return value.IsAbsent() && !held; }
  // The type the functions name in their messages.
  std::string TypeName() const;
};

// The element at i of a list or array, as held when the element type is
// "interface {}".
Slot ElementOf(const List& l, size_t i);
bool HoldsAny(const Type* container);

// Following references (and looking into held values): the value reached
// and whether the walk ended on a nil reference or an empty held value.
struct Indirected {
  Value value;
  bool is_nil = false;
};
Indirected Indirect(const Slot& s);
inline Indirected Indirect(const Value& v) { return Indirect(Slot{v, false}); }

inline bool IsListKind(Kind k) { return k == Kind::kList || k == Kind::kArray; }
// The list type a cut or filtered list keeps: its own type for a list, a
// list of the element type for a fixed array.
const Type* SliceTypeOf(const Type* list_or_array);

bool IsTime(const Value& v);
// The whole seconds of a point in time since 1970-01-01 00:00:00 UTC.
int64_t timeUnix(const Value& v);

// One step of a key path (where, sort).
Result<Slot> evaluateSubElem(const Slot& obj, std::string_view elem_name);
// The steps of a key path one after the other from obj.
Result<Slot> FollowPath(Slot obj, const std::vector<std::string>& path);
// The key text with leading and trailing "." removed, split at ".".
std::vector<std::string> KeyPath(std::string_view key);

// The "lt" relation of the comparison functions.
bool LessThan(const Value& a, const Value& b);

// A function value with an explicit signature.
Value Func(std::string name, std::vector<const Type*> params, bool variadic, const Type* result,
           bool returns_error, NativeFn fn);

}  // namespace vorn::tpl::internal
