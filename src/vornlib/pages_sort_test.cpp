/*
 * Checks how page lists are ordered, cut, stepped through and cached, both from C++ and from
 * templates. Most cases are table rows: PageSpec values become a list through MakePages in row
 * order, an operation runs on it, and Titles turns the result into one string to compare. Where
 * sharing matters, the tests compare the addresses of the element storage instead, since equal
 * titles would not tell one cached copy from two. The cache of sorted copies is program-wide
 * state, so the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "vornlib/pages.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::At;
using testing::NewTestPage;
using testing::Titles;

// The sorted copies live in a cache that outlasts a single test, together with the input lists
// they were made from. Clearing it before the test makes hits and misses predictable; clearing it
// afterwards drops the test's pages.
class PagesSort : public ::testing::Test {
 protected:
  void SetUp() override { ResetPageCaches(); }
  void TearDown() override { ResetPageCaches(); }
};

// One row of a test table. The defaults put the rarely needed fields last, so a case names fields
// just as far as the one it needs: a weight takes three arguments, while a content test has to
// spell out all seven.
struct PageSpec {
  PageSpec(std::string path, std::string title, int64_t weight = 0, Time date = Time(),
           std::string link_title = "", Time publish = Time(), std::string content = "")
      : path(std::move(path)), title(std::move(title)), weight(weight), date(date),
        link_title(std::move(link_title)), publish(publish), content(std::move(content)) {}
  std::string path, title;
  int64_t weight;
  Time date;
  std::string link_title;
  Time publish;
  std::string content;
};

// Builds the list in the order of the specs without sorting it, which lets the cases on ties check
// that input order survives. Each call makes new page objects, so two lists from the same specs do
// not match in the cache, where pages are compared by identity.
Pages MakePages(const std::vector<PageSpec>& specs) {
  Pages out;
  for (const PageSpec& s : specs) {
    auto p = NewTestPage(s.path, s.title, s.weight, s.date);
    p->linkTitle = s.link_title;
    p->PublishDate = s.publish;
    p->storeContent(s.content);
    out.push_back(p);
  }
  return out;
}

// An offset of 3600 seconds, one hour: 12:00 here is the same instant as 11:00 in the zone case
// below.
const Location* kPlusOne = Location::Fixed("P1", 3600);

// Walks down the tie-breakers of the default order one by one: weight, date, link title or title,
// file path. In the last two cases the dates tie once fractions and zones are dropped, so the
// titles decide; if the fraction counted, B with 900000000 ns would be newer than A with 100 ns
// and come first.
TEST_F(PagesSort, DefaultOrder) {
  struct Case {
    const char* name;
    std::vector<PageSpec> pages;
    const char* want;
  } cases[] = {
      {"weight ascending, negative first",
       {{"a.md", "W2", 2}, {"b.md", "W0", 0}, {"c.md", "Wm1", -1}},
       "Wm1 W0 W2"},
      {"equal weights: newest first",
       {{"a.md", "Old", 1, At(2014, 1, 1)}, {"b.md", "New", 1, At(2015, 1, 1)}},
       "New Old"},
      {"equal dates: link titles by bytes",
       {{"a.md", "beta"}, {"b.md", "alpha"}, {"c.md", "Beta"}},
       "Beta alpha beta"},
      {"link title over title",
       {{"a.md", "A", 0, Time(), "Z"}, {"b.md", "B"}},
       "B A"},
      {"equal link titles: file path",
       {{"post/b.md", "Same"}, {"post/a.md", "Same2", 0, Time(), "Same"},
        {"about.md", "Same3", 0, Time(), "Same"}},
       "Same3 Same2 Same"},
      {"fractions of a second do not count",
       {{"a.md", "A", 0, At(2015, 1, 1, 10, 100)},
        {"b.md", "B", 0, At(2015, 1, 1, 10, 900000000)}},
       "A B"},
      {"the zone does not count",
       {{"a.md", "B", 0, At(2015, 1, 1, 0, 0, kPlusOne)},
        {"b.md", "A", 0, Time::Date(2015, 1, 1, 11, 0, 0, 0, nullptr)}},
       "A B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages = MakePages(c.pages);
    pages.Sort();
    EXPECT_EQ(Titles(pages), c.want);
    // A second list from the same specs, because Sort has already reordered the first one and
    // ByWeight would then have nothing left to do.
    Pages fresh = MakePages(c.pages);
    EXPECT_EQ(Titles(fresh.ByWeight()), c.want);
  }
}

// Runs the sorts that return a copy. The tie cases rely on the stable sort: P1 and P1b are
// published in the same second, 500 ns apart, and so stay in input order.
TEST_F(PagesSort, NamedCopies) {
  using Fn = std::function<Pages(const Pages&)>;
  struct Case {
    const char* name;
    // A std::function holds both plain member pointers such as &Pages::ByTitle and the lambda that
    // chains ByDate and Reverse.
    Fn fn;
    std::vector<PageSpec> pages;
    const char* want;
  } cases[] = {
      {"ByTitle by bytes", &Pages::ByTitle,
       {{"a.md", "b"}, {"b.md", "B"}, {"c.md", "a"}, {"d.md", "A"}},
       "A B a b"},
      {"ByTitle keeps ties in input order", &Pages::ByTitle,
       {{"a.md", "X", 3}, {"b.md", "A"}, {"c.md", "X", 1}},
       "A X X"},
      {"ByLinkTitle: no link title first, in input order", &Pages::ByLinkTitle,
       {{"a.md", "Z", 0, Time(), "b"}, {"b.md", "Y"}, {"c.md", "X", 0, Time(), "a"}, {"d.md", "W"}},
       "Y W X Z"},
      {"ByDate oldest first", &Pages::ByDate,
       {{"a.md", "Mid", 0, At(2014, 6, 1)}, {"b.md", "New", 0, At(2015, 1, 1)},
        {"c.md", "Old", 0, At(2013, 1, 1)}},
       "Old Mid New"},
      {"ByDate: same second keeps input order", &Pages::ByDate,
       {{"a.md", "Late", 0, At(2015, 1, 1, 5, 999999999)}, {"b.md", "Early", 0, At(2015, 1, 1, 5, 1)}},
       "Late Early"},
      {"ByPublishDate", &Pages::ByPublishDate,
       {{"a.md", "P2", 0, At(2010, 1, 1), "", At(2016, 1, 1)},
        {"b.md", "P1", 0, At(2011, 1, 1), "", At(2015, 1, 1)},
        {"c.md", "P1b", 0, Time(), "", At(2015, 1, 1, 0, 500)}},
       "P1 P1b P2"},
      {"ByLength shortest first, ties in input order", &Pages::ByLength,
       {{"a.md", "Long", 0, Time(), "", Time(), "<p>long</p>"}, {"b.md", "Short", 0, Time(), "", Time(), "ab"},
        {"c.md", "Short2", 0, Time(), "", Time(), "cd"}, {"d.md", "Empty"}},
       "Empty Short Short2 Long"},
      {"ByLength counts bytes", &Pages::ByLength,
       {{"a.md", "Two", 0, Time(), "", Time(), "é"}, {"b.md", "One", 0, Time(), "", Time(), "e"}},
       "One Two"},
      {"Reverse", &Pages::Reverse, {{"a.md", "A"}, {"b.md", "B"}, {"c.md", "C"}}, "C B A"},
      {"Reverse of one page", &Pages::Reverse, {{"a.md", "A"}}, "A"},
      {"ByDate then Reverse: newest first",
       [](const Pages& p) { return p.ByDate().Reverse(); },
       {{"a.md", "Mid", 0, At(2014, 6, 1)}, {"b.md", "New", 0, At(2015, 1, 1)},
        {"c.md", "Old", 0, At(2013, 1, 1)}},
       "New Mid Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages = MakePages(c.pages);
    // Copies of a Pages share storage, so the order before the call is kept as text; a second
    // Pages would change along with the first.
    std::string before = Titles(pages);
    EXPECT_EQ(Titles(c.fn(pages)), c.want);
    EXPECT_EQ(Titles(pages), before) << "the receiver changed";
  }
}

// An empty list must pass through each operation unharmed. Reverse is the delicate one: its last
// index is size minus one, which would wrap around for an unsigned zero.
TEST_F(PagesSort, EmptyList) {
  Pages empty;
  for (auto fn : {&Pages::ByWeight, &Pages::ByTitle, &Pages::ByLinkTitle, &Pages::ByDate,
                  &Pages::ByPublishDate, &Pages::ByLength, &Pages::Reverse}) {
    EXPECT_TRUE((empty.*fn)().empty());
  }
  EXPECT_TRUE(empty.Limit(3).empty());
  auto p = NewTestPage("a.md", "A");
  EXPECT_EQ(empty.Prev(*p), nullptr);
  EXPECT_EQ(empty.Next(*p), nullptr);
  empty.Sort();
  EXPECT_TRUE(empty.empty());
}

// A negative count gives an empty list and a count beyond the end gives the whole list, so 9 of 5
// pages is still A to E. The receiver keeps its five pages throughout.
TEST_F(PagesSort, Limit) {
  Pages pages = MakePages({{"a.md", "A"}, {"b.md", "B"}, {"c.md", "C"}, {"d.md", "D"}, {"e.md", "E"}});
  struct Case {
    int64_t n;
    const char* want;
  } cases[] = {{-1, ""}, {0, ""}, {2, "A B"}, {5, "A B C D E"}, {9, "A B C D E"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Titles(pages.Limit(c.n)), c.want);
  }
  EXPECT_EQ(Titles(pages), "A B C D E");
}

// Both directions wrap around: with A, B, C the page before A is C and the page after C is A. A
// page that is not in the list has no neighbours and gives null.
TEST_F(PagesSort, PrevNext) {
  Pages pages = MakePages({{"a.md", "A"}, {"b.md", "B"}, {"c.md", "C"}});
  struct Case {
    const char* path;
    const char* prev;  // null: absent
    const char* next;
  } cases[] = {
      {"a.md", "C", "B"},
      {"b.md", "A", "C"},
      {"c.md", "B", "A"},
      {"other.md", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Another page object for the same file: found by its unique id.
    auto probe = NewTestPage(c.path, "probe");
    Page* prev = pages.Prev(*probe);
    Page* next = pages.Next(*probe);
    EXPECT_EQ(next ? next->Title : std::string("<absent>"), c.next ? c.next : "<absent>");
    EXPECT_EQ(prev ? prev->Title : std::string("<absent>"), c.prev ? c.prev : "<absent>");
  }
  // With one page the wrap-around leads back to that page, so it is its own neighbour both ways.
  Pages one = MakePages({{"only.md", "Only"}});
  EXPECT_EQ(one.Prev(*one[0]), one[0]);
  EXPECT_EQ(one.Next(*one[0]), one[0]);
}

// Copies of a Pages share their element storage, so equal storage addresses prove that the second
// request was served from the cache and not sorted again.
TEST_F(PagesSort, CacheGivesTheSameCopy) {
  Pages pages = MakePages({{"a.md", "B"}, {"b.md", "A"}});
  Pages first = pages.ByTitle();
  Pages second = pages.ByTitle();
  EXPECT_EQ(&first.list().elems(), &second.list().elems());
  EXPECT_EQ(Titles(second), "A B");

  // Counting the calls of apply shows that it runs on a miss and is skipped on a hit.
  int applied = 0;
  auto count = [&applied](Pages&) { ++applied; };
  auto [copy1, found1] = spc().get("test.count", pages, count);
  auto [copy2, found2] = spc().get("test.count", pages, count);
  EXPECT_FALSE(found1);
  EXPECT_TRUE(found2);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(&copy1.list().elems(), &copy2.list().elems());
  // A copy of the same pages under another name is another entry.
  EXPECT_NE(&pages.ByDate().list().elems(), &first.list().elems());
  // Without apply the copy keeps the input order.
  EXPECT_EQ(Titles(spc().get("test.none", pages, nullptr).first), "B A");

  // Clearing forgets the entry, so the same name and input miss again and apply runs a second
  // time.
  ResetPageCaches();
  auto [copy3, found3] = spc().get("test.count", pages, count);
  EXPECT_FALSE(found3);
  EXPECT_EQ(applied, 2);
}

// Lists of 50 pages or more are compared at sampled positions, n / 10 apart. For 100 pages the
// step is 10, so b counts as equal to a although 90 of its pages differ, and it receives the copy
// sorted from a's pages.
TEST_F(PagesSort, LongListsAgreeingAtSampledPositionsShareACopy) {
  std::vector<vorn::Ref<Page>> a_pages, b_pages;
  for (int i = 0; i < 100; ++i) {
    auto p = NewTestPage("p" + std::to_string(i) + ".md", "T" + std::to_string(i), 0, At(2000 + i, 1, 1));
    a_pages.push_back(p);
    // b differs from a everywhere except at 0, 10, 20, ..., 90.
    b_pages.push_back(i % 10 == 0 ? p : NewTestPage("q" + std::to_string(i) + ".md", "U"));
  }
  Pages a(a_pages), b(b_pages);
  Pages from_a = a.ByDate();
  Pages from_b = b.ByDate();
  EXPECT_EQ(&from_a.list().elems(), &from_b.list().elems());

  // One sampled position that differs makes another entry.
  std::vector<vorn::Ref<Page>> c_pages = a_pages;
  // Position 50 is one of the sampled ones, so this single change is enough for a miss.
  c_pages[50] = NewTestPage("x.md", "X");
  Pages c(c_pages);
  EXPECT_NE(&c.ByDate().list().elems(), &from_a.list().elems());
}

// Eight threads ask for the same sort at once. The lookup repeated under the exclusive lock keeps
// late arrivals from adding a second copy, so all results must share one storage.
TEST_F(PagesSort, ConcurrentRequestsShareOneCopy) {
  std::vector<vorn::Ref<Page>> v;
  // Titles run from 199 down to 0, so the input is out of order and the first title by bytes, "0",
  // belongs to the last page.
  for (int i = 0; i < 200; ++i) v.push_back(NewTestPage("p" + std::to_string(i) + ".md", std::to_string(199 - i)));
  Pages pages(v);
  std::vector<Pages> got(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each thread writes its own slot of got, so the slots need no lock.
      for (int round = 0; round < 20; ++round) got[t] = pages.ByTitle();
    });
  }
  for (auto& t : threads) t.join();
  for (const Pages& g : got) EXPECT_EQ(&g.list().elems(), &got[0].list().elems());
  EXPECT_EQ(got[0][0]->Title, "0");
}

// Covers both ways of comparing: below 50 pages each position is checked, from 50 on just the
// samples. For 120 pages the step is 12, so a change at 12 is seen and one at 13 is missed.
TEST_F(PagesSort, ProbablyEqualPages) {
  auto make = [](int n) {
    std::vector<vorn::Ref<Page>> v;
    for (int i = 0; i < n; ++i) v.push_back(NewTestPage("p" + std::to_string(i) + ".md", "T"));
    return v;
  };
  auto short_list = make(49);
  auto short_other = short_list;
  short_other[7] = NewTestPage("p7.md", "T");  // same file, another object
  auto long_list = make(120);
  auto long_sampled_other = long_list;
  long_sampled_other[12] = NewTestPage("z.md", "Z");  // 12 = 1 × (120 / 10)
  auto long_unsampled_other = long_list;
  long_unsampled_other[13] = NewTestPage("z.md", "Z");

  // A list without storage equals another such list but not Pages(), which is empty without being
  // nil.
  Pages nil_list{List()};
  struct Case {
    const char* name;
    Pages a, b;
    bool want;
  } cases[] = {
      {"both nil", nil_list, nil_list, true},
      {"nil and empty", nil_list, Pages(), false},
      {"both empty", Pages(), Pages(), true},
      {"lengths differ", Pages(make(2)), Pages(make(3)), false},
      {"same short list", Pages(short_list), Pages(short_list), true},
      {"short lists compared in full, by identity", Pages(short_list), Pages(short_other), false},
      {"long list differs at a sampled position", Pages(long_list), Pages(long_sampled_other), false},
      {"long list differs between samples", Pages(long_list), Pages(long_unsampled_other), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probablyEqualPages(c.a, c.b), c.want);
  }
}

// Sort works in place, so other holders of the same storage see the new order. A list that is
// already in order must come through with its elements untouched.
TEST_F(PagesSort, SortWritesOnlyAnOutOfOrderList) {
  Pages sorted = MakePages({{"a.md", "A", 1}, {"b.md", "B", 2}});
  Value first = sorted.list()[0];
  sorted.Sort();
  EXPECT_EQ(Titles(sorted), "A B");
  EXPECT_EQ(sorted.list()[0].object(), first.object());

  Pages unsorted = MakePages({{"a.md", "C", 3}, {"b.md", "A", 1}, {"c.md", "B", 2}});
  Pages shared = unsorted;  // shares the storage, as templates do
  unsorted.Sort();
  EXPECT_EQ(Titles(shared), "A B C");
}

// Calls the methods by name, as templates do. The list is out of the default order on purpose:
// Limit 2 must give the first two as stored, Bravo and Alpha, and not the two lightest.
TEST_F(PagesSort, TemplateOperations) {
  Pages pages = MakePages({{"a.md", "Bravo", 2, At(2014, 1, 1)},
                           {"b.md", "Alpha", 3, At(2015, 1, 1)},
                           {"c.md", "Charlie", 1, At(2013, 1, 1)}});
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  } cases[] = {
      {"Len", "{{ .Len }}", "3"},
      {"ByTitle", "{{ range .ByTitle }}{{ .Title }} {{ end }}", "Alpha Bravo Charlie "},
      {"ByDate.Reverse", "{{ range (.ByDate.Reverse) }}{{ .Title }} {{ end }}", "Alpha Bravo Charlie "},
      {"ByWeight", "{{ range .ByWeight }}{{ .Title }} {{ end }}", "Charlie Bravo Alpha "},
      {"Limit", "{{ range .Limit 2 }}{{ .Title }} {{ end }}", "Bravo Alpha "},
      {"Limit of the copy", "{{ range (.ByTitle.Limit 1) }}{{ .Title }}{{ end }}", "Alpha"},
      {"Next", "{{ with .Next (index . 2) }}{{ .Title }}{{ end }}", "Bravo"},
      {"Prev", "{{ with .Prev (index . 0) }}{{ .Title }}{{ end }}", "Charlie"},
      {"ByLength Len", "{{ .ByLength.Len }}", "3"},
  };
  // Each text runs over the list itself and over a reference to it, since the methods unwrap a
  // pointer receiver before use.
  for (Value data : {pages.ToValue(), Value::PointerTo(pages.ToValue())}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " over " + data.type()->name());
      EXPECT_EQ(testing::Run(c.text, data), c.want);
    }
  }
  // None of the operations above may have reordered the shared list.
  EXPECT_EQ(Titles(pages), "Bravo Alpha Charlie");
}

// Calls a method through the member table without a template in between, with a pointer as
// receiver.
TEST_F(PagesSort, MethodsAcceptAReference) {
  Pages pages = MakePages({{"a.md", "B"}, {"b.md", "A"}});
  Value ref = Value::PointerTo(pages.ToValue());
  EXPECT_TRUE(IsPagesValue(ref));
  EXPECT_TRUE(IsPagesValue(pages.ToValue()));
  // Being a list is not enough; the type itself must be vornlib.Pages.
  EXPECT_FALSE(IsPagesValue(Value(List(types::ListOfAny()))));
  Member m = PagesType()->Lookup("ByTitle");
  ASSERT_TRUE(m.method);
  auto [v, err] = m.method->call(ref, {});
  ASSERT_FALSE(err);
  // The result must carry the named type, or templates could not chain another sort onto it.
  ASSERT_EQ(v.type(), PagesType());
  EXPECT_EQ(Titles(Pages(v.AsList())), "A B");
}

}  // namespace
}  // namespace vorn::vornlib
