/*
 * Tests how a registry finds, reads and reports on its config, and how settings reach remote
 * layers and records. Most tests make a registry of their own and point it at fixture folders
 * below testdata, so they depend on the working folder. Some also change state of the whole
 * process (HOME, the log output, RemoteConfig); they reset it at their end and check with EXPECT,
 * not ASSERT, so that a failed check does not skip the reset.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"

namespace vorn::ombri {
namespace {

// Type and value go into one text, so that a comparison also catches a changed type: "int 5",
// "float64 5" and "string 5" all differ.
std::string Dump(const Value& v) {
  if (v.IsAbsent()) return "<absent>";
  return TypeName(v) + " " + FormatValue(v);
}

std::string Cwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// The folder of the fixtures, absolute (tests run in the package folder).
std::string Testdata(const std::string& sub = "") {
  std::string p = Cwd() + "/testdata";
  return sub.empty() ? p : p + "/" + sub;
}

// One format: its fixture and what the registry must return from it. An empty params marks a
// format without nested maps and selects the other branch of the checks.
struct FormatCase {
  const char* folder;
  const char* file;
  const char* title;
  const char* paginate;  // what Get gives
  const char* params;    // the type of the params map as read
  const char* tags;
};

TEST(ConfigFile, EveryFormat) {
  const FormatCase cases[] = {
      {"json", "config.json", "JSON site", "float64 5", "map[string]interface {}",
       "[]interface {} [a b]"},
      {"toml", "config.toml", "TOML site", "int 5", "map[string]interface {}",
       "[]interface {} [a b]"},
      {"yaml", "config.yaml", "YAML site", "int 5", "map[interface {}]interface {}",
       "[]interface {} [a b]"},
      {"yml", "config.yml", "YML site", "int 5", "map[interface {}]interface {}",
       "[]interface {} [a b]"},
      {"properties", "config.properties", "Properties site", "string 5", "", ""},
      {"props", "config.props", "Props site", "<absent>", "", ""},
      {"prop", "config.prop", "Prop site", "<absent>", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    Ombri o;
    // Only the folder is given. The name is the default "config" and the extension comes from the
    // search, so ConfigFileUsed below proves which file was found.
    o.AddConfigPath(Testdata(c.folder));
    Error err = o.ReadInConfig();
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(o.ConfigFileUsed(), Testdata(c.folder) + "/" + c.file);
    // Top-level keys are lower-cased, nested ones keep their case.
    EXPECT_TRUE(o.InConfig("title"));
    // InConfig does not lower-case its argument, while the getters do, so "Title" fails here and
    // "TITLE" succeeds on the next line.
    EXPECT_FALSE(o.InConfig("Title"));
    EXPECT_EQ(o.GetString("TITLE"), c.title);
    // The number's type depends on the format: JSON gives float64, TOML and YAML int, properties a
    // text.
    EXPECT_EQ(Dump(o.Get("paginate")), c.paginate);
    if (*c.params) {
      EXPECT_EQ(TypeName(o.Get("params")), c.params);
      EXPECT_EQ(o.GetString("params.Author"), "Ann");
      // Below the top level the case counts: the map holds Author, so author finds nothing.
      EXPECT_EQ(Dump(o.Get("params.author")), "<absent>");
      EXPECT_EQ(Dump(o.Get("params.tags")), c.tags);
    } else {
      // Properties keep a dotted key whole and every value is a text.
      EXPECT_TRUE(o.InConfig("params.author"));
      // Here params.Author is a single top-level key, stored as params.author, so the lookup
      // succeeds in either case.
      EXPECT_EQ(Dump(o.Get("params.Author")), "string Ann");
    }
  }
}

TEST(ConfigFile, FormatDetails) {
  Ombri toml;
  toml.AddConfigPath(Testdata("toml"));
  ASSERT_FALSE(toml.ReadInConfig());
  EXPECT_EQ(TypeName(toml.Get("date")), "time.Time");
  // An array of tables keeps its own list type and does not become a plain []interface {}.
  EXPECT_EQ(TypeName(toml.Get("menu.main")), "[]map[string]interface {}");

  Ombri yaml;
  yaml.AddConfigPath(Testdata("yaml"));
  ASSERT_FALSE(yaml.ReadInConfig());
  EXPECT_EQ(Dump(yaml.Get("hex")), "int 31");
  // A YAML value can stay the text 5, where paginate in EveryFormat comes out as an int.
  EXPECT_EQ(Dump(yaml.Get("quoted")), "string 5");

  Ombri props;
  props.AddConfigPath(Testdata("properties"));
  ASSERT_FALSE(props.ReadInConfig());
  EXPECT_EQ(props.GetString("long"), "one two");
}

// The search tries every extension in one folder before it goes on to the next folder.
TEST(ConfigFile, SearchOrder) {
  Ombri both;
  both.AddConfigPath(Testdata("both"));
  ASSERT_FALSE(both.ReadInConfig());
  // The json extension stands first in SupportedExts, so it wins within a folder.
  EXPECT_EQ(both.GetString("title"), "both: json");

  Ombri folders;
  folders.AddConfigPath(Testdata("first"));
  folders.AddConfigPath(Testdata("second"));
  ASSERT_FALSE(folders.ReadInConfig());
  // Folder order outranks extension order: the toml file of the first folder beats the json file
  // of the second.
  EXPECT_EQ(folders.GetString("title"), "first: toml");

  // A search folder without a config file is passed over.
  Ombri skip;
  skip.AddConfigPath(Testdata());
  skip.AddConfigPath(Testdata("second"));
  ASSERT_FALSE(skip.ReadInConfig());
  EXPECT_EQ(skip.GetString("title"), "second: json");
}

// The list of folders is private, so the test reads it from the INFO line that the search logs.
TEST(ConfigFile, SearchFolders) {
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  // The line looked for is logged at INFO level and would not reach the buffer under a higher
  // threshold.
  notewarden::SetStdoutThreshold(notewarden::Level::kInfo);

  // Copied into a string, because setenv may invalidate the pointer that getenv returned.
  const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", Testdata().c_str(), 1);
  setenv("OMBRI_SITE", Testdata("json").c_str(), 1);
  setenv("OMBRI_DATA", Testdata().c_str(), 1);

  Ombri o;
  o.AddConfigPath("");
  o.AddConfigPath("testdata/json");            // relative
  o.AddConfigPath(Testdata("json"));           // the same, absolute: skipped
  o.AddConfigPath("$HOME/toml");               // home folder
  o.AddConfigPath("$OMBRI_SITE");              // a variable alone
  o.AddConfigPath("$OMBRI_DATA/yaml/../yml");  // a variable and the rest, cleaned
  o.AddConfigPath(".");
  // No fixture has this name, so the search finds nothing and ReadInConfig returns an error.
  o.SetConfigName("missing");
  EXPECT_TRUE(o.ReadInConfig());

  setenv("HOME", saved_home.c_str(), 1);
  notewarden::SetStdoutThreshold(notewarden::Level::kError);
  notewarden::SetOutHandle(nullptr);

  // Seven folders go in and four come out: the empty one is ignored, and the absolute json folder
  // and $OMBRI_SITE repeat the first. The two blanks before the bracket are the one that ends the
  // message and the one Println puts between its arguments.
  const std::string want = "Searching for config in  [" + Testdata("json") + " " +
                           Testdata("toml") + " " + Testdata("yml") + " " + Cwd() + "]\n";
  EXPECT_NE(out->str().find(want), std::string::npos) << out->str();
  EXPECT_NE(out->str().find("INFO: "), std::string::npos);
}

TEST(ConfigFile, Errors) {
  // No config file anywhere.
  Ombri none;
  none.AddConfigPath(Testdata());
  Error err = none.ReadInConfig();
  ASSERT_TRUE(err);
  // A failed search yields an empty path, which has an empty extension, so the error names an
  // empty type and not a missing file.
  EXPECT_EQ(err.message(), "Unsupported Config Type \"\"");
  EXPECT_TRUE(IsUnsupportedConfigError(err));
  EXPECT_FALSE(IsConfigParseError(err));
  // A failed search stores no path, so the next read searches again.
  EXPECT_EQ(none.ConfigFileUsed(), "");

  // A syntax error empties the config layer.
  Ombri bad;
  bad.SetConfigFile(Testdata("json/config.json"));
  ASSERT_FALSE(bad.ReadInConfig());
  // The title must be there first, or its absence after the bad read would prove nothing.
  ASSERT_EQ(bad.GetString("title"), "JSON site");
  bad.SetConfigFile(Testdata("badjson/config.json"));
  err = bad.ReadInConfig();
  ASSERT_TRUE(err);
  EXPECT_TRUE(IsConfigParseError(err));
  EXPECT_TRUE(err.message().starts_with("While parsing config: ")) << err.message();
  // readInto swaps in the new layer even when parsing failed, so the old settings are gone.
  EXPECT_FALSE(bad.IsSet("title"));
  EXPECT_TRUE(bad.AllKeys().empty());

  // An unreadable file keeps the old layer.
  Ombri gone;
  gone.SetConfigFile(Testdata("toml/config.toml"));
  ASSERT_FALSE(gone.ReadInConfig());
  gone.SetConfigFile(Testdata("nowhere/config.toml"));
  err = gone.ReadInConfig();
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(),
            "open " + Testdata("nowhere/config.toml") + ": no such file or directory");
  // The read error is returned as it is, before readInto runs; it therefore has no config type and
  // the layer stays.
  EXPECT_EQ(TypeOf(err), ConfigErrorType::kNone);
  EXPECT_EQ(gone.GetString("title"), "TOML site");

  // Extensions are compared exactly.
  Ombri upper;
  // The type is taken from the path and refused before the file is opened.
  upper.SetConfigFile(Testdata("upper/config.TOML"));
  err = upper.ReadInConfig();
  EXPECT_EQ(err.message(), "Unsupported Config Type \"TOML\"");

  // A JSON document that is not an object.
  Ombri list;
  // ReadConfig gets no file name to take an extension from, so the type is set by hand.
  list.SetConfigType("json");
  err = list.ReadConfig("[1, 2]");
  EXPECT_TRUE(IsConfigParseError(err));
}

// The search drops its not-found error, so the text and type of that one are checked only here.
TEST(ConfigFile, ErrorTexts) {
  const struct {
    Error err;
    ConfigErrorType type;
    const char* text;
  } cases[] = {
      {ConfigParseError(Error("bad")), ConfigErrorType::kConfigParse, "While parsing config: bad"},
      {UnsupportedConfigError("ini"), ConfigErrorType::kUnsupportedConfig,
       "Unsupported Config Type \"ini\""},
      {UnsupportedRemoteProviderError("zk"), ConfigErrorType::kUnsupportedRemoteProvider,
       "Unsupported Remote Provider Type \"zk\""},
      {RemoteConfigError("down"), ConfigErrorType::kRemoteConfig,
       "Remote Configurations Error: down"},
      {ConfigFileNotFoundError("config", "[/a /b]"), ConfigErrorType::kConfigFileNotFound,
       "Config File \"config\" Not Found in \"[/a /b]\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.err.message(), c.text);
    EXPECT_EQ(TypeOf(c.err), c.type);
  }
}

TEST(ConfigFile, RemoteProviders) {
  Ombri o;
  // With no provider listed, this message comes before the one about the absent reader.
  EXPECT_EQ(o.WatchRemoteConfig().message(), "Remote Configurations Error: No Files Found");
  EXPECT_EQ(o.AddRemoteProvider("zookeeper", "localhost", "/config").message(),
            "Unsupported Remote Provider Type \"zookeeper\"");
  EXPECT_FALSE(o.AddRemoteProvider("etcd", "http://127.0.0.1:4001", "/config"));
  EXPECT_FALSE(o.AddSecureRemoteProvider("consul", "localhost:8500", "cfg", "keyring"));
  Error read = o.ReadRemoteConfig();
  EXPECT_EQ(TypeOf(read), ConfigErrorType::kRemoteConfig);
  EXPECT_EQ(TypeOf(o.WatchRemoteConfig()), ConfigErrorType::kRemoteConfig);
  // Providers are listed by now, so the failure has the other cause: RemoteConfig is null.
  EXPECT_NE(o.WatchRemoteConfig().message(), "Remote Configurations Error: No Files Found");
  // The texts speak of this program, not of how another one is built.
  EXPECT_EQ(read.message(),
            "Remote Configurations Error: remote configuration support is not enabled in this "
            "program (it has no reader of remote key/value stores)");
  EXPECT_EQ(RemoteConfig, nullptr);
}

// A reader of remote stores installed in the empty slot: the first provider
// whose data reads and parses becomes the key/value-store layer.
TEST(ConfigFile, RemoteProvidersWithAReader) {
  // Serves documents from a map and notes each request, so that the order of the providers can be
  // checked.
  struct Fake : remoteConfigFactory {
    std::map<std::string, std::string> data;  // by endpoint
    std::vector<std::string> asked;
    Result<std::unique_ptr<std::istream>> Get(const RemoteProvider& rp) override {
      asked.push_back("get " + rp.Endpoint());
      auto it = data.find(rp.Endpoint());
      if (it == data.end()) return {nullptr, Error("unreachable")};
      return {std::make_unique<std::istringstream>(it->second), Error()};
    }
    Result<std::unique_ptr<std::istream>> Watch(const RemoteProvider& rp) override {
      asked.push_back("watch " + rp.Endpoint());
      // Get adds its own entry, so one watch leaves two, such as "watch a" and "get a".
      return Get(rp);
    }
  } fake;
  // Endpoint a has no entry and is unreachable, b holds cut-off JSON that does not parse, and c is
  // good. A read must therefore pass over two kinds of failure.
  fake.data = {{"b", "{\"title\": "}, {"c", "{\"title\": \"from c\"}"}};
  RemoteConfig = &fake;
  Ombri o;
  o.SetConfigType("json");
  EXPECT_EQ(o.ReadRemoteConfig().message(), "Remote Configurations Error: No Files Found");
  for (const char* endpoint : {"a", "b", "c"}) {
    EXPECT_FALSE(o.AddRemoteProvider("etcd", endpoint, "/config"));
  }
  EXPECT_FALSE(o.ReadRemoteConfig());
  EXPECT_EQ(o.GetString("title"), "from c");
  EXPECT_EQ(fake.asked, (std::vector<std::string>{"get a", "get b", "get c"}));
  fake.asked.clear();
  EXPECT_FALSE(o.WatchRemoteConfig());
  // Only the first entry is compared; it shows that Watch was called and not just Get.
  EXPECT_EQ(fake.asked.front(), "watch a");
  fake.data.clear();
  EXPECT_EQ(o.ReadRemoteConfig().message(), "Remote Configurations Error: No Files Found");
  EXPECT_EQ(o.GetString("title"), "from c");  // a failed read keeps the layer
  RemoteConfig = nullptr;
}

// Unmarshal and UnmarshalKey decode settings onto a record's fields.
TEST(ConfigFile, UnmarshalOntoARecord) {
  Ombri o;
  o.SetConfigType("toml");
  ASSERT_FALSE(
      o.ReadConfig("Title = \"Site\"\nPaginate = \"10\"\n[Server]\nPort = 1313\n"
                   "Host = \"localhost\"\n"));
  // A text in the defaults layer, so Unmarshal has to combine layers as well as convert.
  o.SetDefault("BuildDrafts", Value::String("true"));
  struct Server {
    int Port = 0;
    std::string Host;
  } server;
  std::string title;
  int paginate = 0;
  bool drafts = false;
  decode::Fields server_fields;
  server_fields.Field("port", &server.Port).Field("host", &server.Host);
  decode::Fields site;
  site.Field("title", &title)
      .Field("paginate", &paginate)
      .Field("buildDrafts", &drafts)
      .Record("server", &server_fields);

  // Strict: the section's own types must fit.
  EXPECT_FALSE(o.UnmarshalKey("server", server_fields));
  // The section keeps its keys as Port and Host, and the fields named port and host still match
  // them.
  EXPECT_EQ(server.Port, 1313);
  EXPECT_EQ(server.Host, "localhost");
  EXPECT_EQ(o.UnmarshalKey("title", server_fields).message(),
            "a map is needed, the value is of type string");
  // A missing key is no error.
  EXPECT_FALSE(o.UnmarshalKey("missing", server_fields));
  EXPECT_EQ(o.UnmarshalKey("paginate", site).message(),
            "a map is needed, the value is of type string");

  // Weak: texts become numbers and truth values.
  server.Port = 0;
  EXPECT_FALSE(o.Unmarshal(site));
  EXPECT_EQ(title, "Site");
  EXPECT_EQ(paginate, 10);
  EXPECT_TRUE(drafts);
  EXPECT_EQ(server.Port, 1313);
  decode::Fields wrong;
  int n = 0;
  wrong.Field("title", &n);
  // Weak mode still refuses a text that is no number, and the error names the field.
  EXPECT_EQ(o.Unmarshal(wrong).message(),
            "title: a whole number is needed, the text \"Site\" is none");
}

}  // namespace
}  // namespace vorn::ombri
