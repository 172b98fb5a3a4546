/*
 * Checks the menu orderings, the template operations on entries and menus, and the current-entry
 * tests of nodes and pages. Small builders make entries and lists, and keys() flattens a menu to
 * one line of text, so that most order checks are plain string comparisons. Menus are then driven
 * directly, from several threads at once and through real templates. The node tests share a
 * fixture with one nested menu, while the page tests build the "menu" parameter in each of its
 * forms and look at the entries that come out. The SectionPagesMenu setting and the log output are
 * global, so the tests that change them put them back.
 */
#include "vornlib/menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/template/template.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {
namespace {

// Parent, Menu and Children keep their defaults; tests that need them set them afterwards.
vorn::Ref<MenuEntry> entry(std::string name, int64_t weight = 0, std::string identifier = "",
                           std::string url = "") {
  auto e = MakeRef<MenuEntry>();
  e->Name = std::move(name);
  e->Weight = weight;
  e->Identifier = std::move(identifier);
  e->URL = std::move(url);
  return e;
}

// Keeps the given order and does not sort. The list points at the callers' entries, so a test can
// compare addresses to tell equal-looking entries apart.
List menuOf(const std::vector<vorn::Ref<MenuEntry>>& entries) {
  List l(MenuType());
  for (const auto& e : entries) l.push_back(MenuEntryValue(e));
  return l;
}

// "name/identifier" of each entry, joined by blanks.
std::string keys(const List& menu) {
  std::string out;
  for (const Value& v : menu) {
    const MenuEntry* e = AsMenuEntry(v);
    if (!out.empty()) out += " ";
    // A non-entry shows as "?", so a stray value makes the comparison fail instead of vanishing
    // from the text.
    out += e ? e->Name + (e->Identifier.empty() ? "" : "/" + e->Identifier) : "?";
  }
  return out;
}

// Captures the console lines of the loggers while it lives.
class LogCapture {
 public:
  // The threshold decides which levels reach the buffer: the default takes errors, and a test that
  // looks for debug lines has to pass kDebug.
  explicit LogCapture(notewarden::Level threshold = notewarden::Level::kError)
      : out_(std::make_shared<notewarden::BufferWriter>()) {
    notewarden::SetStdoutThreshold(threshold);
    notewarden::SetOutHandle(out_);
  }
  ~LogCapture() {
    // Detaches the buffer and sets the threshold to kError, so that later tests neither write into
    // this buffer nor inherit a lower level. Captures must not be nested, since the inner one
    // would end the outer one's too.
    notewarden::SetOutHandle(nullptr);
    notewarden::SetStdoutThreshold(notewarden::Level::kError);
  }
  std::string str() const { return out_->str(); }

