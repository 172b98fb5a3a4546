/*
 * Checks how page lists and page groups are cut into pagers, how pager URLs are formed and how a
 * node stores its pagination. Tests either call the free functions directly or go through
 * Node::Paginator and Node::Paginate on a node from makeNode, then unwrap the returned Value with
 * asPager and follow its shared `p` record. Expected values depend on global settings, which the
 * fixture puts back around each test. The node tests also watch the site's counter, which shows
 * whether a call built something or returned what the node already held. The group tests reuse the
 * same helpers through a derived fixture.
 */
#include "vornlib/pagination.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ombri/ombri.h"
#include "platform/template/template.h"
#include "platform/value/record.h"
#include "source/file.h"
#include "tpl/funcs.h"
#include "vornlib/site_info.h"

namespace vorn::vornlib {
namespace {

class PaginationTest : public ::testing::Test {
 protected:
  // Settings are global, so each test starts from the same ones: ten pages per pager, the path
  // word "page" and pretty URLs. Expected numbers such as 3 pagers for 25 pages rest on this size
  // of 10.
  void SetUp() override {
    ombri::Set("paginate", Value::Int(10));
    ombri::Set("paginatePath", Value::String("page"));
    ombri::Set("UglyURLs", Value::Bool(false));
    ombri::Set("DisablePathToLower", Value::Bool(false));
    ombri::Set("RemovePathAccents", Value::Bool(false));
  }
  // Several tests change the size, the path word or UglyURLs; setting the starting values again
  // keeps those changes from reaching later tests in the same process.
  void TearDown() override { SetUp(); }

  // n pages titled p0, p1, ...
  static Pages makePages(int n, const std::string& prefix = "p") {
    Pages pages;
    for (int i = 0; i < n; ++i) {
      auto p = MakeRef<Page>();
      // File name and title carry the same prefix and number, so a test can tell from a title
      // which list and position a page came from. Lists that must differ get different prefixes.
      p->Source.File = source::NewFile("post/" + prefix + std::to_string(i) + ".md");
      p->Title = prefix + std::to_string(i);
      pages.push_back(p);
    }
    return pages;
  }

  static vorn::Ref<Node> makeNode(const Pages& pages, std::string url = "/posts/") {
    vorn::Ref<Node> node = NewNode();
    node->URLPath.URL = std::move(url);
    // Paginator takes its list from this "Pages" entry, while Paginate gets its list as an
    // argument. A node without the entry fails as if given an absent value.
    node->Data.Set("Pages", pages.ToValue());
    // A new SiteInfo for each node starts the pager counter at zero, so a test can expect an exact
    // count.
    node->Site = MakeRef<SiteInfo>();
    return node;
  }

  static Pager* asPager(const Value& v) {
    // The type is compared before As is used, so an absent value or another type gives nullptr
    // instead of a wrong cast. The result is a plain pointer: something else, such as the node or
    // the Value, must keep the pager alive.
    if (v.type() != types::PointerTo(Pager::RecordType())) return nullptr;
    return v.As<Pager>();
  }

  static std::string url(const Pager& p) { return p.URL().AsString(); }

  static std::vector<std::string> titles(const Value& pages_value) {
    std::vector<std::string> out;
    // The value must hold a list of pages. An empty list gives an empty vector, so a caller that
    // takes front() needs a chunk with at least one page.
    Pages pages(pages_value.AsList());
    for (size_t i = 0; i < pages.size(); ++i) out.push_back(pages[i]->Title);
    return out;
  }

