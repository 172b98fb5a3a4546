// The template functions that read pages (where, sort, first, after, in,
// ref and relref) over the site model's pages: one line per case, with the
// output or the error that stops the template.
#include <gtest/gtest.h>

#include "tpl/funcs.h"
#include "vornlib/page.h"
#include "vornlib/pages.h"
#include "vornlib/site_info.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::Anys;
using testing::LogCapture;
using testing::NewSitePage;
using testing::NewTestSite;
using testing::RunTemplate;
using testing::Strings;

// The want text is matched against the whole result, so a case that stops its template spells out
// the "ERROR: " prefix and the full message.
struct Case {
  const char* name;
  const char* text;
  const char* want;
};

// gtest builds a new fixture object for each TEST_F, so a test gets its own site, pages and data_
// and cannot lean on what another test left in them.
class TemplateFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = NewTestSite();
    // The four pages stand in the list as B, a, 10, 9, an order that follows neither title nor
    // section. The where cases expect the matches in this same order.
    auto p1 = NewSitePage(site_, "post/b.md", "B");
    auto p2 = NewSitePage(site_, "news/a.md", "a");
    auto p3 = NewSitePage(site_, "post/10.md", "10");
    auto p4 = NewSitePage(site_, "other/9.md", "9");
    about_ = NewSitePage(site_, "about.md", "About");
    // Rating is an int on p1 and p2, an int64 on p3 and missing on p4. Against the int constant 4,
    // ">=" selects B alone: 3 is too small, and the int64 4 is another type. "!=" selects B, a and
    // 9, so a missing rating counts as different while the int64 still stays out.
    p1->Params.Set("rating", Value::Int(5));
    p1->Params.Set("price", Value::Float64(9.5));
    p2->Params.Set("rating", Value::Int(3));
    p3->Params.Set("rating", Value::Int64(4));
    p3->Weight = 2;
    // p1 and p2 lie 0.9 seconds apart within one second, and .date falls between them at 0.5. The
    // equality case expects both and the ">" case only p3, which pins the comparison to whole
    // seconds.
    p1->Date = Time::Date(2015, 1, 1, 0, 0, 0, 0, nullptr);
    p2->Date = Time::Date(2015, 1, 1, 0, 0, 0, 900000000, nullptr);
    p3->Date = Time::Date(2015, 6, 1, 0, 0, 0, 0, nullptr);
    p4->Date = Time::Date(2014, 6, 1, 0, 0, 0, 0, nullptr);
    // Only p4 has a parameter "a", and it is a map. "Params.a.b" has to step through a value the
    // other pages lack, which stops the template, while "Params.a" ends on the missing value and
    // merely matches nothing.
    Map nested(types::MapStringAny());
    nested.Set("b", Value::String("deep"));
    p4->Params.Set("a", Value(nested));

    Pages pages;
    for (const auto& p : {p1, p2, p3, p4}) {
      pages.push_back(p);
      site_->Pages.push_back(p);
    }
    // The about page joins the site but not the list under test, so ref can find it while the
    // where counts stay within four pages.
    site_->Pages.push_back(about_);
    node_ = NewNode();
    node_->Site = site_;

    Map d(types::MapStringAny());
    // The value keeps the Pages type, which the Len and "%T" cases depend on; "anypages" below
    // holds the same elements in a list of dynamic values.
    d.Set("pages", pages.ToValue());
    d.Set("page", PageValue(p1));
    d.Set("about", PageValue(about_));
    d.Set("node", RecordPtr(node_));
    d.Set("date", Value::Time(Time::Date(2015, 1, 1, 0, 0, 0, 500000000, nullptr)));
    d.Set("two", Value::Int64(2));
    // This text has the type template.HTML, not string, so where refuses it as an operator.
    d.Set("html", Value::OfString(types::HTML(), "<b>"));
    d.Set("secs", Strings({"post", "news"}));
    // Both lists are empty but typed. "not in" the empty text list lets all four pages through,
    // while the empty int list gives 0 for "in" and "not in" alike.
    d.Set("nostrs", Value(List(types::ListOfString())));
    d.Set("noints", Value(List(types::ListOfInt())));
    d.Set("anysecs", Anys({Value::String("post")}));
    d.Set("anypages", Value(List(types::ListOfAny(), pages.list().elems())));
    data_ = Value(d);
  }

  // Pages and the site point at each other: the links are cut so the test
  // leaves nothing behind.
  void TearDown() override {
    // The loop still reads site_->Pages, so the site's own links are cut last. The about page is
    // in that list too and needs no call of its own.
    for (size_t i = 0; i < site_->Pages.size(); ++i) site_->Pages[i]->releaseLinks();
    node_->releaseLinks();
    site_->releaseLinks();
  }

  void RunCases(std::span<const Case> cases) {
    // EXPECT_EQ lets the remaining cases run after a mismatch, and the trace puts the case's name
    // into the failure message.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(RunTemplate(c.text, data_), c.want) << c.text;
    }
  }

  Ref<SiteInfo> site_;
  Ref<Page> about_;
  Ref<Node> node_;
  Value data_;
};