 private:
  std::shared_ptr<notewarden::BufferWriter> out_;
};

std::string runTemplate(const std::string& text, const Value& data) {
  tmpl::Template t = tmpl::Template::New("t");
  // Failures come back as text, so a broken template shows its message in the failed comparison.
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  if (Error err = t.Execute(out, data); err) return "ERROR: " + err.message();
  return out;
}

// ---- orders ------------------------------------------------------------------------

TEST(MenuOrder, DefaultAndByName) {
  // Each row gives the input and the result of both orders. The three "x" entries tie on weight
  // and name: the default order sorts their identifiers to a, m, z, while the name order sees only
  // ties and keeps z, m, a. "Beta" precedes "alpha" because B is byte 66 and a is 97.
  struct Case {
    const char* name;
    std::vector<vorn::Ref<MenuEntry>> in;
    const char* by_weight;
    const char* by_name;
  } cases[] = {
      {"weights", {entry("a", 10), entry("b", 0), entry("c", -5)}, "c b a", "a b c"},
      {"equal weight by name", {entry("b", 1), entry("a", 1), entry("c", 0)}, "c a b", "a b c"},
      {"equal weight and name by identifier",
       {entry("x", 2, "z"), entry("x", 2, "m"), entry("x", 2, "a")}, "x/a x/m x/z",
       "x/z x/m x/a"},
      {"by name ignores weight", {entry("Zed", -9), entry("Abe", 9)}, "Zed Abe", "Abe Zed"},
      {"bytes, not letters", {entry("beta"), entry("Beta"), entry("alpha")}, "Beta alpha beta",
       "Beta alpha beta"},
      {"empty", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both calls read the same list, which works because each returns a copy.
    List menu = menuOf(c.in);
    EXPECT_EQ(keys(MenuByWeight(menu)), c.by_weight);
    EXPECT_EQ(keys(MenuByName(menu)), c.by_name);
    // SortMenu changes its argument, so it gets a list of its own.
    List sorted = menuOf(c.in);
    SortMenu(defaultMenuEntrySort, sorted);
    EXPECT_EQ(keys(sorted), c.by_weight);
  }
}

TEST(MenuOrder, SortIsStable) {
  auto a = entry("same", 1);
  auto b = entry("same", 1);
  auto c = entry("same", 1);
  // All three entries tie on every key, and the input order c, a, b differs from the order of
  // creation, so only a stable sort passes.
  List menu = menuOf({c, a, b});
  SortMenu(defaultMenuEntrySort, menu);
  EXPECT_EQ(AsMenuEntry(menu[0]), c.get());
  EXPECT_EQ(AsMenuEntry(menu[1]), a.get());
  EXPECT_EQ(AsMenuEntry(menu[2]), b.get());
}

// ---- entries ------------------------------------------------------------------------

TEST(MenuEntry, KeyNameAndUniqueID) {
  // The rows remove one source at a time. With no identifier, KeyName falls back to the name but
  // the unique ID to the URL; only without a URL do the two agree again.
  struct Case {
    const char* name;
    const char* identifier;
    const char* url;
    const char* key_name;
    const char* unique_id;
  } cases[] = {
      {"Home", "home", "/", "home", "home"},
      {"Home", "", "/", "Home", "/"},
      {"Home", "", "", "Home", "Home"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.identifier + "|" + c.url);
    auto e = entry(c.name, 0, c.identifier, c.url);
    EXPECT_EQ(e->KeyName(), c.key_name);
    EXPECT_EQ(e->hopefullyUniqueID(), c.unique_id);
  }
}

// The entries are always named "A" and "B", so the rows that expect equality also show that the
// name does not count. In "other parent" the two tests disagree: the shared URL makes one
// resource, but the different parents make unequal entries.
TEST(MenuEntry, IsEqualAndIsSameResource) {
  struct Case {
    const char* name;
    const char* id_a;
    const char* parent_a;
    const char* url_a;
    const char* id_b;
    const char* parent_b;
    const char* url_b;
    bool equal;
    bool same_resource;
  } cases[] = {
      {"all empty", "", "", "", "", "", "", true, false},
      {"same identifier and parent", "x", "p", "/a/", "x", "p", "/b/", true, false},
      {"other parent", "x", "p", "/a/", "x", "q", "/a/", false, true},
      {"other identifier", "x", "", "", "y", "", "", false, false},
      {"one url empty", "", "", "/a/", "", "", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = entry("A", 0, c.id_a, c.url_a);
    a->Parent = c.parent_a;
    auto b = entry("B", 0, c.id_b, c.url_b);
    b->Parent = c.parent_b;
    EXPECT_EQ(a->IsEqual(MenuEntryValue(b)), c.equal);
    EXPECT_EQ(a->IsSameResource(MenuEntryValue(b)), c.same_resource);
    // Asked from the other side too, as the relation has to be symmetric.
    EXPECT_EQ(b->IsSameResource(MenuEntryValue(a)), c.same_resource);
  }
  auto a = entry("A");
  // The text equals the entry's name, yet a value that is no entry is never equal to one.
  EXPECT_FALSE(a->IsEqual(Value::String("A")));
  EXPECT_FALSE(a->IsEqual(Value()));
}

TEST(MenuEntry, MarshallMap) {
  // Starts with values already set, to show that Name survives a map that does not mention it.
  // "Weight" arrives as the text "7" and is converted, and the unknown "Colour" is ignored.
  auto e = entry("Page", 3, "", "/page/");
  Map m(types::MapStringAny());
  m.Set("URL", Value::String("/elsewhere/"));
  m.Set("Weight", Value::String("7"));
  m.Set("Colour", Value::String("red"));
  e->MarshallMap(m);
  EXPECT_EQ(e->URL, "/elsewhere/");
  EXPECT_EQ(e->Weight, 7);
  EXPECT_EQ(e->Name, "Page");
  EXPECT_EQ(e->Identifier, "");

  // Applied to the same entry, so the weight of 7 from the first map is what "heavy" replaces with
  // 0.
  Map all(types::MapStringAny());
  all.Set("name", Value::String("Docs"));
  all.Set("identifier", Value::String("docs"));
  all.Set("PARENT", Value::String("about"));
  all.Set("pre", Value::String("<i>"));
  // A number is turned into text first and then marked as HTML, giving "5".
  all.Set("Post", Value::Int(5));
  all.Set("weight", Value::String("heavy"));
  e->MarshallMap(all);
  EXPECT_EQ(e->Name, "Docs");
  EXPECT_EQ(e->Identifier, "docs");
  EXPECT_EQ(e->Parent, "about");
  EXPECT_EQ(e->Pre.type(), types::HTML());
  EXPECT_EQ(e->Pre.AsString(), "<i>");
  EXPECT_EQ(e->Post.type(), types::HTML());
  EXPECT_EQ(e->Post.AsString(), "5");
  EXPECT_EQ(e->Weight, 0);  // the fallback of a text that is no number
}

TEST(MenuEntry, AddChildKeepsChildrenInOrder) {
  auto parent = entry("P");
  EXPECT_TRUE(parent->Children.IsNil());
  EXPECT_FALSE(parent->HasChildren());
  // Reads the field through the record type, as a template does, and expects a nil that is still
  // typed as a menu.
  Value children = MenuEntry::RecordType()->Lookup("Children").field->get(MenuEntryValue(parent));
  EXPECT_TRUE(children.IsNil());
  EXPECT_EQ(children.type(), MenuType());

  // The children arrive as b, a, z with weights 2, 2, -1. Each call sorts again, so z comes first
  // by weight and a passes b by name.
  parent->AddChild(MenuEntryValue(entry("b", 2)));
  parent->AddChild(MenuEntryValue(entry("a", 2)));
  parent->AddChild(MenuEntryValue(entry("z", -1)));
  // Dropped without an error, so the list below has three entries and no "?".
  parent->AddChild(Value::String("not an entry"));
  EXPECT_TRUE(parent->HasChildren());
  EXPECT_EQ(keys(parent->Children), "z a b");
  EXPECT_EQ(parent->Children.type(), MenuType());
}

// ---- Menu operations -----------------------------------------------------------------

TEST(MenuOps, Limit) {
  // The limits cover fewer than, exactly and more than the five entries, as well as zero and a
  // negative number.
  List five = menuOf({entry("a", 1), entry("b", 2), entry("c", 3), entry("d", 4), entry("e", 5)});
  struct Case {
    int64_t n;
    const char* want;
  } cases[] = {{2, "a b"}, {5, "a b c d e"}, {9, "a b c d e"}, {0, ""}, {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    List got = MenuLimit(five, c.n);
    EXPECT_EQ(keys(got), c.want);
    EXPECT_EQ(got.type(), MenuType());
  }
  // The menu that was limited five times still has all its entries.
  EXPECT_EQ(keys(five), "a b c d e");
}

// The site's menus are shared by every render task: the orderings give
// copies and leave the shared menu as the assembly sorted it.
TEST(MenuOps, ReorderingsCopyAndLeaveTheSharedMenu) {
  List shared = menuOf({entry("c", -5), entry("b", 0), entry("a", 10)});
  // Remembers where the elements live, for the check below that sorting keeps the same vector.
  const std::vector<Value>* storage = &shared.elems();

  EXPECT_EQ(keys(MenuByName(shared)), "a b c");
  EXPECT_EQ(keys(MenuReverse(shared)), "a b c");
  // Reversing gives a, b, c, and sorting that by the weights 10, 0, -5 brings back c, b, a. The
  // calls work on each other's results and not on the shared list.
  EXPECT_EQ(keys(MenuByWeight(MenuReverse(shared))), "c b a");
  EXPECT_EQ(keys(MenuLimit(shared, 1)), "c");
  // Weight 1 puts d between b at 0 and a at 10, although it was appended last.
  List added = MenuAdd(shared, MenuEntryValue(entry("d", 1)));
  EXPECT_EQ(keys(added), "c b d a");
  // A value that is no entry leaves the result at three entries.
  EXPECT_EQ(keys(MenuAdd(shared, Value::Int(3))), "c b a");

  MenuSort(shared);  // already in order: nothing written
  EXPECT_EQ(keys(shared), "c b a");
  EXPECT_EQ(&shared.elems(), storage);

  List out_of_order = MenuReverse(shared);
  // This list really is out of order, so here MenuSort has to take its writing path.
  MenuSort(out_of_order);
  EXPECT_EQ(keys(out_of_order), "c b a");
}

TEST(MenuOps, ConcurrentReorderingsOfOneMenu) {
  std::vector<vorn::Ref<MenuEntry>> entries;
  // Names run from n99 down to n50, all with two digits so that byte order equals number order.
  // Weights cycle through 0 to 6, so each weight is shared by several names and the tie-break
  // matters.
  for (int i = 0; i < 50; ++i) entries.push_back(entry("n" + std::to_string(99 - i), i % 7));
  List shared = menuOf(entries);  // out of the default order at first
  // The expected texts are taken before the threads start, when nothing else can touch the list.
  std::string by_weight = keys(MenuByWeight(shared));
  std::string by_name = keys(MenuByName(shared));
  // Guards the setup: if the list were already sorted, MenuSort would never write and the test
  // would prove little.
  ASSERT_NE(keys(shared), by_weight);
  auto parent = entry("parent");
  std::vector<std::thread> tasks;
  // One counter per task, so the threads never write to the same element and need no lock for it.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Copying the List does not copy its elements, so MenuSort(local) reorders the list that
        // every other task is reading.
        List local = shared;
        if (keys(MenuByName(local)) != by_name) ++failures[t];
        if (keys(MenuByWeight(local)) != by_weight) ++failures[t];
        MenuSort(local);
        if (MenuLimit(local, 3).size() != 3) ++failures[t];
        std::string url = "/c" + std::to_string(t) + "/";
        // Runs for i = 0, 10, 20, 30 and 40, five children per task. The first is added before the
        // task's first HasMenuCurrent call, so the task's own URL is always there to be found
        // while others append and sort.
        if (i % 10 == 0) parent->AddChild(MenuEntryValue(entry("c", t, "", url)));
        auto node = NewNode();
        node->URLPath.URL = url;
        if (!node->HasMenuCurrent("main", MenuEntryValue(parent))) ++failures[t];
      }
    });
  }
  for (std::thread& t : tasks) t.join();
  for (int f : failures) EXPECT_EQ(f, 0);
  // Sorting the local handles has ordered the shared list itself. The 40 children are eight tasks
  // times five, so no append was lost.
  EXPECT_EQ(keys(shared), by_weight);
  EXPECT_EQ(parent->Children.size(), 40u);
}