  static std::string runTemplate(const std::string& text, const Value& data) {
    tmpl::Template t = tmpl::Template::New("t");
    // The functions are registered before parsing, so that names used in the text are known when
    // it is parsed.
    t.Funcs(tpl::FuncMap());
    // Errors come back as text with a prefix, so callers compare one string for success and
    // failure alike. On an execution error the output written so far is dropped.
    if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
    std::string out;
    if (Error err = t.Execute(out, data); err) return "ERROR: " + err.message();
    return out;
  }
};

// An empty list has zero chunks but still one pager, so the list has a first page to show. That is
// why TotalPages is 0 here while Pagers holds 1.
TEST_F(PaginationTest, EmptyListGivesOnePagerAtTheListURL) {
  vorn::Ref<Node> node = makeNode(Pages());
  auto [v, err] = node->Paginator({});
  ASSERT_FALSE(err) << err.message();
  Pager* p = asPager(v);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PageNumber(), 1);
  EXPECT_EQ(p->p->TotalPages(), 0);
  EXPECT_EQ(p->p->TotalNumberOfElements(), 0);
  EXPECT_EQ(p->NumberOfElements(), 0);
  // The missing chunk is an empty list of the Pages type and not an absent value, so templates can
  // range over it or take its length.
  EXPECT_EQ(p->Pages().type(), PagesType());
  EXPECT_EQ(p->Pages().Len(), 0u);
  EXPECT_FALSE(p->HasPrev());
  EXPECT_FALSE(p->HasNext());
  EXPECT_TRUE(p->Prev().IsAbsent());
  EXPECT_TRUE(p->Next().IsAbsent());
  // Pager records are made on demand, so First and Last are compared by value with DeepEqual, not
  // by address.
  EXPECT_TRUE(DeepEqual(p->First(), v));
  EXPECT_TRUE(DeepEqual(p->Last(), v));
  EXPECT_EQ(p->p->Pagers().size(), 1u);
  EXPECT_EQ(p->URL().type(), types::HTML());
  EXPECT_EQ(url(*p), "/posts/");
  // An index outside the chunk gives a null page and no error; here even index 0 is outside.
  auto [first, page_err] = p->page(0);
  EXPECT_FALSE(first);
  EXPECT_FALSE(page_err);
  // The site counter follows the chunks, not the pagers: the one pager of an empty list adds
  // nothing.
  EXPECT_EQ(node->Site->paginationPageCount(), 0u);
}

// 25 pages cut by 10 give chunks of 10, 10 and 5. Pager n starts at page (n - 1) * 10, so the
// chunks begin with p0, p10 and p20.
TEST_F(PaginationTest, TwentyFivePagesByTen) {
  Pages pages = makePages(25);
  vorn::Ref<Node> node = makeNode(pages);
  auto [v, err] = node->Paginator({});
  ASSERT_FALSE(err) << err.message();
  Pager* first = asPager(v);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->p->TotalPages(), 3);
  EXPECT_EQ(first->p->TotalNumberOfElements(), 25);
  EXPECT_EQ(first->p->PageSize(), 10);
  EXPECT_EQ(node->Site->paginationPageCount(), 3u);

  List pagers = first->p->Pagers();
  EXPECT_EQ(pagers.type(), PagersType());
  ASSERT_EQ(pagers.size(), 3u);
  const int64_t sizes[] = {10, 10, 5};
  const char* first_titles[] = {"p0", "p10", "p20"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Pager* p = asPager(pagers[i]);
    ASSERT_NE(p, nullptr);
    // Pagers are numbered from 1 while the list is indexed from 0, so pagers[i] has number i + 1.
    EXPECT_EQ(p->PageNumber(), static_cast<int64_t>(i + 1));
    EXPECT_EQ(p->NumberOfElements(), sizes[i]);
    EXPECT_EQ(titles(p->Pages()).front(), first_titles[i]);
    auto [pg, page_err] = p->page(0);
    ASSERT_TRUE(pg);
    EXPECT_EQ(pg->Title, first_titles[i]);
    EXPECT_FALSE(page_err);
  }
  Pager* second = asPager(pagers[1]);
  EXPECT_TRUE(second->HasPrev());
  EXPECT_TRUE(second->HasNext());
  EXPECT_TRUE(DeepEqual(second->Prev(), pagers[0]));
  EXPECT_TRUE(DeepEqual(second->Next(), pagers[2]));
  Pager* last = asPager(pagers[2]);
  EXPECT_FALSE(last->HasNext());
  EXPECT_TRUE(last->Next().IsAbsent());
  EXPECT_TRUE(DeepEqual(first->Last(), pagers[2]));
  EXPECT_TRUE(DeepEqual(last->First(), pagers[0]));
  EXPECT_FALSE(last->page(5).first);  // past the 5 pages of the last chunk
  EXPECT_FALSE(last->page(-1).first);
  // Pagers after the first add the path word and their number to the list URL; the first keeps the
  // plain list URL.
  EXPECT_EQ(url(*second), "/posts/page/2/");
}

// Both paginators have the same empty content and give the same URL, so nothing but their identity
// sets them apart. Two separate handles with number 1 over `a` are equal; a different number or a
// different paginator makes them unequal.
TEST_F(PaginationTest, PagersTellApartByNumberAndPagination) {
  auto a = newPaginator({}, 0, 10, [](int64_t) { return std::string("/"); });
  auto b = newPaginator({}, 0, 10, [](int64_t) { return std::string("/"); });
  EXPECT_TRUE(DeepEqual(PagerValue(MakeRef<Pager>(1, a)), PagerValue(MakeRef<Pager>(1, a))));
  EXPECT_FALSE(DeepEqual(PagerValue(MakeRef<Pager>(1, a)), PagerValue(MakeRef<Pager>(2, a))));
  EXPECT_FALSE(DeepEqual(PagerValue(MakeRef<Pager>(1, a)), PagerValue(MakeRef<Pager>(1, b))));
}

