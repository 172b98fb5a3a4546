/*
 * Runs parseSitemap over a table of input maps and checks the record it returns together with the
 * warnings it logs. Each case builds a fresh map, parses it while a log capture is active, and
 * then compares both fields and the joined warning text. The table separates a key that is
 * missing, which keeps the field's default, from one whose value is nil or does not convert.
 */
#include <gtest/gtest.h>

#include "notewarden/notewarden.h"
#include "vornlib/sitemap.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

// parseSitemap through the record decoder: exact key names, loose
// conversions, the empty value for what does not convert, a WARN line for
// every other key.
TEST(ParseSitemap, KeysValuesAndWarnings) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Value>> entries;
    std::string changefreq;
    double priority;
    std::string warnings;  // the WARN messages, in key order
  };
  // A missing priority stays at -1, "not set", whereas a nil or unconvertible one becomes 0.
  // Misspelt case counts as missing, so that case expects -1 plus a warning for each key.
  const Case cases[] = {
      {"both keys",
       {{"changefreq", Value::String("daily")}, {"priority", Value::Float64(0.5)}},
       "daily",
       0.5,
       ""},
      {"nothing given", {}, "", -1, ""},
      {"a text priority and a number frequency",
       {{"priority", Value::String("0.25")}, {"changefreq", Value::Int(7)}},
       "7",
       0.25,
       ""},
      {"an integer priority", {{"priority", Value::Int64(1)}}, "", 1, ""},
      {"a priority that does not convert", {{"priority", Value::String("high")}}, "", 0, ""},
      {"a nil priority", {{"priority", Value::Nil(types::MapStringAny())}}, "", 0, ""},
      {"a frequency that does not convert",
       {{"changefreq", Value(Map(types::MapStringAny()))}},
       "",
       -1,
       ""},
      {"keys in another case are unknown",
       {{"ChangeFreq", Value::String("daily")},
        {"Priority", Value::Float64(0.5)},
        {"other", Value::Int(1)}},
       "",
       -1,
       "WARN: Unknown Sitemap field: ChangeFreq|WARN: Unknown Sitemap field: Priority|"
       "WARN: Unknown Sitemap field: other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map in(types::MapStringAny());
    for (const auto& [k, v] : c.entries) in.Set(k, v);
    std::vector<std::string> lines;
    Ref<Sitemap> s;
    {
      // The capture lasts only for this block, so the lines are copied out before it ends and the
      // checks run outside it.
      testing::LogCapture log(notewarden::Level::kWarn);
      s = parseSitemap(in);
      lines = log.Lines();
    }
    EXPECT_EQ(s->ChangeFreq, c.changefreq);
    EXPECT_EQ(s->Priority, c.priority);
    std::string warnings;
    for (const std::string& line : lines) {
      // Cuts trailing newlines and joins the messages with "|". For a line of newlines only,
      // find_last_not_of gives npos, and npos + 1 wraps to 0, leaving an empty text.
      warnings += (warnings.empty() ? "" : "|") + line.substr(0, line.find_last_not_of('\n') + 1);
    }
    EXPECT_EQ(warnings, c.warnings);
  }
}

}  // namespace
}  // namespace vorn::vornlib
