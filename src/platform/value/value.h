// The dynamic value model: what config files, front matter, data files and
// template arguments deliver, and what templates execute over.
//
// A Value is a type and a payload: absent (no type at all), a bool, a signed
// or unsigned integer of a given width, a float, a text (plain or of a named
// text type such as template.HTML), a list, array or map of a given element
// type, a record, a reference, or a function. Type identity is kept: an int
// is not an int64, a []string is not a []interface {}, template.HTML is not
// string. A "holder" (a slot declared "interface {}": map values of
// map[string]interface {}, list elements of []interface {}, record fields of
// type any) simply stores the dynamic value; an empty holder is absent.
//
// Lists, maps and records are shared like references: copying a Value shares
// the storage, and a change through one copy is seen through all (as a
// function that returns its argument map unchanged must behave). Copies are
// cheap (a pointer and an atomic count). Reading shared values from several
// threads is safe; changing a list or map while others read it is not.
//
//   Map m(types::MapStringAny());
//   m.Set("title", Value::String("Home"));
//   m.Set("tags", Value(List(types::ListOfString(), {Value::String("a")})));
//   Value v(m);
//   v.kind() == Kind::kMap;  v.type()->name() == "map[string]interface {}"
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.h"
#include "platform/time/time.h"
#include "platform/value/object.h"
#include "platform/value/type.h"

namespace vorn {

class List;
class Map;

class Value {
 public:
  Value() : type_(nullptr), u_(0) {}  // absent
  // A copy always counts a reference, also the copy of a borrowed value.
  Value(const Value& o) : type_(o.type_), u_(o.u_) {
    if (type_ && IsHeapKind(type_->kind()) && u_) {
      u_ &= ~kBorrowedBit;
      o_->Retain();
    }
  }
  Value(Value&& o) noexcept : type_(o.type_), u_(o.u_) {
    o.type_ = nullptr;
    o.u_ = 0;
  }
  Value& operator=(const Value& o) {
    if (this != &o) {
      Value copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Drop();
      type_ = o.type_;
      u_ = o.u_;
      o.type_ = nullptr;
      o.u_ = 0;
    }
    return *this;
  }
  ~Value() { Drop(); }

  // Scalars. Int is the word-size "int" of template constants and YAML.
  static Value Bool(bool b);
  static Value Int(int64_t i);
  static Value Int64(int64_t i);
  static Value Float64(double f);
  static Value Float32(float f);
  static Value Uint8(uint8_t u);
  static Value Uint64(uint64_t u);
  // Any signed or unsigned integer or float type, also named ones.
  static Value OfInt(const Type* t, int64_t i);
  static Value OfUint(const Type* t, uint64_t u);
  static Value OfFloat(const Type* t, double f);
  static Value OfBool(const Type* t, bool b);

  static Value String(std::string s);
  // A text of a named text type (types::HTML(), ...).
  static Value OfString(const Type* t, std::string s);

  static Value Time(const vorn::Time& t);
  static Value Duration(vorn::Duration d);
  // An error value: prints as its message, has an Error method.
  static Value Error(const vorn::Error& err);

  // A nil of a nil-able type (list, map, reference, function).
  static Value Nil(const Type* t);
  // A reference to a new cell holding v (for references to non-records).
  static Value PointerTo(const Value& v);

  // A record (or reference to a record) over a C++ object whose class
  // registered its members (record.h). `t` is the record type or a pointer
  // type to it.
  static Value Record(const Type* t, Ref<Object> obj);

  Value(const List& l);
  Value(const Map& m);

  // A borrowed value: the same value, without a reference counted, so that
  // reading it from several threads writes nothing into the shared object.
  // It is valid only while something else keeps v's object alive and does
  // not change it; its copies are ordinary values again (they count). The
  // template executor borrows what it reads from its data.
  static Value Borrow(const Value& v) {
    Value b;
    b.type_ = v.type_;
    b.u_ = v.u_;
    if (b.type_ && IsHeapKind(b.type_->kind()) && b.u_) b.u_ |= kBorrowedBit;
    return b;
  }
  bool IsBorrowed() const { return type_ && IsHeapKind(type_->kind()) && (u_ & kBorrowedBit) != 0; }

  const Type* type() const { return type_; }
  Kind kind() const { return type_ ? type_->kind() : Kind::kInvalid; }
  bool IsValid() const { return type_ != nullptr; }
  bool IsAbsent() const { return type_ == nullptr; }
  // A nil list, map, reference or function. Absent is not nil.
  bool IsNil() const;

  // Payload accessors; each expects a value of a matching kind.
  bool AsBool() const { return b_; }
  int64_t AsInt() const { return i_; }
  uint64_t AsUint() const { return u_; }
  double AsFloat() const { return f_; }
  const std::string& AsString() const;
  List AsList() const;  // list or array
  Map AsMap() const;
  const vorn::Time& AsTime() const;
  vorn::Duration AsDuration() const { return vorn::Duration(i_); }
  vorn::Error AsError() const;
  Object* object() const { return IsHeapKind(kind()) ? obj() : nullptr; }
  // The C++ object of a record or a reference to a record.
  template <class T>
  T* As() const {
    return static_cast<T*>(object());
  }

