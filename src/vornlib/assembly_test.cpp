// The site-wide menus, taxonomies and sections built from a site's pages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helpers/reader.h"
#include "ombri/ombri.h"
#include "vornlib/site.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::LogCapture;

// A config menu entry: a map from text keys to texts (and a weight).
Value configEntry(std::initializer_list<std::pair<const char*, const char*>> fields,
                  int64_t weight = 0) {
  // An initializer list of text pairs lets the tests choose the case of each key themselves, such
  // as "URL" or "url".
  Map m(types::MapStringAny());
  for (const auto& [k, v] : fields) m.Set(k, Value::String(v));
  // A weight of 0 leaves the key out, so an entry given 0 and one given no weight are the same
  // map.
  if (weight) m.Set("weight", Value::Int(weight));
  return Value(m);
}

// The list holds values of any kind, which lets a test place a plain text where a map is expected.
Value configMenu(std::initializer_list<Value> entries) {
  return Value(List(types::ListOfAny(), entries));
}

// "Name(URL)[children]" for each entry of a menu, blank-separated; "-" for
// an empty name.
std::string dump(const List& menu, int depth = 0) {
  std::string out;
  for (const Value& v : menu) {
    const MenuEntry* e = AsMenuEntry(v);
    if (!out.empty()) out += " ";
    // An element that is no menu entry shows as "?" instead of being skipped, so a wrong list
    // cannot compare equal to a right one.
    if (!e) {
      out += "?";
      continue;
    }
    out += e->Name.empty() ? "-" : e->Name;
    if (!e->URL.empty()) out += "(" + e->URL + ")";
    // Children are dumped by recursion in brackets. The limit ends the recursion should a menu
    // contain itself: depths 0 to 10 are written, and any children below them become "[...]".
    if (!e->Children.empty())
      out += depth < 10 ? "[" + dump(e->Children, depth + 1) + "]" : "[...]";
  }
  return out;
}

// The titles of a weighted page list, blank-separated.
std::string titles(const WeightedPages& pages) {
  std::string out;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i) out += " ";
    // A weighted entry without a page shows as "?", so the position of the others in the text
    // stays right.
    out += pages[i]->Page ? pages[i]->Page->Title : "?";
  }
  return out;
}

// The keys of a map, blank-separated.
std::string keys(const Value& map) {
  // The marker sets a missing or wrong value apart from an empty map, which gives an empty text.
  if (map.kind() != Kind::kMap) return "<not a map>";
  std::string out;
  // The expected texts list keys in sorted order, "footer main" even where "main" was set first,
  // so they depend on the map being walked in key order.
  for (const auto& [k, v] : map.AsMap()) {
    (void)v;
    if (!out.empty()) out += " ";
    // The empty key is a real one, the section of pages at the top of the content tree, and would
    // be invisible without the quotes.
    out += k.AsString().empty() ? "''" : k.AsString();
  }
  return out;
}

// The yaml must end in a newline; otherwise the closing dashes would join its last line and the
// front matter would not end.
std::string frontMatter(const std::string& yaml) { return "---\n" + yaml + "---\nBody.\n"; }

