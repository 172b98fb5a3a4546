/*
 * Checks the theme's version test, the two error functions and the layer the defaults go into. The
 * tests work on the program-wide registry and loggers instead of copies, so what one sets remains
 * for the next unless it is put back. The theme cases write a real descriptor into a temporary
 * site and point WorkingDir and theme at it. CheckErr is read back through a buffer, while
 * StopOnErr ends the process and is therefore run in child processes whose exit status and
 * standard error are matched.
 */
#include "commands/config_startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"

namespace vorn::commands {
namespace {

namespace fs = std::filesystem;

struct VersionCase {
  const char* name;
  const char* theme_toml;  // null: no theme.toml
  bool mismatch;
  const char* required;
};

// The table holds for a program version that compares as 0.15: 0.15 itself is no mismatch and
// 0.151 is one. When that version changes, the numbers here have to move with it. Versions compare
// as plain numbers, so 0.9 is above 0.15.
TEST(ThemeVersion, Mismatch) {
  std::string tmpl = (fs::temp_directory_path() / "vorn_theme.XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string site = tmpl;
  fs::create_directories(site + "/themes/t");
  ombri::Set("WorkingDir", Value::String(site));

  const VersionCase cases[] = {
      {"newer number", "min_version = 0.16\n", true, "0.16"},
      {"same number", "min_version = 0.15\n", false, ""},
      {"older number", "min_version = 0.14\n", false, ""},
      {"0.9 is greater than 0.15 as a number", "min_version = 0.9\n", true, "0.9"},
      {"0.20 is the number 0.2, newer", "min_version = 0.20\n", true, "0.2"},
      {"0.151 is newer", "min_version = 0.151\n", true, "0.151"},
      {"a text counts for nothing", "min_version = \"0.16\"\n", false, ""},
      {"a three-part text counts for nothing", "min_version = \"0.15.1\"\n", false, ""},
      {"same text", "min_version = \"0.15\"\n", false, ""},
      {"an integer counts for nothing", "min_version = 1\n", false, ""},
      {"text that is no version", "min_version = \"soon\"\n", false, ""},
      {"a bool", "min_version = true\n", false, ""},
      {"no key", "name = \"t\"\n", false, ""},
      {"between front-matter delimiters", "+++\nmin_version = 0.16\n+++\n", true, "0.16"},
      {"unparsable", "min_version = \n", false, ""},
      {"no theme.toml", nullptr, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's descriptor, so the case with a null text really finds none;
    // removing an absent file is no error.
    fs::remove(site + "/themes/t/theme.toml");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // check reads it.
    if (c.theme_toml) std::ofstream(site + "/themes/t/theme.toml") << c.theme_toml;
    ombri::Set("theme", Value::String("t"));
    auto [mismatch, required] = isThemeVsVornVersionMismatch();
    EXPECT_EQ(mismatch, c.mismatch);
    EXPECT_EQ(required, c.required);
  }
  // A FIFO or a device at the descriptor's name is no descriptor: no
  // mismatch, and the check does not wait for a writer.
  const std::string descriptor = site + "/themes/t/theme.toml";
  fs::remove(descriptor);
  ASSERT_EQ(mkfifo(descriptor.c_str(), 0600), 0);
  EXPECT_FALSE(isThemeVsVornVersionMismatch().first);
  fs::remove(descriptor);
  // Reading this device never reaches an end, so a check that tried to read it whole would hang
  // here.
  fs::create_symlink("/dev/zero", descriptor);
  EXPECT_FALSE(isThemeVsVornVersionMismatch().first);
  fs::remove(descriptor);

  // Without a theme there is nothing to check.
  std::ofstream(site + "/themes/t/theme.toml") << "min_version = 0.16\n";
  // The descriptor just written would be a mismatch with theme "t", so a false result can only
  // come from the empty theme name.
  ombri::Set("theme", Value::String(""));
  EXPECT_FALSE(isThemeVsVornVersionMismatch().first);
  fs::remove_all(site);
}

TEST(ErrorFunctions, CheckErr) {
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  CheckErr(Error());
  EXPECT_EQ(out->str(), "");
  CheckErr(Error("boom"));
  CheckErr(Error("bang"), {"first", "second"});
  // The buffer is detached before the expectations, so later messages do not land in it.
  notewarden::SetOutHandle(nullptr);
  const std::string text = out->str();
  // Date fields aside: CRITICAL for the bare error, ERROR for messages.
  EXPECT_NE(text.find("CRITICAL: "), std::string::npos);
  std::string lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl - at);
    // Cuts out the second field, the date, which changes from day to day. With D for the date,
    // "ERROR: D first" has its spaces at 6 and 8; the parts before 6 and from 8 on join to "ERROR:
    // first".
    lines +=
        line.substr(0, line.find(' ')) + line.substr(line.find(' ', line.find(' ') + 1)) + "\n";
    at = nl + 1;
  }
  EXPECT_EQ(lines, "CRITICAL: boom\nERROR: first\nERROR: second\nERROR: bang\n");
}

// Routes the loggers' console to standard error, where death tests look.
void ConsoleToStderr() {
  // The writer gets a duplicate of descriptor 2, so closing its copy would leave standard error
  // itself open.
  notewarden::SetOutHandle(std::make_shared<notewarden::FileWriter>(dup(2), "stderr"));
}

TEST(ErrorFunctions, StopOnErr) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StopOnErr(Error());  // nothing, and the test goes on
  // The handler exits with -1, of which the system keeps the low eight bits, hence 255.
  EXPECT_EXIT(
      {
        ConsoleToStderr();
        StopOnErr(Error("fatal thing"));
      },
      testing::ExitedWithCode(255), "CRITICAL: [0-9/]+ fatal thing\n");
  // The anchors make the pattern cover the whole output, which proves that "hidden" is not printed
  // beside the message.
  EXPECT_EXIT(
      {
        ConsoleToStderr();
        StopOnErr(Error("hidden"), {"", "shown"});
      },
      testing::ExitedWithCode(255), "^CRITICAL: [0-9/]+ shown\n$");
  // With nothing but empty messages the output stays empty, yet the process still ends with the
  // failing status.
  EXPECT_EXIT(
      {
        ConsoleToStderr();
        StopOnErr(Error("hidden"), {"", ""});
      },
      testing::ExitedWithCode(255), "^$");
}

// The explicit value is set before the defaults are installed, to show that a later default does
// not replace it. Setting "Paginate" and reading "paginate" also relies on keys ignoring case.
TEST(Defaults, InstalledInTheLowestLayer) {
  ombri::Ombri& o = ombri::Instance();
  o.Set("Paginate", Value::Int(3));
  LoadDefaultSettings();
  EXPECT_EQ(ombri::GetInt("paginate"), 3);  // an explicit value stays above
  EXPECT_EQ(ombri::GetString("metadataformat"), "toml");
  EXPECT_TRUE(ombri::GetBool("PluralizeListTitles"));
  EXPECT_EQ(ombri::GetString("RSSUri"), "index.xml");
  EXPECT_EQ(TypeName(ombri::Get("Taxonomies")), "map[string]string");
  EXPECT_EQ(FormatValue(ombri::Get("taxonomies")), "map[category:categories tag:tags]");
}

}  // namespace
}  // namespace vorn::commands
