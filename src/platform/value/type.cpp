#include "platform/value/type.h"

#include <map>
#include <mutex>
#include <tuple>

#include "platform/value/value.h"

namespace vorn {

Type::Type(Kind kind, std::string name, bool named)
    : kind_(kind), name_(std::move(name)), named_(named) {}

void Type::SetComposite(const Type* elem, const Type* key, size_t len) {
  elem_ = elem;
  key_ = key;
  len_ = len;
}

void Type::SetMembers(std::vector<Field> fields, std::vector<Method> methods) {
  fields_ = std::move(fields);
  methods_ = std::move(methods);
  IndexMembers();
}

void Type::SetSignature(Signature sig) { sig_ = std::make_unique<Signature>(std::move(sig)); }

const Type* Type::NewNamed(std::string name, Kind kind, std::vector<Method> methods,
                           const Type* elem, const Type* key) {
  Type* t = new Type(kind, std::move(name), true);  // lives for the program
  t->SetComposite(elem, key, 0);
  t->SetMembers({}, std::move(methods));
  return t;
}

// Builds the name index: the record's own members first (methods, then
// fields), then those promoted from embedded records in field order
// (methods, then fields). A name already taken by a shallower or
// higher-priority entry is not replaced, so an own field hides a promoted
// method of the same name.
void Type::IndexMembers() {
  index_.clear();
  string_method_ = nullptr;
  error_method_ = nullptr;
  for (const Method& m : methods_) {
    index_.emplace(m.name, Member{&m, nullptr, {}});
    if (m.name == "String" && m.sig.params.empty() && m.sig.num_results == 1 &&
        m.sig.result == types::String()) {
      string_method_ = &m;
    }
    if (m.name == "Error" && m.sig.params.empty() && m.sig.num_results == 1 &&
        m.sig.result == types::String()) {
      error_method_ = &m;
    }
  }
  for (const Field& f : fields_) index_.emplace(f.name, Member{nullptr, &f, {}});
  // Promoted members, in declaration order of the embedded fields.
  for (const Field& f : fields_) {
    if (!f.embedded || !f.type) continue;
    const Type* et = f.type->kind() == Kind::kPointer ? f.type->elem() : f.type;
    for (const auto& [name, member] : et->index_) {
      if (!member.method) continue;
      Member promoted = member;
      promoted.via.insert(promoted.via.begin(), &f);
      index_.emplace(name, std::move(promoted));
    }
  }
  for (const Field& f : fields_) {
    if (!f.embedded || !f.type) continue;
    const Type* et = f.type->kind() == Kind::kPointer ? f.type->elem() : f.type;
    for (const auto& [name, member] : et->index_) {
      if (!member.field) continue;
      Member promoted = member;
      promoted.via.insert(promoted.via.begin(), &f);
      index_.emplace(name, std::move(promoted));
    }
  }
}

Member Type::Lookup(std::string_view name) const {
  const Type* t = this;
  if (t->kind_ == Kind::kPointer && t->elem_) {
    // Methods of the pointer type itself come first, then the element's.
    auto own = index_.find(name);
    if (own != index_.end()) return own->second;
    t = t->elem_;
  }
  auto it = t->index_.find(name);
  if (it == t->index_.end()) return Member{};
  return it->second;
}

Value Member::Receiver(Value self) const {
  for (const Field* f : via) self = f->get(self);
  return self;
}

const Method* Type::FindMethod(std::string_view name) const {
  Member m = Lookup(name);
  return m.via.empty() ? m.method : nullptr;
}

bool Type::nilable() const {
  switch (kind_) {
    case Kind::kPointer:
    case Kind::kList:
    case Kind::kMap:
    case Kind::kFunc:
    case Kind::kInterface:
      return true;
    default:
      return false;
  }
}

bool Type::AssignableTo(const Type* to) const {
  if (to == this) return true;
  if (!to) return false;
  if (to == types::Any()) return true;
  if (to == types::Error()) {
    if (error_method_) return true;
    if (kind_ == Kind::kPointer && elem_ && elem_->error_method_) return true;
  }
  return false;
}

namespace {

const Type* MakeBasic(Kind k, const char* name) { return new Type(k, name, false); }

struct CompositeKey {
  Kind kind;
  const Type* elem;
  const Type* key;
  size_t len;
  bool operator<(const CompositeKey& o) const {
    return std::tie(kind, elem, key, len) < std::tie(o.kind, o.elem, o.key, o.len);
  }
};

std::mutex& InternMutex() {
  static std::mutex m;
  return m;
}

const Type* Intern(Kind kind, const Type* elem, const Type* key, size_t len) {
  // Types live for the whole process, so each thread keeps the ones it has
  // seen and takes the shared table's lock only for a type new to it.
  thread_local std::map<CompositeKey, const Type*> seen;
  CompositeKey k{kind, elem, key, len};
  if (auto hit = seen.find(k); hit != seen.end()) return hit->second;
  static auto* table = new std::map<CompositeKey, const Type*>();
  std::lock_guard<std::mutex> lock(InternMutex());
  auto it = table->find(k);
  if (it != table->end()) {
    seen.emplace(k, it->second);
    return it->second;
  }
  std::string name;
  switch (kind) {
    case Kind::kList:
      name = "[]" + elem->name();
      break;
    case Kind::kArray:
      name = "[" + std::to_string(len) + "]" + elem->name();
      break;
    case Kind::kMap:
      name = "map[" + key->name() + "]" + elem->name();
      break;
    case Kind::kPointer:
      name = "*" + elem->name();
      break;
    default:
      break;
  }
  Type* t = new Type(kind, std::move(name), false);
  t->SetComposite(elem, key, len);
  table->emplace(k, t);
  seen.emplace(k, t);
  return t;
}

}  // namespace

namespace types {

#define VORN_BASIC_TYPE(fn, kind, name)          \
  const Type* fn() {                             \
    static const Type* t = MakeBasic(kind, name); \
    return t;                                    \
  }
VORN_BASIC_TYPE(Bool, Kind::kBool, "bool")
VORN_BASIC_TYPE(Int, Kind::kInt, "int")
VORN_BASIC_TYPE(Int8, Kind::kInt8, "int8")
VORN_BASIC_TYPE(Int16, Kind::kInt16, "int16")
VORN_BASIC_TYPE(Int32, Kind::kInt32, "int32")
VORN_BASIC_TYPE(Int64, Kind::kInt64, "int64")
VORN_BASIC_TYPE(Uint, Kind::kUint, "uint")
VORN_BASIC_TYPE(Uint8, Kind::kUint8, "uint8")
VORN_BASIC_TYPE(Uint16, Kind::kUint16, "uint16")
VORN_BASIC_TYPE(Uint32, Kind::kUint32, "uint32")
VORN_BASIC_TYPE(Uint64, Kind::kUint64, "uint64")
VORN_BASIC_TYPE(Uintptr, Kind::kUintptr, "uintptr")
VORN_BASIC_TYPE(Float32, Kind::kFloat32, "float32")
VORN_BASIC_TYPE(Float64, Kind::kFloat64, "float64")
VORN_BASIC_TYPE(String, Kind::kString, "string")
VORN_BASIC_TYPE(Any, Kind::kInterface, "interface {}")
VORN_BASIC_TYPE(Error, Kind::kInterface, "error")
#undef VORN_BASIC_TYPE

const Type* ListOf(const Type* elem) { return Intern(Kind::kList, elem, nullptr, 0); }
const Type* ArrayOf(size_t len, const Type* elem) { return Intern(Kind::kArray, elem, nullptr, len); }
const Type* MapOf(const Type* key, const Type* elem) { return Intern(Kind::kMap, elem, key, 0); }
const Type* PointerTo(const Type* elem) { return Intern(Kind::kPointer, elem, nullptr, 0); }

const Type* FuncOf(const Signature& sig) {
  std::string name = "func(";
  for (size_t i = 0; i < sig.params.size(); ++i) {
    if (i > 0) name += ", ";
    if (sig.variadic && i + 1 == sig.params.size()) {
      name += "..." + sig.params[i]->elem()->name();
    } else {
      name += sig.params[i]->name();
    }
  }
  name += ")";
  if (sig.num_results == 1 && sig.result) {
    name += " " + sig.result->name();
  } else if (sig.num_results == 2) {
    name += " (" + (sig.result ? sig.result->name() : std::string("interface {}")) + ", error)";
  }
  static auto* table = new std::map<std::string, const Type*>();
  std::lock_guard<std::mutex> lock(InternMutex());
  auto it = table->find(name);
  if (it != table->end()) return it->second;
  Type* t = new Type(Kind::kFunc, name, false);
  t->SetSignature(sig);
  table->emplace(name, t);
  return t;
}

const Type* ListOfAny() {
  static const Type* t = ListOf(Any());
  return t;
}
const Type* ListOfString() {
  static const Type* t = ListOf(String());
  return t;
}
const Type* ListOfInt() {
  static const Type* t = ListOf(Int());
  return t;
}
const Type* Bytes() {
  static const Type* t = ListOf(Uint8());
  return t;
}
const Type* MapStringAny() {
  static const Type* t = MapOf(String(), Any());
  return t;
}
const Type* MapAnyAny() {
  static const Type* t = MapOf(Any(), Any());
  return t;
}
const Type* MapStringString() {
  static const Type* t = MapOf(String(), String());
  return t;
}
const Type* ListOfMapStringAny() {
  static const Type* t = ListOf(MapStringAny());
  return t;
}

#define VORN_TEXT_TYPE(fn, name)                                   \
  const Type* fn() {                                               \
    static const Type* t = Type::NewNamed(name, Kind::kString); \
    return t;                                                      \
  }
VORN_TEXT_TYPE(HTML, "template.HTML")
VORN_TEXT_TYPE(HTMLAttr, "template.HTMLAttr")
VORN_TEXT_TYPE(CSS, "template.CSS")
VORN_TEXT_TYPE(JS, "template.JS")
VORN_TEXT_TYPE(JSStr, "template.JSStr")
VORN_TEXT_TYPE(URL, "template.URL")
#undef VORN_TEXT_TYPE

}  // namespace types

}  // namespace vorn
