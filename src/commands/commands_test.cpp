/*
 * Checks the assembled command tree against a table and runs the version command through it.
 * Tree() attaches the commands once and hands out the root, Find() walks from there to a command
 * by its path, and Describe() turns a flag set into one string that a table row can state in full.
 * The tree, the flag variables and the build variables are program-wide, so the tests share them,
 * and a test that changes such a variable has to put it back.
 */
#include "commands/commands.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "helpers/general.h"

namespace vorn::commands {
namespace {

// The tree is program-wide: attach it once for all tests.
tresk::Command* Tree() {
  // The static's initialiser runs on the first call only, so commands are not attached twice
  // however many tests ask for the tree. The normaliser is installed before the commands are
  // attached, the same order that Execute uses.
  static const bool attached = [] {
    VornCmd()->SetGlobalNormalizationFunc(helpers::NormalizeVornFlags);
    AddCommands();
    return true;
  }();
  (void)attached;
  return VornCmd();
}

// Follows the path one word at a time, matching a word against the names of the current command's
// children. "convert toJSON" goes from the root to convert and then to toJSON. An empty path has
// no words and yields the root itself, which the table's first row uses; an unknown word yields
// null.
tresk::Command* Find(const std::string& path) {
  tresk::Command* c = Tree();
  std::istringstream words(path);
  std::string w;
  while (words >> w) {
    tresk::Command* next = nullptr;
    for (tresk::Command* child : c->Commands()) {
      if (child->Name() == w) next = child;
    }
    if (!next) return nullptr;
    c = next;
  }
  return c;
}

// "name/short/type/default" of every flag of a set, in name order.
std::string Describe(morsk::FlagSet* set) {
  std::string s;
  // A flag without a shorthand leaves two slashes together, as in "noTimes//bool/false", and an
  // empty default ends the entry with a slash, as in "theme/t/string/". A space follows the last
  // entry too, so non-empty expected strings must end with one.
  set->VisitAll([&](morsk::Flag* f) {
    s += f->Name + "/" + f->Shorthand + "/" + f->Value->Type() + "/" + f->DefValue + " ";
  });
  return s;
}

TEST(CommandTreeTest, RecordsAndFlags) {
  struct Case {
    std::string path, use, aliases, short_text, local, persistent;
    // False for convert, list, import and gen, which serve to group their subcommands; new has
    // subcommands as well but also runs on its own.
    bool runnable;
  } cases[] = {
      {"", "vorn", "", "vorn builds your site", "noTimes//bool/false watch/w/bool/false ",
       "baseURL/b/string/ buildDrafts/D/bool/false buildFuture/F/bool/false cacheDir//string/ "
       "canonifyURLs//bool/false config//string/ destination/d/string/ disableRSS//bool/false "
       "disableSitemap//bool/false editor//string/ ignoreCache//bool/false log//bool/false "
       "logFile//string/ pluralizeListTitles//bool/true preserveTaxonomyNames//bool/false "
       "source/s/string/ stepAnalysis//bool/false theme/t/string/ uglyURLs//bool/false "
       "verbose/v/bool/false verboseLog//bool/false ",
       true},
      {"server", "server", "serve", "A high performance webserver",
       "appendPort//bool/true bind//string/127.0.0.1 disableLiveReload//bool/false "
       "meminterval//int/100 memstats//string/ noTimes//bool/false port/p/int/1313 "
       "renderToDisk//bool/false watch/w/bool/true ",
       "", true},
      {"version", "version", "", "Print the version number of Vorn", "", "", true},
      {"config", "config", "", "Print the site configuration", "", "", true},
      {"check", "check", "", "Check content in the source directory", "", "", true},
      {"benchmark", "benchmark", "", "Benchmark vorn by building a site a number of times.",
       "count/n/int/13 cpuprofile//string/ memprofile//string/ ", "", true},
      {"convert", "convert", "", "Convert your content to different formats", "",
       "output/o/string/ unsafe//bool/false ", false},
      {"convert toJSON", "toJSON", "", "Convert front matter to JSON", "", "", true},
      {"convert toTOML", "toTOML", "", "Convert front matter to TOML", "", "", true},
      {"convert toYAML", "toYAML", "", "Convert front matter to YAML", "", "", true},
      {"new", "new [path]", "", "Create new content for your site",
       "format/f/string/toml kind/k/string/ ", "", true},
      {"new site", "site [path]", "", "Create a new site (skeleton)",
       "force//bool/false format/f/string/toml ", "", true},
      {"new theme", "theme [name]", "", "Create a new theme", "", "", true},
      {"list", "list", "", "Listing out various types of content", "", "", false},
      {"list drafts", "drafts", "", "List all drafts", "", "", true},
      {"list future", "future", "", "List all posts dated in the future", "", "", true},
      {"undraft", "undraft path/to/content", "",
       "Undraft changes the content's draft status from 'True' to 'False'", "", "", true},
      {"import", "import", "", "Import your site from others.", "", "", false},
      {"import jekyll", "jekyll", "", "vorn import from Jekyll", "", "", true},
      {"gen", "gen", "", "A collection of several useful generators.", "", "", false},
      {"gen autocomplete", "autocomplete", "", "Generate shell autocompletion script for Vorn", "",
       "completionfile//string//etc/bash_completion.d/vorn.sh type//string/bash ", true},
      {"gen doc", "doc", "", "Generate Markdown documentation for the Vorn CLI.", "",
       "dir//string//tmp/vorndoc/ ", true},
      {"gen man", "man", "", "Generate man pages for the Vorn CLI", "", "", true},
  };
  // Comparing whole flag strings means that an added, removed or renamed flag, or a changed type
  // or default, fails here until the table is updated.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    tresk::Command* cmd = Find(c.path);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->Use, c.use);
    std::string aliases;
    // Aliases are joined without a separator, which is enough while no row has more than one.
    for (const auto& a : cmd->Aliases) aliases += a;
    EXPECT_EQ(aliases, c.aliases);
    EXPECT_EQ(cmd->Short, c.short_text);
    EXPECT_EQ(cmd->Runnable(), c.runnable);
    EXPECT_EQ(Describe(cmd->Flags()), c.local);
    EXPECT_EQ(Describe(cmd->PersistentFlags()), c.persistent);
  }
  // The attach order of the top level, and the usage texts of two flags.
  std::string order;
  for (tresk::Command* c : Tree()->Commands()) order += c->Name() + " ";
  // Top-level commands are listed in the order AddCommands attached them, not by name, so a new
  // command must be added here at its attach position.
  EXPECT_EQ(order, "server version config check benchmark convert new list undraft import gen ");
  morsk::FlagSet* p = Tree()->PersistentFlags();
  EXPECT_EQ(p->Lookup("config")->Usage, "config file (default is path/config.yaml|json|toml)");
  // at() throws when the annotation is missing, and the test then fails instead of comparing
  // against an empty list.
  EXPECT_EQ(p->Lookup("config")->Annotations.at(tresk::kBashCompFilenameExt),
            (std::vector<std::string>{"json", "js", "yaml", "yml", "toml", "tml"}));
  EXPECT_EQ(p->Lookup("theme")->Annotations.at(tresk::kBashCompSubdirsInDir),
            (std::vector<std::string>{"themes"}));
  EXPECT_EQ(vornCmdV, Tree());
  // Flags of the root normalise "baseUrl" and "uglyUrls".
  EXPECT_EQ(p->Lookup("baseUrl"), p->Lookup("baseURL"));
  // Both spellings must lead to the same Flag object, so the comparison is by pointer and not by
  // value.
  EXPECT_EQ(p->Lookup("uglyUrls"), p->Lookup("uglyURLs"));
}

TEST(VersionTest, BuildDateForms) {
  // The rows cover an offset that gains a colon (+0100 becomes +01:00), a zero offset printed as
  // Z, and a text that is no date, which prints as the first day of year 1. A commit hash is put
  // in upper case after the version and a hyphen: abc12de gives v0.15-ABC12DE.
  struct Case {
    std::string build_date, commit, line;
  } cases[] = {
      {"2015-11-25T14:03:00+0100", "",
       "Vorn Static Site Generator v0.15 BuildDate: 2015-11-25T14:03:00+01:00\n"},
      {"2015-11-25T14:03:00+0000", "abc12de",
       "Vorn Static Site Generator v0.15-ABC12DE BuildDate: 2015-11-25T14:03:00Z\n"},
      {"yesterday", "", "Vorn Static Site Generator v0.15 BuildDate: 0001-01-01T00:00:00Z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.build_date);
    // The variables are set directly, in place of the build. No row leaves the date empty, because
    // the version command would then fill BuildDate itself and the line could not be predicted.
    BuildDate = c.build_date;
    CommitHash = c.commit;
    // Gives the root its arguments explicitly, so the run does not depend on those of the test
    // process.
    Tree()->SetArgs({"version"});
    std::ostringstream out;
    // The command prints to std::cout, so its stream buffer is swapped for the duration of the
    // run. It is put back before the checks, as out is destroyed at the end of this pass and
    // std::cout must not be left pointing into it.
    auto* saved = std::cout.rdbuf(out.rdbuf());
    Error err = Tree()->Execute();
    std::cout.rdbuf(saved);
    EXPECT_FALSE(err);
    EXPECT_EQ(out.str(), c.line);
  }
  // Both variables outlive the test, so they are returned to empty for whatever runs next in the
  // process.
  BuildDate.clear();
  CommitHash.clear();
}

}  // namespace
}  // namespace vorn::commands