// Gives each test a fresh Site over a new test site record. A test first sets the configuration
// and adds pages, then runs one of the assembly methods, and reads the result through menu(),
// term() or keys().
class AssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override { site_.Info = testing::NewTestSite(); }

  void TearDown() override {
    // The ombri settings are global and outlive the fixture, so the three that the tests change
    // are put back to empty values; a menu left here would turn up in the next test's site.
    ombri::Set("menu", Value(Map(types::MapStringAny())));
    ombri::Set("SectionPagesMenu", Value::String(""));
    ombri::Set("Taxonomies", Value(Map(types::MapStringString())));
    // Pages point at the site record, and the assembled site leads back to pages, so the links are
    // cut on both sides.
    for (const auto& p : pages_) p->releaseLinks();
    site_.Info->releaseLinks();
  }

  // A page of the site read from the content text, appended to its pages.
  Ref<Page> addPage(const std::string& path, const std::string& yaml) {
    auto [p, err] = NewPage(path);
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a page.
    EXPECT_FALSE(err) << err.message();
    p->Site = site_.Info;
    helpers::StringReader r(frontMatter(yaml));
    auto [n, read_err] = p->ReadFrom(r);
    EXPECT_FALSE(read_err) << path << ": " << read_err.message();
    // The page goes into two lists: site_.Pages is what the assembly works on, while pages_ keeps
    // the order of adding, so that pages_[1] is the second page added and TearDown can reach them
    // all.
    site_.Pages.push_back(p);
    pages_.push_back(p);
    return p;
  }

  static void setMenus(std::initializer_list<std::pair<const char*, Value>> menus) {
    Map m(types::MapStringAny());
    for (const auto& [name, menu] : menus) m.Set(name, menu);
    // This replaces the whole setting, so one call must name every menu of the test, and it must
    // come before the assembly.
    ombri::Set("menu", Value(m));
  }

  static void setTaxonomies(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Map m(types::MapStringString());
    testing::SetTexts(m, pairs);
    ombri::Set("Taxonomies", Value(m));
  }

  // A menu as templates see it through the site information.
  std::string menu(const std::string& name) const {
    // A name that was not assembled gives a readable text in the failed comparison rather than a
    // null dereference.
    const Value* v = site_.Info->Menus.Find(name);
    if (!v) return "<no menu " + name + ">";
    return dump(v->Elem().AsList());
  }

  WeightedPages term(const std::string& plural, const std::string& key) const {
    Value tax = site_.Taxonomies.Get(plural);
    // An unknown taxonomy or term gives an empty list, which titles() turns into an empty text.
    if (tax.kind() != Kind::kMap) return WeightedPages();
    Value pages = tax.AsMap().Get(key);
    return pages.kind() == Kind::kList ? WeightedPages(pages.AsList()) : WeightedPages();
  }

  Site site_;
  std::vector<Ref<Page>> pages_;
};

// ---- menus -------------------------------------------------------------------

TEST_F(AssemblyTest, ConfigMenusKeepEntryFieldsAndOrder) {
  // Entries sort by weight, then by name: Home (1) comes first, About and Blog share weight 2 and
  // swap their configured order, and Ext (3) comes last. The field names are written in differing
  // case on purpose.
  setMenus({{"main", configMenu({configEntry({{"name", "Blog"}, {"URL", "/blog"}}, 2),
                                 configEntry({{"Name", "About"}, {"url", "/about/"}}, 2),
                                 configEntry({{"name", "Home"}, {"url", "/"}}, 1),
                                 configEntry({{"name", "Ext"}, {"url", "http://x.org/a"}}, 3)})},
            {"footer", configMenu({configEntry({{"name", "Legal"}, {"pre", "<i>"}}, 0)})}});
  // The debug level is needed here, since the "found menu" lines are debug messages that a default
  // capture leaves out.
  LogCapture log(notewarden::Level::kDebug);
  Map menus = site_.getMenusFromConfig();
  ASSERT_EQ(keys(Value(menus)), "footer main");
  EXPECT_EQ(dump(menus.Find("main")->Elem().AsList()),
            "Home(/) About(/about/) Blog(/blog/) Ext(http://x.org/a)");
  const MenuEntry* legal = AsMenuEntry(menus.Find("footer")->Elem().AsList()[0]);
  EXPECT_EQ(legal->Menu, "footer");
  EXPECT_EQ(legal->Pre.AsString(), "<i>");
  // The line is logged once for each entry, not once for each menu, hence 4 for "main" and 1 for
  // "footer".
  EXPECT_EQ(log.Count("DEBUG: found menu: \"main\", in site config"), 4);
  EXPECT_EQ(log.Count("DEBUG: found menu: \"footer\", in site config"), 1);
}

