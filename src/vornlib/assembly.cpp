// The site-wide structures derived once the pages are read: the menus (from
// the config, from one entry per section, from the pages' front matter), the
// taxonomies, the sections with their in-section neighbours, and the date of
// the last change.
//
// Everything here runs on the build's task before any render task starts,
// so it takes no locks (the helper tasks that read the pages' terms only
// read); afterwards the structures are only read.
#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "helpers/general.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/conc/workers.h"
#include "tolv/tolv.h"
#include "vornlib/site.h"

namespace vorn::vornlib {

namespace {

// The key of the menu assembly: a menu's name and an entry's key name.
struct twoD {
  std::string MenuName;
  std::string EntryName;
  bool operator<(const twoD& o) const {
    return std::tie(MenuName, EntryName) < std::tie(o.MenuName, o.EntryName);
  }
};

// Every entry of every menu by (menu, key name); the values are the
// *MenuEntry values, so entries are shared, never copied.
using flatMenu = std::map<twoD, Value>;

// The menu list of a Menus map element (a reference to a menu), or an empty
// menu.
List menuList(const Value* v) {
  if (!v || v->IsAbsent() || v->IsNil()) return List(MenuType());
  Value menu = v->kind() == Kind::kPointer ? v->Elem() : *v;
  if (menu.kind() != Kind::kList) return List(MenuType());
  return menu.AsList();
}

std::string keyText(const Value& key) {
  return key.kind() == Kind::kString ? key.AsString() : tolv::ToString(key);
}

// Drops from the flat map every entry whose chain of parents comes back to
// itself, with one ERROR line each. A parent of an entry is the entry under
// (the entry's own menu, its Parent), the pair the children are hung under.
// Left in, such an entry would sit among its own descendants, and a template
// walking .Children would never end. Entries below a dropped one are kept:
// their parent is then missing and gets a bare entry, as any missing parent
// does.
void dropParentCycles(flatMenu& flat) {
  std::vector<std::pair<twoD, std::string>> cyclic;
  for (const auto& [key, value] : flat) {
    const MenuEntry* start = AsMenuEntry(value);
    if (!start || start->Parent.empty()) continue;
    std::string chain = key.EntryName;
    std::set<const MenuEntry*> seen{start};
    const MenuEntry* cur = start;
    while (cur && !cur->Parent.empty()) {
      chain += " -> " + cur->Parent;
      auto it = flat.find(twoD{cur->Menu, cur->Parent});
      if (it == flat.end()) break;
      const MenuEntry* next = AsMenuEntry(it->second);
      if (next == start) {
        cyclic.emplace_back(key, chain);
        break;
      }
      // A cycle further up that does not pass through the start: the start
      // is not part of it, and the walk ends.
      if (!seen.insert(next).second) break;
      cur = next;
    }
  }
  for (const auto& [key, chain] : cyclic) {
    notewarden::ERROR.Printf(
        "Menu entry %q in Menu %q is among its own parents (%s); it is left out of the menu.\n",
        key.EntryName, key.MenuName, chain);
    flat.erase(key);
  }
}

}  // namespace

Error Site::BuildSiteMeta() {
  assembleMenus();
  if (!Pages.empty()) {
    assembleTaxonomies();
    assembleSections();
    if (Info) Info->LastChange = Pages[0]->Lastmod;
  }
  return Error();
}

Map Site::getMenusFromConfig() {
  std::map<std::string, List> menus;
  Map config = ombri::GetStringMap("menu");
  for (const auto& [name_key, value] : config) {
    const std::string name = keyText(name_key);
    auto [items, err] = tolv::ToSliceE(value);
    if (err) {
      notewarden::ERROR.Printf("unable to process menus in site config\n");
      notewarden::ERROR.Println(err);
      continue;
    }
    for (const Value& item : items) {
      notewarden::DEBUG.Printf("found menu: %q, in site config\n", name);
      auto entry = MakeRef<MenuEntry>();
      entry->Menu = name;
      auto [fields, map_err] = tolv::ToStringMapE(item);
      if (map_err) {
        notewarden::ERROR.Printf("unable to process menus in site config\n");
        notewarden::ERROR.Println(map_err);
        fields = Map(types::MapStringAny());
      }
      entry->MarshallMap(fields);
      if (Info) entry->URL = Info->createNodeMenuEntryURL(entry->URL);
      auto [it, inserted] = menus.try_emplace(name, List(MenuType()));
      it->second = MenuAdd(it->second, MenuEntryValue(entry));
    }
  }
  Map out(MenusType());
  for (const auto& [name, menu] : menus) out.Set(name, MenuRef(menu));
  return out;
}

void Site::assembleMenus() {
  // Templates read .Site.Menus: the site and its information share one map.
  if (Menus.IsNil()) Menus = Map(MenusType());
  if (Info) Info->Menus = Menus;

  flatMenu flat;
  std::map<twoD, List> children;

  // Entries of the config; a later entry with the same key replaces an
  // earlier one.
  Map config_menus = getMenusFromConfig();
  for (const auto& [name_key, ref] : config_menus) {
    const std::string name = keyText(name_key);
    for (const Value& v : menuList(&ref)) {
      const MenuEntry* e = AsMenuEntry(v);
      if (!e) continue;
      flat.insert_or_assign(twoD{name, e->KeyName()}, v);
    }
  }

  const std::string section_pages_menu = ombri::GetString("SectionPagesMenu");
  std::set<std::string> section_entries;

  for (size_t i = 0; i < Pages.size(); ++i) {
    const Page* p = Pages[i];
    if (!p) continue;

    if (!section_pages_menu.empty()) {
      const std::string section = p->Section();
      if (!section.empty() && !section_entries.contains(section)) {
        auto entry = MakeRef<MenuEntry>();
        entry->Identifier = section;
        entry->Name = helpers::MakeTitle(helpers::FirstUpper(section));
        entry->URL = Info ? Info->createNodeMenuEntryURL("/" + section) : "/" + section;
        twoD key{section_pages_menu, entry->KeyName()};
        if (!flat.contains(key)) {
          flat.emplace(key, MenuEntryValue(entry));
          section_entries.insert(section);
        }
      }
    }

    for (const auto& [name_key, v] : p->Menus()) {
      const MenuEntry* e = AsMenuEntry(v);
      if (!e) continue;
      const std::string name = keyText(name_key);
      twoD key{name, e->KeyName()};
      if (flat.contains(key)) {
        notewarden::ERROR.Printf(
            "Two or more menu items have the same name/identifier in Menu %q: %q.\n"
            "Rename or set an unique identifier.\n",
            name, key.EntryName);
        continue;
      }
      flat.emplace(key, v);
    }
  }

  dropParentCycles(flat);

  // Children, under their parents' keys.
  for (const auto& [key, v] : flat) {
    const MenuEntry* e = AsMenuEntry(v);
    if (e->Parent.empty()) continue;
    auto [it, inserted] = children.try_emplace(twoD{e->Menu, e->Parent}, List(MenuType()));
    it->second = MenuAdd(it->second, v);
  }

  // Parents: a missing parent becomes a bare entry named by its key.
  for (const auto& [key, menu] : children) {
    auto it = flat.find(key);
    if (it == flat.end()) {
      auto parent = MakeRef<MenuEntry>();
      parent->Name = key.EntryName;
      it = flat.emplace(key, MenuEntryValue(parent)).first;
    }
    AsMenuEntry(it->second)->Children = menu;
  }

  // The top level of every menu: the entries without a parent, in the menu
  // of their key.
  std::map<std::string, List> top;
  for (const auto& [key, v] : flat) {
    const MenuEntry* e = AsMenuEntry(v);
    if (!e->Parent.empty()) continue;
    auto it = top.find(key.MenuName);
    if (it == top.end()) {
      it = top.emplace(key.MenuName, menuList(Menus.Find(key.MenuName))).first;
    }
    it->second = MenuAdd(it->second, v);
  }
  for (const auto& [name, menu] : top) Menus.Set(name, MenuRef(menu));
}

namespace {

// A page's terms of one taxonomy and their weight.
struct PageTerms {
  Value terms;
  int64_t weight = 0;
};

// Every page's terms of the taxonomy, in page order. Reading the pages'
// parameters is most of the work of the assembly and touches nothing
// shared, so it runs on worker tasks taking runs of pages in turn.
std::vector<PageTerms> termsOfPages(const Pages& pages, const std::string& plural, bool preserve) {
  std::vector<PageTerms> out(pages.size());
  const std::string weight_key = plural + "_weight";
  constexpr size_t kRun = 256;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t from = next.fetch_add(kRun); from < out.size(); from = next.fetch_add(kRun)) {
      for (size_t i = from; i < std::min(from + kRun, out.size()); ++i) {
        const Page* p = pages[i];
        if (!p) continue;
        out[i].terms = p->getParam(plural, !preserve);
        if (out[i].terms.IsAbsent()) continue;
        if (Value w = p->GetParam(weight_key); !w.IsAbsent()) out[i].weight = tolv::ToInt(w);
      }
    }
  };
  const size_t tasks = std::min<size_t>(getWorkerProcs(), (out.size() + kRun - 1) / kRun);
  std::vector<Task> helpers;
  for (size_t t = 1; t < tasks; ++t) helpers.push_back(RunTask(work, "taxonomy reader"));
  work();
  for (Task& t : helpers) t.join();
  return out;
}

}  // namespace

