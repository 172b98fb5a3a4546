/*
 * Builds and reads Values, orders and compares them, and implements the List and Map handles over
 * shared storage. Scalars sit directly in the payload word, while texts, containers, records,
 * references and functions keep theirs in a counted Object that the private constructor retains. A
 * null object is legal and its meaning depends on the kind: empty text for strings, nil for lists,
 * maps, references and functions. List and Map convert to and from Value by passing the same
 * storage along, so no elements are copied. KeyLess orders the map entries, so both Find and
 * iteration rest on it.
 */
#include "platform/value/value.h"

#include <cstring>

namespace vorn {

namespace {

struct StringObj : Object {
  explicit StringObj(std::string text) : s(std::move(text)) {}
  std::string s;
};

// Storage for a reference to anything but a record: PointerTo puts a copy of the value in and Elem
// copies it out.
struct Cell : Object {
  explicit Cell(Value value) : v(std::move(value)) {}
  Value v;
};

// AsString returns a reference, so an empty text needs a string that outlives every caller. This
// one is allocated once and not destroyed, so it stays valid during static destruction too.
const std::string& EmptyString() {
  static const std::string* s = new std::string();
  return *s;
}

}  // namespace

// Objects behind time and error values (std_types.cpp makes their types).
struct TimeObj : Object {
  explicit TimeObj(const vorn::Time& time) : t(time) {}
  vorn::Time t;
};
struct ErrorObj : Object {
  explicit ErrorObj(vorn::Error error) : e(std::move(error)) {}
  vorn::Error e;
};

// Stores a clean pointer and counts it, so a Value built from the obj() of a borrowed value is an
// ordinary counted one.
Value::Value(const Type* t, Object* o) : type_(t), o_(o) {
  if (o) o->Retain();
}

Value Value::Bool(bool b) { return OfBool(types::Bool(), b); }
Value Value::Int(int64_t i) { return OfInt(types::Int(), i); }
Value Value::Int64(int64_t i) { return OfInt(types::Int64(), i); }
Value Value::Float64(double f) { return OfFloat(types::Float64(), f); }
Value Value::Float32(float f) { return OfFloat(types::Float32(), f); }
Value Value::Uint8(uint8_t u) { return OfUint(types::Uint8(), u); }
Value Value::Uint64(uint64_t u) { return OfUint(types::Uint64(), u); }

// The number is kept as given, not narrowed to the width of t, so the caller passes one that is
// already in range.
Value Value::OfInt(const Type* t, int64_t i) {
  Value v;
  v.type_ = t;
  v.i_ = i;
  return v;
}
Value Value::OfUint(const Type* t, uint64_t u) {
  Value v;
  v.type_ = t;
  v.u_ = u;
  return v;
}
Value Value::OfFloat(const Type* t, double f) {
  Value v;
  v.type_ = t;
  // Rounds to float precision on entry, so 0.1 is held as about 0.100000001 and equal float32
  // values compare equal whichever double they came from.
  v.f_ = t->kind() == Kind::kFloat32 ? static_cast<double>(static_cast<float>(f)) : f;
  return v;
}
Value Value::OfBool(const Type* t, bool b) {
  Value v;
  v.type_ = t;
  // b_ covers only part of the union, but copies and moves carry the whole of u_, so the rest is
  // cleared first.
  v.u_ = 0;
  v.b_ = b;
  return v;
}

Value Value::String(std::string s) { return OfString(types::String(), std::move(s)); }

Value Value::OfString(const Type* t, std::string s) {
  // An empty text needs no object. Its kind is still string, AsString turns the null back into "",
  // and IsNil is false for it.
  if (s.empty()) return Value(t, nullptr);
  return Value(t, new StringObj(std::move(s)));
}

Value Value::Time(const vorn::Time& t) { return Value(types::Time(), new TimeObj(t)); }
Value Value::Duration(vorn::Duration d) { return OfInt(types::Duration(), d.count()); }
Value Value::Error(const vorn::Error& err) {
  // The error record type is paired with ErrorObj directly, without a Cell, because references to
  // records point at the record's own object.
  return Value(types::PointerTo(types::ErrorValue()), new ErrorObj(err));
}

Value Value::Nil(const Type* t) { return Value(t, nullptr); }

// A reference to a record shares the record's object, so changes show through both. Other values
// are copied: PointerTo(Int(5)) is an *int whose cell holds its own 5. An absent v gives a non-nil
// reference to "interface {}" whose Elem is absent.
Value Value::PointerTo(const Value& v) {
  const Type* elem = v.type_ ? v.type_ : types::Any();
  if (elem->kind() == Kind::kRecord) return Value(types::PointerTo(elem), v.obj());
  return Value(types::PointerTo(elem), new Cell(v));
}

Value Value::Record(const Type* t, Ref<Object> obj) { return Value(t, obj.get()); }

// A handle without a type still becomes a typed value: List() turns into a nil []interface {}, not
// into an absent value.
Value::Value(const List& l) : Value(l.type_ ? l.type_ : types::ListOfAny(), l.obj_.get()) {}
Value::Value(const Map& m) : Value(m.type_ ? m.type_ : types::MapStringAny(), m.obj_.get()) {}

bool Value::IsNil() const {
  switch (kind()) {
    case Kind::kList:
    case Kind::kMap:
    case Kind::kPointer:
    case Kind::kFunc:
      return obj() == nullptr;
    default:
      return false;
  }
}

const std::string& Value::AsString() const {
  if (kind() != Kind::kString || obj() == nullptr) return EmptyString();
  return static_cast<const StringObj*>(obj())->s;
}

// The handle shares this value's storage, so a push_back through it shows here as well. For a nil
// list there is nothing to share: the first push_back makes storage that belongs to the handle
// alone, and this value stays nil.
List Value::AsList() const {
  if (kind() != Kind::kList && kind() != Kind::kArray) return List();
  return List(type_, Ref<List::Storage>(static_cast<List::Storage*>(obj())));
}

Map Value::AsMap() const {
  if (kind() != Kind::kMap) return Map();
  return Map(type_, Ref<Map::Storage>(static_cast<Map::Storage*>(obj())));
}

// Accepts a time or a reference to one, as both hold the same TimeObj. Anything else yields a
// shared zero time, so the returned reference is valid in every case.
const vorn::Time& Value::AsTime() const {
  static const vorn::Time* zero = new vorn::Time();
  const Object* o = object();
  if (type_ == types::Time() && o) return static_cast<const TimeObj*>(o)->t;
  if (kind() == Kind::kPointer && type_->elem() == types::Time() && o) {
    return static_cast<const TimeObj*>(o)->t;
  }
  return *zero;
}

// Tries the stored error first, through a reference or the record itself, which returns it whole.
// Other types with an Error method are reduced to their text. A nil reference to such a type gives
// an error with the message "<nil>", not an empty error.
vorn::Error Value::AsError() const {
  if (kind() == Kind::kPointer && type_->elem() == types::ErrorValue() && obj()) {
    return static_cast<const ErrorObj*>(obj())->e;
  }
  if (type_ == types::ErrorValue()) {
    return obj() ? static_cast<const ErrorObj*>(obj())->e : vorn::Error();
  }
  auto text = TextForm();
  if (type_ && (type_->error_method() ||
                (kind() == Kind::kPointer && type_->elem()->error_method()))) {
    return vorn::Error(text.value_or(""));
  }
  return vorn::Error();
}

// Undoes PointerTo: a record comes back over the same object, anything else as a copy of the
// cell's value.
Value Value::Elem() const {
  if (kind() != Kind::kPointer || obj() == nullptr) return Value();
  const Type* elem = type_->elem();
  if (elem->kind() == Kind::kRecord) return Value(elem, obj());
  return static_cast<const Cell*>(obj())->v;
}

const std::vector<Value>* Value::ListElems() const {
  if ((kind() != Kind::kList && kind() != Kind::kArray) || obj() == nullptr) return nullptr;
  return &static_cast<const List::Storage*>(obj())->elems;
}

size_t Value::Len() const {
  switch (kind()) {
    case Kind::kString:
      return AsString().size();
    case Kind::kList:
    case Kind::kArray: {
      // In place: a handle would count a reference on shared storage.
      const std::vector<Value>* elems = ListElems();
      return elems ? elems->size() : 0;
    }
    case Kind::kMap:
      return AsMap().size();
    default:
      return 0;
  }
}

// Looks for a method on the type itself, then on the element of a pointer type, and at each step
// Error wins over String. The result is empty only when no method is found; a nil reference with a
// method gives "<nil>" without a call.
std::optional<std::string> Value::TextForm() const {
  if (!type_) return std::nullopt;
  const Method* m = type_->error_method();
  if (!m) m = type_->string_method();
  Value self = *this;
  if (!m && kind() == Kind::kPointer) {
    const Type* elem = type_->elem();
    m = elem->error_method();
    if (!m) m = elem->string_method();
    if (m && obj() == nullptr) return std::string("<nil>");
    // A record's method can take the reference, since both share one object. A method of another
    // type needs the value itself: for a reference to a time.Duration, self becomes the duration
    // from the cell.
    if (m && elem->kind() != Kind::kRecord) self = Elem();
  }
  if (!m) return std::nullopt;
  if (self.kind() == Kind::kPointer && self.obj() == nullptr) return std::string("<nil>");
  auto [out, err] = m->call(self, {});
  // A failing method still yields a text, namely its error's message.
  if (err) return err.message();
  return out.AsString();
}

// ---- ordering and equality ----

namespace {

// Integers and floats share a group so that they sort together by value: 1.5 comes before int 2.
// Absent keys sort before everything else.
int KeyGroup(const Value& v) {
  Kind k = v.kind();
  if (k == Kind::kInvalid) return -1;
  if (k == Kind::kBool) return 0;
  if (IsIntegerKind(k) || IsFloatKind(k)) return 1;
  if (k == Kind::kString) return 2;
  return 3;
}

// -1, 0, 1 for two numbers of any numeric kinds.
int CompareNumbers(const Value& a, const Value& b) {
  Kind ka = a.kind();
  Kind kb = b.kind();
  // One float operand is enough to compare both as doubles, so int 2 against 2.5 gives -1.
  if (IsFloatKind(ka) || IsFloatKind(kb)) {
    double x = IsFloatKind(ka) ? a.AsFloat()
               : IsSignedKind(ka) ? static_cast<double>(a.AsInt())
                                  : static_cast<double>(a.AsUint());
    double y = IsFloatKind(kb) ? b.AsFloat()
               : IsSignedKind(kb) ? static_cast<double>(b.AsInt())
                                  : static_cast<double>(b.AsUint());
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  if (IsSignedKind(ka) && IsSignedKind(kb)) {
    return a.AsInt() < b.AsInt() ? -1 : (b.AsInt() < a.AsInt() ? 1 : 0);
  }
  if (IsUnsignedKind(ka) && IsUnsignedKind(kb)) {
    return a.AsUint() < b.AsUint() ? -1 : (b.AsUint() < a.AsUint() ? 1 : 0);
  }
  if (IsSignedKind(ka)) {  // signed vs unsigned
    // Must come before the cast: -1 as uint64_t would be 18446744073709551615 and sort above the
    // unsigned values.
    if (a.AsInt() < 0) return -1;
    uint64_t x = static_cast<uint64_t>(a.AsInt());
    return x < b.AsUint() ? -1 : (b.AsUint() < x ? 1 : 0);
  }
  // Only unsigned a with signed b is left here, the mirror of the case above.
  if (b.AsInt() < 0) return 1;
  uint64_t y = static_cast<uint64_t>(b.AsInt());
  return a.AsUint() < y ? -1 : (y < a.AsUint() ? 1 : 0);
}

}  // namespace

// Compares by group, then by value, then by type pointer. The last step keeps equal values of
// different types apart, but its order follows addresses and so can change from run to run.
bool KeyLess::operator()(const Value& a, const Value& b) const {
  int ga = KeyGroup(a);
  int gb = KeyGroup(b);
  if (ga != gb) return ga < gb;
  switch (ga) {
    case 0:
      return !a.AsBool() && b.AsBool();
    case 1: {
      int c = CompareNumbers(a, b);
      if (c != 0) return c < 0;
      return a.type() < b.type();  // 1 (int) and 1 (int64) are distinct keys
    }
    case 2: {
      int c = a.AsString().compare(b.AsString());
      if (c != 0) return c < 0;
      return a.type() < b.type();
    }
    case 3:
      if (a.type() != b.type()) return a.type() < b.type();
      // Other kinds are keyed by identity: two lists with equal elements are two different keys.
      return a.object() < b.object();
    default:
      return false;
  }
}

// Lets a map be searched by plain text without building a Value. The text counts as group 2 and
// its type is ignored, so "a" matches a string key and a template.HTML key alike.
bool KeyLess::operator()(const Value& a, std::string_view b) const {
  int ga = KeyGroup(a);
  if (ga != 2) return ga < 2;
  return std::string_view(a.AsString()) < b;
}

bool KeyLess::operator()(std::string_view a, const Value& b) const {
  int gb = KeyGroup(b);
  if (gb != 2) return 2 < gb;
  return a < std::string_view(b.AsString());
}

// Types are compared first and by pointer, so int 1 and int64 1 are unequal, as are a []string and
// a []interface {} with the same texts.
bool DeepEqual(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.kind()) {
    case Kind::kInvalid:
      return true;
    case Kind::kBool:
      return a.AsBool() == b.AsBool();
    case Kind::kFloat32:
    case Kind::kFloat64:
      return a.AsFloat() == b.AsFloat();
    case Kind::kString:
      return a.AsString() == b.AsString();
    case Kind::kList:
    case Kind::kArray: {
      // A nil list differs from an empty one of the same type, though both have size 0.
      if (a.IsNil() != b.IsNil()) return false;
      List x = a.AsList();
      List y = b.AsList();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!DeepEqual(x[i], y[i])) return false;
      }
      return true;
    }
    case Kind::kMap: {
      if (a.IsNil() != b.IsNil()) return false;
      Map x = a.AsMap();
      Map y = b.AsMap();
      if (x.size() != y.size()) return false;
      // With equal sizes, finding each key of x in y is enough; y has no room for extra keys.
      for (const auto& [k, v] : x) {
        const Value* w = y.Find(k);
        if (!w || !DeepEqual(v, *w)) return false;
      }
      return true;
    }
    case Kind::kPointer:
      // Also covers two nil references; the next line then handles a single nil one.
      if (a.object() == b.object()) return true;
      if (!a.object() || !b.object()) return false;
      if (a.type()->elem() && a.type()->elem()->compared_by_identity()) return false;
      return DeepEqual(a.Elem(), b.Elem());
    case Kind::kRecord: {
      if (a.object() == b.object()) return true;
      if (a.type()->compared_by_identity()) return false;
      if (a.type() == types::Time()) return a.AsTime() == b.AsTime();
      // Values come from the getters. Embedded records are listed as fields, so their contents are
      // compared by recursion.
      for (const Field& f : a.type()->fields()) {
        if (!DeepEqual(f.get(a), f.get(b))) return false;
      }
      return true;
    }
    case Kind::kFunc:
      return a.IsNil() && b.IsNil();
    case Kind::kInterface:
      return true;
    default:
      // Both sides have the same type here, so equal payload bits mean equal numbers for signed
      // kinds too.
      if (IsIntegerKind(a.kind())) return a.AsUint() == b.AsUint();
      return false;
  }
}