TEST_F(AssemblyTest, ConfigMenuThatIsNoListOrHoldsNoMaps) {
  setMenus({{"broken", Value::String("nope")},
            {"main", configMenu({Value::String("just text"),
                                 configEntry({{"name", "Home"}, {"url", "/"}})})}});
  LogCapture log;
  site_.assembleMenus();
  // A menu whose value is a text is dropped as a whole, whereas a bad element costs only its own
  // fields.
  EXPECT_EQ(site_.Info->Menus.Find("broken"), nullptr);
  // The element that is no map still makes an entry, holding only its menu.
  EXPECT_EQ(menu("main"), "- Home(/)");
  const MenuEntry* bare = AsMenuEntry(site_.Info->Menus.Find("main")->Elem().AsList()[0]);
  EXPECT_EQ(bare->Menu, "main");
  std::vector<std::string> lines = log.Lines();
  // Two values fail, the text in place of a list and the text in place of a map, and each logs a
  // general line followed by the cast error.
  ASSERT_EQ(lines.size(), 4u) << log.All();
  EXPECT_EQ(lines[0], "ERROR: unable to process menus in site config");
  EXPECT_EQ(lines[2], "ERROR: unable to process menus in site config");
  EXPECT_NE(lines[1].find("ERROR: Unable to Cast"), std::string::npos) << lines[1];
  EXPECT_NE(lines[3].find("ERROR: Unable to Cast"), std::string::npos) << lines[3];
}

// Two pages in "post" give one entry, and top.md, which lies in no section, gives none. The shown
// name is made from the section name: "about-us" becomes "About us".
TEST_F(AssemblyTest, SectionPagesMenuGivesOneEntryPerSection) {
  ombri::Set("SectionPagesMenu", Value::String("main"));
  addPage("post/a.md", "title: A\n");
  addPage("about-us/index.md", "title: Us\n");
  addPage("post/b.md", "title: B\n");
  addPage("top.md", "title: Top\n");
  site_.assembleMenus();
  EXPECT_EQ(menu("main"), "About us(/about-us/) Post(/post/)");
  for (const Value& v : site_.Info->Menus.Find("main")->Elem().AsList()) {
    const MenuEntry* e = AsMenuEntry(v);
    EXPECT_EQ(e->Weight, 0) << e->Name;
    EXPECT_EQ(e->Menu, "") << e->Name;
  }
  // The identifier is the section name itself, and a configured entry takes a section's place by
  // carrying the same one.
  EXPECT_EQ(AsMenuEntry(site_.Info->Menus.Find("main")->Elem().AsList()[1])->Identifier, "post");
}

// The configured entry's identifier "post" matches the section, so its name and URL win and no
// second Post entry appears. The other section and the entry from a.md's own front matter are
// still added.
TEST_F(AssemblyTest, ConfigEntryTakesTheSectionsPlaceAndPagesStillAdd) {
  ombri::Set("SectionPagesMenu", Value::String("main"));
  setMenus(
      {{"main", configMenu({configEntry(
                    {{"identifier", "post"}, {"name", "Articles"}, {"url", "/articles/"}})})}});
  addPage("post/a.md", "title: First\nmenu: main\n");
  addPage("about-us/index.md", "title: Us\n");
  LogCapture log;
  site_.assembleMenus();
  EXPECT_EQ(menu("main"), "About us(/about-us/) Articles(/articles/) First(/post/a/)");
  // Standing in for a section is no clash, unlike two pages with the same entry, so nothing is
  // logged.
  EXPECT_EQ(log.All(), "");
}

TEST_F(AssemblyTest, MissingParentBecomesBareTopLevelEntry) {
  setMenus(
      {{"main",
        configMenu({configEntry({{"name", "Install"}, {"url", "/install/"}, {"parent", "docs"}}),
                    configEntry({{"name", "Home"}, {"url", "/"}}, 1)})}});
  site_.assembleMenus();
  // No entry is called "docs", so one is made from the parent's name alone. Its weight is 0, which
  // puts it before Home with weight 1.
  EXPECT_EQ(menu("main"), "docs[Install(/install/)] Home(/)");
  const MenuEntry* docs = AsMenuEntry(site_.Info->Menus.Find("main")->Elem().AsList()[0]);
  EXPECT_EQ(docs->URL, "");
  EXPECT_EQ(docs->Menu, "");
}

