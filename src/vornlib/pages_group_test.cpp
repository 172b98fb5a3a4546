// Page groupings: by member, by parameter and by date, and the group list
// that templates walk.
#include <gtest/gtest.h>

#include <set>

#include "platform/format/format.h"
#include "vornlib/pages.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::At;
using testing::NewTestPage;
using testing::Titles;

// Empties the program-wide page caches around each test, since the date groupings sort through
// ByDate and ByPublishDate and an entry left by one test could otherwise reach the next.
class PagesGroupTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPageCaches(); }
  void TearDown() override { ResetPageCaches(); }
};

// "key:titles;" for every group.
std::string Dump(const Value& v) {
  // Gives the groups in list order and the titles in page order, so a wrong order fails the
  // comparison just as a wrong key does.
  PagesGroup groups(v.AsList());
  std::string out;
  for (size_t i = 0; i < groups.size(); ++i) {
    out += Sprintf("%v", groups[i]->Key) + ":" + Titles(groups[i]->Pages) + ";";
  }
  return out;
}

// Makes the order arguments; an empty list stands for a template call without a direction.
std::vector<Value> Words(std::initializer_list<const char*> words) {
  std::vector<Value> out;
  for (const char* w : words) out.push_back(Value::String(w));
  return out;
}

// Neither sections nor weights are in sorted order, so a grouping that forgot to sort its keys
// would show. Both also have a repeated key: "post" for A and C, weight 2 for B and C.
Pages SectionPages() {
  Pages p;
  p.push_back(NewTestPage("post/a.md", "A", 10));
  p.push_back(NewTestPage("news/b.md", "B", 2));
  p.push_back(NewTestPage("post/c.md", "C", 2));
  p.push_back(NewTestPage("blog/d.md", "D", 1));
  return p;
}

TEST_F(PagesGroupTest, EmptyListGivesNoGroupsAndNoError) {
  Pages empty;
  // The word and the unknown names below would matter on a filled list. Here each grouping has to
  // return before it looks at them.
  std::vector<Value> order = Words({"desc"});
  std::vector<std::pair<const char*, Result<Value>>> results = {
      {"GroupBy", empty.GroupBy("NoSuchMember", order)},
      {"GroupByParam", empty.GroupByParam("nosuchparam", order)},
      {"GroupByDate", empty.GroupByDate("2006", order)},
      {"GroupByPublishDate", empty.GroupByPublishDate("2006", order)},
      {"GroupByParamDate", empty.GroupByParamDate("p", "2006", order)},
  };
  for (const auto& [name, r] : results) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(r.second);
    // The value must still be a typed list of groups, not an absent one, so that templates can
    // range over it and call its methods.
    ASSERT_EQ(r.first.type(), PagesGroupType());
    EXPECT_EQ(r.first.Len(), 0u);
  }
}

// Covers direction words in several spellings, numeric against byte order, and members reached in
// different ways: directly, through an embedded record and through the source file. "Draft" gives
// false for all four pages, so it shows a single group, not the order of several.
TEST_F(PagesGroupTest, GroupByMember) {
  struct Case {
    const char* name;
    const char* key;
    std::vector<Value> order;
    const char* want;
  } cases[] = {
      {"Section ascending by bytes", "Section", {}, "blog:D;news:B;post:A C;"},
      {"desc", "Section", Words({"desc"}), "post:A C;news:B;blog:D;"},
      {"DESC", "Section", Words({"DESC"}), "post:A C;news:B;blog:D;"},
      {"Rev", "Section", Words({"Rev"}), "post:A C;news:B;blog:D;"},
      {"reverse", "Section", Words({"reverse"}), "post:A C;news:B;blog:D;"},
      {"only the first word counts", "Section", Words({"asc", "desc"}), "blog:D;news:B;post:A C;"},
      {"another word stays ascending", "Section", Words({"down"}), "blog:D;news:B;post:A C;"},
      {"Weight numerically", "Weight", {}, "1:D;2:B C;10:A;"},
      {"Weight descending", "Weight", Words({"desc"}), "10:A;2:B C;1:D;"},
      {"a field of an embedded record", "Title", {}, "A:A;B:B;C:C;D:D;"},
      {"a method reached through the source file", "Dir", {}, "blog/:D;news/:B;post/:A C;"},
      {"truth values keep first-seen order", "Draft", {}, "false:A B C D;"},
  };
  Pages pages = SectionPages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = pages.GroupBy(c.key, c.order);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Dump(v), c.want);
  }
  // Grouping and sorting the keys must leave the receiver in its own order.
  EXPECT_EQ(Titles(pages), "A B C D");
}