void Site::assembleTaxonomies() {
  Taxonomies = Map(TaxonomyListType());
  Sections = Map(TaxonomyType());
  const bool preserve = Info && Info->preserveTaxonomyNames;

  Map taxonomies = ombri::GetStringMapString("Taxonomies");
  notewarden::INFO.Printf("found taxonomies: %#v\n", Value(taxonomies));

  for (const auto& [singular, plural_value] : taxonomies) {
    (void)singular;
    const std::string plural = keyText(plural_value);
    Taxonomy taxonomy;
    const std::vector<PageTerms> found = termsOfPages(Pages, plural, preserve);
    for (size_t i = 0; i < Pages.size(); ++i) {
      vorn::Ref<Page> p = Pages.at(i);
      if (!p) continue;
      const Value& terms = found[i].terms;
      if (terms.IsAbsent()) continue;
      const int64_t weight = found[i].weight;

      if (terms.type() == types::ListOfString()) {
        for (const Value& term : terms.AsList()) {
          taxonomy.Add(term.AsString(), weight, p, preserve);
        }
      } else if (terms.kind() == Kind::kString) {
        taxonomy.Add(terms.AsString(), weight, p, preserve);
      } else {
        notewarden::ERROR.Printf("Invalid %s in %s\n", plural,
                                 p->Source.File ? p->Source.File->Path() : "");
      }
    }
    for (const auto& [term, pages] : taxonomy.map()) {
      (void)term;
      if (pages.kind() == Kind::kList) WeightedPages(pages.AsList()).Sort();
    }
    Taxonomies.Set(plural, taxonomy.ToValue());
  }

  if (Info) {
    Info->Taxonomies = Value(Taxonomies);
    Info->Sections = Value(Sections);
  }
}