TEST_F(AssemblyTest, PagesAndConfigBuildTreesOfSharedEntries) {
  setMenus({{"main", configMenu({configEntry({{"name", "Docs"}, {"url", "/docs/"}}),
                                 configEntry({{"name", "Guide"}, {"parent", "Docs"}}, 2)})}});
  // The map form of "menu" in front matter is used because a page can name a parent only there.
  // Parents are found by name: Start goes under Guide, which itself goes under Docs.
  addPage("docs/start.md", "title: Start\nmenu:\n  main:\n    parent: Guide\n");
  addPage("docs/intro.md", "title: Intro\nweight: 1\nmenu:\n  main:\n    parent: Docs\n");
  site_.assembleMenus();
  // Intro (weight 1) comes before Guide (weight 2), so entries from pages and from the
  // configuration are sorted together among the children.
  EXPECT_EQ(menu("main"), "Docs(/docs/)[Intro(/docs/intro/) Guide[Start(/docs/start/)]]");
  // The page's own entry is the one in the tree.
  const MenuEntry* docs = AsMenuEntry(site_.Info->Menus.Find("main")->Elem().AsList()[0]);
  // The comparison is between pointers: a change made to the entry in the tree must be visible
  // from the page too.
  EXPECT_EQ(AsMenuEntry(docs->Children[0]), AsMenuEntry(pages_[1]->Menus().Get("main")));
}

TEST_F(AssemblyTest, SecondPageWithTheSameEntryIsRefused) {
  addPage("one.md", "title: Home\nmenu: main\n");
  addPage("two.md", "title: Home\nmenu: main\n");
  LogCapture log;
  site_.assembleMenus();
  // The first page keeps the entry; the second is only reported, and its URL does not replace the
  // first one.
  EXPECT_EQ(menu("main"), "Home(/one/)");
  EXPECT_EQ(log.All(),
            "ERROR: Two or more menu items have the same name/identifier in Menu \"main\": "
            "\"Home\".\nRename or set an unique identifier.\n");
}

// An entry among its own parents would make .Children recurse for ever.
TEST_F(AssemblyTest, ParentCyclesAreRefused) {
  // A and B name each other, C names itself, and D only hangs below the loop without being part of
  // it. Only entries that are their own ancestors are left out.
  setMenus({{"main", configMenu({configEntry({{"name", "A"}, {"parent", "B"}}),
                                 configEntry({{"name", "B"}, {"parent", "A"}}),
                                 configEntry({{"name", "C"}, {"parent", "C"}}),
                                 configEntry({{"name", "D"}, {"parent", "A"}}),
                                 configEntry({{"name", "E"}})})}});
  addPage("loop.md", "title: Loop\nmenu:\n  main:\n    identifier: loop\n    parent: loop\n");
  LogCapture log;
  site_.assembleMenus();
  // D's parent is gone, so D hangs under a bare entry as under any missing
  // parent.
  EXPECT_EQ(menu("main"), "A[D] E");
  std::vector<std::string> lines = log.Lines();
  // Each refused entry has its own line, whose path starts and ends with it, so the loop of A and
  // B is reported twice, once from each side.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ERROR: Menu entry \"A\" in Menu \"main\" is among its own parents "
                       "(A -> B -> A); it is left out of the menu.",
                       "ERROR: Menu entry \"B\" in Menu \"main\" is among its own parents "
                       "(B -> A -> B); it is left out of the menu.",
                       "ERROR: Menu entry \"C\" in Menu \"main\" is among its own parents "
                       "(C -> C); it is left out of the menu.",
                       "ERROR: Menu entry \"loop\" in Menu \"main\" is among its own parents "
                       "(loop -> loop); it is left out of the menu.",
                   }));
  const MenuEntry* a = AsMenuEntry(site_.Info->Menus.Find("main")->Elem().AsList()[0]);
  // The check looks at D itself: nothing of the old loop may hang below it.
  EXPECT_EQ(AsMenuEntry(a->Children[0])->Children.size(), 0u);
}

