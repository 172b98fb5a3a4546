/*
 * Checks permalink expansion from both sides: by direct calls to Expand and validate, and through
 * a template that calls Expand as a method of the pattern type. Pages are built in memory with
 * just the file, title, date and slug that the tokens read. The tables list a pattern beside its
 * exact result or error text. One test changes a process-wide setting and must put it back,
 * because the other tests expect lower-case titles.
 */
#include "vornlib/permalinks.h"

#include <gtest/gtest.h>

#include <string>

#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/template/template.h"
#include "source/file.h"

namespace vorn::vornlib {
namespace {

// The path supplies both the ":section" and the ":filename" value. Without a slug argument the
// slug stays empty, and ":slug" then falls back to the title.
vorn::Ref<Page> newPage(const std::string& path, const std::string& title, Time date,
                        const std::string& slug = "") {
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(path);
  p->Title = title;
  p->Date = date;
  p->URLPath.Slug = slug;
  return p;
}

// The zone is fixed to UTC, so the expected days do not depend on the machine that runs the tests.
Time date(int y, int m, int d) { return Time::Date(y, m, d, 10, 30, 0, 0, Location::UTC()); }

TEST(Permalinks, ExpandTable) {
  // 7 March 2015 is a Saturday, day 66 of its year; 8 March a Sunday.
  const Time march7 = date(2015, 3, 7);
  struct Case {
    const char* name;
    const char* pattern;
    const char* path;
    const char* title;
    Time when;
    const char* slug;
    const char* want;
  };
  // A token takes the longest run of word characters, so ":yearday" is not ":year" plus "day",
  // while the second colon in ":year:month" ends the first token and gives 2015 and 03, joined as
  // 201503. In "x:day.y" the dot ends the token. In the last row, 00:30 at one hour east of UTC is
  // still 31 December 2014 in UTC, so converting the date first would give the wrong year.
  const Case cases[] = {
      {"year month title", "/:year/:month/:title/", "post/hello.md", "Hello World", march7, "",
       "/2015/03/hello-world/"},
      {"yearday is one token", "/:yearday/", "post/a.md", "A", march7, "", "/66/"},
      {"year and month in one part", "/:year:month/", "post/a.md", "A", march7, "", "/201503/"},
      {"fixed text kept around tokens", "/blog-:year/x:day.y/", "post/a.md", "A", march7, "",
       "/blog-2015/x07.y/"},
      {"no leading slash", ":year/:title", "post/a.md", "A B", march7, "", "2015/a-b"},
      {"section as written", "/:section/:title/", "My Notes/a.md", "Big Title", march7, "",
       "/My Notes/big-title/"},
      {"filename in URL form", "/:filename/", "post/My File.md", "A", march7, "", "/my-file/"},
      {"slug trims one dash each end", "/:slug/", "post/a.md", "A", march7, "-my-post-",
       "/my-post/"},
      {"slug of dashes", "/:slug/", "post/a.md", "A", march7, "--x--", "/-x-/"},
      {"empty slug is the title", "/:slug/", "post/a.md", "Some Title", march7, "", "/some-title/"},
      {"weekday of a Sunday", "/:weekday/:weekdayname/:monthname/", "post/a.md", "A",
       date(2015, 3, 8), "", "/0/Sunday/March/"},
      {"weekday of a Saturday", "/:weekday/:weekdayname/", "post/a.md", "A", march7, "",
       "/6/Saturday/"},
      {"leap day of year", "/:yearday/:day/", "post/a.md", "A", date(2016, 12, 31), "", "/366/31/"},
      {"no date is the zero date", "/:year/:month/:day/:weekdayname/", "post/a.md", "A", Time(), "",
       "/1/01/01/Monday/"},
      {"date in its own zone", "/:year/:month/:day/", "post/a.md", "A",
       Time::Date(2015, 1, 1, 0, 30, 0, 0, Location::Fixed("E", 3600)), "", "/2015/01/01/"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message; the EXPECT checks then let the remaining rows run.
    SCOPED_TRACE(c.name);
    auto p = newPage(c.path, c.title, c.when, c.slug);
    auto [got, err] = Expand(c.pattern, *p);
    EXPECT_FALSE(err) << err.message();
    EXPECT_EQ(got, c.want);
  }
}

TEST(Permalinks, SlugIsNotWrittenBack) {
  auto p = newPage("post/a.md", "A", Time(), "--x--");
  EXPECT_EQ(Expand("/:slug/", *p).first, "/-x-/");
  // The second call would catch a trimmed slug being stored: "-x-" trimmed again would give "/x/".
  EXPECT_EQ(Expand("/:slug/", *p).first, "/-x-/");
  EXPECT_EQ(p->URLPath.Slug, "--x--");
}

TEST(Permalinks, TitleKeepsCaseWhenPathsKeepCase) {
  ombri::Set("DisablePathToLower", Value::Bool(true));
  auto p = newPage("post/a.md", "Hello World", Time());
  EXPECT_EQ(Expand("/:title/", *p).first, "/Hello-World/");
  // EXPECT_EQ does not leave the test on failure, so this reset is still reached. An ASSERT above
  // it could return early and leave the setting on for later tests.
  ombri::Set("DisablePathToLower", Value::Bool(false));
}

TEST(Permalinks, Errors) {
  struct Case {
    const char* pattern;
    bool valid;
    const char* want;
  };
  // validate lowers token names before the lookup but Expand uses them as written, so
  // "/:Year/:title/" is valid and still fails to expand. Its parts are "", ":Year", ":title" and
  // "", which puts the failure at index 1. An empty part is accepted only at the end: "/" passes,
  // while "/:year//" has another part after its first empty one.
  const Case cases[] = {
      {"/:year//:title", false,
       "error expanding \"/:year//:title\" section \"<all>\": permalink ill-formed"},
      {"/:year/:unknown/", false,
       "error expanding \"/:year/:unknown/\" section \"<all>\": permalink ill-formed"},
      {"/:Year/:title/", true,
       "error expanding \"/:Year/:title/\" section \"1\": permalink attribute not recognised"},
      {"/:year/:TITLE/", true,
       "error expanding \"/:year/:TITLE/\" section \"2\": permalink attribute not recognised"},
      {"", false, "error expanding \"\" section \"<all>\": permalink ill-formed"},
      {"/", true, ""},
      {"/:year/:title/", true, ""},
      {"/:year//", false, "error expanding \"/:year//\" section \"<all>\": permalink ill-formed"},
      {"/a\"b//", false, "error expanding \"/a\\\"b//\" section \"<all>\": permalink ill-formed"},
  };
  auto p = newPage("post/a.md", "A", Time());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(validate(c.pattern), c.valid);
    auto [got, err] = Expand(c.pattern, *p);
    // An empty want stands for success; the expanded text of those rows is not compared.
    EXPECT_EQ(err ? err.message() : "", c.want);
    if (err) {
      EXPECT_EQ(got, "");
      // The message is wrapped around its cause, so Is must still find the sentinel. In this table
      // a valid pattern can fail only on an unknown attribute.
      EXPECT_TRUE(err.Is(c.valid ? errPermalinkAttributeUnknown : errPermalinkIllFormed));
    }
  }
}

TEST(Permalinks, ExpandFromTemplates) {
  auto p = newPage("post/a.md", "Hello World", date(2015, 3, 7));
  Map overrides(PermalinkOverridesType());
  // The value must carry PathPatternType, since the template finds Expand among the methods of
  // that type.
  overrides.Set("post", Value::OfString(PathPatternType(), "/:year/:title/"));
  overrides.Set("bad", Value::OfString(PathPatternType(), "/:Year/"));
  Map data(types::MapStringAny());
  data.Set("links", Value(overrides));
  data.Set("page", PageValue(p));

  // Parse and execution errors come back as text with different prefixes, so one string shows how
  // far the template got.
  auto run = [&](const std::string& text) {
    tmpl::Template t = tmpl::Template::New("t");
    if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
    std::string out;
    if (Error err = t.Execute(out, Value(data)); err) return "ERROR: " + err.message();
    return out;
  };
  EXPECT_EQ(run("{{ .links.post.Expand .page }}"), "/2015/hello-world/");
  std::string bad = run("{{ .links.bad.Expand .page }}");
  // Only the end is compared, because the template engine puts its own context in front of the
  // method's error.
  EXPECT_TRUE(bad.ends_with(
      "error calling Expand: error expanding \"/:Year/\" section \"1\": permalink attribute not "
      "recognised"))
      << bad;
  // The literal 3 is no page, so AsPage yields null and the method reports the argument's type
  // before it looks at the pattern.
  std::string not_page = run("{{ .links.post.Expand 3 }}");
  EXPECT_TRUE(not_page.ends_with("error calling Expand: Expand needs a page, got int")) << not_page;
}

}  // namespace
}  // namespace vorn::vornlib
