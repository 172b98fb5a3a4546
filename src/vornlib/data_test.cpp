/*
 * Writes small data folders to disk, loads them through Site::loadData, and compares the merged
 * map and the logged warnings with what is expected. The fixture owns one temporary root and one
 * Site. A test writes its files first, then calls Load, then reads values back by dotted path.
 * Tests that load more than once reuse the same Site, which works because loadData starts from a
 * new map on each call. A LogCapture is created before the Load whose warnings it checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/format/format.h"
#include "platform/value/record.h"
#include "source/filesystem.h"
#include "vornlib/site.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::RunTemplate;

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kSiteData = "site/data";
constexpr const char* kThemeData = "themes/t/data";

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is the same for each test, so what an interrupted run left behind is removed before
    // anything is written.
    root_ = ::testing::TempDir() + "vorn_data_test";
    fs::remove_all(root_);
  }
  void TearDown() override {
    site_.Info->releaseLinks();
    fs::remove_all(root_);
  }

  // Writes the files below the folder (relative to the test's root).
  void Write(const std::string& folder, const Files& files) {
    for (const auto& [path, contents] : files) {
      fs::path full = fs::path(root_) / folder / path;
      // An ofstream does not create missing folders, so a path such as a/b/c.json needs its
      // parents made first.
      fs::create_directories(full.parent_path());
      // Binary mode keeps line ends as written on each platform. The temporary stream closes at
      // the end of the statement, so the file is complete before Load reads it.
      std::ofstream(full, std::ios::binary) << contents;
    }
  }

  // Loads the site's data folder and, when it exists, the theme's.
  Error Load() {
    source::Filesystem site_src(root_ + "/" + kSiteData);
    source::Filesystem theme_src(root_ + "/" + kThemeData);
    // The order decides who wins: loadData goes through the site before the theme, and storeValue
    // lets entries already in a map win over later ones.
    std::vector<source::Input*> sources = {&site_src};
    if (fs::exists(theme_src.Base)) sources.push_back(&theme_src);
    return site_.loadData(sources);
  }

  // The %v form of the value at a dotted key path in the site's data,
  // "<absent>" when a step is missing.
  std::string At(const std::string& dotted) const {
    Value v(site_.Data);
    size_t start = 0;
    // Takes one key per round. For "site.title" the dots are found at 4 and then at the end, 10;
    // start becomes 11 and the loop ends.
    while (start <= dotted.size()) {
      size_t dot = dotted.find('.', start);
      if (dot == std::string::npos) dot = dotted.size();
      // Checked before AsMap, so a path that leads through a list or a string gives "<absent>".
      if (v.kind() != Kind::kMap) return "<absent>";
      v = v.AsMap().Get(dotted.substr(start, dot - start));
      if (v.IsAbsent()) return "<absent>";
      start = dot + 1;
    }
    return FormatValue(v);
  }

  std::string root_;
  Site site_;
};

TEST_F(DataTest, FilesAndFoldersBecomeKeys) {
  Write(kSiteData, {
                       {"site.toml", "title = \"My Site\"\n"},
                       {"authors/jane.yaml", "name: Jane\nage: 40\n"},
                       {"a/b/c.json", "{\"d\": true}"},
                       {"list.json", "[1, \"two\", {\"three\": 3}]"},
                       {"text.json", "\"plain\""},
                       {"null.json", "null"},
                       {"empty.yaml", ""},
                       {"short.yml", "k: v\n"},
                   });
  LogCapture log;
  ASSERT_FALSE(Load());

  struct {
    const char* path;
    const char* want;
  } cases[] = {
      {"site.title", "My Site"},
      {"authors.jane", "map[age:40 name:Jane]"},
      {"a.b.c.d", "true"},
      {"list", "[1 two map[three:3]]"},
      {"text", "plain"},
      {"null", "<absent>"},
      {"empty", "map[]"},
      {"short.k", "v"},
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.path), c.want) << c.path;
  EXPECT_EQ(Value(site_.Data.Get("list")).type(), types::ListOfAny());
  EXPECT_EQ(Value(site_.Data.Get("authors")).type(), types::MapStringAny());
  // Eight files give seven top-level keys: site, authors, a, list, text, empty and short. An empty
  // YAML file still makes a key with an empty map, while a JSON null decodes to an absent value
  // that loadData skips.
  EXPECT_EQ(site_.Data.size(), 7u);  // null.json adds nothing
  EXPECT_EQ(log.All(), "");
}

// The folder is read before authors.yaml, so its map is the old one in storeValue. Its jane entry
// is copied over the file's jane, and bob, which only the file has, stays.
TEST_F(DataTest, FolderEntriesWinOverFileOfTheSameName) {
  Write(kSiteData, {
                       {"authors.yaml", "jane: from file\nbob: Bob\n"},
                       {"authors/jane.yaml", "name: Jane\n"},
                   });
  LogCapture log;
  ASSERT_FALSE(Load());
  EXPECT_EQ(At("authors.jane"), "map[name:Jane]");
  EXPECT_EQ(At("authors.bob"), "Bob");
  // The warning names the path of the file being stored, which here is the one whose entry loses.
  EXPECT_EQ(log.All(),
            "WARN: Data for key 'jane' in path 'authors.yaml' is overridden in subfolder\n");
}

TEST_F(DataTest, SiteDataWinsOverTheme) {
  Write(kSiteData, {
                       {"shared.yaml", "a: site a\nb: site b\nc: site c\n"},
                       {"info.yaml", "x: 1\n"},
                   });
  Write(kThemeData, {
                        {"shared.yaml", "b: theme b\nc: theme c\nd: theme d\n"},
                        {"info/y.json", "[\"y\"]"},
                        {"theme_only.toml", "t = 1\n"},
                    });
  LogCapture log;
  ASSERT_FALSE(Load());
  EXPECT_EQ(At("shared"), "map[a:site a b:site b c:site c d:theme d]");
  // The theme's info folder meets a map the site already stored. folderMap returns that map and y
  // is added to it, so this merge logs no warning.
  EXPECT_EQ(At("info"), "map[x:1 y:[y]]");
  EXPECT_EQ(At("theme_only.t"), "1");
  // Only b and c are in both files; a and d each come from one side and pass without a warning.
  EXPECT_EQ(log.Count("WARN: "), 2) << log.All();
  EXPECT_EQ(log.Count("Data for key 'b' in path 'shared.yaml' is overridden in subfolder"), 1);
  EXPECT_EQ(log.Count("Data for key 'c' in path 'shared.yaml' is overridden in subfolder"), 1);
}

TEST_F(DataTest, UnsupportedExtensionsAreSkipped) {
  Write(kSiteData, {
                       {"notes.txt", "not data"},
                       {"upper.YAML", "k: v\n"},
                       {"sub/noext", "x"},
                       {"z.yaml", "k: v\n"},
                   });
  LogCapture log;
  ASSERT_FALSE(Load());
  // The extension is compared with its case, so YAML is not yaml. The warnings follow the order in
  // which files are read: notes.txt, sub/noext, upper.YAML.
  EXPECT_EQ(log.All(),
            "WARN: Data not supported for extension 'txt'\n"
            "WARN: Data not supported for extension ''\n"
            "WARN: Data not supported for extension 'YAML'\n");
  EXPECT_EQ(At("notes"), "<absent>");
  EXPECT_EQ(At("upper"), "<absent>");
  EXPECT_EQ(At("sub"), "map[]");  // the folder level is made before the file is read
  EXPECT_EQ(At("z.k"), "v");
}

TEST_F(DataTest, UnreadableFileEndsLoading) {
  struct {
    const char* name;
    const char* path;
    const char* contents;
    const char* want;
  } cases[] = {
      {"empty json", "b/empty.json", "",
       "Failed to read data from b/empty.json: json: line 1, column 1: syntax error while parsing "
       "value - unexpected end of input; expected '[', '{', or a literal"},
      {"bad yaml", "bad.yaml", "a: [1\n",
       "Failed to read data from bad.yaml: yaml: line 2, column 1: end of sequence flow not found"},
      {"yaml list", "list.yaml", "- a\n",
       "Failed to read data from list.yaml: yaml: line 1, column 1: the document is not a map"},
      {"bad toml", "bad.toml", "a = \n",
       "Failed to read data from bad.toml: toml: line 1, column 5: Error while parsing key-value "
       "pair: expected value, saw '\\n'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's bad file, which would otherwise end this load too.
    fs::remove_all(root_);
    // a.yaml is read before the bad file, z.yaml after it.
    Write(kSiteData, {{"a.yaml", "k: v\n"}, {c.path, c.contents}, {"z.yaml", "k: v\n"}});
    EXPECT_EQ(Load().message(), c.want);
    // loadData returns at the first error without undoing anything: what was stored before the bad
    // file stays, and z.yaml is never reached.
    EXPECT_EQ(At("a.k"), "v");
    EXPECT_EQ(At("z"), "<absent>");
  }
}

// A clash that involves a value that is not a map has nothing to merge: the
// later value replaces the earlier one, with the warning for the key.
TEST_F(DataTest, ClashWithValueThatIsNotAMap) {
  // The first case has both files in the site folder; the others put the later value in the theme,
  // so the source order fixes which one comes second.
  struct {
    const char* name;
    Files site;
    Files theme;
    const char* key;
    const char* want;
    const char* warning;
  } cases[] = {
      {"list then map", {{"x.json", "[1, 2]"}, {"x.yaml", "k: v\n"}}, {}, "x", "map[k:v]",
       "WARN: Data for key 'x' in path 'x.yaml' is overridden in subfolder\n"},
      {"map then list", {{"x.yaml", "k: v\n"}}, {{"x.json", "[1, 2]"}}, "x", "[1 2]",
       "WARN: Data for key 'x' in path 'x.json' is overridden in subfolder\n"},
      {"text then map", {{"x.json", "\"s\""}}, {{"x.toml", "k = 1\n"}}, "x", "map[k:1]",
       "WARN: Data for key 'x' in path 'x.toml' is overridden in subfolder\n"},
      {"list then folder", {{"x.json", "[1, 2]"}}, {{"x/y.yaml", "k: v\n"}}, "x", "map[y:map[k:v]]",
       "WARN: Data for key 'x' in path 'x/y.yaml' is overridden in subfolder\n"},
      {"text then deep folder", {{"x.json", "\"s\""}}, {{"x/y/z.yaml", "k: v\n"}}, "x.y.z.k", "v",
       "WARN: Data for key 'x' in path 'x/y/z.yaml' is overridden in subfolder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_);
    Write(kSiteData, c.site);
    // With no theme files this creates no folder, and Load then leaves the theme source out.
    Write(kThemeData, c.theme);
    LogCapture log;
    ASSERT_FALSE(Load());
    EXPECT_EQ(At(c.key), c.want);
    // Exactly one warning is expected, even for x/y/z.yaml: folderMap replaces the text at x with
    // an empty map, so y and z are new keys there.
    EXPECT_EQ(log.All(), c.warning);
  }
}

TEST_F(DataTest, DataIsFreshAndSharedWithSiteInfo) {
  Write(kSiteData, {{"old.yaml", "k: v\n"}});
  ASSERT_FALSE(Load());
  fs::remove_all(root_);
  Write(kSiteData, {{"x.yaml", "y: from data\n"}});
  ASSERT_FALSE(Load());
  // The second load replaces the map instead of adding to it, so a key whose file is gone
  // disappears.
  EXPECT_EQ(At("old"), "<absent>");

  // The site information holds the same storage, not a copy.
  site_.Data.Set("added", Value::String("later"));
  // The key was set through site_.Data after loading, so finding it here shows that both handles
  // reach one map.
  EXPECT_EQ(FormatValue(site_.Info->Data.Get("added")), "later");

  // Stands in for a page's template context: Site resolves to the site information, whose Data
  // field the template walks.
  Map data(types::MapStringAny());
  data.Set("Site", RecordPtr(site_.Info));
  EXPECT_EQ(RunTemplate("{{ .Site.Data.x.y }} {{ .Site.Data.added }}", Value(data)),
            "from data later");
}

TEST_F(DataTest, NoDataFolder) {
  LogCapture log;
  ASSERT_FALSE(Load());
  EXPECT_TRUE(site_.Data.empty());
  // The map is made before any source is read, so without files it is empty but not nil.
  EXPECT_FALSE(site_.Data.IsNil());
  EXPECT_EQ(log.All(), "");
}

}  // namespace
}  // namespace vorn::vornlib