// Checks the record that templates read, not the Site: x counts both pages, z one, and b.md falls
// in the section with the empty name, printed as "[]".
TEST_F(AssemblyTest, TemplatesSeeTheAssembledSite) {
  setMenus({{"main", configMenu({configEntry({{"name", "Home"}, {"url", "/"}})})}});
  setTaxonomies({{"tag", "tags"}});
  addPage("post/a.md", "title: A\ntags: [x, z]\n");
  addPage("b.md", "title: B\ntags: [x]\n");
  ASSERT_FALSE(site_.BuildSiteMeta());
  EXPECT_EQ(testing::Run("{{ range .Menus.main }}{{ .Name }} {{ end }}|"
                         "{{ range $k, $v := .Taxonomies.tags }}{{ $k }}={{ len $v }} {{ end }}|"
                         "{{ range $k, $v := .Sections }}[{{ $k }}]={{ len $v }} {{ end }}",
                         RecordPtr(site_.Info)),
            "Home |x=2 z=1 |[]=1 [post]=1 ");
}

// ---- taxonomies --------------------------------------------------------------

TEST_F(AssemblyTest, TermsFollowPreserveTaxonomyNames) {
  struct Case {
    const char* name;
    bool preserve;
    const char* tags;
    const char* categories;
  };
  const Case cases[] = {
      {"lower-cased", false, "travel web-dev", "notes"},
      {"as written", true, "Travel Web Dev", "Notes"},
  };
  // "Web Dev" is one term with a blank in it, so the text "Travel Web Dev" stands for two keys.
  setTaxonomies({{"tag", "tags"}, {"category", "categories"}});
  addPage("post/trip.md", "title: Trip\ntags: [Travel, Web Dev]\ncategories: Notes\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site_.Info->preserveTaxonomyNames = c.preserve;
    // The same site is assembled twice, so the second run must start from empty taxonomies;
    // leftovers such as "web-dev" would show among the keys.
    site_.assembleTaxonomies();
    EXPECT_EQ(keys(site_.Taxonomies.Get("tags")), c.tags);
    EXPECT_EQ(keys(site_.Taxonomies.Get("categories")), c.categories);
  }
}

TEST_F(AssemblyTest, TermPagesAreOrderedByTheirWeightParameter) {
  setTaxonomies({{"tag", "tags"}});
  addPage("a.md", "title: A\ntags: [x]\ntags_weight: 5\n");
  addPage("b.md", "title: B\ntags: [x]\n");
  addPage("c.md", "title: C\ntags: [x, z]\ntags_weight: 2\n");
  LogCapture log;
  site_.assembleTaxonomies();
  // The weight comes from the parameter named after the plural, "tags_weight". B has none and
  // counts as 0, so the order is B (0), C (2), A (5).
  EXPECT_EQ(titles(term("tags", "x")), "B C A");
  EXPECT_EQ(term("tags", "x")[1]->Weight, 2);
  EXPECT_EQ(titles(term("tags", "z")), "C");
  EXPECT_EQ(log.All(), "INFO: found taxonomies: map[string]string{\"tag\":\"tags\"}\n");
}

TEST_F(AssemblyTest, TaxonomyValueOfAnotherKindIsRefused) {
  setTaxonomies({{"tag", "tags"}});
  addPage("post/bad.md", "title: Bad\ntags: 7\n");
  addPage("post/good.md", "title: Good\ntags: seven\n");
  // The error level keeps the "found taxonomies" information line out of the exact comparison
  // below.
  LogCapture log(notewarden::Level::kError);
  site_.assembleTaxonomies();
  // The number is refused with an error naming the taxonomy and the page, and the assembly goes
  // on, so the plain text of the next page still becomes a term.
  EXPECT_EQ(keys(site_.Taxonomies.Get("tags")), "seven");
  EXPECT_EQ(titles(term("tags", "seven")), "Good");
  EXPECT_EQ(log.All(), "ERROR: Invalid tags in post/bad.md\n");
}

// ---- sections and the whole assembly ---------------------------------------

