/*
 * Checks the path helpers against tables of inputs and expected results, and the file functions
 * against real effects. The fixture resets the settings in the registry before each test, and the
 * tests then change single settings step by step, so the order of lines within a test matters.
 * File tests and writers run on an in-memory file system. Theme folders and the temporary folder
 * need the real disk, because the helpers ask the operating system or the environment there; those
 * tests make a folder of their own and remove it.
 */
#include "helpers/path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "helpers/general.h"
#include "ombri/ombri.h"
#include "pelago/mem_map_fs.h"
#include "pelago/os_fs.h"

namespace vorn::helpers {
namespace {

// Every test starts from the settings the helpers read, at their defaults.
class PathTest : public ::testing::Test {
 protected:
  // The registry is shared by the whole process and keeps what a test sets. There is no matching
  // clean-up, so a new setting read by the helpers has to be reset here as well.
  void SetUp() override {
    ombri::Set("DisablePathToLower", Value::Bool(false));
    ombri::Set("RemovePathAccents", Value::Bool(false));
    ombri::Set("UglyURLs", Value::Bool(false));
    ombri::Set("paginatePath", Value::String("page"));
    ombri::Set("WorkingDir", Value::String(""));
    ombri::Set("StaticDir", Value::String("static"));
    ombri::Set("theme", Value::String(""));
  }
};

// One table row: the argument and the expected result.
struct Pair {
  const char* in;
  const char* want;
};

TEST_F(PathTest, MakePath) {
  // The rows cover what is kept, replaced or dropped: a tab inside the text vanishes, while the
  // no-break and ideographic spaces at the ends are trimmed as white space. The literal with \xff
  // is split because the "b" of "byte" would be read as a hex digit.
  const Pair cases[] = {
      {"  Hello World! ", "Hello-World"},
      {"a.b/c_d#e", "a.b/c_d#e"},
      {"日本語", "日本語"},
      {"tab\there", "tabhere"},
      {"back\\slash", "back\\slash"},
      {"a+b=c?d&e%f", "abcdef"},
      {"\u00A0nbsp trimmed\u3000", "nbsp-trimmed"},
      {"invalid\xff"
       "byte",
       "invalidbyte"},
      {"e\xCC\x81 mark", "e\xCC\x81-mark"},  // a combining mark is kept
      {"", ""},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MakePath(c.in), c.want);
  }
}

TEST_F(PathTest, MakePathSanitizedWithSettings) {
  EXPECT_EQ(MakePathSanitized("Crème Brûlée"), "crème-brûlée");
  // Settings add up from here on: accents go first, then lower-casing is switched off too, then
  // accents come back.
  ombri::Set("RemovePathAccents", Value::Bool(true));
  EXPECT_EQ(MakePathSanitized("Crème Brûlée"), "creme-brulee");
  ombri::Set("DisablePathToLower", Value::Bool(true));
  EXPECT_EQ(MakePathSanitized("Crème Brûlée"), "Creme-Brulee");
  ombri::Set("RemovePathAccents", Value::Bool(false));
  EXPECT_EQ(MakePathSanitized("Crème Brûlée"), "Crème-Brûlée");
}

TEST_F(PathTest, TitleAndFileNames) {
  EXPECT_EQ(MakeTitle(" my-first-post "), "my first post");
  // Empty results come from paths that name a folder ("/a/b/", "/", "..", "a/.") and from
  // ".hidden", whose whole name counts as extension. "dir.d/f" shows that a dot in a folder name
  // is not taken for an extension.
  const Pair filenames[] = {
      {"/a/b/c.md", "c"}, {"/a/b/", ""}, {"a/b.tar.gz", "b.tar"}, {".hidden", ""}, {"", ""},
      {"/", ""},          {"..", ""},    {"noext", "noext"},      {"a/.", ""},     {"dir.d/f", "f"},
  };
  for (const Pair& c : filenames) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Filename(c.in), c.want);
  }
  EXPECT_EQ(fileAndExt("/a/b.tar.gz", pathBridge()),
            (std::pair<std::string, std::string>{"b.tar", ".gz"}));
  EXPECT_EQ(ReplaceExtension("/a/b/c.md", "html"), "c.html");
  // U+0301 is the combining acute accent, a non-spacing mark.
  EXPECT_TRUE(isMn(0x0301));
  EXPECT_FALSE(isMn('a'));
}