void Site::assembleSections() {
  if (Sections.IsNil()) Sections = Map(TaxonomyType());
  const bool preserve = Info && Info->preserveTaxonomyNames;
  Taxonomy sections(Sections);
  for (size_t i = 0; i < Pages.size(); ++i) {
    vorn::Ref<Page> p = Pages.at(i);
    if (!p) continue;
    sections.Add(p->Section(), p->Weight, p, preserve);
  }

  for (const auto& [key, value] : Sections) {
    (void)key;
    if (value.kind() != Kind::kList) continue;
    WeightedPages pages(value.AsList());
    pages.Sort();
    for (size_t i = 0; i < pages.size(); ++i) {
      Page* p = pages[i]->Page.get();
      if (!p) continue;
      if (i > 0) p->Position.NextInSection = pages[i - 1]->Page;
      if (i + 1 < pages.size()) p->Position.PrevInSection = pages[i + 1]->Page;
    }
  }
  if (Info) Info->Sections = Value(Sections);
}

std::vector<std::string> Site::possibleTaxonomies() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (size_t i = 0; i < Pages.size(); ++i) {
    const Page* p = Pages[i];
    if (!p) continue;
    for (const auto& [key, value] : p->Params) {
      (void)value;
      std::string name = keyText(key);
      if (seen.insert(name).second) out.push_back(std::move(name));
    }
  }
  return out;
}

}  // namespace vorn::vornlib
