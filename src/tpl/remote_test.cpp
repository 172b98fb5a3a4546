/*
 * Runs the remote-data functions end to end: a loopback server plays the web, and a fresh folder
 * under /tmp holds both the cache and the site. Checks compare the returned value with the
 * captured log lines, the server's hit counts and the files left on disk, because a cached answer
 * and a fresh one look alike to the caller. The fixture sets CacheDir, WorkingDir and IgnoreCache
 * before a test body runs, and the code under test reads its folders from there. The CSV reader
 * has its own table test that needs neither server nor folder, while the folder-listing tests
 * borrow the fixture for its site folder.
 */
#include "tpl/remote.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "helpers/digest.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/url/url.h"
#include "tpl/csv.h"
#include "tpl/http_server_testing.h"
#include "tpl/log_capture_testing.h"
#include "tpl/template_testing.h"
#include "vornfs/vornfs.h"

namespace vorn::tpl {
namespace {

using testing::LogCapture;
using testing::LoopbackServer;

// stat succeeds for folders as well as files, which lets the tests also ask whether the cache
// folder itself survived. A failing stat counts as "not there", whatever its reason.
bool FileExists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

class RemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy taken from the developer's environment could answer in place of the loopback server
    // and upset the statuses and hit counts, so the variables are cleared before anything is
    // fetched.
    for (const char* v :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      unsetenv(v);
    }
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vorn-tpl-remote-XXXXXX";
    root_ = mkdtemp(tmpl);
    // The trailing slash matters: the cache file name is appended to CacheDir directly, without a
    // separator. The site folder below has none, and WriteSiteFile adds it.
    cache_ = root_ + "/cache/";
    site_ = root_ + "/site";
    mkdir(cache_.c_str(), 0777);
    mkdir(site_.c_str(), 0777);
    mkdir((site_ + "/data").c_str(), 0777);
    ombri::Set("CacheDir", Value::String(cache_));
    ombri::Set("WorkingDir", Value::String(site_));
    ombri::Set("IgnoreCache", Value::Bool(false));
    // One millisecond keeps the retry tests quick, and it is also the "1ms" that the retry log
    // line is expected to show.
    old_pause_ = SetRetryPauseForTesting(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    SetRetryPauseForTesting(old_pause_);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // The folder part of rel must exist already, since a stream does not create folders; SetUp makes
  // only "data". The temporary stream is closed at the end of the statement, so the content is on
  // disk on return.
  void WriteSiteFile(const std::string& rel, const std::string& content) {
    std::ofstream(site_ + "/" + rel) << content;
  }
  // Builds the expected name without calling getCacheFileID, so the two check each other. It holds
  // only while the escaped address fits kMaxCacheName; tests with longer addresses ask
  // getCacheFileID instead.
  std::string CacheFile(const std::string& url) { return cache_ + url::QueryEscape(url); }

  std::string root_, cache_, site_;
  std::chrono::milliseconds old_pause_{0};
  // gtest builds a new fixture object for each test, so answers set in one test are not served in
  // another.
  LoopbackServer server_;
};

// The span points at the local part, which stays alive until GetJSON has returned.
Value JSON(const std::string& url) {
  Value part = Value::String(url);
  return GetJSON(std::span<const Value>(&part, 1));
}

Value CSV(const std::string& sep, const std::string& url) {
  Value part = Value::String(url);
  return GetCSV(sep, std::span<const Value>(&part, 1));
}

TEST_F(RemoteTest, JSONIsDownloadedOnceAndThenReadFromTheCache) {
  server_.Set("/data.json", 200, R"({"title": "T", "n": [1, 2]})");
  LogCapture log;
  std::string url = server_.URL("/data.json");
  Value v = JSON(url);
  // The keys come out sorted: "title" stands first in the document but "n" is printed first.
  EXPECT_EQ(FormatValue(v), "map[n:[1 2] title:T]");
  EXPECT_EQ(TypeName(v), "map[string]interface {}");
  // JSON has one number type, so the 1 in the list is a float64 although it prints without a
  // decimal point.
  EXPECT_EQ(TypeName(v.AsMap().Get("n").AsList()[0]), "float64");
  EXPECT_TRUE(FileExists(CacheFile(url)));
  EXPECT_EQ(log.Count("INFO: Downloading: " + url + " ..."), 1);
  EXPECT_EQ(log.Count("INFO: ... and cached to: " + CacheFile(url)), 1);

  Value again = JSON(url);
  EXPECT_EQ(FormatValue(again), "map[n:[1 2] title:T]");
  // Still one hit after two calls, so the second value can only have come from the cache file.
  EXPECT_EQ(server_.Hits("/data.json"), 1);
}

TEST_F(RemoteTest, PartsAreJoinedIntoOneAddress) {
  server_.Set("/a/b.json", 200, "[true]");
  // The parts are joined with nothing between them: "/a" and "/b.json" must give "/a/b.json", the
  // one path the server knows.
  std::vector<Value> parts = {Value::String(server_.URL("/a")), Value::String("/b.json")};
  EXPECT_EQ(FormatValue(GetJSON(parts)), "[true]");
}

TEST_F(RemoteTest, ErrorStatusIsAFetchErrorAndIsNeverCached) {
  // The body is valid JSON on purpose, so an absent result shows that the status decided and not
  // the parser.
  server_.Set("/missing.json", 404, R"({"error": "gone"})");
  LogCapture log;
  std::string url = server_.URL("/missing.json");
  EXPECT_TRUE(JSON(url).IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Failed to get json resource " + url + " with error message Get " +
                      url + ": server answered with status 404"),
            1)
      << log.All();
  // A fetch error ends getJSON at once. Only content that arrives but does not parse is retried.
  EXPECT_EQ(log.Count("Retry"), 0);
  EXPECT_FALSE(FileExists(CacheFile(url)));
  EXPECT_EQ(server_.Hits("/missing.json"), 1);