TEST(MenuOps, TemplateRangesOverASiteMenu) {
  Map menus(MenusType());
  auto docs = entry("Docs", 5, "", "/docs/");
  docs->AddChild(MenuEntryValue(entry("Install", 1, "", "/docs/install/")));
  // Deliberately left out of order: the weights are -1, 10 and 5. That lets the plain range show
  // whether an earlier sort leaked into the menu.
  menus.Set("main", MenuRef(menuOf({entry("Zoo", -1, "", "/zoo/"), entry("About", 10, "", "/about/"),
                                    docs})));
  Value data = Value::PointerTo(Value(menus));
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  } cases[] = {
      {"by name", "{{range .main.ByName}}{{.Name}}={{.URL}};{{end}}",
       "About=/about/;Docs=/docs/;Zoo=/zoo/;"},
      {"as assembled", "{{range .main}}{{.Name}} {{.Weight}};{{end}}", "Zoo -1;About 10;Docs 5;"},
      {"by weight, limited", "{{range (.main.ByWeight.Limit 2)}}{{.Name}};{{end}}", "Zoo;Docs;"},
      {"reverse", "{{range .main.Reverse}}{{.Name}};{{end}}", "Docs;About;Zoo;"},
      {"children", "{{range .main}}{{if .HasChildren}}{{range .Children}}{{.Name}}{{end}}{{end}}{{end}}",
       "Install"},
      {"after", "{{range .main}}{{.Name}};{{end}}", "Zoo;About;Docs;"},
  };
  // The rows run in sequence on one menu. The last one repeats the plain range after ByName,
  // ByWeight and Reverse, and must still see Zoo, About, Docs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runTemplate(c.text, data), c.want);
  }
}