TEST_F(PaginationTest, SplitPagesCutsConsecutiveChunks) {
  struct Case {
    const char* name;
    int pages;
    int64_t size;
    std::vector<size_t> chunks;
  } cases[] = {
      {"empty", 0, 3, {}},
      {"one short chunk", 2, 3, {2}},
      {"exact", 6, 3, {3, 3}},
      {"rest", 7, 3, {3, 3, 1}},
      {"size one", 2, 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages = makePages(c.pages);
    std::vector<Pages> chunks = splitPages(pages, c.size);
    std::vector<size_t> got;
    // This index runs on across the chunks without a reset, so the loop checks that no page is
    // skipped, repeated or moved at a cut. For 7 pages by 3 it goes 0 to 2, 3 to 5, then 6.
    size_t at = 0;
    for (const Pages& chunk : chunks) {
      got.push_back(chunk.size());
      for (size_t i = 0; i < chunk.size(); ++i) EXPECT_EQ(chunk[i], pages[at++]);
    }
    EXPECT_EQ(got, c.chunks);
  }
}

TEST_F(PaginationTest, ResolvePagerSize) {
  // A setting of 7 differs from the fixture's 10 and from the argument values, so the first case
  // can pass only if the setting was read.
  ombri::Set("paginate", Value::Int(7));
  // Zero, negative numbers and text that is not a number share this one message, and the size
  // returned beside an error is -1.
  const std::string kNotPositive = "'pager size' must be a positive integer";
  struct Case {
    const char* name;
    std::vector<Value> args;
    int64_t size;
    std::string err;
  } cases[] = {
      {"no argument: the setting", {}, 7, ""},
      {"number", {Value::Int(5)}, 5, ""},
      {"text of a number", {Value::String("5")}, 5, ""},
      {"int64", {Value::Int64(3)}, 3, ""},
      {"zero", {Value::Int(0)}, -1, kNotPositive},
      {"negative", {Value::Int(-3)}, -1, kNotPositive},
      {"word", {Value::String("many")}, -1, kNotPositive},
      {"two arguments",
       {Value::Int(5), Value::Int(6)},
       -1,
       "too many arguments, 'pager size' is currently the only option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [size, err] = resolvePagerSize(c.args);
    EXPECT_EQ(size, c.size);
    // Success is expected as an empty message, so this one comparison covers both the good and the
    // failing cases.
    EXPECT_EQ(err.message(), c.err);
  }
}

TEST_F(PaginationTest, SizeArgumentsThroughTheNode) {
  Pages pages = makePages(12);
  {
    vorn::Ref<Node> node = makeNode(pages);
    std::vector<Value> args = {Value::String("5")};
    auto [v, err] = node->Paginator(args);
    ASSERT_FALSE(err) << err.message();
    // The text "5" works as the number 5: 12 pages give chunks of 5, 5 and 2.
    EXPECT_EQ(asPager(v)->p->TotalPages(), 3);
    EXPECT_EQ(asPager(v)->p->PageSize(), 5);
  }
  {
    // A bad size fails before anything is built: a later good call builds.
    vorn::Ref<Node> node = makeNode(pages);
    std::vector<Value> bad = {Value::Int(-3)};
    auto [v, err] = node->Paginate(pages.ToValue(), bad);
    EXPECT_EQ(err.message(), "'pager size' must be a positive integer");
    EXPECT_TRUE(v.IsAbsent());
    auto [v2, err2] = node->Paginate(pages.ToValue(), {});
    ASSERT_FALSE(err2) << err2.message();
    EXPECT_EQ(asPager(v2)->p->TotalPages(), 2);
  }
}

// An error in the run-once build is kept by the node and given again to both Paginator and
// Paginate. This differs from a bad size argument, which is refused before the guarded build and
// leaves the node free to build later.
TEST_F(PaginationTest, FailedFirstBuildGivesTheSameErrorEveryTime) {
  // With no argument the zero setting gets as far as the build, which answers with the same
  // message as paginatePages called with size 0.
  ombri::Set("paginate", Value::Int(0));
  Pages pages = makePages(3);
  vorn::Ref<Node> node = makeNode(pages);
  const std::string kErr = "'paginate' configuration setting must be positive to paginate";
  auto [v, err] = node->Paginator({});
  EXPECT_EQ(err.message(), kErr);
  EXPECT_TRUE(v.IsAbsent());
  EXPECT_FALSE(node->pager());

  // Later calls, even ones that would now succeed, give the first error.
  ombri::Set("paginate", Value::Int(10));
  auto [v2, err2] = node->Paginator({});
  EXPECT_EQ(err2.message(), kErr);
  EXPECT_TRUE(v2.IsAbsent());
  std::vector<Value> size = {Value::Int(2)};
  auto [v3, err3] = node->Paginate(pages.ToValue(), size);
  EXPECT_EQ(err3.message(), kErr);
  EXPECT_TRUE(v3.IsAbsent());
  EXPECT_FALSE(node->pager());
  EXPECT_EQ(node->Site->paginationPageCount(), 0u);
}

// The type of the value decides, not its content: an empty list of any is refused although it
// holds no wrong element. The message names the type in Go spelling, with <nil> for an absent
// value, and a nil reference is named by its pointer type.
TEST_F(PaginationTest, UnsupportedListTypes) {
  Map m(types::MapStringAny());
  m.Set("a", Value::Int(1));
  struct Case {
    const char* name;
    Value seq;
    std::string err;
  } cases[] = {
      {"map", Value(m), "unsupported type in paginate, got map[string]interface {}"},
      {"text", Value::String("posts"), "unsupported type in paginate, got string"},
      {"list of any", Value(List(types::ListOfAny())), "unsupported type in paginate, got []interface {}"},
      {"absent", Value(), "unsupported type in paginate, got <nil>"},
      {"nil reference to pages", Value::Nil(types::PointerTo(PagesType())),
       "unsupported type in paginate, got *vornlib.Pages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own node, because the first failed build would otherwise answer for all
    // later cases.
    vorn::Ref<Node> node = makeNode(Pages());
    auto [v, err] = node->Paginate(c.seq, {});
    EXPECT_EQ(err.message(), c.err);
    EXPECT_TRUE(v.IsAbsent());
  }
  // A node without its own list.
  vorn::Ref<Node> bare = NewNode();
  auto [v, err] = bare->Paginator({});
  EXPECT_EQ(err.message(), "unsupported type in paginate, got <nil>");
}

// A stand-in for the taxonomies' weighted entry: toPages reads the list by
// its type name and each element's field "Page".
class FakeWeightedPage : public Object {
 public:
  int64_t Weight = 0;
  vorn::Ref<vornlib::Page> page;
  static const Type* RecordType() {
    // The static local builds the type once and returns the same pointer from then on, so values
    // made at different times share one type. "Page" goes through a function because the stored
    // reference must first be turned into a Value.
    static const Type* t = RecordBuilder<FakeWeightedPage>("vornlib.WeightedPage")
                               .Field("Weight", &FakeWeightedPage::Weight)
                               .FieldFn("Page", types::Any(),
                                        [](const FakeWeightedPage& w) { return PageValue(w.page); })
                               .Build();
    return t;
  }
};

TEST_F(PaginationTest, ToPagesAcceptsListsReferencesAndWeightedLists) {
  Pages pages = makePages(3);
  // The name is what makes toPages take this as a weighted list, so it must stay exactly
  // "vornlib.WeightedPages".
  const Type* weighted_type =
      Type::NewNamed("vornlib.WeightedPages", Kind::kList, {}, FakeWeightedPage::RecordType());
  List weighted(weighted_type);
  for (size_t i = 0; i < pages.size(); ++i) {
    auto w = MakeRef<FakeWeightedPage>();
    // The weights fall from 10 to 8 while the result is expected in list order: toPages takes the
    // pages as they stand.
    w->Weight = static_cast<int64_t>(10 - i);
    w->page = pages.at(i);
    weighted.push_back(RecordVal(w));
  }
  struct Case {
    const char* name;
    Value seq;
  } cases[] = {
      {"pages", pages.ToValue()},
      {"reference to pages", Value::PointerTo(pages.ToValue())},
      {"weighted pages", Value(weighted)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = toPages(c.seq);
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i], pages[i]);
  }
}

// Two lists count as equal when their type, length and first page agree, so a copy with its own
// storage matches. A list and a reference to a list differ in type and are unequal even over the
// same pages. Two separate empty maps are equal, so values that are not page lists are accepted
// too.
TEST_F(PaginationTest, ProbablyEqualPageLists) {
  Pages a = makePages(3);
  Pages same_first = a;  // shares the storage
  Pages copy;
  // The copy has its own list but refers to the same Page records, unlike a second makePages call,
  // which makes new pages.
  for (size_t i = 0; i < a.size(); ++i) copy.push_back(a.at(i));
  Pages b = makePages(3, "q");
  Pages shorter = makePages(2);
  Map m1(types::MapStringAny());
  Map m2(types::MapStringAny());
  struct Case {
    const char* name;
    Value x, y;
    bool equal;
  } cases[] = {
      {"both absent", Value(), Value(), true},
      {"one absent", Value(), a.ToValue(), false},
      {"other absent", a.ToValue(), Value(), false},
      {"same list", a.ToValue(), same_first.ToValue(), true},
      {"copy with the same first page", a.ToValue(), copy.ToValue(), true},
      {"other first page", a.ToValue(), b.ToValue(), false},
      {"other length", a.ToValue(), shorter.ToValue(), false},
      {"both empty", Pages().ToValue(), Pages().ToValue(), true},
      {"list and reference", a.ToValue(), Value::PointerTo(a.ToValue()), false},
      {"both references", Value::PointerTo(a.ToValue()), Value::PointerTo(copy.ToValue()), true},
      {"two maps", Value(m1), Value(m2), true},
      {"text and number", Value::String("x"), Value::Int(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probablyEqualPageLists(c.x, c.y), c.equal);
  }
}

// A repeated Paginate must bring an equal list and equal options to get the stored pager;
// otherwise it fails and leaves that pager in place, as the later cases and the final Paginator
// call show.
TEST_F(PaginationTest, RepeatedPaginate) {
  Pages pages = makePages(12);
  Pages copy;
  for (size_t i = 0; i < pages.size(); ++i) copy.push_back(pages.at(i));
  Pages other = makePages(12, "q");
  const std::string kDifferent = "invoked multiple times with different arguments";
  std::vector<Value> five = {Value::Int(5)};
  std::vector<Value> six = {Value::Int(6)};
  // Options are compared as they were given, not by the size they lead to: the text "5" and the
  // number 5 both mean 5 but count as different arguments.
  std::vector<Value> five_text = {Value::String("5")};

  vorn::Ref<Node> node = makeNode(pages);
  auto [v, err] = node->Paginate(pages.ToValue(), five);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(node->Site->paginationPageCount(), 3u);

  struct Case {
    const char* name;
    Value seq;
    // A span does not own its values, so the vectors five, six and five_text must outlive the
    // table.
    std::span<const Value> args;
    std::string err;
  } cases[] = {
      {"same list and size", pages.ToValue(), five, ""},
      {"equal list", copy.ToValue(), five, ""},
      {"other size", pages.ToValue(), six, kDifferent},
      {"same size written as text", pages.ToValue(), five_text, kDifferent},
      {"no size", pages.ToValue(), {}, kDifferent},
      {"other list", other.ToValue(), five, kDifferent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [again, again_err] = node->Paginate(c.seq, c.args);
    EXPECT_EQ(again_err.message(), c.err);
    if (c.err.empty()) {
      // The addresses are compared here, since a repeated call must return the very record kept in
      // the node and not an equal one made anew.
      EXPECT_EQ(asPager(again), asPager(v));
    } else {
      EXPECT_TRUE(again.IsAbsent());
    }
  }
  // Paginator after Paginate gives the pager built first.
  auto [from_paginator, perr] = node->Paginator({});
  ASSERT_FALSE(perr) << perr.message();
  EXPECT_EQ(asPager(from_paginator), asPager(v));
  // 12 pages by 5 gave 3 chunks, counted at the first build; none of the repeated calls has added
  // to that.
  EXPECT_EQ(node->Site->paginationPageCount(), 3u);
}

TEST_F(PaginationTest, PaginatorTwiceBuildsOnceAndPaginateAfterItFails) {
  Pages pages = makePages(25);
  vorn::Ref<Node> node = makeNode(pages);
  auto [v1, err1] = node->Paginator({});
  ASSERT_FALSE(err1) << err1.message();
  std::vector<Value> other_size = {Value::Int(3)};
  // Once a pagination exists, Paginator does not compare arguments: the size 3 is ignored and the
  // pager with size 10 comes back.
  auto [v2, err2] = node->Paginator(other_size);
  ASSERT_FALSE(err2) << err2.message();
  EXPECT_EQ(asPager(v1), asPager(v2));
  EXPECT_EQ(asPager(v2)->p->PageSize(), 10);
  EXPECT_EQ(node->Site->paginationPageCount(), 3u);

  // Even the node's own list without options is refused here. A pagination built by Paginator has
  // the text "paginator" as its source instead of a list, so there is nothing for Paginate to
  // match.
  auto [v3, err3] = node->Paginate(pages.ToValue(), {});
  EXPECT_EQ(err3.message(),
            "a Paginator was previously built for this Node without filters; look for earlier "
            ".Paginator usage");
  EXPECT_TRUE(v3.IsAbsent());
}

TEST_F(PaginationTest, ConcurrentCallsBuildOnce) {
  Pages pages = makePages(25);
  vorn::Ref<Node> node = makeNode(pages);
  // Each thread writes its own element, so the vector needs no lock, and it is read after the
  // joins. A slot left null would show a call that failed.
  std::vector<Pager*> got(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    // The loop index is captured by value because it changes while the threads run. The rest is
    // captured by reference and stays alive until the joins.
    threads.emplace_back([&, i] {
      auto [v, err] = node->Paginator({});
      // The thread's Value ends with the lambda; the pointer stays usable because the node itself
      // holds the first pager.
      if (!err) got[i] = asPager(v);
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (Pager* p : got) EXPECT_EQ(p, got[0]);
  // Eight builds would have counted 24, so 3 shows that one thread built and the others took its
  // result.
  EXPECT_EQ(node->Site->paginationPageCount(), 3u);
}

TEST_F(PaginationTest, PagerSetBeforeTheFirstCallIsKept) {
  Pages pages = makePages(25);
  vorn::Ref<Node> list = makeNode(pages);
  auto [v, err] = list->Paginate(pages.ToValue(), {});
  ASSERT_FALSE(err) << err.message();
  // The Value from Next is a temporary that lasts to the end of this declaration, so the Ref takes
  // hold of the pager while it still exists. Without a Ref the pointer could be left without an
  // owner.
  vorn::Ref<Pager> second(asPager(asPager(v)->Next()));

  // The node of pager 2 as the renderer prepares it.
  vorn::Ref<Node> node2 = makeNode(pages);
  // The pager must be set before the first Paginator or Paginate call; that call then keeps it
  // instead of building pager 1. This is how a node can show a later pager of a pagination built
  // elsewhere.
  node2->setPaginator(second);
  auto [p1, e1] = node2->Paginator({});
  ASSERT_FALSE(e1) << e1.message();
  EXPECT_EQ(asPager(p1), second.get());
  auto [p2, e2] = node2->Paginate(pages.ToValue(), {});
  ASSERT_FALSE(e2) << e2.message();
  EXPECT_EQ(asPager(p2), second.get());
  // node2 has its own site, whose counter stays at zero because the pagers were built and counted
  // through the other node.
  EXPECT_EQ(node2->Site->paginationPageCount(), 0u);
}

// The first pager keeps the list URL in the form the setting asks for, so "/posts.html" becomes
// "/posts/" with pretty URLs. Later pagers add the path word and number, as a directory when
// pretty and as "3.html" when ugly. Doubled slashes are reduced to one.
TEST_F(PaginationTest, PagerURLs) {
  struct Case {
    const char* name;
    bool ugly;
    const char* paginate_path;
    const char* list_url;
    const char* first;
    const char* third;
  } cases[] = {
      {"pretty section", false, "page", "/posts/", "/posts/", "/posts/page/3/"},
      {"ugly section", true, "page", "/posts.html", "/posts.html", "/posts/page/3.html"},
      {"pretty home", false, "page", "/", "/", "/page/3/"},
      {"nested section", false, "page", "/a/b/", "/a/b/", "/a/b/page/3/"},
      {"html ending on pretty", false, "page", "/posts.html", "/posts/", "/posts/page/3/"},
      {"other path word", false, "seite", "/posts/", "/posts/", "/posts/seite/3/"},
      {"doubled slashes", false, "page", "//posts//", "/posts/", "/posts/page/3/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ombri::Set("UglyURLs", Value::Bool(c.ugly));
    // The word must be set before paginatePages, since the URL factory takes it when it is
    // created.
    ombri::Set("paginatePath", Value::String(c.paginate_path));
    auto [pagers, err] = paginatePages(makePages(25).ToValue(), 10, c.list_url);
    ASSERT_FALSE(err) << err.message();
    ASSERT_EQ(pagers.size(), 3u);
    EXPECT_EQ(url(*pagers[0]), c.first);
    EXPECT_EQ(url(*pagers[2]), c.third);
  }
}

TEST_F(PaginationTest, URLFactoryReadsThePathWordOnce) {
  // The factory is made while the word is still "page", so the change to "seite" on the next line
  // does not reach it. All pagers of one pagination therefore share one word even if the setting
  // changes later.
  paginationURLFactory f = newPaginationURLFactory({"/posts/"});
  ombri::Set("paginatePath", Value::String("seite"));
  EXPECT_EQ(f(1), "/posts/");
  EXPECT_EQ(f(2), "/posts/page/2/");
}

// The size is checked at both levels, each with its own message: paginatePages speaks of the
// setting, newPaginatorFromPages of the size it was given. Beside the error come an empty list and
// a null reference.
TEST_F(PaginationTest, SizeBelowOneIsRejected) {
  auto [pagers, err] = paginatePages(makePages(2).ToValue(), 0, "/");
  EXPECT_EQ(err.message(), "'paginate' configuration setting must be positive to paginate");
  EXPECT_TRUE(pagers.empty());
  auto [p, perr] = newPaginatorFromPages(makePages(2), 0, newPaginationURLFactory({"/"}));
  EXPECT_EQ(perr.message(), "Paginator size must be positive");
  EXPECT_FALSE(p);
}

// Five pages by 2 give three pagers, and `$pag` is number 1. Inside the range the dot is a pager
// from Pagers, and `eq . $pag` marks the current one by number and paginator. The absent Prev
// takes the else branch of `with`.
TEST_F(PaginationTest, TemplateRangesOverPagers) {
  Pages pages = makePages(5);
  vorn::Ref<Node> node = makeNode(pages);
  std::string out = runTemplate(
      "{{ $pag := .Paginator 2 }}{{ range $pag.Pagers }}"
      "[{{ .PageNumber }} {{ .URL }}{{ if eq . $pag }} current{{ end }}]{{ end }}"
      " {{ $pag.TotalPages }}/{{ $pag.TotalNumberOfElements }}/{{ $pag.PageSize }}"
      " {{ with $pag.Prev }}prev{{ else }}no prev{{ end }}"
      " {{ range $pag.Pages }}{{ .Title }} {{ end }}",
      RecordPtr(node));
  EXPECT_EQ(out, "[1 /posts/ current][2 /posts/page/2/][3 /posts/page/3/] 3/5/2 no prev p0 p1 ");

  // A failed building stops the template with its error.
  vorn::Ref<Node> bad = makeNode(pages);
  out = runTemplate("{{ .Paginator 0 }}", RecordPtr(bad));
  // The message is searched for within the output because runTemplate puts its own prefix before
  // it.
  EXPECT_NE(out.find("'pager size' must be a positive integer"), std::string::npos) << out;
}

// ---- groups: these need the page-list helper's PagesGroup and PageGroup ----

class PaginationGroups : public PaginationTest {
 protected:
  // Groups keyed "a", "b", ... with the given numbers of pages.
  static PagesGroup makeGroups(std::vector<int> counts) {
    PagesGroup groups;
    char key = 'a';
    for (int n : counts) {
      // The letter serves both as the group key and as the title prefix, so a title such as "b3"
      // tells which group a page came from after the groups have been cut.
      groups.push_back(Value::String(std::string(1, key)), makePages(n, std::string(1, key)));
      ++key;
    }
    return groups;
  }

  // "key:title,title;key:title" for a group chunk.
  static std::string dump(const Value& v) {
    // The value must be a list of groups with text keys, as makeGroups builds them.
    PagesGroup groups(v.AsList());
    std::string out;
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g) out += ";";
      out += groups[g]->Key.AsString() + ":";
      for (size_t i = 0; i < groups[g]->Pages.size(); ++i) {
        if (i) out += ",";
        out += groups[g]->Pages[i]->Title;
      }
    }
    return out;
  }
};

// The size counts pages, not groups, and a group that crosses a cut is split with its key
// repeated. Groups a with 4 pages and b with 8 by 5 give a0 to a3 with b0, then b1 to b5, then b6
// and b7.
TEST_F(PaginationGroups, GroupsOfFourAndEightByFive) {
  PagesGroup groups = makeGroups({4, 8});
  auto [pagers, err] = paginatePages(groups.ToValue(), 5, "/posts/");
  ASSERT_FALSE(err) << err.message();
  ASSERT_EQ(pagers.size(), 3u);
  EXPECT_EQ(pagers[0]->p->TotalNumberOfElements(), 12);
  EXPECT_EQ(dump(pagers[0]->PageGroups()), "a:a0,a1,a2,a3;b:b0");
  EXPECT_EQ(dump(pagers[1]->PageGroups()), "b:b1,b2,b3,b4,b5");
  EXPECT_EQ(dump(pagers[2]->PageGroups()), "b:b6,b7");
  EXPECT_EQ(pagers[0]->NumberOfElements(), 5);
  EXPECT_EQ(pagers[2]->NumberOfElements(), 2);
  // A group pager has no Pages chunk.
  EXPECT_EQ(pagers[0]->Pages().Len(), 0u);
  // page walks the groups of the chunk in order.
  const char* want[] = {"a0", "a1", "a2", "a3", "b0"};
  for (int i = 0; i < 5; ++i) {
    auto [p, perr] = pagers[0]->page(i);
    ASSERT_TRUE(p) << i;
    EXPECT_EQ(p->Title, want[i]);
    EXPECT_FALSE(perr);
  }
  // The first chunk holds pages 0 to 4 across its two groups, so index 5 is one past the end even
  // though group b goes on in the next chunk.
  EXPECT_FALSE(pagers[0]->page(5).first);
}

TEST_F(PaginationGroups, PagesPagerHasEmptyGroups) {
  auto [pagers, err] = paginatePages(makePages(3).ToValue(), 5, "/");
  ASSERT_FALSE(err) << err.message();
  Value g = pagers[0]->PageGroups();
  // As with Pages on a group pager, the chunk of the other kind is an empty list of its proper
  // type, not an absent value.
  EXPECT_EQ(g.type(), PagesGroupType());
  EXPECT_EQ(g.Len(), 0u);
}

// Neighbouring groups are joined when their keys are equal in type as well as in value. The 2 + 2
// + 1 pages stay below the size of 10, so one chunk results and its groups show the joining alone.
TEST_F(PaginationGroups, KeysOfAnotherTypeOpenANewGroup) {
  PagesGroup groups;
  groups.push_back(Value::Int(1), makePages(2, "x"));
  groups.push_back(Value::Int64(1), makePages(2, "y"));
  groups.push_back(Value::Int64(1), makePages(1, "z"));
  std::vector<PagesGroup> chunks = splitPageGroups(groups, 10);
  ASSERT_EQ(chunks.size(), 1u);
  ASSERT_EQ(chunks[0].size(), 2u);  // int 1, then int64 1 (two groups merged)
  EXPECT_EQ(chunks[0][0]->Pages.size(), 2u);
  EXPECT_EQ(chunks[0][1]->Pages.size(), 3u);
}

// Empty groups behave like an empty page list: no chunks, but one pager to show.
TEST_F(PaginationGroups, EmptyGroupsGiveOnePager) {
  auto [pagers, err] = paginatePages(PagesGroup().ToValue(), 5, "/posts/");
  ASSERT_FALSE(err) << err.message();
  ASSERT_EQ(pagers.size(), 1u);
  EXPECT_EQ(pagers[0]->p->TotalPages(), 0);
  EXPECT_EQ(pagers[0]->NumberOfElements(), 0);
}

TEST_F(PaginationGroups, ProbablyEqualGroupsAndPageGroupToPages) {
  PagesGroup a = makeGroups({2, 3});
  PagesGroup same;
  // The groups are new, but they hold the same keys and the same pages as `a`, which is enough to
  // be equal.
  for (size_t i = 0; i < a.size(); ++i) same.push_back(a[i]->Key, a[i]->Pages);
  // The keys, counts and titles match `a`, but the pages are new records. Being unequal shows that
  // titles alone do not make groups equal.
  PagesGroup other = makeGroups({2, 3});
  PagesGroup fewer = makeGroups({5});
  EXPECT_TRUE(probablyEqualPageLists(a.ToValue(), same.ToValue()));
  EXPECT_FALSE(probablyEqualPageLists(a.ToValue(), other.ToValue()));
  EXPECT_FALSE(probablyEqualPageLists(a.ToValue(), fewer.ToValue()));
  EXPECT_TRUE(probablyEqualPageLists(PagesGroup().ToValue(), PagesGroup().ToValue()));
  EXPECT_FALSE(probablyEqualPageLists(a.ToValue(), a[0]->Pages.ToValue()));

  // One group paginates as its pages.
  auto [pages, err] = toPages(a.list()[1]);
  ASSERT_FALSE(err) << err.message();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], a[1]->Pages[0]);
}

TEST_F(PaginationGroups, PaginateOverGroupsFromANode) {
  PagesGroup groups = makeGroups({4, 8});
  // The node's own list is empty, so the 3 chunks can only come from the groups given to Paginate.
  vorn::Ref<Node> node = makeNode(Pages());
  std::vector<Value> five = {Value::Int(5)};
  auto [v, err] = node->Paginate(groups.ToValue(), five);
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(node->Site->paginationPageCount(), 3u);
  // Groups also pass the comparison of repeated calls, so the same groups and size return the
  // stored pager.
  auto [again, again_err] = node->Paginate(groups.ToValue(), five);
  ASSERT_FALSE(again_err) << again_err.message();
  EXPECT_EQ(asPager(again), asPager(v));
}

}  // namespace
}  // namespace vorn::vornlib