  // Once the server answers, the document is there: nothing stale was kept.
  server_.Set("/missing.json", 200, "{}");
  EXPECT_EQ(FormatValue(JSON(url)), "map[]");
}

TEST_F(RemoteTest, ContentThatIsNotJSONIsRetriedOnceWithoutItsCacheFile) {
  server_.Set("/page", 200, "<html>not json</html>");
  LogCapture log;
  std::string url = server_.URL("/page");
  EXPECT_TRUE(JSON(url).IsAbsent());
  // One line for each attempt: the first try and the single retry.
  EXPECT_EQ(log.Count("ERROR: Cannot read json from resource " + url), 2) << log.All();
  EXPECT_EQ(log.Count("ERROR: Retry #0 for " + url + " and sleeping for 1ms"), 1) << log.All();
  // The counter is logged after the last attempt too, so a "Retry #1" line appears although no
  // third download follows.
  EXPECT_EQ(log.Count("ERROR: Retry #1 for " + url), 1);
  EXPECT_EQ(server_.Hits("/page"), 2);
  // The file written by the last attempt is gone as well, so the next build asks the server again
  // and does not meet the bad page.
  EXPECT_FALSE(FileExists(CacheFile(url)));
}

TEST_F(RemoteTest, IgnoreCacheDownloadsEveryTimeAndStillWritesTheCache) {
  server_.Set("/x.json", 200, "1");
  ombri::Set("IgnoreCache", Value::Bool(true));
  std::string url = server_.URL("/x.json");
  EXPECT_EQ(FormatValue(JSON(url)), "1");
  EXPECT_EQ(FormatValue(JSON(url)), "1");
  // Two downloads, yet the file below exists: the setting skips reading the cache, not writing it.
  EXPECT_EQ(server_.Hits("/x.json"), 2);
  EXPECT_TRUE(FileExists(CacheFile(url)));
}

TEST_F(RemoteTest, ConcurrentCallsForOneNewAddressDownloadItOnce) {
  server_.Set("/shared.json", 200, R"({"k": "v"})");
  LogCapture log;
  std::string url = server_.URL("/shared.json");
  std::vector<std::string> got(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    // The index is captured by value because the loop changes it. Each thread writes only its own
    // element of a vector that is already at full size, so the results need no lock.
    threads.emplace_back([&, i] { got[i] = FormatValue(JSON(url)); });
  }
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, "map[k:v]");
  // The threads that wait on the address's lock must look in the cache after getting it; otherwise
  // this count could reach 4.
  EXPECT_EQ(server_.Hits("/shared.json"), 1);
  EXPECT_EQ(log.Count("Downloading"), 1);
}

TEST_F(RemoteTest, OnlyHttpAndHttpsAreFetched) {
  LogCapture log;
  // The "://" makes this a remote address, so it is not looked up as a path in the site folder;
  // the download step then refuses the scheme.
  EXPECT_TRUE(JSON("file:///etc/passwd").IsAbsent());
  EXPECT_EQ(log.Count("Get file:///etc/passwd: unsupported protocol scheme \"file\""), 1)
      << log.All();
  EXPECT_TRUE(JSON("ftp://127.0.0.1/x").IsAbsent());
  EXPECT_EQ(log.Count("unsupported protocol scheme \"ftp\""), 1);
}