// ---- current-entry tests of nodes ---------------------------------------------------------

class NodeMenuCurrent : public ::testing::Test {
 protected:
  void SetUp() override {
    // main: Docs > Guide > Install, and Blog.
    docs = entry("Docs", 1, "docs", "/docs/");
    guide = entry("Guide", 1, "guide", "/docs/guide/");
    install = entry("Install", 1, "install", "/docs/guide/install/");
    blog = entry("Blog", 2, "blog", "/blog/");
    guide->AddChild(MenuEntryValue(install));
    docs->AddChild(MenuEntryValue(guide));
    site = MakeRef<SiteInfo>();
    // Only Docs and Blog are in the menu list itself; Guide and Install are reached through their
    // parents' children.
    site->Menus.Set("main", MenuRef(menuOf({docs, blog})));
  }
  // Passing false leaves Site unset, for the case in which IsMenuCurrent has no menus to look in.
  vorn::Ref<Node> nodeAt(std::string url, bool with_site = true) {
    auto n = NewNode();
    n->URLPath.URL = std::move(url);
    if (with_site) n->Site = site;
    return n;
  }

  vorn::Ref<MenuEntry> docs, guide, install, blog;
  vorn::Ref<SiteInfo> site;
};

TEST_F(NodeMenuCurrent, HasMenuCurrent) {
  // Install lies two levels below Docs, so this needs the recursion, while the next line needs
  // only direct children.
  EXPECT_TRUE(nodeAt("/docs/guide/install/")->HasMenuCurrent("main", MenuEntryValue(docs)));
  EXPECT_TRUE(nodeAt("/docs/guide/")->HasMenuCurrent("main", MenuEntryValue(docs)));
  // The entry's own URL does not count, only those of its descendants.
  EXPECT_FALSE(nodeAt("/docs/")->HasMenuCurrent("main", MenuEntryValue(docs)));
  EXPECT_FALSE(nodeAt("/blog/")->HasMenuCurrent("main", MenuEntryValue(blog)));  // no children
  EXPECT_FALSE(nodeAt("")->HasMenuCurrent("main", MenuEntryValue(guide)));
  EXPECT_FALSE(nodeAt("/x/")->HasMenuCurrent("main", Value::String("docs")));
}

