/*
 * Checks how options are merged and how highlighting runs, caches and falls back. The highlighting
 * tests put a shell script named pygmentize in place of the real program; it leaves its arguments
 * and a run count in files that the tests read back. Settings are global, so each test begins from
 * DefaultSettings and changes only what it needs.
 */
#include "helpers/pygments.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/digest.h"
#include "helpers/outside_programs_testing.h"
#include "ombri/ombri.h"

namespace vorn::helpers {
namespace {

// The settings the highlighter reads, at their installed defaults.
void DefaultSettings() {
  // Set as a default rather than a value, yet the cases below show it still counts as set and
  // overrides a style in PygmentsOptions.
  ombri::SetDefault("PygmentsStyle", Value::String("monokai"));
  ombri::Set("PygmentsUseClasses", Value::Bool(false));
  ombri::Set("PygmentsOptions", Value::String(""));
  ombri::Set("CacheDir", Value::String(""));
}

TEST(PygmentsOptionsTest, OptionsStrings) {
  DefaultSettings();
  struct Case {
    const char* name;
    const char* setting;  // PygmentsOptions
    const char* options;  // the caller's
    const char* want;     // the options string, or the error
  };
  const Case cases[] = {
      {"defaults", "", "", "encoding=utf8,noclasses=true,style=monokai"},
      {"names cleaned, values kept", "", "linenos=table, hl_lines=2 3",
       "encoding=utf8,hl_lines=2 3,linenos=table,noclasses=true,style=monokai"},
      {"upper-case name", "", "LINENOS=table",
       "encoding=utf8,linenos=table,noclasses=true,style=monokai"},
      {"caller's style wins", "", "style=emacs", "encoding=utf8,noclasses=true,style=emacs"},
      {"setting's style loses to PygmentsStyle", "style=emacs", "",
       "encoding=utf8,noclasses=true,style=monokai"},
      {"setting's encoding kept", "encoding=latin1,linenos=1", "",
       "encoding=latin1,linenos=1,noclasses=true,style=monokai"},
      {"blank text", "  ", "   ", "encoding=utf8,noclasses=true,style=monokai"},
      {"unknown name", "", "foo=1", "invalid Pygments option: foo"},
      {"no value", "", "style", "invalid Pygments option: style"},
      {"two equals signs", "", "style=a=b", "invalid Pygments option: style"},
      {"trailing comma", "", "style=emacs,", "invalid Pygments option: "},
      {"bad setting", "nope=1", "", "invalid Pygments option: nope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ombri::Set("PygmentsOptions", Value::String(c.setting));
    auto [options, err] = parsePygmentsOpts(c.options);
    // One column serves both outcomes: on an error the message is compared, otherwise the options
    // string.
    EXPECT_EQ(err ? err.message() : options, c.want);
  }
  ombri::Set("PygmentsOptions", Value::String(""));
  ombri::Set("PygmentsUseClasses", Value::Bool(true));
  EXPECT_EQ(parsePygmentsOpts("").first, "encoding=utf8,noclasses=false,style=monokai");
  // Put back so that the changed setting does not reach later tests.
  ombri::Set("PygmentsUseClasses", Value::Bool(false));
}

// The script finds its data directory from its own path, one level above the folder it sits in. It
// overwrites "args" on each run but appends a line to "runs", and a file named "fail" makes it
// exit with status 1.
class HighlightTest : public OutsideProgramsTest {
 protected:
  void SetUp() override {
    OutsideProgramsTest::SetUp();
    DefaultSettings();
    // Records its arguments and runs, fails when told to, and wraps its
    // input as the real program's HTML would be wrapped.
    AddProgram("pygmentize",
               "d=\"${0%/*}/..\"\n"
               "printf '%s\\n' \"$@\" > \"$d/args\"\n"
               "echo run >> \"$d/runs\"\n"
               "if [ -e \"$d/fail\" ]; then echo 'boom: no lexer' >&2; exit 1; fi\n"
               "printf '<div class=\"highlight\"><pre>'\n"
               "/bin/cat\n"
               "printf '</pre></div>\\n'\n");
  }
  // CacheDir is cleared so that later tests do not use a directory belonging to this one.
  void TearDown() override {
    ombri::Set("CacheDir", Value::String(""));
    OutsideProgramsTest::TearDown();
  }
  // One line is one run, so counting newlines gives the number of times the script was started.
  int Runs() const {
    std::string runs = ReadFile(dir_ + "/runs");
    return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  }
};

TEST_F(HighlightTest, RunsTheProgramAndCaches) {
  EXPECT_TRUE(HasPygments());
  std::string cache = dir_ + "/cache/";
  ombri::Set("CacheDir", Value::String(cache));
  const std::string options = "encoding=utf8,noclasses=true,style=monokai";
  const std::string want =
      "<div class=\"highlight\"><pre><code class=\"language-go\" data-lang=\"go\">x<y</code>"
      "</pre></div>\n";
  // The script echoes its input unescaped, so "<" stays as it is here: on success the program's
  // output is trusted to be HTML already.
  EXPECT_EQ(Highlight("x<y", "go", ""), want);
  EXPECT_EQ(ReadFile(dir_ + "/args"), "-lgo\n-fhtml\n-O\n" + options + "\n");
  // The key is code, language and options joined without separators, "x<y" and "go" giving "x<ygo"
  // before the options string.
  std::string file = cache + "pygments-" + Sha1String("x<ygo" + options);
  EXPECT_EQ(ReadFile(file), want);
  // The second call is answered from the cache, and no temporary file stays.
  EXPECT_EQ(Highlight("x<y", "go", ""), want);
  EXPECT_EQ(Runs(), 1);
  // Exactly one directory entry means the temporary file was renamed, not left beside the result.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache),
                          std::filesystem::directory_iterator()),
            1);
  // Other options are another key.
  Highlight("x<y", "go", "linenos=table");
  EXPECT_EQ(Runs(), 2);
  EXPECT_EQ(Console(), "");
}

TEST_F(HighlightTest, GuessesWithoutLanguage) {
  EXPECT_EQ(Highlight("a", "", ""), "<div class=\"highlight\"><pre>a</pre></div>\n");
  // Without a language "-g" takes the place of "-l", and the HTML above carries no code element.
  EXPECT_EQ(ReadFile(dir_ + "/args"),
            "-g\n-fhtml\n-O\nencoding=utf8,noclasses=true,style=monokai\n");
}

TEST_F(HighlightTest, NoCacheWithoutCacheDir) {
  Highlight("a", "go", "");
  Highlight("a", "go", "");
  // Two equal calls start the script twice, since no result was kept.
  EXPECT_EQ(Runs(), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/cache"));
}

TEST_F(HighlightTest, FailuresGiveAnEscapedBlock) {
  const std::string plain =
      "<pre><code class=\"language-go\">a&lt;b &amp; &quot;c&quot;</code></pre>\n";
  // The file only has to exist; its content is not looked at.
  std::ofstream(dir_ + "/fail") << "";
  EXPECT_EQ(Highlight("a<b & \"c\"", "go", ""), plain);
  EXPECT_NE(Console().find("ERROR: "), std::string::npos);
  EXPECT_NE(Console().find("boom: no lexer"), std::string::npos);
  EXPECT_FALSE(HighlightOrNothing("a", "go", "").has_value());

  ClearConsole();
  // The "fail" file is still there, but the bad option is rejected before the script would run, so
  // the message is a different one.
  EXPECT_EQ(Highlight("a<b & \"c\"", "go", "foo=1"), plain);
  EXPECT_NE(Console().find("invalid Pygments option: foo\n"), std::string::npos);
  EXPECT_EQ(Highlight("<", "", "foo=1"), "<pre><code>&lt;</code></pre>\n");
}

TEST_F(HighlightTest, MissingProgramIgnoresTheCache) {
  std::string cache = dir_ + "/cache/";
  ombri::Set("CacheDir", Value::String(cache));
  Highlight("x", "go", "");
  std::filesystem::remove(bin_ + "/pygmentize");
  EXPECT_FALSE(HasPygments());
  // The first call stored a highlighted result for this same input, yet the plain block comes
  // back.
  EXPECT_EQ(Highlight("x", "go", ""), "<pre><code class=\"language-go\">x</code></pre>\n");
  EXPECT_NE(Console().find("WARN: "), std::string::npos);
  EXPECT_NE(Console().find("Highlighting requires Pygments to be installed and in the path\n"),
            std::string::npos);
}

TEST_F(HighlightTest, LanguageIsEscapedInTheMark) {
  std::string html = Highlight("x", "a\"b", "");
  EXPECT_NE(html.find("<code class=\"language-a&quot;b\" data-lang=\"a&quot;b\">"),
            std::string::npos)
      << html;
  // The program gets the language unescaped, the quote included; escaping applies only to the
  // HTML. The 6 characters compared are the first argument and its newline.
  EXPECT_EQ(ReadFile(dir_ + "/args").substr(0, 6), "-la\"b\n");
}

}  // namespace
}  // namespace vorn::helpers
