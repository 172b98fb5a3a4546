// Menus: entries, menus with their orderings, a page's own entries from its
// front matter, and the current-entry tests of nodes and pages.
//
// A Menu is a value-model list of type vornlib.Menu whose elements are
// *vornlib.MenuEntry values; Menus maps a name to a *vornlib.Menu (a
// reference to such a list); PageMenus maps a name to a *vornlib.MenuEntry.
// Entries compare by identity.
//
// Threads: the site's menus are assembled on one task and then shared by
// every render task. ByWeight, ByName, Reverse and Limit return new lists
// (copies) and never change the receiver; Add returns a new menu with the
// entry appended and sorted (the receiver unchanged); Sort (no result)
// sorts in place only when the menu is out of the default order, under one
// program-wide mutex; AddChild appends and re-sorts the children under that
// same mutex, and the copies and the walks over children read under it. So
// no render task ever sees a menu half-sorted, and the order of a shared
// menu never depends on which page rendered first.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "vornlib/page.h"

namespace vorn::vornlib {

// vornlib.Menu: []*vornlib.MenuEntry.
const Type* MenuType();
// vornlib.Menus: map[string]*vornlib.Menu.
const Type* MenusType();
// vornlib.PageMenus: map[string]*vornlib.MenuEntry.
const Type* PageMenusType();

class MenuEntry : public Object {
 public:
  std::string URL;
  std::string Name;
  std::string Menu;
  std::string Identifier;
  Value Pre = Html("");   // template.HTML
  Value Post = Html("");  // template.HTML
  int64_t Weight = 0;
  std::string Parent;
  // vornlib.Menu; nil until the first child. Templates read a copy, taken
  // under the menu lock.
  List Children;

  // Template operations.
  // Appends the child and sorts the children in the default menu order
  // (under the program-wide menu lock).
  void AddChild(const Value& child);
  bool HasChildren() const;
  std::string KeyName() const;
  std::string hopefullyUniqueID() const;
  bool IsEqual(const Value& other) const;
  bool IsSameResource(const Value& other) const;
  void MarshallMap(const Map& m);
  bool isEqual(const MenuEntry& other) const;
  bool isSameResource(const MenuEntry& other) const;

  static const Type* RecordType();
};

inline Value MenuEntryValue(const vorn::Ref<MenuEntry>& e) { return RecordPtr(e); }
// The entry behind a *vornlib.MenuEntry value, or null.
MenuEntry* AsMenuEntry(const Value& v);

// An ordering of entries: true when a goes before b.
using MenuEntryBy = std::function<bool(const MenuEntry& a, const MenuEntry& b)>;
// Weight, then Name, then Identifier.
extern const MenuEntryBy defaultMenuEntrySort;
// Sorts the menu list in place, stably (callers hold the menu lock or own
// the list alone).
void SortMenu(const MenuEntryBy& by, List& menu);

// Operations of Menu on a vornlib.Menu list.
List MenuAdd(const List& menu, const Value& entry);  // a new menu, sorted; non-entries are left out
void MenuSort(List& menu);                           // in place, when out of order
List MenuByWeight(const List& menu);                 // sorted copy
List MenuByName(const List& menu);                   // sorted copy
List MenuReverse(const List& menu);                  // reversed copy
List MenuLimit(const List& menu, int64_t n);         // the first n (none for n < 0), a copy

// A Menus map value entry: a reference to the menu list.
Value MenuRef(const List& menu);

}  // namespace vorn::vornlib