TEST_F(NodeMenuCurrent, IsMenuCurrent) {
  EXPECT_TRUE(nodeAt("/docs/")->IsMenuCurrent("main", MenuEntryValue(docs)));
  // The entry is not at the top of the menu and is found by the walk below Docs.
  EXPECT_TRUE(nodeAt("/docs/guide/install/")->IsMenuCurrent("main", MenuEntryValue(install)));
  EXPECT_FALSE(nodeAt("/docs/")->IsMenuCurrent("main", MenuEntryValue(blog)));
  EXPECT_FALSE(nodeAt("/docs/")->IsMenuCurrent("footer", MenuEntryValue(docs)));
  EXPECT_FALSE(nodeAt("/docs/", false)->IsMenuCurrent("main", MenuEntryValue(docs)));
  // The URL equals the node's, so only its absence from the menu can make the answer false.
  auto stray = entry("Stray", 0, "", "/stray/");
  EXPECT_FALSE(nodeAt("/stray/")->IsMenuCurrent("main", MenuEntryValue(stray)));
  // Both URLs are empty, which must not count as a match.
  EXPECT_FALSE(nodeAt("")->IsMenuCurrent("main", MenuEntryValue(entry("Empty"))));
}

TEST_F(NodeMenuCurrent, ACycleOfEntriesEnds) {
  auto loop = entry("Loop", 0, "loop", "/loop/");
  // The entry becomes its own child, so a walk without a depth limit would never return.
  loop->AddChild(MenuEntryValue(loop));
  // Nothing matches, so the walk goes round until the depth passes 100 and then gives up.
  EXPECT_FALSE(nodeAt("/other/")->HasMenuCurrent("main", MenuEntryValue(loop)));
  // Here the entry is found among its own children at once, so it counts as its own descendant.
  EXPECT_TRUE(nodeAt("/loop/")->HasMenuCurrent("main", MenuEntryValue(loop)));
  loop->Children = List();  // cut the cycle
}