// A and C hold times that were made separately but are equal, so they have to share one group
// although their keys are not the same object.
TEST_F(PagesGroupTest, GroupByDateMemberGroupsEqualInstants) {
  Pages pages;
  pages.push_back(NewTestPage("a.md", "A", 0, At(2015, 1, 1)));
  pages.push_back(NewTestPage("b.md", "B", 0, At(2014, 1, 1)));
  pages.push_back(NewTestPage("c.md", "C", 0, At(2015, 1, 1)));
  auto [v, err] = pages.GroupBy("Date", {});
  ASSERT_FALSE(err);
  PagesGroup groups(v.AsList());
  // A set leaves the order of the groups open: time keys are neither texts nor whole numbers, and
  // this test is only about which pages belong together.
  std::set<std::string> got;
  for (size_t i = 0; i < groups.size(); ++i) got.insert(Titles(groups[i]->Pages));
  EXPECT_EQ(got, (std::set<std::string>{"A C", "B"}));
}

// Two different refusals: a method whose signature can't give a key, and a name that isn't open to
// templates. The empty name falls in the second group, which is why its message starts with a
// space, and so does "title" for its small first letter.
TEST_F(PagesGroupTest, GroupByErrors) {
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {
      {"Ref", "Ref is a Page method but you can't use it with GroupBy"},
      {"Paginator", "Paginator is a Page method but you can't use it with GroupBy"},
      {"Render", "Render is a Page method but you can't use it with GroupBy"},
      {"NoSuchThing", "NoSuchThing is neither a field nor a method of Page"},
      {"", " is neither a field nor a method of Page"},
      {"title", "title is neither a field nor a method of Page"},
  };
  Pages pages = SectionPages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto [v, err] = pages.GroupBy(c.key, {});
    EXPECT_EQ(err.message(), c.want);
    // A failed grouping gives no value beside the error, in contrast to the empty group list of an
    // empty input.
    EXPECT_TRUE(v.IsAbsent());
  }
}

TEST_F(PagesGroupTest, GroupByWithoutSourceFileDoesNotFail) {
  Pages pages;
  // Made without the test helper so that it has no source file. "Dir" is reached through that
  // file, so the walk stops early and the page is grouped under an absent key instead of failing.
  auto bare = MakeRef<Page>();
  bare->Title = "Bare";
  pages.push_back(bare);
  auto [v, err] = pages.GroupBy("Dir", {});
  ASSERT_FALSE(err);
  EXPECT_EQ(PagesGroup(v.AsList()).Len(), 1);
}

// Checks that Len counts pages, 2 + 3 = 5, where size() counts the 2 groups, and that Reverse
// changes the list it is called on.
TEST_F(PagesGroupTest, LenAndReverse) {
  PagesGroup groups;
  Pages two, three;
  for (int i = 0; i < 2; ++i) two.push_back(NewTestPage("a" + std::to_string(i) + ".md", "A"));
  for (int i = 0; i < 3; ++i) three.push_back(NewTestPage("b" + std::to_string(i) + ".md", "B"));
  groups.push_back(Value::String("two"), two);
  groups.push_back(Value::String("three"), three);
  EXPECT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups.Len(), 5);

  // A second handle taken before the reversal; it shares the list and must therefore show the new
  // order as well.
  PagesGroup shared = groups;
  PagesGroup reversed = groups.Reverse();
  EXPECT_EQ(Dump(shared.ToValue()), "three:B B B;two:A A;");
  // Equal addresses prove that the result is the same storage and not a reversed copy.
  EXPECT_EQ(&reversed.list().elems(), &shared.list().elems());
  EXPECT_EQ(PagesGroup().Len(), 0);
}

