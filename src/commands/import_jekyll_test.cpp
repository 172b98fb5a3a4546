// The Jekyll importer's file-name, front-matter and body conversions.
#include <gtest/gtest.h>

#include "commands/import_jekyll.h"
#include "platform/value/type.h"

namespace vorn::commands {
namespace {

// Checks the three Jekyll conversions on fixed inputs: tables of cases for file names and bodies,
// hand-built maps for front matter. Table rows run under a SCOPED_TRACE with their name, so a
// failure tells which row broke. No files are touched, as the date and the maps are passed in
// directly.
TEST(ParseJekyllFilename, Table) {
  struct Case {
    const char* name;
    const char* file;
    const char* date;  // RFC 3339, or "" for an error
    const char* post;
  } cases[] = {
      {"plain", "2015-03-07-hello.md", "2015-03-07T00:00:00Z", "hello"},
      {"dots in the name", "2015-03-07-hello.world.md", "2015-03-07T00:00:00Z", "hello.world"},
      {"no date", "idea.md", "", ""},
      {"short month", "2015-3-7-a.md", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [date, post, err] = parseJekyllFilename(c.file);
    // An empty date marks a row that must fail. 2015-3-7-a.md is one: it fits the name pattern,
    // but the date parser wants two-digit months and days.
    if (*c.date == '\0') {
      EXPECT_TRUE(err);
      EXPECT_EQ(post, "");
      continue;
    }
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(date.Format(layout::kRFC3339), c.date);
    EXPECT_EQ(post, c.post);
  }
  EXPECT_EQ(std::get<2>(parseJekyllFilename("idea.md")).message(), "filename not match");
}

Map frontMatter(std::initializer_list<std::pair<const char*, Value>> entries) {
  Map m(types::MapStringAny());
  for (const auto& [k, v] : entries) m.Set(k, v);
  return m;
}

TEST(ConvertJekyllMetaData, KeysAndDate) {
  const Time day = Time::Date(2015, 3, 7, 0, 0, 0, 0, nullptr);
  // The capital letters in two keys test the lowercase matching, and draft starts as false to show
  // that the draft argument overrides it.
  auto [m, err] = convertJekyllMetaData(
      Value(frontMatter({{"Layout", Value::String("post")},
                         {"category", Value::String("news")},
                         {"date", Value::String("2015-03-07 10:20:30 +0100")},
                         {"Excerpt_Separator", Value::String("<!--cut-->")},
                         {"draft", Value::Bool(false)}})),
      "hello", day, true);
  ASSERT_FALSE(err);
  EXPECT_FALSE(m.Contains("Layout"));
  EXPECT_EQ(m.Get("categories").Len(), 1u);
  // The +0100 offset is dropped, not converted: the clock time stays 10:20:30.
  EXPECT_EQ(m.Get("date").AsString(), "2015-03-07T10:20:30Z");
  EXPECT_EQ(m.Get("url").AsString(), "/2015/03/07/hello/");
  EXPECT_EQ(m.Get("excerpt_separator").AsString(), "<!--cut-->");
  EXPECT_FALSE(m.Contains("Excerpt_Separator"));
  EXPECT_TRUE(m.Get("draft").AsBool());

  auto [p, perr] = convertJekyllMetaData(
      Value(frontMatter({{"permalink", Value::Int(3)}, {"date", Value::String("99:99:99")}})),
      "x", day, false);
  ASSERT_FALSE(perr);
  // A numeric permalink is removed without being used, so the URL is the one built from the date.
  EXPECT_EQ(p.Get("url").AsString(), "/2015/03/07/x/");
  // 99 s is 1 min 39 s; 100 min is 1 h 40 min; 100 h is 4 days 4 h, which moves March 7 to March
  // 11.
  EXPECT_EQ(p.Get("date").AsString(), "2015-03-11T04:40:39Z");  // rolled over
  EXPECT_FALSE(p.Contains("permalink"));

  // A null value is no map, so the conversion reports an error instead of giving an empty front
  // matter.
  EXPECT_TRUE(convertJekyllMetaData(Value(), "x", day, false).second);
}

TEST(ConvertJekyllContent, Table) {
  struct Case {
    const char* name;
    const char* separator;  // nullptr: none
    const char* in;
    const char* want;
  } cases[] = {
      {"crlf", nullptr, "a\r\nb\r\n", "a\nb\n"},
      {"more", nullptr, "a<!-- more -->b", "a<!--more-->b"},
      {"separator trimmed", "  <!--cut-->\n", "a<!--cut-->b<!--cut-->", "a<!--more-->b<!--more-->"},
      {"blank separator replaces nothing", "   ", "a   b", "a   b"},
      {"empty separator replaces nothing", "", "ab", "ab"},
      {"raw on one line", nullptr, "{% raw %}{{ x }}{% endraw %}", "{{ x }}"},
      {"raw over lines", nullptr, "{% raw %}\na\nb\n{% endraw %}", "{% raw %}\na\nb\n{% endraw %}"},
      {"highlight", nullptr, "{% highlight ruby linenos %}\nx\n{%endhighlight%}",
       "{{< highlight ruby linenos >}}\nx\n{{< / highlight >}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map m(types::MapStringAny());
    // A null separator leaves the key out, unlike the empty-string row, where the key exists but
    // its marker is ignored.
    if (c.separator) m.Set("excerpt_separator", Value::String(c.separator));
    EXPECT_EQ(convertJekyllContent(m, c.in), c.want);
  }
}

}  // namespace
}  // namespace vorn::commands