// ---- current-entry tests of pages -----------------------------------------------------------

vorn::Ref<Page> pageIn(const char* path, const char* title) {
  // The path matters as well as the title: "news/a.md" is what puts the page in section "news".
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(path);
  p->Title = title;
  return p;
}

TEST(PageMenuCurrent, SectionPagesMenu) {
  ombri::Set("SectionPagesMenu", Value::String("main"));
  auto p = pageIn("news/a.md", "A");
  auto news = entry("News", 0, "news", "/news/");
  auto top = entry("Top", 0, "top", "/");
  top->AddChild(MenuEntryValue(news));
  // The page has no menu parameter, so the match comes from the section alone: the identifier
  // equals "news" and the menu is the configured one.
  EXPECT_TRUE(p->HasMenuCurrent("main", MenuEntryValue(news)));
  EXPECT_FALSE(p->HasMenuCurrent("footer", MenuEntryValue(news)));
  EXPECT_FALSE(p->HasMenuCurrent("main", MenuEntryValue(entry("Other", 0, "other"))));
  // A descendant that is the section's entry counts only through the
  // page's own entry in the menu, which this page has none of.
  EXPECT_FALSE(p->HasMenuCurrent("main", MenuEntryValue(top)));
  // IsMenuCurrent does not use the section rule; it needs an entry of the page's own.
  EXPECT_FALSE(p->IsMenuCurrent("main", MenuEntryValue(news)));
  // Switches the rule off for the last check and also for the tests that run afterwards.
  ombri::Set("SectionPagesMenu", Value::String(""));
  EXPECT_FALSE(p->HasMenuCurrent("main", MenuEntryValue(news)));
}

// ---- a page's own entries (these need the page's URLs) -------------------------------------

vorn::Ref<MenuEntry> own(const Map& menus, const char* menu) {
  // Returns a counted reference, so the entry stays alive even after the Map it came from is gone.
  const Value* v = menus.Find(menu);
  return v ? vorn::Ref<MenuEntry>(AsMenuEntry(*v)) : nullptr;
}

vorn::Ref<Page> pageWithMenu(Value menu) {
  auto p = pageIn("post/a.md", "A");
  // Differs from the title "A", so the tests can tell that an entry's name comes from the link
  // title. The weight of 3 is the default they expect where no setting replaces it.
  p->linkTitle = "Link A";
  p->Weight = 3;
  p->Params.Set("menu", std::move(menu));
  return p;
}

TEST(PageMenus, TextNamesOneMenu) {
  auto p = pageWithMenu(Value::String("main"));
  Map menus = p->Menus();
  EXPECT_EQ(menus.type(), PageMenusType());
  ASSERT_EQ(menus.size(), 1u);
  auto e = own(menus, "main");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Name, "Link A");
  EXPECT_EQ(e->URL, p->RelPermalink().first);
  EXPECT_EQ(e->Weight, 3);
  EXPECT_EQ(e->Menu, "main");
  // Built once: a second call gives the same entry.
  EXPECT_EQ(own(p->Menus(), "main").get(), e.get());
  EXPECT_TRUE(p->IsMenuCurrent("main", MenuEntryValue(e)));
  EXPECT_FALSE(p->IsMenuCurrent("footer", MenuEntryValue(e)));
}

TEST(PageMenus, ListGivesAnEntryInEachMenu) {
  List names(types::ListOfAny(), {Value::String("main"), Value::String("footer")});
  auto p = pageWithMenu(Value(names));
  Map menus = p->Menus();
  ASSERT_EQ(menus.size(), 2u);
  auto main = own(menus, "main");
  auto footer = own(menus, "footer");
  ASSERT_TRUE(main && footer);
  // Two separate objects, since each carries the name of its own menu.
  EXPECT_NE(main.get(), footer.get());
  EXPECT_EQ(main->Menu, "main");
  EXPECT_EQ(footer->Menu, "footer");
  EXPECT_EQ(footer->Name, "Link A");
  EXPECT_EQ(footer->Weight, 3);
}

