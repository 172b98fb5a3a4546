/*
 * Checks the order of weighted pages, their wrapping neighbours, the normalising of terms, the
 * ordered views and the members templates call. Small helpers make dated pages and flatten lists
 * into comma-separated titles or names, so an order is compared as one string. Some tests use the
 * C++ handles directly, while the template test reaches the same data through the engine. Several
 * rely on handles sharing storage: a list sorted through one handle is sorted for the others.
 */
#include "vornlib/taxonomy.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/format/format.h"
#include "platform/template/template.h"
#include "source/file.h"

namespace vorn::vornlib {
namespace {

// Days of one fixed month in UTC; the nanoseconds let two times differ by less than a second.
Time day(int d, int hour = 0, int nsec = 0) {
  return Time::Date(2015, 3, d, hour, 0, 0, nsec, Location::UTC());
}

vorn::Ref<Page> newPage(const std::string& title, Time date = Time()) {
  auto p = MakeRef<Page>();
  // The path is built from the title, and neighbour lookups go by the file's unique id, so pages
  // that need telling apart there need different titles.
  p->Source.File = source::NewFile("post/" + title + ".md");
  p->Title = title;
  p->Date = date;
  return p;
}

// Each entry must have a page, since its title is read without a check.
std::string titles(const WeightedPages& wp) {
  std::string out;
  for (size_t i = 0; i < wp.size(); ++i) {
    if (!out.empty()) out += ",";
    out += wp[i]->Page->Title;
  }
  return out;
}

std::string names(const List& ordered) {
  std::string out;
  for (const Value& v : ordered) {
    if (!out.empty()) out += ",";
    out += v.As<OrderedTaxonomyEntry>()->Name;
  }
  return out;
}

// The output of a template over data, or "ERROR: " and the message.
std::string run(const std::string& text, const Value& data) {
  tmpl::Template t = tmpl::Template::New("t");
  // Parse failures carry their own prefix, so a mistyped template cannot pass for an expected
  // execution error.
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  // Whatever was written before an execution error is dropped, and only the message is returned.
  if (Error err = t.Execute(out, data); err) return "ERROR: " + err.message();
  return out;
}

TEST(WeightedPagesSort, OrdersByWeightThenDateThenTitle) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, vorn::Ref<Page>>> entries;
    const char* want;
  };
  // The titles are chosen so that the wrong rule would show. In the fractions case b is one
  // nanosecond newer and goes first, although by title a would. In the zone case the clocks differ
  // but the instants are equal, so the title decides.
  const Case cases[] = {
      {"weights 2, 0, 1",
       {{2, newPage("two", day(1))}, {0, newPage("zero", day(1))}, {1, newPage("one", day(1))}},
       "zero,one,two"},
      {"equal weights newest first",
       {{0, newPage("old", day(1))}, {0, newPage("new", day(9))}, {0, newPage("mid", day(5))}},
       "new,mid,old"},
      {"same date by title", {{0, newPage("b", day(3))}, {0, newPage("a", day(3))}}, "a,b"},
      {"same instant in other zones by title",
       {{0, newPage("b", day(3, 12))},
        {0, newPage("a", day(3, 12).In(Location::Fixed("X", 3600)))}},
       "a,b"},
      {"fractions of a second count",
       {{0, newPage("a", day(3, 0, 1))}, {0, newPage("b", day(3, 0, 2))}},
       "b,a"},
      {"weight before date",
       {{1, newPage("newer", day(9))}, {0, newPage("older", day(1))}},
       "older,newer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WeightedPages wp;
    for (const auto& [w, p] : c.entries) wp.push_back(w, p);
    wp.Sort();
    EXPECT_EQ(titles(wp), c.want);
  }
}

TEST(WeightedPagesSort, StableForEqualEntriesAndSortedListUntouched) {
  Time t = day(4);
  WeightedPages wp;
  // Both pages agree in weight, date and title, so only their addresses tell them apart.
  auto first = newPage("same", t);
  auto second = newPage("same", t);
  wp.push_back(0, first);
  wp.push_back(0, second);
  wp.Sort();
  EXPECT_EQ(wp[0]->Page.get(), first.get());
  EXPECT_EQ(wp[1]->Page.get(), second.get());
  // Neither is less than the other, which is what makes the pair equal to the sort and leaves it
  // in insertion order.
  EXPECT_FALSE(wp.Less(0, 1));
  EXPECT_FALSE(wp.Less(1, 0));
  // Out-of-range positions are never "less" and swap nothing.
  EXPECT_FALSE(wp.Less(0, 7));
  wp.Swap(0, 7);
  EXPECT_EQ(wp[0]->Page.get(), first.get());
  // A swap within range does take effect, which shows that the call before it was refused because
  // of its position.
  wp.Swap(0, 1);
  EXPECT_EQ(wp[0]->Page.get(), second.get());
}

// Render tasks may sort a shared term list that the builder sorted
// already: nothing is written, so readers on other tasks are undisturbed
// (the thread sanitizer checks this).
TEST(WeightedPagesSort, SortOfSortedSharedListWritesNothing) {
  WeightedPages wp;
  // Weights cycle through 0 to 4 and days through 1 to 20, so the list starts out of order and the
  // first Sort has real work to do.
  for (int i = 0; i < 50; ++i)
    wp.push_back(i % 5, newPage("p" + std::to_string(i), day(1 + i % 20)));
  // Has to come before the threads start: from here on each Sort finds the list in order and takes
  // the path that does not write.
  wp.Sort();
  std::string want = titles(wp);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // Each thread copies the handle, but the copies share one list, which is what puts the sharing
    // under test. The lambda is mutable because Sort is not const.
    threads.emplace_back([wp, t]() mutable {
      for (int i = 0; i < 200; ++i) {
        // Threads 0, 2 and 4 sort while 1, 3 and 5 read.
        if (t % 2 == 0) {
          wp.Sort();
        } else {
          titles(wp);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(titles(wp), want);
}

// The list is never sorted here, so neighbours follow the order in which the pages were added.
TEST(WeightedPagesNeighbours, PrevAndNextWrapAround) {
  auto a = newPage("a"), b = newPage("b"), c = newPage("c"), outside = newPage("outside");
  WeightedPages wp;
  wp.push_back(0, a);
  wp.push_back(0, b);
  wp.push_back(0, c);
  EXPECT_EQ(wp.Prev(*a), c.get());
  EXPECT_EQ(wp.Next(*c), a.get());
  EXPECT_EQ(wp.Prev(*b), a.get());
  EXPECT_EQ(wp.Next(*b), c.get());
  EXPECT_EQ(wp.Prev(*outside), nullptr);
  EXPECT_EQ(wp.Next(*outside), nullptr);
  // An empty list answers null before the page is looked at.
  EXPECT_EQ(WeightedPages().Next(*a), nullptr);
  // Identity is the source file's unique id, not the object.
  auto a_again = MakeRef<Page>();
  a_again->Source.File = source::NewFile("post/a.md");
  // This page has no title and is a different object, yet its path matches that of a, so the next
  // page is b.
  EXPECT_EQ(wp.Next(*a_again), b.get());

  Pages pages = wp.Pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2], c.get());
}

// Two spellings of one term meet under a single key, and a term kept as written stays apart from
// them.
TEST(Taxonomy, GetCountAndAddNormaliseTerms) {
  auto a = newPage("a"), b = newPage("b");
  Taxonomy tags;
  tags.Add("Web Dev", 0, a, false);
  tags.Add("web-dev", 1, b, false);
  tags.Add("Kept As Written", 0, a, true);

  // Outer spaces go, letters become lower case and the inner space becomes a dash.
  EXPECT_EQ(kp("  Web Dev "), "web-dev");
  EXPECT_EQ(titles(tags.Get("Web Dev")), "a,b");
  EXPECT_EQ(tags.Count("WEB DEV"), 2);
  EXPECT_EQ(tags.Count("nobody"), 0);
  EXPECT_EQ(tags.Get("nobody").size(), 0u);
  // A term kept as written is found only by its written form's key.
  EXPECT_TRUE(tags.map().Contains("Kept As Written"));
  EXPECT_EQ(tags.Count("Kept As Written"), 0);
}

TEST(Taxonomy, OrderedViews) {
  Taxonomy tags;
  // Files n separate pages under the term, so n is the count that ByCount sorts on.
  auto add = [&](const char* term, int n) {
    for (int i = 0; i < n; ++i)
      tags.Add(term, 0, newPage(std::string(term) + std::to_string(i)), false);
  };
  // Added as b, c, a with counts 1, 3 and 2, so neither expected order matches that of insertion.
  add("b", 1);
  add("c", 3);
  add("a", 2);
  EXPECT_EQ(names(tags.Alphabetical()), "a,b,c");
  EXPECT_EQ(names(tags.ByCount()), "c,a,b");

  // Each view is a new list: reversing one leaves the next one alone.
  List alpha = tags.Alphabetical();
  // The argument and the result share one list, so both read "c,b,a" afterwards, while a new call
  // to Alphabetical starts again from the map.
  List reversed = ReverseOrderedTaxonomy(alpha);
  EXPECT_EQ(names(alpha), "c,b,a");
  EXPECT_EQ(names(reversed), "c,b,a");
  EXPECT_EQ(names(tags.Alphabetical()), "a,b,c");

  // The list is kept in a variable because the entry pointer taken from it below is valid only
  // while something holds the entry.
  List by_count = tags.ByCount();
  const auto* c = by_count[0].As<OrderedTaxonomyEntry>();
  EXPECT_EQ(c->Term(), "c");
  EXPECT_EQ(c->Count(), 3);
  EXPECT_EQ(c->Pages().size(), 3u);
}

TEST(Taxonomy, TemplateMembers) {
  Taxonomy tags;
  auto a = newPage("a", day(1)), b = newPage("b", day(2));
  tags.Add("go", 0, a, false);
  tags.Add("go", 0, b, false);
  tags.Add("web dev", 5, a, false);
  // Both weights are 0, so the date decides. The expected "ba", "0:b 0:a" and "true false" further
  // down depend on this order.
  tags.Get("go").Sort();  // in place: the newer b first
  Map data(types::MapStringAny());
  data.Set("tags", tags.ToValue());
  data.Set("a", PageValue(a));
  data.Set("b", PageValue(b));

  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  // "go" holds b and then a, so wrapping makes b both the next and the previous page of a.
  // "web-dev" holds only a, so asking for the neighbour of b gives nil and the template takes its
  // else branch.
  const Case cases[] = {
      {"types", "{{ printf \"%T %T\" .tags (.tags.Get \"go\") }}",
       "vornlib.Taxonomy vornlib.WeightedPages"},
      {"get normalises", "{{ (.tags.Get \"Web Dev\").Len }} {{ .tags.Count \"Web Dev\" }}", "1 1"},
      {"count of unknown", "{{ .tags.Count \"none\" }} {{ printf \"%T\" (.tags.Count \"none\") }}",
       "0 int"},
      {"alphabetical", "{{ range .tags.Alphabetical }}{{ .Name }}={{ .Count }};{{ end }}",
       "go=2;web-dev=1;"},
      {"by count reversed", "{{ range .tags.ByCount.Reverse }}{{ .Term }};{{ end }}",
       "web-dev;go;"},
      {"array entries",
       "{{ range .tags.TaxonomyArray }}{{ range .Pages }}{{ .Title }}{{ end }};{{ end }}", "ba;a;"},
      {"weighted entries",
       "{{ range .tags.go }}{{ .Weight }}:{{ .Page.Title }} {{ end }}{{ with index .tags "
       "\"web-dev\" }}{{ (index . 0).Weight }}{{ end }}",
       "0:b 0:a 5"},
      {"prev and next",
       "{{ $go := .tags.Get \"go\" }}{{ ($go.Next .a).Title }} {{ ($go.Prev .a).Title }}", "b b"},
      {"neighbour of a page not there",
       "{{ $w := .tags.Get \"web-dev\" }}{{ if $w.Next .b }}found{{ else }}none{{ end }}", "none"},
      {"less", "{{ $go := .tags.Get \"go\" }}{{ $go.Less 0 1 }} {{ $go.Less 1 0 }}", "true false"},
      {"less out of range", "{{ (.tags.Get \"go\").Less 0 9 }}",
       "ERROR: ...error calling Less: runtime error: index out of range [9] with length 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = run(c.text, Value(data));
    std::string_view want = c.want;
    // The marker "ERROR: ..." is ten characters long, so substr(10) leaves the message that the
    // output must end with.
    if (want.starts_with("ERROR: ...")) {
      // Errors: the position prefix belongs to the engine; the message is ours.
      EXPECT_TRUE(got.starts_with("ERROR: ") && got.ends_with(want.substr(10))) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(Taxonomy, ListTypes) {
  Map list(TaxonomyListType());
  // Empty views are enough here, since the type name comes from the container and not from its
  // elements.
  list.Set("tags", Taxonomy().ToValue());
  EXPECT_EQ(TypeName(Value(list)), "vornlib.TaxonomyList");
  EXPECT_EQ(TypeName(Value(Taxonomy().TaxonomyArray())), "vornlib.OrderedTaxonomy");
  WeightedPages wp;
  wp.push_back(3, newPage("x"));
  EXPECT_EQ(TypeName(wp.list()[0]), "vornlib.WeightedPage");
}

}  // namespace
}  // namespace vorn::vornlib