// Out of date order on purpose. The two pages of January 2014 stand with the 20th before the 3rd,
// so ascending output must swap them to "Jan14b Jan14" while newest first keeps them.
Pages MonthPages() {
  Pages p;
  p.push_back(NewTestPage("a.md", "Feb14", 0, At(2014, 2, 10)));
  p.push_back(NewTestPage("b.md", "Jan15", 0, At(2015, 1, 5)));
  p.push_back(NewTestPage("c.md", "Jan14", 0, At(2014, 1, 20)));
  p.push_back(NewTestPage("d.md", "Jan14b", 0, At(2014, 1, 3)));
  return p;
}

// Unlike in GroupBy, "rev" and "reverse" mean oldest first here, the same as "asc", and every
// other word gives the default of newest first. The month-name case sorts to Jan14b, Jan14, Feb14,
// Jan15 and opens a new group at each change of the printed key, hence "January" twice.
TEST_F(PagesGroupTest, GroupByDate) {
  struct Case {
    const char* name;
    const char* layout;
    std::vector<Value> order;
    const char* want;
  } cases[] = {
      {"newest month first", "2006-01", {}, "2015-01:Jan15;2014-02:Feb14;2014-01:Jan14 Jan14b;"},
      {"asc", "2006-01", Words({"asc"}), "2014-01:Jan14b Jan14;2014-02:Feb14;2015-01:Jan15;"},
      {"ASC", "2006-01", Words({"ASC"}), "2014-01:Jan14b Jan14;2014-02:Feb14;2015-01:Jan15;"},
      {"rev", "2006-01", Words({"rev"}), "2014-01:Jan14b Jan14;2014-02:Feb14;2015-01:Jan15;"},
      {"reverse", "2006-01", Words({"reverse"}), "2014-01:Jan14b Jan14;2014-02:Feb14;2015-01:Jan15;"},
      {"desc", "2006-01", Words({"desc"}), "2015-01:Jan15;2014-02:Feb14;2014-01:Jan14 Jan14b;"},
      {"any other word", "2006-01", Words({"up"}), "2015-01:Jan15;2014-02:Feb14;2014-01:Jan14 Jan14b;"},
      {"a month name splits runs of different years", "January", Words({"asc"}),
       "January:Jan14b Jan14;February:Feb14;January:Jan15;"},
      {"by year", "2006", {}, "2015:Jan15;2014:Feb14 Jan14 Jan14b;"},
  };
  Pages pages = MonthPages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = pages.GroupByDate(c.layout, c.order);
    ASSERT_FALSE(err);
    EXPECT_EQ(Dump(v), c.want);
    // Keys are the printed dates, so even the layout "2006" gives a text and not a number.
    EXPECT_EQ(PagesGroup(v.AsList())[0]->Key.type(), types::String());
  }
  // The sort works on a copy; the list itself keeps its input order after all cases.
  EXPECT_EQ(Titles(pages), "Feb14 Jan15 Jan14 Jan14b");
}

// Sorting goes by the instant and the key by the local date. B at 22:00 UTC is one hour before A,
// so it leads, but A prints as February in its zone. Printed in UTC, both would fall into one
// January group.
TEST_F(PagesGroupTest, GroupByDatePrintsInTheDatesOwnZone) {
  const Location* plus_two = Location::Fixed("P2", 2 * 3600);
  Pages pages;
  // 2015-01-31 23:00 UTC is already February where the page was written.
  pages.push_back(NewTestPage("a.md", "A", 0, Time::Date(2015, 2, 1, 1, 0, 0, 0, plus_two)));
  pages.push_back(NewTestPage("b.md", "B", 0, Time::Date(2015, 1, 31, 22, 0, 0, 0, nullptr)));
  auto [v, err] = pages.GroupByDate("2006-01", Words({"asc"}));
  ASSERT_FALSE(err);
  EXPECT_EQ(Dump(v), "2015-01:B;2015-02:A;");
}

