// Placeholder definitions until menus.cpp lands.
#include <cstdlib>

#include "vornlib/menus.h"

namespace vorn::vornlib {
// The type is made on the first call and kept in a function-local static, so each later call
// returns the same pointer. C++ guards that first initialisation, so concurrent first calls still
// make one type.
const Type* MenuType() { static const Type* t = Type::NewNamed("vornlib.Menu", Kind::kList, {}, types::Any()); return t; }
// The initialiser calls MenuType(), so the element type exists before the map type that points to
// it. The element type comes before the key type in the arguments: pointers to menus, keyed by
// strings. The Site constructor calls this function for its Menus member, so it has to return a
// type.
const Type* MenusType() { static const Type* t = Type::NewNamed("vornlib.Menus", Kind::kMap, {}, types::PointerTo(MenuType()), types::String()); return t; }
const Type* PageMenusType() { std::abort(); }
void MenuEntry::AddChild(const Value&) { std::abort(); }
bool MenuEntry::HasChildren() const { std::abort(); }
std::string MenuEntry::KeyName() const { std::abort(); }
std::string MenuEntry::hopefullyUniqueID() const { std::abort(); }
bool MenuEntry::IsEqual(const Value&) const { std::abort(); }
bool MenuEntry::IsSameResource(const Value&) const { std::abort(); }
void MenuEntry::MarshallMap(const Map&) { std::abort(); }
bool MenuEntry::isEqual(const MenuEntry&) const { std::abort(); }
bool MenuEntry::isSameResource(const MenuEntry&) const { std::abort(); }
const Type* MenuEntry::RecordType() { std::abort(); }
MenuEntry* AsMenuEntry(const Value&) { std::abort(); }
// A const object without an initialiser compiles only if its class can be default-constructed as
// const.
const MenuEntryBy defaultMenuEntrySort;
void SortMenu(const MenuEntryBy&, List&) { std::abort(); }
List MenuAdd(const List&, const Value&) { std::abort(); }
void MenuSort(List&) { std::abort(); }
List MenuByWeight(const List&) { std::abort(); }
List MenuByName(const List&) { std::abort(); }
List MenuReverse(const List&) { std::abort(); }
List MenuLimit(const List&, int64_t) { std::abort(); }
Value MenuRef(const List&) { std::abort(); }
bool Node::HasMenuCurrent(std::string, const Value&) const { std::abort(); }
bool Node::IsMenuCurrent(std::string, const Value&) const { std::abort(); }
bool Node::isSameAsDescendantMenu(const MenuEntry&, const MenuEntry&) const { std::abort(); }
Map Page::Menus() const { std::abort(); }
bool Page::HasMenuCurrent(std::string, const Value&) const { std::abort(); }
bool Page::IsMenuCurrent(std::string, const Value&) const { std::abort(); }
}  // namespace vorn::vornlib