// An empty address is an error at once: nothing is fetched or retried, and
// the cache folder (the "cache file" of an empty address) stays, so later
// remote calls of the build still work.
TEST_F(RemoteTest, AnEmptyAddressIsAnErrorAndRemovesNothing) {
  LogCapture log;
  // Two ways to an empty address: no parts at all here, and a single empty part in the getCSV call
  // below.
  EXPECT_TRUE(GetJSON({}).IsAbsent());
  Value empty = Value::String("");
  EXPECT_TRUE(GetCSV(",", std::span<const Value>(&empty, 1)).IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Failed to get json resource: the address is empty; give the URL "
                      "or the file to read"),
            1)
      << log.All();
  EXPECT_EQ(log.Count("ERROR: Failed to read csv resource: the address is empty; give the URL "
                      "or the file to read"),
            1)
      << log.All();
  EXPECT_EQ(log.Count("Retry #"), 0);
  EXPECT_TRUE(FileExists(cache_));
  server_.Set("/after.json", 200, R"({"a": 1})");
  EXPECT_EQ(FormatValue(JSON(server_.URL("/after.json"))), "map[a:1]");
  EXPECT_TRUE(FileExists(CacheFile(server_.URL("/after.json"))));
}

TEST_F(RemoteTest, DeletingTheCacheRemovesOnlyTheAddressFile) {
  auto fs = vornfs::SourceFs();
  EXPECT_EQ(resDeleteCache("", *fs).message(), "An empty address has no cache file");
  // A folder is placed at the exact name the address's cache file would have, to reach the refusal
  // for folders.
  mkdir(CacheFile("http://x/dir").c_str(), 0777);
  EXPECT_EQ(resDeleteCache("http://x/dir", *fs).message(),
            "Cache file " + CacheFile("http://x/dir") + " is a folder; not removing it");
  EXPECT_TRUE(FileExists(CacheFile("http://x/dir")));
  std::ofstream(CacheFile("http://x/a")) << "a";
  std::ofstream(CacheFile("http://x/b")) << "b";
  // An Error converts to true when it holds a failure, so EXPECT_FALSE means the removal worked.
  EXPECT_FALSE(resDeleteCache("http://x/a", *fs));
  EXPECT_FALSE(FileExists(CacheFile("http://x/a")));
  EXPECT_TRUE(FileExists(CacheFile("http://x/b")));
  // A second removal reports "does not exist", an error that can be told apart from other
  // failures.
  EXPECT_TRUE(resDeleteCache("http://x/a", *fs).IsNotExist());
  EXPECT_TRUE(FileExists(cache_));
}

TEST_F(RemoteTest, LocalFilesAreReadFromInsideTheSiteFolderOnly) {
  WriteSiteFile("data/x.json", R"({"a": "b"})");
  EXPECT_EQ(FormatValue(JSON("data/x.json")), "map[a:b]");
  EXPECT_EQ(FormatValue(JSON("/data/x.json")), "map[a:b]");  // "/" stays inside

  LogCapture log;
  EXPECT_TRUE(JSON("data/../../secret.json").IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Failed to get json resource data/../../secret.json with error "
                      "message Path data/../../secret.json contains parent directory marker"),
            1)
      << log.All();
  log.Clear();
  EXPECT_TRUE(JSON("data/none.json").IsAbsent());
  // A missing file is logged on both attempts, while the path with ".." above was logged once: a
  // refused path ends the call, a missing file goes through the retry.
  EXPECT_EQ(log.Count("Cannot read json from resource data/none.json"), 2) << log.All();
}

TEST_F(RemoteTest, CacheFileNames) {
  std::string url = "http://example.org/a/b?x=1&y=2 z";
  // Query escaping turns each "/" into %2F, so the name cannot reach into a subfolder, and turns
  // the blank into "+".
  EXPECT_EQ(getCacheFileID(url), cache_ + "http%3A%2F%2Fexample.org%2Fa%2Fb%3Fx%3D1%26y%3D2+z");

  // The address has 319 characters, and its four escaped ones add 8, giving 327. That is above
  // kMaxCacheName, so the shortened form is used.
  std::string long_url = "http://example.org/" + std::string(300, 'p');
  std::string name = getCacheFileID(long_url).substr(cache_.size());
  EXPECT_EQ(name.size(), kMaxCacheName);
  // A SHA-1 digest in hex is 40 characters long, so the tail of the name is the digest of the
  // whole, unescaped address.
  EXPECT_EQ(name.substr(name.size() - 40), helpers::Sha1String(long_url));
  EXPECT_EQ(name.substr(0, 20), "http%3A%2F%2Fexample");
  // Two long addresses with one beginning get two files.
  EXPECT_NE(getCacheFileID(long_url), getCacheFileID(long_url + "q"));

  // The same length again through a real download, to show that the file system accepts the
  // shortened name.
  server_.Set("/" + std::string(300, 'p'), 200, "[1]");
  std::string served = server_.URL("/" + std::string(300, 'p'));
  EXPECT_EQ(FormatValue(JSON(served)), "[1]");
  EXPECT_TRUE(FileExists(getCacheFileID(served)));
}