TEST_F(PagesGroupTest, GroupByPublishDate) {
  Pages pages;
  // Date and PublishDate disagree on every page, so a grouping that used the wrong one would fail:
  // newest first by Date would be A, C, B, while by PublishDate it is B, C, A.
  auto a = NewTestPage("a.md", "A", 0, At(2020, 1, 1));
  a->PublishDate = At(2014, 3, 1);
  auto b = NewTestPage("b.md", "B", 0, At(2010, 1, 1));
  b->PublishDate = At(2015, 3, 1);
  auto c = NewTestPage("c.md", "C", 0, At(2012, 1, 1));
  c->PublishDate = At(2014, 3, 9);
  for (auto& p : {a, b, c}) pages.push_back(p);
  auto [v, err] = pages.GroupByPublishDate("2006-01", {});
  ASSERT_FALSE(err);
  EXPECT_EQ(Dump(v), "2015-03:B;2014-03:C A;");
  // With only the year printed, the pages of March 2014 still stand by day: A of the 1st before C
  // of the 9th.
  auto [asc, err2] = pages.GroupByPublishDate("2006", Words({"asc"}));
  ASSERT_FALSE(err2);
  EXPECT_EQ(Dump(asc), "2014:A C;2015:B;");
}

// Runs the groupings through templates, which reach them by the method tables instead of direct
// calls. Reversing the weight groups 1, 2, 10 gives "10;2;1;", Len gives 4 pages for 3 groups, and
// pages without a date print the year 0001. After ByTitle.Reverse the "post" group reads CA, since
// pages keep the order of the list they were grouped from.
TEST_F(PagesGroupTest, TemplateOperations) {
  Pages pages = SectionPages();
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  } cases[] = {
      {"GroupBy",
       R"({{ range .GroupBy "Section" }}{{ .Key }}:{{ range .Pages }}{{ .Title }}{{ end }};{{ end }})",
       "blog:D;news:B;post:AC;"},
      {"GroupBy with a word", R"({{ range .GroupBy "Section" "desc" }}{{ .Key }};{{ end }})",
       "post;news;blog;"},
      {"Reverse of the groups", R"({{ range (.GroupBy "Weight").Reverse }}{{ .Key }};{{ end }})",
       "10;2;1;"},
      {"Len counts pages", R"({{ (.GroupBy "Section").Len }})", "4"},
      {"GroupByDate", R"({{ range .GroupByDate "2006" }}{{ .Key }}={{ .Pages.Len }};{{ end }})",
       "0001=4;"},
      {"groups of a sorted copy",
       R"({{ range .ByTitle.Reverse.GroupBy "Section" }}{{ range .Pages }}{{ .Title }}{{ end }};{{ end }})",
       "D;B;CA;"},
      {"error", R"({{ .GroupBy "Nope" }})", "Nope is neither a field nor a method of Page"},
  };
  // Both the list and a pointer to it must offer the same methods with the same results, as the
  // method tables unwrap a pointer receiver.
  for (Value data : {pages.ToValue(), Value::PointerTo(pages.ToValue())}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " over " + data.type()->name());
      std::string got = testing::Run(c.text, data);
      if (std::string(c.name) == "error") {
        // Looks for the message inside the output, since the template run may add text of its own
        // around it.
        EXPECT_NE(got.find(c.want), std::string::npos) << got;
      } else {
        EXPECT_EQ(got, c.want);
      }
    }
  }
}

// ---- groupings by front-matter parameter ----------------------------------

// A page with one parameter (absent when v is absent).
vorn::Ref<Page> WithParam(std::string path, std::string title, std::string key, Value v,
                          Time date = Time()) {
  auto p = NewTestPage(std::move(path), std::move(title), 0, date);
  // A page given an absent value has no such parameter at all, which is the case the groupings
  // must leave out.
  if (v.IsValid()) p->Params.Set(key, std::move(v));
  return p;
}

// Typed as a list of texts, because GroupByParam passes over that type alone when it looks for the
// key type.
Value Texts(std::initializer_list<const char*> s) {
  List l(types::ListOfString());
  for (const char* e : s) l.push_back(Value::String(e));
  return Value(l);
}