// ---- List ----

List::List(const Type* list_type) : type_(list_type), obj_(MakeRef<Storage>()) {
  // An array has its full length from the start, filled with absent values, not zeros. A list type
  // starts empty but not nil.
  if (list_type && list_type->kind() == Kind::kArray) obj_->elems.resize(list_type->len());
}

List::List(const Type* list_type, std::vector<Value> elems) : type_(list_type), obj_(MakeRef<Storage>()) {
  obj_->elems = std::move(elems);
}

List::List(const Type* list_type, std::initializer_list<Value> elems)
    : type_(list_type), obj_(MakeRef<Storage>()) {
  obj_->elems.assign(elems.begin(), elems.end());
}

namespace {
// One shared vector serves all nil lists, so begin() and end() belong to the same container and a
// loop over a nil list ends at once.
const std::vector<Value>& EmptyElems() {
  static const auto* e = new std::vector<Value>();
  return *e;
}
}  // namespace

size_t List::size() const { return obj_ ? obj_->elems.size() : 0; }
// Needs i below size(), and so a list that is not nil; neither is checked. The same holds for Set.
const Value& List::operator[](size_t i) const { return obj_->elems[i]; }
void List::Set(size_t i, Value v) { obj_->elems[i] = std::move(v); }
void List::push_back(Value v) {
  // Only this handle gets the new storage; earlier copies of the nil handle stay nil.
  if (!obj_) obj_ = MakeRef<Storage>();
  obj_->elems.push_back(std::move(v));
}
void List::reserve(size_t n) {
  if (!obj_) obj_ = MakeRef<Storage>();
  obj_->elems.reserve(n);
}
std::vector<Value>::const_iterator List::begin() const { return elems().begin(); }
std::vector<Value>::const_iterator List::end() const { return elems().end(); }
const std::vector<Value>& List::elems() const { return obj_ ? obj_->elems : EmptyElems(); }
std::vector<Value>& List::mutable_elems() {
  if (!obj_) obj_ = MakeRef<Storage>();
  return obj_->elems;
}