TEST_F(RemoteTest, CacheWriteErrors) {
  auto fs = vornfs::SourceFs();
  EXPECT_EQ(resWriteCache("http://h/e", "", *fs).message(),
            "No bytes written to file: " + cache_ + "http%3A%2F%2Fh%2Fe");
  // This folder is never created, so opening the cache file in it must fail.
  ombri::Set("CacheDir", Value::String(root_ + "/nowhere/"));
  Error err = resWriteCache("http://h/e", "x", *fs);
  // Only the beginning and the end of the message are checked; the text between them is left open.
  EXPECT_EQ(err.message().rfind("Error: ", 0), 0u) << err.message();
  EXPECT_NE(err.message().find(". Failed to create file: " + root_ + "/nowhere/http%3A%2F%2Fh%2Fe"),
            std::string::npos)
      << err.message();
}

TEST_F(RemoteTest, AnEmptyBodyCannotBeCached) {
  server_.Set("/empty", 200, "");
  LogCapture log;
  std::string url = server_.URL("/empty");
  EXPECT_TRUE(JSON(url).IsAbsent());
  EXPECT_EQ(log.Count("Failed to get json resource " + url +
                      " with error message No bytes written to file: "),
            1)
      << log.All();
  // The refusal to cache zero bytes comes back as a fetch error, so getJSON stops after one
  // download.
  EXPECT_EQ(server_.Hits("/empty"), 1);
  // getCSV retries a fetch error.
  EXPECT_TRUE(CSV(",", url).IsAbsent());
  // One hit from getJSON above plus two from getCSV, its first try and its retry.
  EXPECT_EQ(server_.Hits("/empty"), 3);
}

TEST_F(RemoteTest, CSV) {
  server_.Set("/t.csv", 200, "a,b,c\n1,\"x, y\",3\n");
  Value v = CSV(",", server_.URL("/t.csv"));
  EXPECT_EQ(TypeName(v), "[][]string");
  EXPECT_EQ(FormatValue(v), "[[a b c] [1 x, y 3]]");

  LogCapture log;
  server_.Set("/nosep.csv", 200, "a,b\n");
  std::string url = server_.URL("/nosep.csv");
  EXPECT_TRUE(CSV(";", url).IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Failed to read csv resource " + url +
                      " with error message Cannot find separator ; in CSV."),
            2)
      << log.All();
  EXPECT_EQ(log.Count("Retry #"), 2);
  EXPECT_EQ(server_.Hits("/nosep.csv"), 2);  // each retry deletes the cached copy first

  log.Clear();
  // The content does hold ";;", so the failure is about the separator's length and not about a
  // separator that cannot be found.
  server_.Set("/two.csv", 200, "a;;b\n");
  EXPECT_TRUE(CSV(";;", server_.URL("/two.csv")).IsAbsent());
  EXPECT_EQ(log.Count("with error message Incorrect length of csv separator: ;;"), 2) << log.All();

  log.Clear();
  server_.Set("/ragged.csv", 200, "a,b,c\nd,e,f\ng,h\n");
  std::string ragged = server_.URL("/ragged.csv");
  EXPECT_TRUE(CSV(",", ragged).IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Failed to parse csv file " + ragged +
                      " with error message record on line 3: wrong number of fields"),
            2)
      << log.All();
  EXPECT_EQ(server_.Hits("/ragged.csv"), 2);  // downloaded again after the cache was deleted
  EXPECT_FALSE(FileExists(CacheFile(ragged)));
}

