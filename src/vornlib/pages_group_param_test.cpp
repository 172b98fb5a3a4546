// Groupings by front-matter parameter: they read parameters through the
// page's parameter look-up.
#include <gtest/gtest.h>

#include "platform/format/format.h"
#include "vornlib/pages.h"
#include "vornlib/pages_testing.h"

namespace vorn::vornlib {
namespace {

using testing::At;
using testing::NewTestPage;
using testing::Titles;

// Flattens a grouping to "key:titles;" per group, with titles separated by spaces, so one text
// comparison checks keys, group order and page order together.
std::string Dump(const Value& v) {
  PagesGroup groups(v.AsList());
  std::string out;
  for (size_t i = 0; i < groups.size(); ++i) {
    out += Sprintf("%v", groups[i]->Key) + ":" + Titles(groups[i]->Pages) + ";";
  }
  return out;
}

// Builds the order arguments as a template would pass them; no words at all means the default
// direction.
std::vector<Value> Words(std::initializer_list<const char*> words) {
  std::vector<Value> out;
  for (const char* w : words) out.push_back(Value::String(w));
  return out;
}

// A page with one parameter (absent when v is absent).
vorn::Ref<Page> WithParam(std::string path, std::string title, std::string key, Value v,
                          Time date = Time()) {
  auto p = NewTestPage(std::move(path), std::move(title), 0, date);
  // Skipping the absent value leaves the parameter unset, which is not the same as setting it to
  // an empty one.
  if (v.IsValid()) p->Params.Set(key, std::move(v));
  return p;
}

// Carries the exact type that GroupByParam passes over when it picks the key type.
Value Texts(std::initializer_list<const char*> s) {
  List l(types::ListOfString());
  for (const char* e : s) l.push_back(Value::String(e));
  return Value(l);
}

TEST(GroupByParam, Groups) {
  Pages mixed;
  // A sets the key type to text, so D with the number 5 drops out, as does C, which lacks the
  // parameter. "News" and "news" stay apart.
  mixed.push_back(WithParam("a.md", "A", "category", Value::String("News")));
  mixed.push_back(WithParam("b.md", "B", "category", Value::String("news")));
  mixed.push_back(WithParam("c.md", "C", "other", Value::String("x")));
  mixed.push_back(WithParam("d.md", "D", "category", Value::Int(5)));
  mixed.push_back(WithParam("e.md", "E", "category", Value::String("News")));

  Pages ranks;
  // The values tell numeric order from text order: 2 goes before 10, while "10" would go before
  // "2". D's text doesn't match the type A has set.
  ranks.push_back(WithParam("a.md", "A", "rank", Value::Int(10)));
  ranks.push_back(WithParam("b.md", "B", "rank", Value::Int(2)));
  ranks.push_back(WithParam("c.md", "C", "rank", Value::Int(10)));
  ranks.push_back(WithParam("d.md", "D", "rank", Value::String("x")));

  Pages lists;
  // A comes first but can't set the type, so B's text does, and A is then left out for having
  // another type.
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

TEST(GroupByParam, NoSuchParam) {
  Pages pages;
  pages.push_back(WithParam("a.md", "A", "tags", Texts({"a"})));
  pages.push_back(WithParam("b.md", "B", "other", Value::String("x")));
  // "tags" is present on a page, yet only as a list of texts, so no key type is found and the
  // error equals that of a missing name.
  for (const char* key : {"missing", "tags"}) {
    SCOPED_TRACE(key);
    auto [v, err] = pages.GroupByParam(key, {});
    EXPECT_EQ(err.message(), "There is no such a param");
    EXPECT_TRUE(v.IsAbsent());
  }
}

TEST(GroupByParamDate, Groups) {
  ResetPageCaches();
  Pages pages;
  // A, E and F fall in the same second and differ only below it, E being later than F. Sorting by
  // whole seconds keeps them as A E F, and the default reversal turns that into F E A.
  pages.push_back(WithParam("a.md", "A", "published", Value::Time(At(2014, 3, 1))));
  pages.push_back(WithParam("b.md", "B", "published", Value::Time(At(2015, 1, 1))));
  // Looks like a date but is a text, so it takes no part; D is left out because its time stands
  // under another name.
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
  // Unlike GroupByParam, a parameter that no page has gives an empty list of groups here and no
  // error.
  auto [none, err] = pages.GroupByParamDate("other2", "2006", {});
  ASSERT_FALSE(err);
  ASSERT_EQ(none.type(), PagesGroupType());
  EXPECT_EQ(none.Len(), 0u);
  ResetPageCaches();
}

}  // namespace
}  // namespace vorn::vornlib