// ---- Map ----

Map::Map(const Type* map_type) : type_(map_type), obj_(MakeRef<Storage>()) {}

namespace {
const Map::Entries& EmptyEntries() {
  static const auto* e = new Map::Entries();
  return *e;
}
}  // namespace

size_t Map::size() const { return obj_ ? obj_->entries.size() : 0; }

// The pointer leads into the map's own entry. It survives insertions of other keys, but not the
// erasure of this entry or the end of the storage.
const Value* Map::Find(const Value& key) const {
  if (!obj_) return nullptr;
  auto it = obj_->entries.find(key);
  return it == obj_->entries.end() ? nullptr : &it->second;
}

const Value* Map::Find(std::string_view key) const {
  if (!obj_) return nullptr;
  auto it = obj_->entries.find(key);
  return it == obj_->entries.end() ? nullptr : &it->second;
}

// A missing key and a stored absent value look the same here; Find tells them apart.
Value Map::Get(std::string_view key) const {
  const Value* v = Find(key);
  return v ? *v : Value();
}

Value Map::Get(const Value& key) const {
  const Value* v = Find(key);
  return v ? *v : Value();
}

Map::Storage& Map::Mutable() {
  if (!obj_) obj_ = MakeRef<Storage>();
  return *obj_;
}

void Map::Set(const Value& key, Value v) { Mutable().entries.insert_or_assign(key, std::move(v)); }