TEST(PageMenus, MapGivesEntriesWithTheirSettings) {
  Map settings(types::MapStringAny());
  settings.Set("weight", Value::Int(-2));
  settings.Set("identifier", Value::String("a-id"));
  settings.Set("parent", Value::String("docs"));
  Map by_menu(types::MapStringAny());
  by_menu.Set("main", Value(settings));
  // An empty settings map still makes an entry, with the page's weight of 3.
  by_menu.Set("side", Value(Map(types::MapStringAny())));
  auto p = pageWithMenu(Value(by_menu));
  // Has to exist before the first Menus() call, because the entries are built, and the line
  // logged, only then.
  LogCapture log(notewarden::Level::kDebug);
  Map menus = p->Menus();
  ASSERT_EQ(menus.size(), 2u);
  auto main = own(menus, "main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->Weight, -2);
  EXPECT_EQ(main->Identifier, "a-id");
  EXPECT_EQ(main->Name, "Link A");
  EXPECT_EQ(main->URL, p->RelPermalink().first);
  EXPECT_EQ(main->Menu, "main");
  auto side = own(menus, "side");
  ASSERT_TRUE(side);
  EXPECT_EQ(side->Weight, 3);
  EXPECT_NE(log.str().find("found menu: \"main\", in \"A\"\n"), std::string::npos) << log.str();

  // The page's entry hangs under docs > guide.
  auto docs = entry("Docs", 0, "docs");
  auto guide = entry("Guide", 0, "guide");
  // A different object from the page's own entry, and even its name differs. It matches because
  // the identifier "a-id" and the parent "docs" are the same.
  auto mine = entry("Mine", 0, "a-id");
  mine->Parent = "docs";
  guide->AddChild(MenuEntryValue(mine));
  docs->AddChild(MenuEntryValue(guide));
  EXPECT_TRUE(p->HasMenuCurrent("main", MenuEntryValue(docs)));
  // The entry itself is not tested, and it has no children.
  EXPECT_FALSE(p->HasMenuCurrent("main", MenuEntryValue(mine)));
  // The page's entry in "side" has neither identifier nor parent, and no descendant of Docs lacks
  // both.
  EXPECT_FALSE(p->HasMenuCurrent("side", MenuEntryValue(docs)));
}

TEST(PageMenus, ValuesThatGiveNoMenuLogAndGoOn) {
  // The first two values fit none of the three forms and give no entry. In the third the map is
  // valid but the settings are text, so the entry is kept without them.
  struct Case {
    const char* name;
    Value menu;
    size_t entries;
    bool logged;
  } cases[] = {
      {"empty list", Value(List(types::ListOfAny())), 0, true},
      {"a bool", Value::Bool(true), 0, true},
      {"settings that are no map",
       [] {
         Map m(types::MapStringAny());
         m.Set("main", Value::String("weight 5"));
         return Value(m);
       }(),
       1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = pageWithMenu(c.menu);
    // A new capture for each row, so a message from one cannot satisfy the next.
    LogCapture log;
    Map menus = p->Menus();
    EXPECT_EQ(menus.size(), c.entries);
    if (c.entries == 1) {
      // The weight is the page's 3 and not the 5 in the text, which is not parsed.
      EXPECT_EQ(own(menus, "main")->Weight, 3);
    }
    EXPECT_EQ(log.str().find("unable to process menus for \"A\"\n") != std::string::npos, c.logged)
        << log.str();
  }
}

TEST(PageMenuCurrent, NoMenuParameter) {
  auto p = pageIn("post/b.md", "B");
  EXPECT_TRUE(p->Menus().empty());
  // The given entry has the page's title as its name, but without an entry of its own the page is
  // current nowhere.
  EXPECT_FALSE(p->IsMenuCurrent("main", MenuEntryValue(entry("B"))));
  auto empty = pageIn("post/c.md", "C");
  // The key exists but its value is absent, which has to act like a missing parameter.
  empty->Params.Set("menu", Value());  // "menu:" with nothing after it
  EXPECT_TRUE(empty->Menus().empty());
}

}  // namespace
}  // namespace vorn::vornlib