TEST_F(AssemblyTest, SectionsLinkNeighboursTowardsTheFront) {
  setTaxonomies({});
  auto a = addPage("post/a.md", "title: A\nweight: 1\n");
  // C is added before B, so that the order A B C can come only from the weights.
  auto c = addPage("post/c.md", "title: C\nweight: 3\n");
  auto b = addPage("post/b.md", "title: B\nweight: 2\n");
  auto top = addPage("top.md", "title: Top\n");
  ASSERT_FALSE(site_.BuildSiteMeta());
  EXPECT_EQ(keys(Value(site_.Sections)), "'' post");
  EXPECT_EQ(titles(WeightedPages(site_.Sections.Get("post").AsList())), "A B C");

  struct Case {
    const char* name;
    const Ref<Page>& page;
    const Page* next_in_section;
    const Page* prev_in_section;
  };
  // "Next" leads towards the front of the list: for B it is A, and "previous" is C. The ends and a
  // page alone in its section have null there.
  const Case cases[] = {
      {"first", a, nullptr, b.get()},
      {"middle", b, a.get(), c.get()},
      {"last", c, b.get(), nullptr},
      {"alone", top, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.page->Position.NextInSection.get(), k.next_in_section);
    EXPECT_EQ(k.page->Position.PrevInSection.get(), k.prev_in_section);
  }
}

TEST_F(AssemblyTest, SectionKeysFollowPreserveTaxonomyNames) {
  struct Case {
    const char* name;
    bool preserve;
    const char* keys;
  };
  const Case cases[] = {{"normalised", false, "about-us post"},
                        {"as written", true, "About Us Post"}};
  addPage("Post/a.md", "title: A\n");
  addPage("About Us/b.md", "title: B\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site_.Info->preserveTaxonomyNames = c.preserve;
    // The second case starts from an empty map, so its keys cannot mix with those of the first.
    site_.Sections = Map(TaxonomyType());
    site_.assembleSections();
    EXPECT_EQ(keys(Value(site_.Sections)), c.keys);
    EXPECT_EQ(keys(site_.Info->Sections), c.keys);
  }
}

TEST_F(AssemblyTest, LastChangeIsTheFirstPagesLastmod) {
  addPage("new.md", "title: New\nlastmod: 2020-01-02\n");
  addPage("newer.md", "title: Newer\nlastmod: 2024-05-06\n");
  ASSERT_FALSE(site_.BuildSiteMeta());
  // The date is that of the first page, 2020, although the second page has a later one; no maximum
  // is taken.
  EXPECT_TRUE(site_.Info->LastChange.Equal(pages_[0]->Lastmod));
  EXPECT_FALSE(site_.Info->LastChange.IsZero());
}

TEST_F(AssemblyTest, SiteWithoutPagesHasOnlyConfigMenus) {
  setMenus({{"main", configMenu({configEntry({{"name", "Home"}, {"url", "/"}})})}});
  setTaxonomies({{"tag", "tags"}});
  // Kept for comparison: without pages the site record's taxonomies must stay as they were, even
  // though a taxonomy is configured.
  Value taxonomies_before = site_.Info->Taxonomies;
  ASSERT_FALSE(site_.BuildSiteMeta());
  EXPECT_EQ(menu("main"), "Home(/)");
  EXPECT_TRUE(site_.Taxonomies.empty());
  EXPECT_TRUE(site_.Sections.empty());
  EXPECT_TRUE(DeepEqual(site_.Info->Taxonomies, taxonomies_before));
  EXPECT_TRUE(site_.Info->Sections.IsAbsent());
  EXPECT_TRUE(site_.Info->LastChange.IsZero());
}

TEST_F(AssemblyTest, PossibleTaxonomiesInOrderFirstMet) {
  addPage("a.md", "title: A\ntags: [x]\nseries: s\n");
  addPage("b.md", "title: B\nauthor: me\ntags: [w]\n");
  // Page a.md gives "series" before "tags" although its front matter has them the other way round;
  // b.md then adds only "author", its tags being known already. Titles do not count.
  EXPECT_EQ(site_.possibleTaxonomies(), (std::vector<std::string>{"series", "tags", "author"}));
}

}  // namespace
}  // namespace vorn::vornlib