void Map::Set(std::string_view key, Value v) {
  // A key type that is not a text type, such as "interface {}", gets a plain string key. If such a
  // map already holds template.HTML "a", setting "a" adds a second entry, because insertion
  // compares key types while text lookup does not.
  const Type* kt = type_ ? type_->key() : nullptr;
  Value k = (kt && kt->kind() == Kind::kString) ? Value::OfString(kt, std::string(key))
                                                 : Value::String(std::string(key));
  Set(k, std::move(v));
}

bool Map::Erase(const Value& key) { return obj_ && obj_->entries.erase(key) > 0; }

bool Map::Erase(std::string_view key) {
  if (!obj_) return false;
  // Goes through find because std::map::erase takes no foreign key type before C++23.
  auto it = obj_->entries.find(key);
  if (it == obj_->entries.end()) return false;
  obj_->entries.erase(it);
  return true;
}

// Empties the shared storage without dropping it: the map stays non-nil and every handle on it
// sees it empty.
void Map::Clear() {
  if (obj_) obj_->entries.clear();
}

Map::Entries::const_iterator Map::begin() const { return entries().begin(); }
Map::Entries::const_iterator Map::end() const { return entries().end(); }
const Map::Entries& Map::entries() const { return obj_ ? obj_->entries : EmptyEntries(); }

// ---- functions ----

Value MakeFuncValue(std::string name, Signature sig, NativeFn fn) {
  // The type must be made first, as the next line moves sig away.
  const Type* t = types::FuncOf(sig);
  Ref<FuncObject> f = MakeRef<FuncObject>(std::move(name), std::move(sig), std::move(fn));
  return Value::Record(t, Ref<Object>(f.get()));
}

// Null also for a nil function. The object is not retained for the caller, so something must keep
// it alive while the pointer is used.
const FuncObject* AsFunc(const Value& v) {
  if (v.kind() != Kind::kFunc) return nullptr;
  return static_cast<const FuncObject*>(v.object());
}

}  // namespace vorn
