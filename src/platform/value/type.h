// Types of dynamic values.
//
// A Type is interned and immutable: two values have the same type exactly
// when their Type pointers are equal. Built-in types come from the functions
// in namespace types; composite types (ListOf, MapOf, ...) are made once per
// element type and cached. Named types (a trusted-HTML text, a duration, a
// record) are made once by the code that defines them.
//
// Records and other named types carry a member table: fields and methods by
// name. Lookup finds a record's own members before those of the records it
// embeds, and at each depth methods before fields. See record.h for how a
// C++ class registers its members. All functions here are safe from any
// thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/error/error.h"

namespace vorn {

class Value;

enum class Kind : uint8_t {
  kInvalid,  // no value at all ("absent")
  kBool,
  kInt,
  kInt8,
  kInt16,
  kInt32,
  kInt64,
  kUint,
  kUint8,
  kUint16,
  kUint32,
  kUint64,
  kUintptr,
  kFloat32,
  kFloat64,
  kString,
  kList,       // growable list, may be nil
  kArray,      // fixed length
  kMap,        // may be nil
  kRecord,     // named fields and methods
  kPointer,    // reference to a value of the element type, may be nil
  kInterface,  // "any value" (or a method set such as error); only a declared type
  kFunc,
};

inline bool IsSignedKind(Kind k) { return k >= Kind::kInt && k <= Kind::kInt64; }
inline bool IsUnsignedKind(Kind k) { return k >= Kind::kUint && k <= Kind::kUintptr; }
inline bool IsIntegerKind(Kind k) { return IsSignedKind(k) || IsUnsignedKind(k); }
inline bool IsFloatKind(Kind k) { return k == Kind::kFloat32 || k == Kind::kFloat64; }
// Kinds that store their payload in an Object.
inline bool IsHeapKind(Kind k) {
  return k == Kind::kString || (k >= Kind::kList && k <= Kind::kPointer) || k == Kind::kFunc;
}

class Type;

// The parameters and results of a function or method.
struct Signature {
  std::vector<const Type*> params;  // with variadic, the last is a list type
  bool variadic = false;
  int num_results = 1;              // 0, 1, or 2 with an error last
  const Type* result = nullptr;     // type of the first result
  bool returns_error = false;
};

using MethodFn = std::function<Result<Value>(const Value& self, std::span<const Value> args)>;
using FieldFn = std::function<Value(const Value& self)>;
// Where a field's value is stored in the record, for fields whose value is
// set once before templates read it and then left alone.
using FieldRefFn = std::function<const Value*(const Value& self)>;

struct Method {
  std::string name;
  Signature sig;
  MethodFn call;
};

struct Field {
  std::string name;
  const Type* type = nullptr;
  FieldFn get;
  FieldRefFn ref;         // may be empty; when set, *ref(self) is what get gives
  bool embedded = false;  // an embedded record, whose members are promoted
  bool exported() const { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }
};

// Where a name resolves on a receiver: a method or a field, possibly reached
// through embedded records (apply each `via` getter in order first).
struct Member {
  const Method* method = nullptr;
  const Field* field = nullptr;
  std::vector<const Field*> via;
  explicit operator bool() const { return method || field; }
  // The value the member is read or called on: self after the getters of
  // the embedded records it is reached through.
  Value Receiver(Value self) const;
};

class Type {
 public:
  Kind kind() const { return kind_; }
  // The name that %T prints: "int", "[]string", "map[string]interface {}",
  // "*vornlib.Page", "template.HTML".
  const std::string& name() const { return name_; }
  // True for types defined with a name (records, template.HTML, ...).
  bool is_named() const { return named_; }
  // Records that stand for one object each (a page, a pager, a menu entry)
  // compare by identity, not by contents: two references to them are equal
  // only when they refer to the same object.
  bool compared_by_identity() const { return identity_; }
  void SetComparedByIdentity() { identity_ = true; }

  const Type* elem() const { return elem_; }  // list, array, map value, pointer
  const Type* key() const { return key_; }    // map
  size_t len() const { return len_; }         // array

  // Own fields in declaration order (embedded records included as fields).
  const std::vector<Field>& fields() const { return fields_; }
  // Own methods (promoted ones are found by Lookup).
  const std::vector<Method>& methods() const { return methods_; }
  const Signature* func_signature() const { return sig_.get(); }

  // Resolves a member name. Pointer types resolve through their element.
  Member Lookup(std::string_view name) const;
  const Method* FindMethod(std::string_view name) const;
  // The text-form method ("String() string"), or null.
  const Method* string_method() const { return string_method_; }
  // The error method ("Error() string"), or null.
  const Method* error_method() const { return error_method_; }

  // Assignability as the template engine and the function calls use it:
  // identical types, any type to "interface {}", a type with an Error method
  // to "error".
  bool AssignableTo(const Type* to) const;
  // Pointer, list, map, function and interface types can be nil.
  bool nilable() const;

  // Makes a new named type. For records, use RecordBuilder (record.h).
  static const Type* NewNamed(std::string name, Kind kind, std::vector<Method> methods = {},
                              const Type* elem = nullptr, const Type* key = nullptr);

  // Internal: filled by the type constructors.
  Type(Kind kind, std::string name, bool named);
  void SetComposite(const Type* elem, const Type* key, size_t len);
  void SetMembers(std::vector<Field> fields, std::vector<Method> methods);
  void SetSignature(Signature sig);

 private:
  void IndexMembers();

  Kind kind_;
  std::string name_;
  bool named_;
  bool identity_ = false;
  const Type* elem_ = nullptr;
  const Type* key_ = nullptr;
  size_t len_ = 0;
  std::vector<Field> fields_;
  std::vector<Method> methods_;
  std::unique_ptr<Signature> sig_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Member, NameHash, std::equal_to<>> index_;
  const Method* string_method_ = nullptr;
  const Method* error_method_ = nullptr;
};

namespace types {

const Type* Bool();
const Type* Int();  // the word-size "int"
const Type* Int8();
const Type* Int16();
const Type* Int32();
const Type* Int64();
const Type* Uint();
const Type* Uint8();
const Type* Uint16();
const Type* Uint32();
const Type* Uint64();
const Type* Uintptr();
const Type* Float32();
const Type* Float64();
const Type* String();
const Type* Any();    // "interface {}"
const Type* Error();  // the "error" interface

const Type* ListOf(const Type* elem);
const Type* ArrayOf(size_t len, const Type* elem);
const Type* MapOf(const Type* key, const Type* elem);
const Type* PointerTo(const Type* elem);
const Type* FuncOf(const Signature& sig);

// Shorthands for the types config files and front matter produce.
const Type* ListOfAny();         // []interface {}
const Type* ListOfString();      // []string
const Type* ListOfInt();         // []int
const Type* Bytes();             // []uint8
const Type* MapStringAny();      // map[string]interface {}
const Type* MapAnyAny();         // map[interface {}]interface {}
const Type* MapStringString();   // map[string]string
const Type* ListOfMapStringAny();  // []map[string]interface {}

// Trusted-content texts of the HTML template engine (kind string).
const Type* HTML();      // template.HTML
const Type* HTMLAttr();  // template.HTMLAttr
const Type* CSS();       // template.CSS
const Type* JS();        // template.JS
const Type* JSStr();     // template.JSStr
const Type* URL();       // template.URL

// time.Time (a record), time.Duration (int64 with a text form), time.Month
// and time.Weekday (int with a text form).
const Type* Time();
const Type* Duration();
const Type* Month();
const Type* Weekday();

// The record behind error values (*errors.errorString).
const Type* ErrorValue();

}  // namespace types

}  // namespace vorn