  // The referenced value of a reference (absent for a nil reference).
  Value Elem() const;
  // Length of a text, list, array or map (0 otherwise).
  size_t Len() const;
  // The elements of a list or array in place (null for a nil list and for
  // other kinds); valid while the list lives and is not changed.
  const std::vector<Value>* ListElems() const;

  // For a value whose type has a String method: its text. Also the text of an
  // error value.
  std::optional<std::string> TextForm() const;

 private:
  friend class List;
  friend class Map;
  Value(const Type* t, Object* o);  // takes a new reference on o
  void Drop() {
    if (type_ && IsHeapKind(type_->kind()) && u_ && !(u_ & kBorrowedBit)) o_->Release();
  }
  // The object of a heap kind, without the borrowed mark.
  Object* obj() const { return reinterpret_cast<Object*>(u_ & ~kBorrowedBit); }

  // Set in the (aligned) object pointer of a borrowed value.
  static constexpr uint64_t kBorrowedBit = 1;

  const Type* type_;
  union {
    bool b_;
    int64_t i_;
    uint64_t u_;
    double f_;
    Object* o_;
  };
};

// Deep equality: same types and equal contents (records and references by
// their contents, functions only when both are nil).
bool DeepEqual(const Value& a, const Value& b);

// Order of map keys and of sorted ranges: numbers by value, texts byte-wise,
// false before true; keys of different groups by group (bool, numbers,
// texts, others).
struct KeyLess {
  using is_transparent = void;
  bool operator()(const Value& a, const Value& b) const;
  bool operator()(const Value& a, std::string_view b) const;
  bool operator()(std::string_view a, const Value& b) const;
};

// A list or fixed array: a handle to shared storage.
class List {
 public:
  List() = default;  // nil, without type
  explicit List(const Type* list_type);
  List(const Type* list_type, std::vector<Value> elems);
  List(const Type* list_type, std::initializer_list<Value> elems);

  const Type* type() const { return type_; }
  bool IsNil() const { return obj_ == nullptr; }
  size_t size() const;
  bool empty() const { return size() == 0; }
  const Value& operator[](size_t i) const;
  void Set(size_t i, Value v);
  void push_back(Value v);  // makes the storage when nil
  void reserve(size_t n);
  std::vector<Value>::const_iterator begin() const;
  std::vector<Value>::const_iterator end() const;
  // The elements (empty for a nil list).
  const std::vector<Value>& elems() const;
  std::vector<Value>& mutable_elems();

 private:
  friend class Value;
  struct Storage : Object {
    std::vector<Value> elems;
  };
  List(const Type* t, Ref<Storage> s) : type_(t), obj_(std::move(s)) {}
  const Type* type_ = nullptr;
  Ref<Storage> obj_;
};

// A map from keys of the key type to values of the element type, iterated in
// KeyLess order: a handle to shared storage.
class Map {
 public:
  using Entries = std::map<Value, Value, KeyLess>;

  Map() = default;  // nil, without type
  explicit Map(const Type* map_type);

  const Type* type() const { return type_; }
  bool IsNil() const { return obj_ == nullptr; }
  size_t size() const;
  bool empty() const { return size() == 0; }

  const Value* Find(const Value& key) const;
  const Value* Find(std::string_view key) const;
  // The entry's value, absent when missing.
  Value Get(std::string_view key) const;
  Value Get(const Value& key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Sets an entry; a text key gets the map's key type when that is a text
  // type, else plain string. Makes the storage when nil.
  void Set(const Value& key, Value v);
  void Set(std::string_view key, Value v);
  bool Erase(const Value& key);
  bool Erase(std::string_view key);
  void Clear();

  Entries::const_iterator begin() const;
  Entries::const_iterator end() const;
  const Entries& entries() const;

 private:
  friend class Value;
  struct Storage : Object {
    Entries entries;
  };
  Map(const Type* t, Ref<Storage> s) : type_(t), obj_(std::move(s)) {}
  Storage& Mutable();
  const Type* type_ = nullptr;
  Ref<Storage> obj_;
};

// A function value: a name, a signature and the C++ callable. The template
// engine converts arguments to the signature's parameter types before the
// call, so the callable receives values of those types.
using NativeFn = std::function<Result<Value>(std::span<const Value> args)>;

class FuncObject : public Object {
 public:
  FuncObject(std::string name, Signature sig, NativeFn fn)
      : name_(std::move(name)), sig_(std::move(sig)), fn_(std::move(fn)) {}
  const std::string& name() const { return name_; }
  const Signature& signature() const { return sig_; }
  Result<Value> Call(std::span<const Value> args) const { return fn_(args); }

 private:
  std::string name_;
  Signature sig_;
  NativeFn fn_;
};

Value MakeFuncValue(std::string name, Signature sig, NativeFn fn);
// The function object of a function value, or null.
const FuncObject* AsFunc(const Value& v);

}  // namespace vorn