TEST_F(TemplateFunctionsTest, Where) {
  // An unknown operator is an error only once there is a value to compare: with the null
  // Params.none the result is just empty. "in" with a text looks for a substring, so "post" and
  // "news" are both found in "posts,news" and "other" is not. In byte order the digits and "B"
  // (0x42) come before "a" (0x61), which is not less than itself.
  const Case cases[] = {
      {"section", "{{ range where .pages \"Section\" \"post\" }}{{ .Title }},{{ end }}", "B,10,"},
      {"dotted key", "{{ range where .pages \".Section.\" \"post\" }}{{ .Title }},{{ end }}",
       "B,10,"},
      {"keeps the list type", "{{ (where .pages \"Section\" \"post\").Len }}", "2"},
      {"operator case and blanks", "{{ len (where .pages \"Section\" \" EQ \" \"post\") }}", "2"},
      {"unknown operator texts", "{{ where .pages \"Section\" \"≈\" \"post\" }}",
       "ERROR: no such an operator"},
      {"unknown operator with a null", "{{ len (where .pages \"Params.none\" \"≈\" \"x\") }}", "0"},
      {"rating at least",
       "{{ range where .pages \"Params.rating\" \">=\" 4 }}{{ .Title }},{{ end }}", "B,"},
      {"rating not equal",
       "{{ range where .pages \"Params.rating\" \"!=\" 4 }}{{ .Title }},{{ end }}", "B,a,9,"},
      {"floats never match",
       "{{ $p := first 1 .pages }}{{ len (where $p \"Params.price\" 9.5) }}{{ len (where $p "
       "\"Params.price\" \"!=\" 9.5) }}",
       "00"},
      {"case matters", "{{ len (where .pages \"Params.Rating\" 5) }}", "0"},
      {"missing parameter deep", "{{ where .pages \"Params.a.b\" \"x\" }}",
       "ERROR: can't evaluate an invalid value"},
      {"missing parameter", "{{ len (where .pages \"Params.a\" \"x\") }}", "0"},
      {"texts in byte order",
       "{{ range where .pages \"Title\" \"<\" \"a\" }}{{ .Title }},{{ end }}", "B,10,9,"},
      {"in list", "{{ range where .pages \"Section\" \"in\" .secs }}{{ .Title }},{{ end }}",
       "B,a,10,"},
      {"in text",
       "{{ range where .pages \"Section\" \"in\" \"posts,news\" }}{{ .Title }},{{ end }}",
       "B,a,10,"},
      {"not in empty list", "{{ len (where .pages \"Section\" \"not in\" .nostrs) }}", "4"},
      {"number in empty list",
       "{{ len (where .pages \"WordCount\" \"in\" .noints) }}{{ len (where .pages \"WordCount\" "
       "\"not in\" .noints) }}",
       "00"},
      {"dynamic match list",
       "{{ len (where .pages \"Section\" \"in\" .anysecs) }}{{ len (where .pages \"Section\" \"not "
       "in\" .anysecs) }}",
       "00"},
      {"dates", "{{ range where .pages \"Date\" \">\" .date }}{{ .Title }},{{ end }}", "10,"},
      {"dates in one second", "{{ range where .pages \"Date\" .date }}{{ .Title }},{{ end }}",
       "B,a,"},
      {"method", "{{ range where .pages \"LinkTitle\" \"a\" }}{{ .Title }},{{ end }}", "a,"},
      // Weight is an int64 of the embedded PageMeta: an int constant is
      // another type and never matches.
      {"field of an embedded record",
       "{{ range where .pages \"Weight\" .two }}{{ .Title }},{{ end }}{{ len (where .pages "
       "\"Weight\" 2) }}",
       "10,0"},
      {"no field", "{{ where .pages \"Nope\" 1 }}",
       "ERROR: Nope isn't a field of struct type *vornlib.Page"},
      {"into a text", "{{ where .pages \"Title.X\" 1 }}",
       "ERROR: X is neither a struct field, a method nor a map element of type string"},
      {"no match value", "{{ where .pages \"Section\" }}",
       "ERROR: can't evaluate the array by no match argument or more than or equal to two "
       "arguments"},
      {"trusted operator", "{{ where .pages \"Section\" .html \"post\" }}",
       "ERROR: operator argument must be string type"},
      {"held elements", "{{ len (where .anypages \"Section\" \"post\") }}", "2"},
      {"held element type in messages", "{{ where .anypages \"Nope\" 1 }}",
       "ERROR: Nope isn't a field of struct type interface {}"},
  };
  RunCases(cases);
}

