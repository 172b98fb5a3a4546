// Menu entries, menus and their orderings, a page's own menu entries and the
// current-entry tests of nodes and pages.
#include "vornlib/menus.h"

#include <algorithm>
#include <shared_mutex>
#include <vector>

#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "tolv/tolv.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {

namespace {

// The one program-wide menu lock. Writers (the in-place Sort when it has to
// reorder, AddChild) hold it exclusively; the copying operations hold it
// shared while they copy, so a copy never sees a list half-sorted.
std::shared_mutex& menuMu() {
  // A function-local static is built on first use, so the lock is ready even for a call made while
  // other globals are being initialised. The mutex is not recursive: a function that holds it must
  // not call another one here that locks it.
  static std::shared_mutex mu;
  return mu;
}

// Menus link children to parents, and a template may hang an entry under
// itself; the walks over descendants stop at this depth instead of
// recursing without end.
constexpr int kMaxMenuDepth = 100;

// The list of a vornlib.Menu value or of a reference to one.
List menuOf(const Value& v) {
  // Handles both shapes a template can pass: a map entry made by MenuRef is a pointer and is
  // followed first, while the result of ByName or Limit is the list itself.
  if (v.kind() == Kind::kPointer) return v.Elem().AsList();
  return v.AsList();
}

// A copy of the entries of a menu that others may be reordering.
std::vector<Value> entriesOf(const List& menu) {
  // The returned vector is built before the lock is released. Only the list is copied: its
  // elements still point at the same entries, so reordering the copy leaves the menu alone, but
  // changing an entry through it shows everywhere.
  std::shared_lock lock(menuMu());
  return menu.elems();
}

std::vector<Value> childrenOf(const MenuEntry& e) {
  // The lock covers just this one level. The walks recurse after it is released, because a thread
  // must not lock a std::shared_mutex it already holds.
  std::shared_lock lock(menuMu());
  return e.Children.elems();
}

List newMenu(std::vector<Value> entries) { return List(MenuType(), std::move(entries)); }

// Orders values by the entries behind them; values that are no entries go
// last, in their order.
struct EntryLess {
  // Held by reference, so the ordering must outlive the sort that uses it.
  const MenuEntryBy& by;
  bool operator()(const Value& a, const Value& b) const {
    const MenuEntry* ea = AsMenuEntry(a);
    const MenuEntry* eb = AsMenuEntry(b);
    // An entry goes before a non-entry, and two non-entries compare as equal. That keeps this a
    // strict weak ordering, which std::stable_sort and std::is_sorted require.
    if (!ea || !eb) return ea && !eb;
    return by(*ea, *eb);
  }
};

// Compares bytes, so "Zed" goes before "abe". Entries with the same name count as equal and keep
// the order they came in.
const MenuEntryBy byName = [](const MenuEntry& a, const MenuEntry& b) { return a.Name < b.Name; };

std::string lowerASCII(std::string s) {
  for (char& c : s) {
    // Folds A to Z only; other bytes, including those of multi-byte characters, pass through
    // unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string keyText(const Value& key) {
  return key.kind() == Kind::kString ? key.AsString() : tolv::ToString(key);
}

}  // namespace

// ---- types -----------------------------------------------------------------

const Type* MenuType() {
  static const Type* t = Type::NewNamed(
      "vornlib.Menu", Kind::kList,
      {
          MakeMethod("Add", [](const Value& self, const Value& entry) {
            return MenuAdd(menuOf(self), entry);
          }),
          MakeMethod("Sort", [](const Value& self) {
            // A copied List shares its elements with the original, so sorting through this local
            // handle reorders the menu the template holds.
            List menu = menuOf(self);
            MenuSort(menu);
          }),
          MakeMethod("ByWeight", [](const Value& self) { return MenuByWeight(menuOf(self)); }),
          MakeMethod("ByName", [](const Value& self) { return MenuByName(menuOf(self)); }),
          MakeMethod("Reverse", [](const Value& self) { return MenuReverse(menuOf(self)); }),
          MakeMethod("Limit",
                     [](const Value& self, int64_t n) { return MenuLimit(menuOf(self), n); }),
      },
      types::PointerTo(MenuEntry::RecordType()));
  return t;
}

const Type* MenusType() {
  static const Type* t =
      Type::NewNamed("vornlib.Menus", Kind::kMap, {}, types::PointerTo(MenuType()), types::String());
  return t;
}

const Type* PageMenusType() {
  static const Type* t = Type::NewNamed("vornlib.PageMenus", Kind::kMap, {},
                                        types::PointerTo(MenuEntry::RecordType()), types::String());
  return t;
}

// Children is declared "interface {}": the menu type names the entry type in
// turn, and the value carries its own type (vornlib.Menu).
const Type* MenuEntry::RecordType() {
  // Building MenuType() calls this function, so nothing run during this initialisation may call
  // MenuType() back: re-entering a static that is still being initialised is undefined. The
  // Children getter may call it, since it runs only when the field is read.
  static const Type* t =
      RecordBuilder<MenuEntry>("vornlib.MenuEntry")
          .ComparedByIdentity()
          .Field("URL", &MenuEntry::URL)
          .Field("Name", &MenuEntry::Name)
          .Field("Menu", &MenuEntry::Menu)
          .Field("Identifier", &MenuEntry::Identifier)
          .FieldFn("Pre", types::HTML(), [](const MenuEntry& e) { return e.Pre; })
          .FieldFn("Post", types::HTML(), [](const MenuEntry& e) { return e.Post; })
          .Field("Weight", &MenuEntry::Weight)
          .Field("Parent", &MenuEntry::Parent)
          .FieldFn("Children", types::Any(),
                   [](const MenuEntry& e) {
                     std::shared_lock lock(menuMu());
                     // Before the first child the field reads as a nil that still has the menu
                     // type, so the distinction between nil and an empty menu survives.
                     if (e.Children.IsNil()) return Value::Nil(MenuType());
                     return Value(newMenu(e.Children.elems()));
                   })
          .Method("AddChild", &MenuEntry::AddChild)
          .Method("HasChildren", &MenuEntry::HasChildren)
          .Method("KeyName", &MenuEntry::KeyName)
          .Method("IsEqual", &MenuEntry::IsEqual)
          .Method("IsSameResource", &MenuEntry::IsSameResource)
          .Method("MarshallMap", &MenuEntry::MarshallMap)
          .Build();
  return t;
}

MenuEntry* AsMenuEntry(const Value& v) {
  const Type* t = MenuEntry::RecordType();
  // Accepts an entry record or a pointer to one. Everything else gives null, which is how the
  // callers skip or reject foreign values, so they must test the result.
  if (v.type() != t && v.type() != types::PointerTo(t)) return nullptr;
  return v.As<MenuEntry>();
}

Value MenuRef(const List& menu) { return Value::PointerTo(Value(menu)); }

// ---- MenuEntry -------------------------------------------------------------------

void MenuEntry::AddChild(const Value& child) {
  // A value that is no entry is dropped without a message, before the lock is taken or the list is
  // created.
  if (!AsMenuEntry(child)) return;
  std::unique_lock lock(menuMu());
  if (Children.IsNil()) Children = List(MenuType());
  Children.push_back(child);
  // SortMenu takes no lock itself, which is why it can be called here; MenuSort would lock the
  // held mutex again. The sort is stable, so a child that ties on all three keys lands after the
  // ones already there.
  SortMenu(defaultMenuEntrySort, Children);
}

bool MenuEntry::HasChildren() const {
  std::shared_lock lock(menuMu());
  return !Children.empty();
}

std::string MenuEntry::KeyName() const { return Identifier.empty() ? Name : Identifier; }

// Falls back from Identifier to URL to Name, and the result is empty when all three are. Unlike
// KeyName it prefers the URL to the name: Name "Home" with URL "/" and no identifier gives "/".
std::string MenuEntry::hopefullyUniqueID() const {
  if (!Identifier.empty()) return Identifier;
  if (!URL.empty()) return URL;
  return Name;
}

bool MenuEntry::IsEqual(const Value& other) const {
  const MenuEntry* o = AsMenuEntry(other);
  return o && isEqual(*o);
}

bool MenuEntry::IsSameResource(const Value& other) const {
  const MenuEntry* o = AsMenuEntry(other);
  return o && isSameResource(*o);
}

bool MenuEntry::isEqual(const MenuEntry& other) const {
  // Name, URL and Weight play no part. Two entries that both lack an identifier and a parent are
  // therefore equal, whatever they are called.
  return Identifier == other.Identifier && Parent == other.Parent;
}

bool MenuEntry::isSameResource(const MenuEntry& other) const {
  // Entries without a URL match nothing, not even each other; otherwise every pair of URL-less
  // entries would count as one resource.
  return !URL.empty() && URL == other.URL;
}

void MenuEntry::MarshallMap(const Map& m) {
  // Overwrites only the fields whose keys occur, so values set beforehand act as defaults. Keys
  // match in any ASCII case, unknown ones are skipped, and Menu cannot be set this way.
  for (const auto& [k, v] : m) {
    std::string key = lowerASCII(keyText(k));
    if (key == "url") {
      URL = tolv::ToString(v);
    } else if (key == "name") {
      Name = tolv::ToString(v);
    } else if (key == "parent") {
      Parent = tolv::ToString(v);
    } else if (key == "identifier") {
      Identifier = tolv::ToString(v);
    } else if (key == "pre") {
      Pre = Html(tolv::ToString(v));
    } else if (key == "post") {
      Post = Html(tolv::ToString(v));
    } else if (key == "weight") {
      Weight = tolv::ToInt(v);
    }
  }
}

// ---- orders and Menu operations --------------------------------------------------

const MenuEntryBy defaultMenuEntrySort = [](const MenuEntry& a, const MenuEntry& b) {
  // Lower weights go first and ties fall through to name, then identifier: weights 2, 2 and -1 for
  // b, a and z give z, a, b.
  if (a.Weight != b.Weight) return a.Weight < b.Weight;
  if (a.Name == b.Name) return a.Identifier < b.Identifier;
  return a.Name < b.Name;
};

void SortMenu(const MenuEntryBy& by, List& menu) {
  // Leaves a nil list nil, without asking for its mutable elements.
  if (menu.IsNil()) return;
  std::vector<Value>& elems = menu.mutable_elems();
  std::stable_sort(elems.begin(), elems.end(), EntryLess{by});
}

// A value that is no entry is not added.
List MenuAdd(const List& menu, const Value& entry) {
  std::vector<Value> entries = entriesOf(menu);
  if (AsMenuEntry(entry)) entries.push_back(entry);
  List out = newMenu(std::move(entries));
  SortMenu(defaultMenuEntrySort, out);
  return out;
}

void MenuSort(List& menu) {
  if (menu.IsNil()) return;
  // Checks under the shared lock first, so sorting a menu already in order writes nothing and does
  // not block other readers.
  EntryLess less{defaultMenuEntrySort};
  {
    std::shared_lock lock(menuMu());
    if (std::is_sorted(menu.elems().begin(), menu.elems().end(), less)) return;
  }
  // A shared lock cannot be upgraded, so it is released and the exclusive one taken. Another task
  // may sort in between; sorting again then changes nothing, as the sort is stable.
  std::unique_lock lock(menuMu());
  SortMenu(defaultMenuEntrySort, menu);
}

List MenuByWeight(const List& menu) {
  List out = newMenu(entriesOf(menu));
  SortMenu(defaultMenuEntrySort, out);
  return out;
}

List MenuByName(const List& menu) {
  List out = newMenu(entriesOf(menu));
  SortMenu(byName, out);
  return out;
}

List MenuReverse(const List& menu) {
  std::vector<Value> entries = entriesOf(menu);
  // Turns round the order the menu has now and does not sort: a list c, b, a becomes a, b, c
  // whatever the weights are.
  std::reverse(entries.begin(), entries.end());
  return newMenu(std::move(entries));
}

// A negative count gives an empty menu.
List MenuLimit(const List& menu, int64_t n) {
  std::vector<Value> entries = entriesOf(menu);
  // The negative case is settled before the cast, which would turn -1 into the largest size_t and
  // keep everything.
  size_t keep = n < 0 ? 0 : static_cast<size_t>(n);
  // Only ever shrinks. Without the size test, a limit of 9 on five entries would append four
  // default values.
  if (entries.size() > keep) entries.resize(keep);
  return newMenu(std::move(entries));
}

// ---- current-entry tests of nodes --------------------------------------------------

namespace {

// Searches depth first below e and does not test e itself. An empty url matches nothing, even a
// child whose URL is empty too.
bool nodeHasMenuCurrent(const std::string& url, const MenuEntry& e, int depth) {
  if (depth > kMaxMenuDepth) return false;
  for (const Value& v : childrenOf(e)) {
    const MenuEntry* child = AsMenuEntry(v);
    if (!child) continue;
    if (!url.empty() && url == child->URL) return true;
    if (nodeHasMenuCurrent(url, *child, depth + 1)) return true;
  }
  return false;
}

bool sameAsDescendant(const MenuEntry& e, const MenuEntry& parent, int depth) {
  if (depth > kMaxMenuDepth) return false;
  for (const Value& v : childrenOf(parent)) {
    const MenuEntry* child = AsMenuEntry(v);
    if (!child) continue;
    if (child->isSameResource(e)) return true;
    if (sameAsDescendant(e, *child, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// The menu name is ignored; only the tree under the given entry decides. An entry with the node's
// own URL is not its own descendant, so the answer for it is false unless a descendant has that
// URL as well.
bool Node::HasMenuCurrent(std::string, const Value& entry) const {
  const MenuEntry* e = AsMenuEntry(entry);
  return e && nodeHasMenuCurrent(URLPath.URL, *e, 0);
}

bool Node::IsMenuCurrent(std::string menu, const Value& entry) const {
  const MenuEntry* e = AsMenuEntry(entry);
  if (!e || !Site) return false;
  // Two conditions must hold: the entry's URL equals the one the site makes for this node, and the
  // named menu contains an entry with that URL at the top or further down. The cheap URL
  // comparison comes first and spares most calls the walk.
  std::string me = Site->createNodeMenuEntryURL(URLPath.URL);
  if (me.empty() || e->URL.empty() || me != e->URL) return false;
  const Value* found = Site->Menus.Find(menu);
  if (!found) return false;
  for (const Value& v : entriesOf(menuOf(*found))) {
    const MenuEntry* m = AsMenuEntry(v);
    if (!m) continue;
    if (m->isSameResource(*e)) return true;
    if (isSameAsDescendantMenu(*e, *m)) return true;
  }
  return false;
}

bool Node::isSameAsDescendantMenu(const MenuEntry& entry, const MenuEntry& parent) const {
  return sameAsDescendant(entry, parent, 0);
}

// ---- a page's own entries ----------------------------------------------------------

namespace {

Map buildPageMenus(const Page& p) {
  Map menus(PageMenusType());
  const Value* param = p.Params.Find("menu");
  // A missing or empty parameter simply means no menus, so it logs nothing.
  if (!param || param->IsAbsent()) return menus;

  std::string link = p.RelPermalink().first;
  std::string name = p.LinkTitle();
  int64_t weight = p.Weight;
  // Each call makes a separate entry, so settings applied for one menu do not leak into the entry
  // of another.
  auto newEntry = [&](const std::string& menu) {
    auto e = MakeRef<MenuEntry>();
    e->Name = name;
    e->URL = link;
    e->Weight = weight;
    e->Menu = menu;
    return e;
  };

  // The forms are tried in turn: one name, a list of names, then a map from names to settings. The
  // first conversion that succeeds decides.
  if (auto [menu, err] = tolv::ToStringE(*param); !err) {
    menus.Set(menu, MenuEntryValue(newEntry(menu)));
    return menus;
  }
  // An empty list is not accepted here but goes on to the map conversion, whose failure logs the
  // error.
  if (auto [names, err] = tolv::ToStringSliceE(*param); !err && !names.empty()) {
    for (const Value& n : names) {
      std::string menu = tolv::ToString(n);
      menus.Set(menu, MenuEntryValue(newEntry(menu)));
    }
    return menus;
  }
  auto [by_menu, err] = tolv::ToStringMapE(*param);
  if (err) {
    notewarden::ERROR.Printf("unable to process menus for %q\n", p.Title);
    return menus;
  }
  for (const auto& [k, settings] : by_menu) {
    std::string menu = keyText(k);
    // Starts from the page's title, link and weight, and the settings then replace only what they
    // name. If the settings are no map, the error is logged and the entry still goes in with those
    // defaults.
    auto e = newEntry(menu);
    notewarden::DEBUG.Printf("found menu: %q, in %q\n", menu, p.Title);
    auto [fields, ferr] = tolv::ToStringMapE(settings);
    if (ferr) {
      notewarden::ERROR.Printf("unable to process menus for %q\n", p.Title);
    } else {
      e->MarshallMap(fields);
    }
    menus.Set(menu, MenuEntryValue(e));
  }
  return menus;
}

// The page's own entry in the menu, or null.
const MenuEntry* ownEntry(const Map& menus, const std::string& menu) {
  const Value* v = menus.Find(menu);
  return v ? AsMenuEntry(*v) : nullptr;
}

// Lives only for one HasMenuCurrent call: the strings are references to that call's locals, and
// own points at an entry kept by its Map.
struct PageMenuCurrent {
  const std::string& menu;
  const std::string& section_pages_menu;
  const std::string& section;
  const MenuEntry* own;

  bool has(const MenuEntry& e, int depth) const {
    if (depth > kMaxMenuDepth) return false;
    // For a page of section "news" with SectionPagesMenu "main", the entry with identifier "news"
    // in "main" counts as current even if the page has no entry of its own.
    if (!section_pages_menu.empty() && !section.empty() && menu == section_pages_menu &&
        section == e.Identifier) {
      return true;
    }
    // Below this point only the page's own entry can make a child match directly, so without one
    // the walk stops here and descendants are not visited.
    if (!own) return false;
    for (const Value& v : childrenOf(e)) {
      const MenuEntry* child = AsMenuEntry(v);
      if (!child) continue;
      if (child->isEqual(*own)) return true;
      if (has(*child, depth + 1)) return true;
    }
    return false;
  }
};

}  // namespace

Map Page::Menus() const {
  // The first call fixes the result, so Params, Weight and the titles must be final by then. Later
  // calls return the same entries.
  pageMenusInit.Do([this] { pageMenus_ = buildPageMenus(*this); });
  return pageMenus_;
}

bool Page::HasMenuCurrent(std::string menu, const Value& entry) const {
  const MenuEntry* e = AsMenuEntry(entry);
  if (!e) return false;
  Map menus = Menus();
  std::string section_pages_menu = ombri::GetString("SectionPagesMenu");
  std::string section = Section();
  PageMenuCurrent current{menu, section_pages_menu, section, ownEntry(menus, menu)};
  return current.has(*e, 0);
}

bool Page::IsMenuCurrent(std::string menu, const Value& entry) const {
  // The returned Map is a temporary, but own stays valid after it is gone because pageMenus_ still
  // refers to the same entry.
  const MenuEntry* own = ownEntry(Menus(), menu);
  const MenuEntry* e = AsMenuEntry(entry);
  return own && e && own->isEqual(*e);
}

}  // namespace vorn::vornlib