TEST(GroupByParam, Groups) {
  Pages mixed;
  // The first text fixes the key type. C has no "category" and D has a number, so neither appears,
  // and the keys that differ only in case remain two groups.
  mixed.push_back(WithParam("a.md", "A", "category", Value::String("News")));
  mixed.push_back(WithParam("b.md", "B", "category", Value::String("news")));
  mixed.push_back(WithParam("c.md", "C", "other", Value::String("x")));
  mixed.push_back(WithParam("d.md", "D", "category", Value::Int(5)));
  mixed.push_back(WithParam("e.md", "E", "category", Value::String("News")));

  Pages ranks;
  // Numeric order puts 2 before 10, where text order would do the opposite. A and C share the key
  // 10 and keep their input order in both directions, since only groups are reversed.
  ranks.push_back(WithParam("a.md", "A", "rank", Value::Int(10)));
  ranks.push_back(WithParam("b.md", "B", "rank", Value::Int(2)));
  ranks.push_back(WithParam("c.md", "C", "rank", Value::Int(10)));
  ranks.push_back(WithParam("d.md", "D", "rank", Value::String("x")));

  Pages lists;
  // The list on the first page must not decide the type; if it did, B would be dropped instead of
  // A.
  lists.push_back(WithParam("a.md", "A", "tags", Texts({"a", "b"})));
  lists.push_back(WithParam("b.md", "B", "tags", Value::String("Solo")));

  struct Case {
    const char* name;
    const Pages* pages;
    const char* key;
    std::vector<Value> order;
    const char* want;
  } cases[] = {
      {"texts keep their case; other pages and types left out", &mixed, "category", {},
       "News:A E;news:B;"},
      {"the name is lower-cased", &mixed, "Category", {}, "News:A E;news:B;"},
      {"descending", &mixed, "category", Words({"REV"}), "news:B;News:A E;"},
      {"whole numbers numerically", &ranks, "rank", {}, "2:B;10:A C;"},
      {"whole numbers descending", &ranks, "rank", Words({"desc"}), "10:A C;2:B;"},
      {"a list of texts does not give the key type", &lists, "tags", {}, "Solo:B;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = c.pages->GroupByParam(c.key, c.order);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Dump(v), c.want);
  }
}

// Asks once for a name no page has and once for one that holds only a list of texts. Neither
// yields a key type, so both end in the same error and an absent value.
TEST(GroupByParam, NoSuchParam) {
  Pages pages;
  pages.push_back(WithParam("a.md", "A", "tags", Texts({"a"})));
  pages.push_back(WithParam("b.md", "B", "other", Value::String("x")));
  for (const char* key : {"missing", "tags"}) {
    SCOPED_TRACE(key);
    auto [v, err] = pages.GroupByParam(key, {});
    EXPECT_EQ(err.message(), "There is no such a param");
    EXPECT_TRUE(v.IsAbsent());
  }
}

TEST(GroupByParamDate, Groups) {
  // Starts from empty caches and leaves them empty, as this test has no fixture to do it.
  ResetPageCaches();
  Pages pages;
  // A, E and F lie within one second, with F before E below it. Whole-second comparison treats
  // them as equal, so ascending keeps the input order A E F and newest first shows its reverse, F
  // E A.
  pages.push_back(WithParam("a.md", "A", "published", Value::Time(At(2014, 3, 1))));
  pages.push_back(WithParam("b.md", "B", "published", Value::Time(At(2015, 1, 1))));
  // A text that reads like a date is no time value, so C is left out; D has a time, but under
  // another name.
  pages.push_back(WithParam("c.md", "C", "published", Value::String("2014-05-01")));
  pages.push_back(WithParam("d.md", "D", "other", Value::Time(At(2013, 1, 1))));
  pages.push_back(WithParam("e.md", "E", "published", Value::Time(At(2014, 3, 1, 0, 900))));
  pages.push_back(WithParam("f.md", "F", "published", Value::Time(At(2014, 3, 1, 0, 5))));
  struct Case {
    const char* name;
    std::vector<Value> order;
    const char* want;
  } cases[] = {
      {"newest first", {}, "2015-01:B;2014-03:F E A;"},
      {"asc: oldest first, same second in input order", Words({"asc"}), "2014-03:A E F;2015-01:B;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = pages.GroupByParamDate("published", "2006-01", c.order);
    ASSERT_FALSE(err);
    EXPECT_EQ(Dump(v), c.want);
  }
  // The pages are there but none has the parameter, so the sorter leaves nothing. The result is an
  // empty list of groups without an error, where GroupByParam would report one.
  auto [none, err] = pages.GroupByParamDate("other2", "2006", {});
  ASSERT_FALSE(err);
  ASSERT_EQ(none.type(), PagesGroupType());
  EXPECT_EQ(none.Len(), 0u);
  ResetPageCaches();
}

}  // namespace
}  // namespace vorn::vornlib