TEST(ReadCSVTest, Table) {
  struct Case {
    const char* name;
    const char* in;
    char sep;
    const char* want;  // %v of the records, or the error
  };
  const Case cases[] = {
      {"plain", "a,b\nc,d\n", ',', "[[a b] [c d]]"},
      {"no final line feed", "a,b\nc,d", ',', "[[a b] [c d]]"},
      {"carriage returns", "a,b\r\nc,d\r\n", ',', "[[a b] [c d]]"},
      {"empty lines skipped", "a\n\n\nb\n", ',', "[[a] [b]]"},
      {"empty fields", ",,\n", ',', "[[  ]]"},
      {"leading blanks kept", " a, b\n", ',', "[[ a  b]]"},
      {"quoted separator", "\"a;b\";c\n", ';', "[[a;b c]]"},
      {"doubled quote", "\"say \"\"hi\"\"\"\n", ',', "[[say \"hi\"]]"},
      {"line feed in quotes", "\"a\nb\",c\n", ',', "[[a\nb c]]"},
      {"tab separator", "a\tb\n", '\t', "[[a b]]"},
      {"bare quote", "a,b\"c\n", ',',
       "parse error on line 1, column 4: bare \" in non-quoted field"},
      {"text after closing quote", "\"a\"b\n", ',',
       "parse error on line 1, column 4: extraneous or missing \" in quoted-field"},
      {"unclosed quote", "x\n\"abc", ',',
       "parse error on line 2, column 5: extraneous or missing \" in quoted-field"},
      {"wrong field count", "a,b\nc\n", ',', "record on line 2: wrong number of fields"},
      {"quote as separator", "a\n", '"', "invalid field delimiter \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [records, err] = ReadCSV(c.in, c.sep);
    // A case that expects records but gets an error fails on this comparison, and one that expects
    // an error but gets records fails on the one after the loops.
    if (err) {
      EXPECT_EQ(err.message(), c.want);
      continue;
    }
    // Rebuilds the %v form by hand: "a,b\nc,d\n" becomes "[[a b] [c d]]", and three empty fields
    // leave just the two blanks between them.
    std::string got = "[";
    for (size_t i = 0; i < records.size(); ++i) {
      if (i) got += " ";
      got += "[";
      for (size_t j = 0; j < records[i].size(); ++j) got += (j ? " " : "") + records[i][j];
      got += "]";
    }
    EXPECT_EQ(got + "]", c.want);
  }
}

// Adds nothing to the fixture; it gives the folder tests a suite name of their own.
class ReadDirTest : public RemoteTest {};

TEST_F(ReadDirTest, ListsAFolderOfTheSiteSortedByName) {
  mkdir((site_ + "/static").c_str(), 0777);
  mkdir((site_ + "/static/css").c_str(), 0777);
  WriteSiteFile("static/b.txt", "12345");
  WriteSiteFile("static/a.txt", "1");
  Value v = ReadDir("static");
  // ASSERT and not EXPECT, because the indexes 1 and 2 used below need three entries.
  ASSERT_EQ(v.Len(), 3u);
  List l = v.AsList();
  std::string names;
  for (const Value& e : l) {
    // The entries are records, so their methods are found by name through the type, and first is
    // the value of the returned pair.
    const Method* name = e.type()->FindMethod("Name");
    names += name->call(e, {}).first.AsString() + " ";
  }
  EXPECT_EQ(names, "a.txt b.txt css ");
  const Method* size = l[1].type()->FindMethod("Size");
  EXPECT_EQ(size->call(l[1], {}).first.AsInt(), 5);
  const Method* is_dir = l[2].type()->FindMethod("IsDir");
  EXPECT_TRUE(is_dir->call(l[2], {}).first.AsBool());
  // The text of a folder's mode begins with "d".
  const Method* mode = l[2].type()->FindMethod("Mode");
  EXPECT_EQ(FormatValue(mode->call(l[2], {}).first).substr(0, 1), "d");
  // A leading "/" and a trailing one stay inside the site.
  EXPECT_EQ(ReadDir("/static/").Len(), 3u);
  // As templates call it.
  EXPECT_EQ(testing::RunTemplate("{{ range readDir \"static\" }}{{ .Name }}:{{ if not .IsDir }}{{ "
                                 ".Size }}{{ end }}:{{ .IsDir }} {{ end }}",
                                 Value()),
            "a.txt:1:false b.txt:5:false css::true ");
}

TEST_F(ReadDirTest, Failures) {
  LogCapture log;
  // The check looks for ".." anywhere in the text, so this name is refused although it does not
  // lead to a parent folder.
  EXPECT_TRUE(ReadDir("a..b").IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Path a..b contains parent directory marker"), 1);
  EXPECT_TRUE(ReadDir("nothing").IsAbsent());
  EXPECT_EQ(log.Count("ERROR: Failed to read Directory nothing with error message"), 1)
      << log.All();
}

}  // namespace
}  // namespace vorn::tpl
