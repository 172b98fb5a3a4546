/*
 * Drives pages through reading and saving with the source file system and the ERROR log both held
 * in memory, so that file contents and log lines can be compared as text. The read tests feed
 * whole content files to a fresh page and check the fields, the parameters, the returned byte
 * count and the logged lines. The save tests fill in a page's source by hand, write it out and
 * look at the resulting files directly in the in-memory system. The log handle, the source file
 * system and the settings are shared by the whole process, so the fixture swaps or resets them
 * around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "helpers/reader.h"
#include "notewarden/notewarden.h"
#include "notewarden/writer.h"
#include "ombri/ombri.h"
#include "parser/parser.h"
#include "pelago/fs_testing.h"
#include "pelago/mem_map_fs.h"
#include "platform/format/format.h"
#include "vornfs/vornfs.h"
#include "vornlib/page.h"

namespace vorn::vornlib {
namespace {

// Flattens a list of strings into a vector, which EXPECT_EQ can compare with a literal and print
// on a mismatch.
std::vector<std::string> Texts(const Value& v) {
  std::vector<std::string> out;
  for (const Value& e : v.AsList()) out.push_back(e.AsString());
  return out;
}

// Reads content files into pages with the ERROR lines captured and the
// source file system in memory.
class FrontMatterTest : public ::testing::Test {
 protected:
  // The current file system must be fetched before the in-memory one is installed, or TearDown
  // would have nothing to put back.
  void SetUp() override {
    out_ = std::make_shared<notewarden::BufferWriter>();
    notewarden::SetOutHandle(out_);
    saved_fs_ = vornfs::SourceFs();
    mem_ = std::make_shared<pelago::MemMapFs>();
    vornfs::SetSourceFs(mem_);
  }
  // Runs even after a fatal assertion, so a test may set these three settings and simply stop.
  // They go back to false, not to an earlier value, and a test that changes another setting has to
  // reset it itself.
  void TearDown() override {
    for (const char* key : {"BuildDrafts", "BuildFuture", "HasCJKLanguage"}) {
      ombri::Set(key, Value::Bool(false));
    }
    vornfs::SetSourceFs(saved_fs_);
    notewarden::SetOutHandle(nullptr);
  }

  // The outcome of one read. The page is kept beside the error because a refused page can still
  // carry fields worth checking, such as Draft.
  struct Read {
    vorn::Ref<Page> page;
    int64_t count = 0;
    Error err;
  };
  // Every page gets the name post/a.md, which the expected log lines repeat. The check here is
  // EXPECT and not ASSERT because a fatal assertion can only be used in a function returning void.
  Read ReadPage(const std::string& content) {
    auto [page, err] = NewPage("post/a.md");
    EXPECT_FALSE(err);
    helpers::StringReader r(content);
    auto [count, read_err] = page->ReadFrom(r);
    return {page, count, read_err};
  }
  // Everything logged since SetUp or the last out_->clear(); loops that look for a line of their
  // own case clear it first.
  std::string Log() const { return out_->str(); }
  // A read failure comes back as its message in angle brackets, so a comparison with the expected
  // text fails and shows the reason.
  std::string FileText(const std::string& name) {
    auto [text, err] = pelago::testing::ReadFile(*mem_, name);
    return err ? "<" + err.message() + ">" : text;
  }

  // The names of the folder's entries that look like temporary files.
  std::string TempFiles(const std::string& dir) {
    auto [entries, err] = pelago::ReadDir(dir, *mem_);
    // An error must not look like an empty result, since the callers compare with "" to prove that
    // nothing was left behind.
    if (err) return "<" + err.message() + ">";
    std::string names;
    for (const auto& e : entries) {
      // ReplaceFile names its temporary file from a dot, the target's name, ".tmp", the process id
      // and a serial, as in ".old.md.tmp123-1". The number part changes from run to run, so only
      // ".tmp" is looked for.
      if (e.Name().find(".tmp") != std::string::npos) names += e.Name() + " ";
    }
    return names;
  }

  std::shared_ptr<notewarden::BufferWriter> out_;
  // The file system that was in place before SetUp.
  std::shared_ptr<pelago::Fs> saved_fs_;
  // Held by its concrete type so that tests can reach the stored files directly, even when another
  // file system is wrapped around it.
  std::shared_ptr<pelago::MemMapFs> mem_;
};

TEST_F(FrontMatterTest, NewPageDefaults) {
  auto [none, err] = NewPage("");
  EXPECT_FALSE(none);
  EXPECT_EQ(err.message(), "Zero length page name");

  // Despite its name, ok holds the error, so a false value means success.
  auto [page, ok] = NewPage("post/a.md");
  ASSERT_FALSE(ok);
  EXPECT_EQ(page->Source.File->Path(), "post/a.md");
  EXPECT_FALSE(page->Params.IsNil());
  EXPECT_TRUE(page->Params.empty());
  EXPECT_EQ(page->Sitemap->Priority, -1);
  EXPECT_FALSE(page->renderable);
  EXPECT_TRUE(page->Date.IsZero());
}

// The same front matter in the three formats, with keys in any case.
TEST_F(FrontMatterTest, KeyTableInEveryFormat) {
  // The texts differ in more than syntax: the extension is spelt "ext" or "extension", the weight
  // is the string "5" in YAML, and draft is the string "true" in JSON. One set of expectations
  // therefore also covers the conversions from text.
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"toml",
       "+++\nTitle = \"Hello\"\nlinkTitle = \"Hi\"\nDESCRIPTION = \"d\"\nslug = \"s\"\n"
       "url = \"/x/\"\ntype = \"post\"\next = \"xml\"\nkeywords = [\"a\", \"b\"]\n"
       "layout = \"wide\"\nmarkup = \"md\"\nweight = 5\nstatus = \"ok\"\n"
       "aliases = [\"/old/\"]\ndraft = true\n"
       "[sitemap]\nchangefreq = \"daily\"\npriority = 0.5\n+++\nBody\n"},
      {"yaml",
       "---\nTITLE: Hello\nlinktitle: Hi\nDescription: d\nslug: s\nurl: /x/\ntype: post\n"
       "extension: xml\nkeywords: [a, b]\nlayout: wide\nmarkup: md\nweight: \"5\"\n"
       "status: ok\naliases: [/old/]\ndraft: true\n"
       "sitemap: {changefreq: daily, priority: 0.5}\n---\nBody\n"},
      {"json",
       "{\"title\": \"Hello\", \"LinkTitle\": \"Hi\", \"description\": \"d\", \"slug\": \"s\",\n"
       " \"url\": \"/x/\", \"type\": \"post\", \"ext\": \"xml\", \"keywords\": [\"a\", \"b\"],\n"
       " \"layout\": \"wide\", \"markup\": \"md\", \"weight\": 5, \"status\": \"ok\",\n"
       " \"aliases\": [\"/old/\"], \"draft\": \"true\",\n"
       " \"sitemap\": {\"changefreq\": \"daily\", \"priority\": 0.5}}\nBody\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = ReadPage(c.content);
    ASSERT_FALSE(r.err) << r.err.message();
    const Page& p = *r.page;
    // ReadFrom counts the content after the front matter, not the whole input: "Body" and its
    // newline make 5.
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(p.rawContent(), "Body\n");
    EXPECT_TRUE(p.renderable);
    EXPECT_FALSE(p.frontmatter.empty());
    EXPECT_EQ(p.Title, "Hello");
    EXPECT_EQ(p.linkTitle, "Hi");
    EXPECT_EQ(p.Description, "d");
    EXPECT_EQ(p.URLPath.Slug, "s");
    EXPECT_EQ(p.URLPath.URL, "/x/");
    EXPECT_EQ(p.contentType, "post");
    EXPECT_EQ(p.extension, "xml");
    EXPECT_EQ(Texts(Value(p.Keywords)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.Layout, "wide");
    EXPECT_EQ(p.Markup, "md");
    EXPECT_EQ(p.Weight, 5);
    EXPECT_EQ(p.Status, "ok");
    EXPECT_EQ(Texts(Value(p.Aliases)), (std::vector<std::string>{"/old/"}));
    EXPECT_TRUE(p.Draft);
    EXPECT_EQ(p.Sitemap->ChangeFreq, "daily");
    EXPECT_EQ(p.Sitemap->Priority, 0.5);
    // Each key here has a field of its own. One that matched no branch would land in Params and be
    // printed by this check.
    EXPECT_TRUE(p.Params.empty()) << Sprintf("%v", Value(p.Params));
    // The log is not cleared between cases, so a line from an earlier format would show up here
    // too.
    EXPECT_EQ(Log(), "");
  }
}

TEST_F(FrontMatterTest, DraftAndPublished) {
  struct Case {
    const char* name;
    const char* content;
    // The expected Draft value; published is its inverse, so "published = false" gives true.
    bool draft;
  } cases[] = {
      {"neither", "+++\ntitle = \"x\"\n+++\n", false},
      {"draft", "+++\ndraft = true\n+++\n", true},
      {"draft false", "---\ndraft: false\n---\n", false},
      {"published false", "+++\npublished = false\n+++\n", true},
      {"published true", "{\"published\": true}\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r = ReadPage(c.content);
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.page->Draft, c.draft);
    EXPECT_EQ(r.page->IsDraft(), c.draft);
    // With BuildDrafts off and no publish date, ShouldBuild comes down to the draft flag alone.
    EXPECT_EQ(r.page->ShouldBuild(), !c.draft);
  }
  ombri::Set("BuildDrafts", Value::Bool(true));
  EXPECT_TRUE(ReadPage("+++\ndraft = true\n+++\n").page->ShouldBuild());

  // Both flags are true, so the two rules disagree: draft gives Draft = true, published would give
  // false. The field is set before the error is returned, which is why it can be checked on a
  // refused page.
  Read both = ReadPage("+++\ndraft = true\npublished = true\n+++\nBody\n");
  EXPECT_TRUE(both.err.Is(ErrHasDraftAndPublished));
  EXPECT_EQ(both.err.message(),
            "both draft and published parameters were found in page's frontmatter");
  EXPECT_EQ(both.count, 0);
  EXPECT_TRUE(both.page->Draft);
  EXPECT_NE(Log().find("ERROR"), std::string::npos);
  EXPECT_NE(Log().find("page post/a.md has both draft and published settings in its "
                       "frontmatter. Using draft."),
            std::string::npos)
      << Log();
}

TEST_F(FrontMatterTest, DatesAndFuturePages) {
  // RFC 3339 text drops the fraction of a second, so the margin of a minute also has to cover that
  // loss and the running time of the test.
  const std::string soon = Time::Now().Add(kMinute).Format(layout::kRFC3339);
  const std::string later =
      Time::Now().Add(Duration(kHour.count() * 24 * 400)).Format(layout::kRFC3339);

  // A future date alone is no future page; a publish date is.
  Read dated = ReadPage("+++\ndate = \"" + later + "\"\n+++\n");
  ASSERT_FALSE(dated.err);
  // IsFuture looks only at PublishDate, which is zero here.
  EXPECT_FALSE(dated.page->IsFuture());
  EXPECT_TRUE(dated.page->ShouldBuild());
  // No lastmod was given, so it is filled from the date once all keys have been read.
  EXPECT_TRUE(dated.page->Lastmod.Equal(dated.page->Date));

  for (const char* key : {"publishdate", "pubdate"}) {
    SCOPED_TRACE(key);
    Read future = ReadPage("---\n" + std::string(key) + ": " + soon + "\n---\n");
    ASSERT_FALSE(future.err) << future.err.message();
    EXPECT_FALSE(future.page->PublishDate.IsZero());
    EXPECT_TRUE(future.page->IsFuture());
    EXPECT_FALSE(future.page->ShouldBuild());
  }
  // With this set, ShouldBuild no longer asks whether the page is in the future, and only the
  // draft flag counts.
  ombri::Set("BuildFuture", Value::Bool(true));
  EXPECT_TRUE(ReadPage("---\npublishdate: " + soon + "\n---\n").page->ShouldBuild());

  Read past = ReadPage("+++\ndate = 2015-01-02T03:04:05Z\nlastmod = 2016-01-01\n+++\n");
  ASSERT_FALSE(past.err) << past.err.message();
  EXPECT_EQ(past.page->Date.Format(layout::kRFC3339), "2015-01-02T03:04:05Z");
  // The lastmod is a bare date without time or zone, so only its year is compared.
  EXPECT_EQ(past.page->Lastmod.year(), 2016);
  // False because there is no publish date, not because the other dates have passed.
  EXPECT_FALSE(past.page->IsFuture());

  Read none = ReadPage("+++\ntitle = \"x\"\n+++\n");
  EXPECT_TRUE(none.page->Date.IsZero());
  EXPECT_TRUE(none.page->Lastmod.IsZero());
  EXPECT_FALSE(none.page->IsFuture());
}

// A bad date does not refuse the page: the error is logged, the field is left zero and the
// remaining keys are still applied. "pubdate" shares the branch of "publishdate", so its log line
// carries the longer name.
TEST_F(FrontMatterTest, UnreadableDatesAreLoggedAndZero) {
  struct Case {
    const char* key;
    const char* line;
  } cases[] = {
      {"date", "Failed to parse date 'garbage' in page post/a.md"},
      {"lastmod", "Failed to parse lastmod 'garbage' in page post/a.md"},
      {"publishdate", "Failed to parse publishdate 'garbage' in page post/a.md"},
      {"pubdate", "Failed to parse publishdate 'garbage' in page post/a.md"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    out_->clear();
    Read r = ReadPage("+++\ntitle = \"T\"\n" + std::string(c.key) + " = \"garbage\"\n+++\nx");
    ASSERT_FALSE(r.err);
    // Keys are applied in byte order and "title" sorts after all four date keys, so a title that
    // arrives shows that the loop went on past the bad date.
    EXPECT_EQ(r.page->Title, "T");
    EXPECT_TRUE(r.page->Date.IsZero());
    // Zero in every case: when lastmod is missing or unreadable it falls back to the date, which
    // is zero here as well.
    EXPECT_TRUE(r.page->Lastmod.IsZero());
    EXPECT_TRUE(r.page->PublishDate.IsZero());
    EXPECT_NE(Log().find("ERROR"), std::string::npos);
    EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
  }
}

TEST_F(FrontMatterTest, RefusedPages) {
  struct Case {
    const char* name;
    const char* content;
    // Null where the wording is not pinned down; the log is then searched for whatever message the
    // read returned.
    const char* error;
    bool meta_data_line;  // "Error parsing page meta data for ..." before it
  } cases[] = {
      {"absolute url", "+++\nurl = \"https://example.com/x\"\n+++\n",
       "Only relative URLs are supported, https://example.com/x provided", false},
      {"absolute alias", "---\naliases: [/a/, http://example.com/b]\n---\n",
       "Only relative aliases are supported, http://example.com/b provided", false},
      // A draft whose front matter does not decode is never published
      // without its flag.
      {"json syntax error", "{\"title\": \"T\" \"draft\": true}\nBody\n", nullptr, true},
      {"yaml syntax error", "---\ndraft: true\ntitle: [unclosed\n---\nBody\n", nullptr, true},
      {"toml syntax error", "+++\ndraft = true\ntitle = \n+++\nBody\n", nullptr, true},
      {"yaml list", "---\n- draft\n- true\n---\nBody\n", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_->clear();
    Read r = ReadPage(c.content);
    ASSERT_TRUE(r.err);
    // Each error return of ReadFrom reports 0, even when the body had already been split off and
    // stored.
    EXPECT_EQ(r.count, 0);
    if (c.error) {
      EXPECT_EQ(r.err.message(), c.error);
    }
    const std::string log = Log();
    size_t meta = log.find("Error parsing page meta data for post/a.md");
    size_t err_line = log.find(r.err.message());
    // Only front matter that fails to decode, or is not a map, gets the line naming the page. A
    // refused url or alias is logged by its message alone.
    EXPECT_EQ(meta != std::string::npos, c.meta_data_line) << log;
    // This has to be fatal and come before the order check: npos is the largest size_t, so a
    // missing message would otherwise pass as standing after the first line.
    ASSERT_NE(err_line, std::string::npos) << log;
    if (c.meta_data_line) {
      EXPECT_LT(meta, err_line);
    }
  }
  // An accepted root-relative url for contrast.
  Read ok = ReadPage("+++\nurl = \"/x/\"\n+++\n");
  EXPECT_FALSE(ok.err);
  EXPECT_EQ(ok.page->URLPath.URL, "/x/");

  // An opening mark with no closing one is refused too, not read as a page without front matter.
  Read split = ReadPage("+++\ntitle = \"never closed\"\n");
  EXPECT_TRUE(split.err);
  EXPECT_EQ(split.count, 0);
}

TEST_F(FrontMatterTest, FilesWithoutFrontMatter) {
  Read html = ReadPage("<h1>Hello</h1>\n");
  ASSERT_FALSE(html.err);
  EXPECT_FALSE(html.page->renderable);
  // Without front matter the count is the whole input: 14 characters of markup and the newline.
  EXPECT_EQ(html.count, 15);
  EXPECT_EQ(html.page->rawContent(), "<h1>Hello</h1>\n");

  Read plain = ReadPage("Just text, no front matter.\n");
  ASSERT_FALSE(plain.err);
  EXPECT_TRUE(plain.page->renderable);
  EXPECT_TRUE(plain.page->frontmatter.empty());
  EXPECT_TRUE(plain.page->Params.empty());
}

TEST_F(FrontMatterTest, ParametersAreNormalised) {
  // The plain keys stand before [author] because in TOML a key after a table header belongs to
  // that table.
  Read r = ReadPage(
      "+++\nTags = [\"A\", \"b\"]\nempty = []\nnum = \"42\"\ncount = 3\nratio = 1.5\n"
      "flag = true\nName = \"Hello World\"\nwhen = 2015-01-02T03:04:05Z\n"
      "mixed = [1, \"x\"]\n"
      "[author]\nname = \"X\"\n[[items]]\nname = \"one\"\n[[items]]\nname = \"two\"\n+++\n");
  ASSERT_FALSE(r.err) << r.err.message();
  const Page& p = *r.page;

  struct Stored {
    const char* key;
    const char* type;
    const char* text;  // %v
  } stored[] = {
      {"tags", "[]string", "[A b]"},
      {"empty", "[]string", "[]"},
      {"num", "string", "42"},
      {"count", "int64", "3"},
      {"ratio", "float64", "1.5"},
      {"flag", "bool", "true"},
      {"name", "string", "Hello World"},
      {"mixed", "[]string", "[1 x]"},
      {"author", "map[string]interface {}", "map[name:X]"},
      {"items", "[]map[string]interface {}", "[map[name:one] map[name:two]]"},
  };
  // Looked up in lower case, since keys are lowered when stored. In "mixed" the first element is
  // not a map, so the whole list turns into text and the number 1 becomes "1"; a single value such
  // as "count" keeps its decoded type.
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.key);
    Value v = p.Params.Get(s.key);
    EXPECT_EQ(TypeName(v), s.type);
    EXPECT_EQ(Sprintf("%v", v), s.text);
  }
  EXPECT_EQ(p.Params.Get("when").type(), types::Time());

  struct ReadBack {
    const char* key;
    // Governs the case of the value only; the key is lowered on each lookup, so "NAME" finds
    // "name" either way.
    bool lower;
    const char* type;  // "<nil>" for no value
    const char* text;
  } reads[] = {
      {"Tags", true, "[]string", "[a b]"},
      {"tags", false, "[]string", "[A b]"},
      {"NAME", true, "string", "hello world"},
      {"name", false, "string", "Hello World"},
      {"count", true, "int", "3"},
      {"ratio", true, "float64", "1.5"},
      {"flag", true, "bool", "true"},
      {"when", true, "time.Time", "2015-01-02 03:04:05 +0000 UTC"},
      {"author", true, "map[string]interface {}", "map[name:X]"},
      {"missing", true, "<nil>", "<nil>"},
  };
  // Reading back narrows some types: "count" is stored as int64 and returned as int. Maps are
  // returned as they are, so the author's "X" keeps its capital although lowering was asked for.
  for (const ReadBack& c : reads) {
    SCOPED_TRACE(c.key);
    Value v = p.getParam(c.key, c.lower);
    EXPECT_EQ(TypeName(v), c.type);
    EXPECT_EQ(Sprintf("%v", v), c.text);
  }
  EXPECT_EQ(Sprintf("%v", p.GetParam("TAGS")), "[a b]");
  // The read-back is a new list: the stored parameter keeps its case.
  EXPECT_EQ(Sprintf("%v", p.Params.Get("tags")), "[A b]");
  // This must come before the next lookup, which logs on purpose. It also shows that a missing
  // parameter is silent.
  EXPECT_EQ(Log(), "");

  // A list of tables is stored, but getParam has no branch for its type, so the caller gets no
  // value and the log gets a line. The line gives the key as the caller wrote it, "Items".
  EXPECT_TRUE(p.GetParam("Items").IsAbsent());
  EXPECT_NE(Log().find("GetParam(\"Items\"): Unknown type []map[string]interface {}"),
            std::string::npos)
      << Log();
}

// These formats yield a general list where TOML yields a list of maps. NormalizeList judges by the
// first element, so the list is kept with its type, and reading it back through GetParam gives no
// value, as with TOML.
TEST_F(FrontMatterTest, YamlAndJsonListsOfMapsAreKept) {
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"yaml", "---\nlinks:\n  - name: a\n  - name: b\n---\n"},
      {"json", "{\"links\": [{\"name\": \"a\"}, {\"name\": \"b\"}]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_->clear();
    Read r = ReadPage(c.content);
    ASSERT_FALSE(r.err) << r.err.message();
    Value links = r.page->Params.Get("links");
    EXPECT_EQ(TypeName(links), "[]interface {}");
    EXPECT_EQ(Sprintf("%v", links), "[map[name:a] map[name:b]]");
    EXPECT_TRUE(r.page->GetParam("links").IsAbsent());
    EXPECT_NE(Log().find("GetParam(\"links\"): Unknown type []interface {}"), std::string::npos)
        << Log();
  }
}

TEST_F(FrontMatterTest, CJKDetection) {
  struct Case {
    const char* name;
    const char* content;
    // The value of HasCJKLanguage. It matters only when the front matter does not state the
    // language itself, as the last two cases show.
    bool setting;
    // False for the bare Chinese text without front matter, because ReadFrom returns before the
    // step that looks at the body.
    bool cjk;
  } cases[] = {
      {"han", "+++\ntitle = \"x\"\n+++\n你好世界", true, true},
      {"katakana", "+++\ntitle = \"x\"\n+++\nカタカナ", true, true},
      {"hangul", "+++\ntitle = \"x\"\n+++\n한국어", true, true},
      {"hiragana", "+++\ntitle = \"x\"\n+++\nひらがな", true, true},
      {"latin", "+++\ntitle = \"x\"\n+++\nhello", true, false},
      {"setting off", "+++\ntitle = \"x\"\n+++\n你好世界", false, false},
      {"no front matter", "你好世界", true, false},
      {"front matter says no", "+++\nisCJKLanguage = false\n+++\n你好世界", true, false},
      {"front matter says yes", "+++\niscjklanguage = true\n+++\nhello", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the read, since detection happens while the page is being read and the result is
    // stored.
    ombri::Set("HasCJKLanguage", Value::Bool(c.setting));
    Read r = ReadPage(c.content);
    ASSERT_FALSE(r.err) << r.err.message();
    EXPECT_EQ(r.page->isCJKLanguage, c.cjk);
  }
}

TEST_F(FrontMatterTest, SetSourceMetaData) {
  auto [page, err] = NewPage("post/a.md");
  Map meta(types::MapStringAny());
  meta.Set("title", Value::String("T"));
  // The marks choose TOML, YAML and JSON in turn.
  for (char32_t mark : {U'+', U'-', U'{'}) {
    ASSERT_FALSE(page->SetSourceMetaData(Value(meta), mark));
    EXPECT_EQ(page->Source.Frontmatter,
              parser::InterfaceToFrontMatter(Value(meta), mark).first + "\n");
  }
  // A failed conversion returns before the assignment, so the front matter of the last good call,
  // the JSON one, must survive both errors.
  const std::string kept = page->Source.Frontmatter;
  EXPECT_EQ(page->SetSourceMetaData(Value(meta), 'x').message(), "Unsupported Format provided");
  EXPECT_EQ(page->SetSourceMetaData(Value(), '+').message(), "input was nil");
  EXPECT_EQ(page->Source.Frontmatter, kept);
}

TEST_F(FrontMatterTest, Saving) {
  auto [page, err] = NewPage("post/a.md");
  Map meta(types::MapStringAny());
  meta.Set("title", Value::String("T"));
  ASSERT_FALSE(page->SetSourceMetaData(Value(meta), '+'));
  page->SetSourceContent("The body.\n");
  // The blank line before the body is the newline that SetSourceMetaData adds after the closing
  // mark.
  const std::string saved = "+++\ntitle = \"T\"\n\n+++\n\nThe body.\n";

  // A new file, folders made on the way; the safe form too.
  ASSERT_FALSE(page->SaveSourceAs("/site/content/new/a.md"));
  EXPECT_EQ(FileText("/site/content/new/a.md"), saved);
  ASSERT_FALSE(page->SafeSaveSourceAs("/site/content/new/b.md"));
  EXPECT_EQ(FileText("/site/content/new/b.md"), saved);

  // The safe form leaves an existing file alone.
  ASSERT_FALSE(pelago::testing::WriteFile(*mem_, "/site/content/old.md", "old"));
  Error exists = page->SafeSaveSourceAs("/site/content/old.md");
  EXPECT_EQ(exists.message(), "/site/content/old.md already exists");
  EXPECT_TRUE(exists.IsExist());
  EXPECT_EQ(FileText("/site/content/old.md"), "old");

  // The plain form replaces it, keeps its mode and leaves no temporary file.
  ASSERT_FALSE(mem_->Chmod("/site/content/old.md", 0600));
  // The in-memory rename refuses an existing name, so this goes through the longer path: the first
  // rename fails, the target is removed and the rename is tried again.
  ASSERT_FALSE(page->SaveSourceAs("/site/content/old.md"));
  EXPECT_EQ(FileText("/site/content/old.md"), saved);
  // The new bytes were written to a different file, so 0600 is there only because the mode was
  // copied from the old one before the rename.
  EXPECT_EQ(mem_->Stat("/site/content/old.md").first.Mode() & pelago::kModePerm, 0600u);
  EXPECT_EQ(TempFiles("/site/content"), "");

  // A relative path is made absolute against the working folder, and
  // SaveSource writes to the page's own path.
  ombri::Set("WorkingDir", Value::String("/site"));
  ASSERT_FALSE(page->SaveSourceAs("content/rel.md"));
  EXPECT_EQ(FileText("/site/content/rel.md"), saved);
  // The page was named post/a.md, so its own path lands under the working folder.
  ASSERT_FALSE(page->SaveSource());
  EXPECT_EQ(FileText("/site/post/a.md"), saved);
  // TearDown does not reset WorkingDir, so it is emptied here.
  ombri::Set("WorkingDir", Value::String(""));
}

// A failed replacement leaves the old file whole and no temporary file.
TEST_F(FrontMatterTest, FailedSaveLeavesTheFile) {
  // Calls pass through to the in-memory system unless the hook returns an error, so the files can
  // still be inspected through mem_.
  auto forwarding = std::make_shared<pelago::testing::ForwardingFs>(mem_);
  vornfs::SetSourceFs(forwarding);
  ASSERT_FALSE(pelago::testing::WriteFile(*mem_, "/site/a.md", "old contents"));
  auto [page, err] = NewPage("a.md");
  page->SetSourceContent("new contents");

  // The three operations stop the save at different stages: opening the temporary file, giving it
  // the old mode, and moving it into place. The chmod stage is reached only because the target
  // already exists.
  for (const char* op : {"rename", "chmod", "openfile"}) {
    SCOPED_TRACE(op);
    forwarding->fail = [op](std::string_view called, std::string_view) {
      return called == op ? Error(std::string(op) + " failed") : Error();
    };
    Error save_err = page->SaveSourceAs("/site/a.md");
    // The message is unchanged because this rename error is not an "exists" error: the target is
    // never removed, so there is no need to keep the new bytes and name their file.
    EXPECT_EQ(save_err.message(), std::string(op) + " failed");
    EXPECT_EQ(FileText("/site/a.md"), "old contents");
    EXPECT_EQ(TempFiles("/site"), "");
  }
  // With the hook gone the same save succeeds, which shows that the earlier failures left nothing
  // in its way.
  forwarding->fail = nullptr;
  ASSERT_FALSE(page->SaveSourceAs("/site/a.md"));
  EXPECT_EQ(FileText("/site/a.md"), "new contents");
}

}  // namespace
}  // namespace vorn::vornlib