TEST_F(TemplateFunctionsTest, SortFirstAfterIn) {
  // Plain byte order would put "10" before "9"; the expected 9, 10 shows number-like titles
  // compared by their numeric value. The descending case is the exact reverse, B and a included.
  // Sorting returns a plain []*vornlib.Page, whereas first keeps vornlib.Pages.
  const Case cases[] = {
      {"sort pages by title",
       "{{ range sort .pages \"Title\" }}{{ .Title }},{{ end }} {{ printf \"%T\" (sort .pages "
       "\"Title\") }}",
       "B,a,9,10, []*vornlib.Page"},
      {"sort missing parameter", "{{ sort .pages \"Params.missing\" }}",
       "ERROR: can't sort by Params.missing: an element has no value there"},
      {"sort deep missing", "{{ sort .pages \"Params.a.b\" }}",
       "ERROR: can't evaluate an invalid value"},
      {"sort by a method", "{{ range sort .pages \"LinkTitle\" \"desc\" }}{{ .Title }},{{ end }}",
       "10,9,a,B,"},
      {"first of pages keeps the list type",
       "{{ (first 2 .pages).Len }} {{ printf \"%T\" (first 2 .pages) }}", "2 vornlib.Pages"},
      {"after", "{{ range after 2 .pages }}{{ .Title }},{{ end }}", "10,9,"},
      {"pages are no values in", "{{ in .pages .page }}", "false"},
  };
  RunCases(cases);
}

TEST_F(TemplateFunctionsTest, RefAndRelRef) {
  LogCapture log;
  EXPECT_EQ(RunTemplate("{{ ref .page \"about.md\" }} {{ relref .page \"about.md\" }}", data_),
            "http://example.org/about/ /about/");
  EXPECT_EQ(RunTemplate("{{ ref .node \"about.md\" }} {{ relref .node \"about.md\" }}", data_),
            "http://example.org/about/ /about/");
  EXPECT_EQ(RunTemplate("{{ printf \"%T\" (ref .page \"about.md\") }}", data_), "template.HTML");
  // Checked before the failing references below, so that the successful ones are shown to log
  // nothing.
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();

  // A reference that names no page gives the message and logs it.
  EXPECT_EQ(RunTemplate("{{ ref .page \"none.md\" }}", data_),
            "No page found with path or logical name \"none.md\".\n");
  EXPECT_EQ(log.Count("ERROR: No page found with path or logical name \"none.md\"."), 1)
      << log.All();
  log.Clear();
  EXPECT_EQ(RunTemplate("{{ relref .node \"bad\" }}", data_),
            "No page found with path or logical name \"bad\".\n");
  EXPECT_EQ(log.Count("ERROR: No page found with path or logical name \"bad\"."), 1) << log.All();

  // An empty reference resolves to no link: the text comes back.
  log.Clear();
  // The brackets make an empty output visible in the comparison.
  EXPECT_EQ(RunTemplate("[{{ ref .page \"\" }}]", data_), "[]");
  EXPECT_EQ(log.Count("ERROR: ref  could not be found"), 1) << log.All();
}

}  // namespace
}  // namespace vorn::vornlib
