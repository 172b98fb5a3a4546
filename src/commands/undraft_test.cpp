/*
 * Passes small content files, held as strings, through the parser and undraftContent and compares
 * the whole resulting text, so a changed byte outside the edited lines fails too. One table holds
 * texts that must be edited, the other texts that must be refused with a given message. Both go
 * through the Undraft helper, which fixes the clock; expected texts carry a marker that WithNow
 * expands to that same moment.
 */
#include "commands/undraft.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/reader.h"

namespace vorn::commands {
namespace {

// The file's text undrafted at a fixed time in a zone one hour east.
Result<std::string> Undraft(const std::string& text) {
  helpers::ViewReader reader(text);
  auto [parsed, err] = parser::ReadFrom(reader);
  // EXPECT_FALSE records the failure but does not leave the function, so the return below is
  // needed to keep a failed parse from being dereferenced.
  EXPECT_FALSE(err) << err.message();
  if (err) return {"", err};
  // A fixed offset of 3600 seconds gives the +01:00 suffix, so the result does not depend on the
  // machine's clock or zone.
  const Time now = Time::Date(2026, 12, 19, 14, 5, 0, 0, Location::Fixed("CET", 3600));
  return undraftContent(*parsed, text, now);
}

// The RFC 3339 form of the time built in Undraft; the two must change together.
constexpr const char* kNow = "2026-12-19T14:05:00+01:00";

std::string WithNow(std::string s) {
  // Each search starts from the front again, and the loop ends because the inserted date does not
  // itself contain the marker. A text without the marker comes back as it was.
  for (size_t at; (at = s.find("NOW")) != std::string::npos;) s.replace(at, 3, kNow);
  return s;
}

// Two rows guard the date rule. The key updated contains "date", yet its line stays because
// without a date key there is no old text to look for. With an empty date, a search for "" would
// match at once and put the new time into the pubdate line, so undraftContent skips empty old
// dates.
TEST(UndraftContentTest, EditsOnlyTheDraftAndDateLines) {
  struct Case {
    const char* name;
    const char* in;
    const char* want;  // NOW stands for the new date
  } cases[] = {
      {"yaml", "---\ntitle: A\ndraft: true\ndate: 2015-01-01\n---\nBody\n",
       "---\ntitle: A\ndraft: false\ndate: NOW\n---\nBody\n"},
      {"yaml quoted date, publish date equal",
       "---\ndate: \"2015-01-01\"\npublishdate: "
       "\"2015-01-01\"\ndraft: true\n---\n",
       "---\ndate: \"NOW\"\npublishdate: \"NOW\"\ndraft: false\n---\n"},
      {"toml with comment and table",
       "+++\ndraft = true # for now\ndate = \"2015-01-01\"\n"
       "[params]\ndraft = true\ndate = \"2015-01-01\"\n+++\nBody",
       "+++\ndraft = false # for now\ndate = \"NOW\"\n[params]\ndraft = true\n"
       "date = \"2015-01-01\"\n+++\nBody"},
      {"toml date-time without quotes", "+++\ndate = 2015-01-01T10:00:00Z\ndraft = true\n+++\n",
       "+++\ndate = NOW\ndraft = false\n+++\n"},
      {"json top level only",
       "{\n  \"params\": {\n    \"draft\": true\n  },\n"
       "  \"draft\": true,\n  \"date\": \"2015-01-01\"\n}\nBody\n",
       "{\n  \"params\": {\n    \"draft\": true\n  },\n  \"draft\": false,\n"
       "  \"date\": \"NOW\"\n}\nBody\n"},
      {"key in any case", "---\nDraft: True\n---\n", "---\nDraft: false\n---\n"},
      {"title and description mention draft and true",
       "---\ntitle: \"draft: true story\"\ndescription: a draft, true, of 2015-01-01\n"
       "draft: true\ndate: 2015-01-01\nnested:\n  draft: true\n---\nThe draft: true\n",
       "---\ntitle: \"draft: true story\"\ndescription: a draft, true, of 2015-01-01\n"
       "draft: false\ndate: NOW\nnested:\n  draft: true\n---\nThe draft: true\n"},
      {"no date", "---\ndraft: true\nupdated: 2015\n---\n",
       "---\ndraft: false\nupdated: 2015\n---\n"},
      {"empty date replaces nothing", "---\ndate: \"\"\npubdate: x\ndraft: true\n---\n",
       "---\ndate: \"\"\npubdate: x\ndraft: false\n---\n"},
      {"carriage returns and blank lines kept", "---\r\ndraft: true\r\n---\r\n\r\nBody\r\n",
       "---\r\ndraft: false\r\n---\r\n\r\nBody\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [out, err] = Undraft(c.in);
    EXPECT_FALSE(err) << err.message();
    EXPECT_EQ(out, WithNow(c.want));
  }
}

// The rows stop at different checks. The one-line JSON passes the draft check and fails for want
// of a newline. With the value on the next line the parser still sees true, but the token after
// "draft:" is empty, so no line is edited; the word true in the title does not count.
TEST(UndraftContentTest, RefusesWithoutChange) {
  struct Case {
    const char* name;
    const char* in;
    const char* error;
  } cases[] = {
      {"not a draft", "---\ndraft: false\n---\n", "not a Draft: nothing was done"},
      {"no draft key", "---\ntitle: draft true\n---\n", "not a Draft: nothing was done"},
      {"only a nested draft", "---\nparams:\n  draft: true\n---\n",
       "not a Draft: nothing was done"},
      {"no front matter", "Body only\n", "the file has no front matter: nothing was done"},
      {"one line of json", "{\"draft\": true}\nBody\n", "unable to split FrontMatter into lines"},
      {"draft as text", "---\ndraft: \"true\"\n---\n",
       "the draft value is not true or false: nothing was done"},
      {"value on the next line", "---\ndraft:\n  true\ntitle: draft true\n---\n",
       "no draft line with the value true could be changed: nothing was done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [out, err] = Undraft(c.in);
    EXPECT_EQ(err.message(), c.error);
    // A refusal also hands back no text, so a partly edited file cannot reach a caller.
    EXPECT_EQ(out, "");
  }
}

}  // namespace
}  // namespace vorn::commands