TEST_F(PathTest, GuessSection) {
  // In "sect/" the empty piece after the slash takes the place of the file, so the section is
  // found; "file.md" has no folder at all.
  const Pair cases[] = {
      {"sect/file.md", "sect"},
      {"/sect/file.md", "sect"},
      {"/file.md", ""},
      {"file.md", ""},
      {"content/sect/file.md", "sect"},
      {"content/file.md", ""},
      {"sect/", "sect"},
      {"", ""},
      {"/content/sect/x.md", "sect"},
      {"post/", "post"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(GuessSection(c.in), c.want);
  }
}

TEST_F(PathTest, GetDottedRelativePath) {
  // "about" and "/about/" are the same page folder. "/blog/release-1.5" gives one level, not two,
  // because ".5" fits the pattern for a file extension.
  const Pair cases[] = {
      {"", "./"},
      {"/", "./"},
      {"/index.html", "./"},
      {"/about/", "../"},
      {"about", "../"},
      {"/blog/post.html", "../"},
      {"/blog/post/", "../../"},
      {"/blog/release-1.5", "../"},
      {"a/b/c/", "../../../"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(GetDottedRelativePath(c.in), c.want);
  }
}

TEST_F(PathTest, PrettifyAndRoots) {
  // "a" gives the root because paths shorter than two characters do; "/section/name/index.html" is
  // pretty already and stays as it is.
  const Pair cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/section/name/", "/section/name/index.html"},
      {"/section/name.html", "/section/name/index.html"},
      {"/section/name/index.html", "/section/name/index.html"},
      {"/feed.xml", "/feed/index.xml"},
      {"a", "/"},
      {"section/name", "section/name/index.html"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(PrettifyPath(c.in), c.want);
  }
  // Inputs without any element, "" and "/", come back as they are; leading slashes are skipped,
  // however many.
  EXPECT_EQ(ExtractRootPaths({"/a/b", "c/d", "e", "", "/", "//x/y"}),
            (std::vector<std::string>{"a", "c", "e", "", "/", "x"}));
}

TEST_F(PathTest, PaginateAliasPath) {
  EXPECT_EQ(PaginateAliasPath("tags/tea", 2), "/tags/tea/page/2");
  EXPECT_EQ(PaginateAliasPath("", 3), "/page/3");
  EXPECT_EQ(PaginateAliasPath("/tags", 2), "//tags/page/2");  // not cleaned
  ombri::Set("UglyURLs", Value::Bool(true));
  EXPECT_EQ(PaginateAliasPath("tags/tea", 2), "/tags/tea/page/2.html");
  // UglyURLs is still on from above, so the suffix is expected here too.
  ombri::Set("paginatePath", Value::String("seite"));
  EXPECT_EQ(PaginateAliasPath("", 4), "/seite/4.html");
}

TEST_F(PathTest, RelativePaths) {
  struct Case {
    const char* path;
    const char* base;
    const char* want;  // or the error
  } cases[] = {
      {"/a/b/c.md", "/a", "b/c.md"},
      {"/a/b/", "/a", "b/"},
      {"/x", "", "source: missing base directory"},
      {"a/b", "", "a/b"},
      {"/a", "rel", "Rel: can't make /a relative to rel"},
      {"/a/b/../c.md", "/a/./", "c.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto [rel, err] = GetRelativePath(c.path, c.base);
    // A single column serves both outcomes: the error's text if there is one, otherwise the path.
    EXPECT_EQ(err ? err.message() : rel, c.want);
  }
  auto [rel, err] = MakePathRelative("/site/static2/x", {"/site/static"});
  EXPECT_EQ(rel, "2/x");  // a plain text prefix
  EXPECT_FALSE(err);
  std::tie(rel, err) = MakePathRelative("/other/x", {"/site/static"});
  // On failure the input comes back whole beside the error.
  EXPECT_EQ(rel, "/other/x");
  EXPECT_EQ(err.message(), "Can't extract relative path, unknown prefix");
}

TEST_F(PathTest, AbsPathifyAndFolders) {
  EXPECT_EQ(AbsPathify("/x/../y"), "/y");
  // WorkingDir is still empty here, so the path stays relative.
  EXPECT_EQ(AbsPathify("content"), "content");
  ombri::Set("WorkingDir", Value::String("/site"));
  EXPECT_EQ(AbsPathify("content"), "/site/content");
  // Joined to "/site/../up" first, then cleaned, which leads out of the working folder.
  EXPECT_EQ(AbsPathify("../up"), "/up");
  EXPECT_EQ(GetStaticDirPath(), "/site/static");
  EXPECT_FALSE(ThemeSet());
  EXPECT_EQ(GetThemeDir(), "");
  auto [dir, err] = GetThemeStaticDirPath();
  EXPECT_EQ(dir, "");
  EXPECT_FALSE(err);
  // Without a theme the second folder is empty, which prefixes everything.
  auto [rel, rel_err] = MakeStaticPathRelative("/elsewhere/a.css");
  EXPECT_EQ(rel, "/elsewhere/a.css");
  EXPECT_FALSE(rel_err);
  // The site's static folder is tried first, so it is stripped although the empty second entry
  // would match too.
  std::tie(rel, rel_err) = MakeStaticPathRelative("/site/static/css/a.css");
  EXPECT_EQ(rel, "/css/a.css");
}

TEST_F(PathTest, ThemeFolders) {
  std::string site = ::testing::TempDir() + "vorn_path_theme_test";
  // Clears what an interrupted earlier run may have left behind.
  std::filesystem::remove_all(site);
  // Only "static" is made; the missing "data" folder produces the error checked below. The folder
  // is real because the theme lookup uses the operating system's stat.
  std::filesystem::create_directories(site + "/themes/t1/static");
  ombri::Set("WorkingDir", Value::String(site));
  ombri::Set("theme", Value::String("t1"));
  EXPECT_TRUE(ThemeSet());
  EXPECT_EQ(GetThemeDir(), site + "/themes/t1");
  auto [static_dir, err] = GetThemeStaticDirPath();
  EXPECT_EQ(static_dir, site + "/themes/t1/static");
  EXPECT_FALSE(err);
  EXPECT_EQ(GetThemesDirPath(), site + "/themes/t1/static");
  auto [data_dir, data_err] = GetThemeDataDirPath();
  EXPECT_EQ(data_dir, "");
  EXPECT_EQ(data_err.message(),
            "Unable to find data directory for theme t1 in " + site + "/themes/t1/data");
  // The site's own static folder is no prefix of this path, so the theme's folder, second in the
  // list, is the one removed.
  auto [rel, rel_err] = MakeStaticPathRelative(site + "/themes/t1/static/js/x.js");
  EXPECT_EQ(rel, "/js/x.js");
  EXPECT_FALSE(rel_err);
  std::filesystem::remove_all(site);
}

TEST_F(PathTest, FileSystemTests) {
  pelago::MemMapFs fs;
  ASSERT_FALSE(fs.MkdirAll("/d/empty", 0777));
  StringReader body("hello world");
  ASSERT_FALSE(WriteToDisk("/d/f.txt", body, fs));
  // An empty reader still creates the file, with size 0, for the IsEmpty check.
  StringReader nothing("");
  ASSERT_FALSE(WriteToDisk("/d/zero", nothing, fs));

  EXPECT_TRUE(Exists("/d/f.txt", fs).first);
  EXPECT_FALSE(Exists("/nope", fs).first);
  EXPECT_FALSE(Exists("/nope", fs).second);
  EXPECT_TRUE(IsDir("/d", fs).first);
  // IsDir reports a missing path as an error, whereas DirExists below gives false without one.
  EXPECT_TRUE(IsDir("/nope", fs).second.IsNotExist());
  EXPECT_TRUE(DirExists("/d", fs).first);
  EXPECT_FALSE(DirExists("/d/f.txt", fs).first);
  EXPECT_FALSE(DirExists("/d/f.txt", fs).second);
  EXPECT_FALSE(DirExists("/nope", fs).second);
  EXPECT_TRUE(IsEmpty("/d/empty", fs).first);
  // The folder holds "empty", "f.txt" and "zero"; IsEmpty looks at the entries, not at a size.
  EXPECT_FALSE(IsEmpty("/d", fs).first);
  EXPECT_TRUE(IsEmpty("/d/zero", fs).first);
  EXPECT_FALSE(IsEmpty("/d/f.txt", fs).first);
  EXPECT_EQ(IsEmpty("/nope", fs).second.message(), "\"/nope\" path does not exist");
  EXPECT_TRUE(FileContains("/d/f.txt", "o w", fs).first);
  EXPECT_FALSE(FileContains("/d/f.txt", "xyz", fs).first);
  EXPECT_TRUE(FileContains("/nope", "x", fs).second.IsNotExist());
}

std::string ReadAll(pelago::Fs& fs, const std::string& name) {
  auto [f, err] = fs.Open(name);
  // The error's text in angle brackets stands in for the content, so a failed open shows up in the
  // comparison instead of passing as an empty file.
  if (err) return "<" + err.message() + ">";
  ReaderRef<pelago::File> r(*f);
  return ReaderToString(&r);
}

TEST_F(PathTest, WriteAndSafeWrite) {
  pelago::MemMapFs fs;
  StringReader first("first");
  ASSERT_FALSE(WriteToDisk("/out/a/b.html", first, fs));
  EXPECT_EQ(ReadAll(fs, "/out/a/b.html"), "first");
  // Each write gets a new reader, since copying uses one up.
  StringReader second("second");
  ASSERT_FALSE(WriteToDisk("/out/a/b.html", second, fs));  // replaces
  EXPECT_EQ(ReadAll(fs, "/out/a/b.html"), "second");

  StringReader third("third");
  Error err = SafeWriteToDisk("/out/a/b.html", third, fs);
  EXPECT_EQ(err.message(), "/out/a/b.html already exists");
  // The refused write must leave the earlier content untouched.
  EXPECT_EQ(ReadAll(fs, "/out/a/b.html"), "second");
  StringReader fresh("fresh");
  // "/out/new" does not exist yet, so this also checks that the folders are made.
  EXPECT_FALSE(SafeWriteToDisk("/out/new/c.md", fresh, fs));
  EXPECT_EQ(ReadAll(fs, "/out/new/c.md"), "fresh");
}

TEST_F(PathTest, GetTempDir) {
  std::string tmp = ::testing::TempDir() + "vorn_tempdir_test/";
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  // The variable belongs to the whole process, so its value is kept and put back at the end.
  std::string saved = getenv("TMPDIR") ? getenv("TMPDIR") : "";
  // Set without the final slash to check that GetTempDir adds it.
  setenv("TMPDIR", tmp.substr(0, tmp.size() - 1).c_str(), 1);  // without its slash
  pelago::OsFs fs;
  EXPECT_EQ(GetTempDir("", fs).first, tmp);
  auto [cache, err] = GetTempDir("vorn_cache", fs);
  EXPECT_FALSE(err);
  EXPECT_EQ(cache, tmp + "vorn_cache/");
  EXPECT_TRUE(std::filesystem::is_directory(tmp + "vorn_cache"));
  // The second call finds the folder made by the first and must return the same path, slash
  // included.
  EXPECT_EQ(GetTempDir("vorn_cache", fs).first, tmp + "vorn_cache/");  // exists already
  EXPECT_EQ(GetTempDir("My Cache", fs).first, tmp + "My-Cache/");
  // A file in the way: the error says so and the path is still usable.
  {
    std::FILE* f = std::fopen((tmp + "blocked").c_str(), "w");
    std::fclose(f);
  }
  // "blocked" is a plain file, so no folder can be made below it, and the base folder is returned
  // beside the error.
  std::tie(cache, err) = GetTempDir("blocked/sub", fs);
  EXPECT_TRUE(err);
  EXPECT_EQ(cache, tmp);
  // An empty saved value stands for a variable that was not set, so it is removed again.
  if (saved.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", saved.c_str(), 1);
  }
  std::filesystem::remove_all(tmp);
}

}  // namespace
}  // namespace vorn::helpers
