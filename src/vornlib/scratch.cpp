// The scratchpad: a key-value store under one lock, with the template
// operations Add, Set, Get, SetInMap and GetSortedMapValues.
#include "vornlib/scratch.h"

#include <mutex>
#include <utility>

#include "helpers/arithmetic.h"

namespace vorn::vornlib {

namespace {

// An entry SetInMap and GetSortedMapValues work on: a map from text keys to
// values of any kind (what SetInMap makes, and what dict gives).
bool isTextToValueMap(const Value& v) {
  if (v.kind() != Kind::kMap || v.IsNil()) return false;
  const Type* t = v.type();
  return t->key() && t->key()->kind() == Kind::kString && t->elem() &&
         t->elem()->kind() == Kind::kInterface;
}

}  // namespace

Result<std::string> Scratch::Add(std::string key, const Value& newAddend) {
  std::unique_lock lock(mu_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::move(key), newAddend);
    return {"", Error()};
  }
  auto [sum, err] = helpers::DoArithmetic(it->second, newAddend, '+');
  if (err) return {"", err};
  // Sums are numbers or texts, which hold no records: dropping the old one
  // under the lock is harmless.
  it->second = std::move(sum);
  return {"", Error()};
}

std::string Scratch::Set(std::string key, const Value& value) {
  Value old;  // dropped after the lock is released (see clear)
  std::unique_lock lock(mu_);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::move(key), value);
  } else {
    old = std::exchange(it->second, value);
  }
  return "";
}

Value Scratch::Get(std::string key) const {
  std::shared_lock lock(mu_);
  auto it = values_.find(key);
  return it == values_.end() ? Value() : it->second;
}

// The entry's map is replaced by a new one holding the added value rather
// than changed in place: a template on another task may be ranging over
// the map it got from Get, and must not see it change under it.
std::string Scratch::SetInMap(std::string key, std::string mapKey, const Value& value) {
  Value old;  // dropped after the lock is released (see clear)
  std::unique_lock lock(mu_);
  auto it = values_.find(key);
  Map updated(types::MapStringAny());
  if (it != values_.end()) {
    // Something other than a map from text to value is left alone.
    if (!isTextToValueMap(it->second)) return "";
    Map old = it->second.AsMap();
    updated = Map(old.type());
    for (const auto& [k, v] : old) updated.Set(k, v);
  }
  updated.Set(mapKey, value);
  if (it == values_.end()) {
    values_.emplace(std::move(key), Value(updated));
  } else {
    old = std::exchange(it->second, Value(updated));
  }
  return "";
}

Value Scratch::GetSortedMapValues(std::string key) const {
  std::shared_lock lock(mu_);
  auto it = values_.find(key);
  if (it == values_.end() || !isTextToValueMap(it->second)) return Value();
  // A map with text keys iterates in byte order of its keys.
  List out(types::ListOfAny());
  Map m = it->second.AsMap();
  out.reserve(m.size());
  for (const auto& [k, v] : m) out.push_back(v);
  return Value(out);
}

// The entries are taken out under the lock and dropped after it: dropping
// a page may end that page's node and with it a scratchpad, which must not
// happen while this lock is held.
void Scratch::clear() {
  std::map<std::string, Value, std::less<>> dropped;
  {
    std::unique_lock lock(mu_);
    dropped.swap(values_);
  }
}

const Type* Scratch::RecordType() {
  static const Type* t = RecordBuilder<Scratch>("vornlib.Scratch")
                             .ComparedByIdentity()
                             .Method("Add", &Scratch::Add)
                             .Method("Set", &Scratch::Set)
                             .Method("Get", &Scratch::Get)
                             .Method("SetInMap", &Scratch::SetInMap)
                             .Method("GetSortedMapValues", &Scratch::GetSortedMapValues)
                             .Build();
  return t;
}

}  // namespace vorn::vornlib
