/*
 * Checks the settings registry by making changes to it and comparing what lookups then return.
 * Most rules about layers, aliases and nested keys sit in one table, where each case gets its own
 * registry and the result is compared as text with its type in front. Separate tests cover
 * conversions, sizes, key listings, flags, the environment and repeated lookups across threads.
 * Some tests touch state shared by the whole process: environment variables, the log settings and
 * the program-wide registry. Those changes can outlast the test that made them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "morsk/morsk.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"

namespace vorn::ombri {
namespace {

Value S(std::string s) { return Value::String(std::move(s)); }

// The map type is the caller's choice because it decides the outcome of a nested lookup:
// map[string]interface {} is walked, map[string]string is returned whole.
Map M(const Type* t, std::vector<std::pair<std::string, Value>> entries) {
  Map m(t);
  for (auto& [k, v] : entries) m.Set(k, v);
  return m;
}

// "type value" of a lookup, "<absent>" when nothing was found.
std::string Dump(const Value& v) {
  if (v.IsAbsent()) return "<absent>";
  // The type is part of the text so that a case can tell int 8 from int64 8, which print the same
  // value.
  return TypeName(v) + " " + FormatValue(v);
}

// Fills the config layer from a JSON document.
void Config(Ombri& o, std::string_view json) {
  o.SetConfigType("json");
  Error err = o.ReadConfig(json);
  // A failed ASSERT returns from this helper only; the calling test goes on with whatever the
  // registry holds.
  ASSERT_FALSE(err) << err.message();
}

// The setup runs on an empty registry, and want is in the form Dump produces.
struct LookupCase {
  const char* name;
  std::function<void(Ombri&)> setup;
  const char* key;
  const char* want;
};

TEST(Ombri, Lookups) {
  const LookupCase cases[] = {
      {"set then any case", [](Ombri& o) { o.Set("BaseURL", S("http://x/")); }, "bAsEuRl",
       "string http://x/"},
      {"set then lower", [](Ombri& o) { o.Set("BaseURL", S("http://x/")); }, "baseurl",
       "string http://x/"},
      {"override beats config and defaults",
       [](Ombri& o) {
         o.SetDefault("k", S("default"));
         Config(o, R"({"k": "config"})");
         o.Set("k", S("override"));
       },
       "k", "string override"},
      {"config beats defaults",
       [](Ombri& o) {
         // The document spells the key as K, so a hit also shows that top-level config keys are
         // stored in lower case.
         o.SetDefault("k", S("default"));
         Config(o, R"({"K": "config"})");
       },
       "K", "string config"},
      {"unknown key", [](Ombri&) {}, "nothing", "<absent>"},
      {"stored absent value is not set",
       [](Ombri& o) {
         // The override layer has an entry for k, and find stops there although the entry is
         // absent, so the default is not reached.
         o.SetDefault("k", S("default"));
         o.Set("k", Value());
       },
       "k", "<absent>"},
      {"alias: default under alias lands on key",
       [](Ombri& o) {
         // The alias exists before the write, so SetDefault stores the value under taxonomies
         // straight away.
         o.RegisterAlias("indexes", "taxonomies");
         o.SetDefault("indexes", S("t"));
       },
       "TAXONOMIES", "string t"},
      {"alias: lookup of alias in any case",
       [](Ombri& o) {
         o.RegisterAlias("indexes", "taxonomies");
         o.SetDefault("taxonomies", S("t"));
       },
       "InDeXes", "string t"},
      {"alias: config read before alias moves its entry",
       [](Ombri& o) {
         // Here the alias comes last, so registering it moves the stored entry, which replaces the
         // key's own value "own".
         Config(o, R"({"indexes": "from-alias", "taxonomies": "own"})");
         o.RegisterAlias("indexes", "taxonomies");
       },
       "taxonomies", "string from-alias"},
      {"alias: config read after alias is not found",
       [](Ombri& o) {
         // Reading does not resolve aliases: "late" stays in the config layer under indexes, while
         // the lookup goes to taxonomies and finds the default.
         o.RegisterAlias("indexes", "taxonomies");
         o.SetDefault("taxonomies", S("default"));
         Config(o, R"({"indexes": "late"})");
       },
       "indexes", "string default"},
      {"alias onto itself changes nothing",
       [](Ombri& o) {
         // The registration is refused. If it were stored, resolving a would go round without end.
         o.RegisterAlias("a", "a");
         o.SetDefault("a", S("x"));
       },
       "a", "string x"},
      {"alias through a chain back onto itself is refused",
       [](Ombri& o) {
         // When a is registered for b, b already resolves to a, so the second call is refused and
         // b still points to a.
         o.RegisterAlias("b", "a");
         o.RegisterAlias("a", "b");
         o.SetDefault("a", S("x"));
       },
       "a", "string x"},
      {"second registration of an alias changes nothing",
       [](Ombri& o) {
         // The alias x keeps pointing to first, so the value "2" cannot be reached through it.
         o.RegisterAlias("x", "first");
         o.RegisterAlias("x", "second");
         o.SetDefault("first", S("1"));
         o.SetDefault("second", S("2"));
       },
       "x", "string 1"},
      {"nested: lower-case first segment, rest as stored",
       [](Ombri& o) { Config(o, R"({"params": {"Foo": "bar"}})"); }, "params.Foo", "string bar"},
      {"nested: rest in other case is absent",
       [](Ombri& o) { Config(o, R"({"params": {"Foo": "bar"}})"); }, "params.foo", "<absent>"},
      {"nested: first segment in capitals is absent",
       [](Ombri& o) { Config(o, R"({"params": {"Foo": "bar"}})"); }, "Params.Foo", "<absent>"},
      {"nested: lower-case entry found by any case",
       [](Ombri& o) { Config(o, R"({"params": {"foo": "bar"}})"); }, "Params.FOO", "string bar"},
      {"flat dotted key beats the nested walk",
       [](Ombri& o) {
         // The whole key is sought in the config layer before the walk starts, so the flat entry
         // wins even though the map under a is an override.
         o.SetConfigType("properties");
         ASSERT_FALSE(o.ReadConfig("a.b = flat\n"));
         o.Set("a", Value(M(types::MapStringAny(), {{"b", S("nested")}})));
       },
       "a.b", "string flat"},
      {"flat dotted key of the config layer",
       [](Ombri& o) {
         o.SetConfigType("properties");
         ASSERT_FALSE(o.ReadConfig("a.b = flat\n"));
       },
       "a.b", "string flat"},
      {"nested walk that misses hides lower layers",
       [](Ombri& o) {
         // The walk finds the map under a, misses b and returns absent, so the search ends before
         // the default stored under the whole key a.b.
         o.SetDefault("a", Value(M(types::MapStringAny(), {{"c", S("x")}})));
         o.SetDefault("a.b", S("whole"));
       },
       "a.b", "<absent>"},
      {"nested walk stops at a text", [](Ombri& o) { Config(o, R"({"a": {"b": "text"}})"); },
       "a.b.c", "string text"},
      {"nested walk through map[interface {}]interface {}",
       [](Ombri& o) {
         // The inner map has keys of any type and must be converted to string keys before "deep"
         // can be sought in it.
         Map inner(types::MapAnyAny());
         inner.Set(Value::String("deep"), Value::Int(3));
         o.Set("a", Value(M(types::MapStringAny(), {{"b", Value(inner)}})));
       },
       "a.b.deep", "int 3"},
      {"map[string]string entry is a result, not walked",
       [](Ombri& o) {
         // The walk stops at b because of its map type, and the remaining segment c is ignored.
         o.Set("a", Value(M(types::MapStringAny(),
                            {{"b", Value(M(types::MapStringString(), {{"c", S("x")}}))}})));
       },
       "a.b.c", "map[string]string map[c:x]"},
      {"int16 gives int", [](Ombri& o) { o.Set("n", Value::OfInt(types::Int16(), 7)); }, "n",
       "int 7"},
      {"int64 gives int", [](Ombri& o) { o.Set("n", Value::Int64(8)); }, "n", "int 8"},
      {"float32 gives float64", [](Ombri& o) { o.Set("f", Value::Float32(0.5)); }, "f",
       "float64 0.5"},
      {"unsigned stays", [](Ombri& o) { o.Set("u", Value::Uint64(9)); }, "u", "uint64 9"},
      {"list of any stays",
       [](Ombri& o) {
         // List elements are not converted either: the text and the integer stay as they were.
         o.Set("l", Value(List(types::ListOfAny(), {S("a"), Value::Int(1)})));
       },
       "l", "[]interface {} [a 1]"},
      {"trusted HTML stays", [](Ombri& o) { o.Set("h", Value::OfString(types::HTML(), "<b>")); },
       "h", "template.HTML <b>"},
      {"type by default: text true becomes bool",
       [](Ombri& o) {
         // The bool default decides the type, so the text "true" from the document is converted.
         o.SetTypeByDefaultValue(true);
         o.SetDefault("flag", Value::Bool(false));
         Config(o, R"({"flag": "true"})");
       },
       "flag", "bool true"},
      {"without type by default the text stays",
       [](Ombri& o) {
         // Same data as the case before, but the value's own type decides, so it remains a string.
         o.SetDefault("flag", Value::Bool(false));
         Config(o, R"({"flag": "true"})");
       },
       "flag", "string true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new registry for each case keeps aliases and layers of one case out of the next.
    Ombri o;
    c.setup(o);
    EXPECT_EQ(Dump(o.Get(c.key)), c.want);
  }
}

TEST(Ombri, TypedGetters) {
  Ombri o;
  o.Set("s", S("text"));
  o.Set("n", S("42"));
  o.Set("b", S("true"));
  // The two spaces before c must not produce an empty element in the list.
  o.Set("words", S("a b  c"));
  o.SetDefault("taxonomies", Value(M(types::MapStringString(),
                                     {{"tag", S("tags")}, {"category", S("categories")}})));
  o.Set("size", S("10kb"));
  o.Set("d", S("1h30m"));
  EXPECT_EQ(o.GetString("S"), "text");
  EXPECT_EQ(o.GetInt("n"), 42);
  EXPECT_TRUE(o.GetBool("B"));
  EXPECT_FALSE(o.GetBool("missing"));
  EXPECT_EQ(o.GetString("missing"), "");
  EXPECT_EQ(o.GetInt("s"), 0);  // does not convert
  EXPECT_EQ(Dump(Value(o.GetStringSlice("words"))), "[]string [a b c]");
  // The entries were given with tag first; the printed map has its keys sorted.
  EXPECT_EQ(Dump(Value(o.GetStringMapString("Taxonomies"))),
            "map[string]string map[category:categories tag:tags]");
  // A text that is no map gives an empty map, not an absent value.
  EXPECT_EQ(Dump(Value(o.GetStringMap("s"))), "map[string]interface {} map[]");
  EXPECT_EQ(o.GetSizeInBytes("size"), 10240u);
  // 1h30m is 90 minutes, or 5400000000000 nanoseconds. The LL suffix is needed because the product
  // does not fit in 32 bits.
  EXPECT_EQ(o.GetDuration("d"), Duration(90LL * 60 * 1000 * 1000 * 1000));
}

// Suffix letters may mix cases, so "2mB" is 2 times 1048576, or 2097152. Text that is no number,
// negative counts and results too large for 64 bits all give 0.
TEST(Ombri, SizeInBytes) {
  const struct {
    const char* in;
    uint64_t want;
  } cases[] = {
      {"10kb", 10240},
      {" 10 KB ", 10240},
      {"1GB", 1073741824},
      {"2mB", 2097152},
      {"5b", 0},  // too short to be cut: not a number
      {"15b", 15},
      {"512", 512},
      {"0x10", 16},
      {"-1kb", 0},
      {"lots", 0},
      {"", 0},
      {"9223372036854775807gb", 0},  // overflows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(parseSizeInBytes(c.in), c.want);
  }
}

TEST(Ombri, IsSetAndAllSettings) {
  Ombri o;
  o.RegisterAlias("indexes", "taxonomies");
  o.SetDefault("Paginate", Value::Int(10));
  o.SetDefault("indexes", S("t"));
  Config(o, R"({"Title": "Site", "params": {"A": 1}})");
  o.Set("BaseURL", S("http://x/"));
  EXPECT_TRUE(o.IsSet("paginate"));
  EXPECT_TRUE(o.IsSet("INDEXES"));
  EXPECT_FALSE(o.IsSet("nothing"));
  EXPECT_TRUE(o.InConfig("title"));
  EXPECT_FALSE(o.InConfig("Title"));  // not lower-cased here

  std::vector<std::string> keys = o.AllKeys();
  // The list is sorted, the alias appears under its real key, and params counts as one key without
  // its inner entries.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"baseurl", "paginate", "params", "taxonomies", "title"}));
  Map all = o.AllSettings();
  EXPECT_EQ(all.size(), 5u);
  EXPECT_FALSE(all.Contains("indexes"));
  EXPECT_EQ(Dump(all.Get("paginate")), "int 10");
  EXPECT_EQ(Dump(all.Get("title")), "string Site");
  // Lower-casing stops at the top level: the inner key A keeps its capital.
  EXPECT_EQ(Dump(all.Get("params")), "map[string]interface {} map[A:1]");
}

TEST(Ombri, CircularAliasWarns) {
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  // The threshold has to let warnings through, or the buffer would stay empty.
  notewarden::SetStdoutThreshold(notewarden::Level::kWarn);
  Ombri o;
  o.RegisterAlias("B", "a");
  o.RegisterAlias("A", "b");
  // Log settings belong to the whole process, so they are changed again before the checks, and
  // later tests do not write to this buffer.
  notewarden::SetStdoutThreshold(notewarden::Level::kError);
  notewarden::SetOutHandle(nullptr);
  const std::string text = out->str();
  EXPECT_NE(text.find("WARN: "), std::string::npos) << text;
  // The three names are the alias, the key asked for and what that key resolves to: b already
  // leads to a.
  EXPECT_NE(text.find("Creating circular reference alias a b a\n"), std::string::npos) << text;
}

// The flag set is declared before the registry and so is destroyed after it, which keeps the bound
// pointers valid.
TEST(Ombri, BoundFlags) {
  auto set = morsk::NewFlagSet("test", morsk::ErrorHandling::ErrorReturn);
  set->Bool("drafts", false, "");
  set->Int("count", 3, "");
  set->String("theme", "plain", "");
  set->Duration("wait", Duration(0), "");
  Ombri o;
  ASSERT_FALSE(o.BindMorsks(*set));
  o.SetDefault("count", Value::Int(99));
  o.Set("theme", S("from-set"));

  // Not given: the flag's default only where no layer has the key.
  EXPECT_EQ(Dump(o.Get("drafts")), "bool false");
  EXPECT_TRUE(o.IsSet("drafts"));
  // The flag's default is 3, but a registry default exists and ranks above it.
  EXPECT_EQ(Dump(o.Get("count")), "int 99");
  EXPECT_EQ(Dump(o.Get("theme")), "string from-set");

  // Parsing happens after binding, without any call to the registry. The given flags must still
  // show at the next lookup and now beat the value from Set.
  ASSERT_FALSE(set->Parse({"--drafts", "--count=5", "--theme", "dark", "--wait=2s"}));
  EXPECT_EQ(Dump(o.Get("Drafts")), "bool true");
  EXPECT_EQ(Dump(o.Get("count")), "int 5");
  EXPECT_EQ(Dump(o.Get("theme")), "string dark");
  // A duration flag is neither bool nor integer, so its value arrives as text.
  EXPECT_EQ(Dump(o.Get("wait")), "string 2s");

  Error nil = o.BindMorsk("Missing", nullptr);
  ASSERT_TRUE(nil);
  // The message quotes the key as it was passed, before any lower-casing.
  EXPECT_EQ(nil.message(), "flag for \"Missing\" is nil");
}

TEST(Ombri, Environment) {
  Ombri o;
  EXPECT_EQ(o.BindEnv({}).message(), "BindEnv missing key to bind to");
  setenv("OMBRI_TEST_PORT", "8080", 1);
  setenv("SITE_TITLE", "env title", 1);
  setenv("OTHER_NAME", "named", 1);
  unsetenv("SITE_UNSET");
  // The prefix must be set before the one-element bindings below, since their names, such as
  // SITE_TITLE, are built at that moment.
  o.SetEnvPrefix("site");
  o.SetDefault("unset", S("default"));
  ASSERT_FALSE(o.BindEnv({"Title"}));
  ASSERT_FALSE(o.BindEnv({"other", "OTHER_NAME"}));
  // SITE_UNSET was removed above, so the binding yields nothing and the default is used.
  ASSERT_FALSE(o.BindEnv({"unset"}));
  EXPECT_EQ(o.GetString("title"), "env title");
  EXPECT_EQ(o.GetString("other"), "named");
  EXPECT_EQ(o.GetString("unset"), "default");
  EXPECT_EQ(o.mergeWithEnvPrefix("a_b"), "SITE_A_B");

  Ombri automatic;
  automatic.AutomaticEnv();
  // The name reaches the replacer as OMBRI_TEST.PORT and leaves as OMBRI_TEST_PORT, the variable
  // set earlier.
  automatic.SetEnvKeyReplacer([](std::string_view name) {
    std::string s(name);
    for (char& c : s) {
      if (c == '.') c = '_';
    }
    return s;
  });
  automatic.SetDefault("ombri_test.port", S("1"));
  EXPECT_EQ(automatic.GetString("ombri_test.port"), "8080");
}

// A value looked up once is what later lookups give until some change: every
// change shows at the next lookup, on this thread and on others, and the
// environment read each time still is.
TEST(Ombri, RepeatedLookupsSeeEveryChange) {
  Ombri o;
  o.SetDefault("Title", S("default"));
  EXPECT_EQ(o.GetString("Title"), "default");
  // The second spelling is a cache entry of its own, so both must be renewed after a change.
  EXPECT_EQ(o.GetString("title"), "default");

  struct Step {
    const char* name;
    std::function<void()> change;
    const char* want;          // of "Title"
    const char* want_heading;  // of "heading"
  };
  // The alias step moves "x" from heading to title within the config layer, but the override "set"
  // ranks higher, so both names then give "set".
  const Step steps[] = {
      {"set", [&] { o.Set("title", S("set")); }, "set", ""},
      {"config", [&] { Config(o, R"({"heading": "x"})"); }, "set", "x"},
      {"alias", [&] { o.RegisterAlias("heading", "title"); }, "set", "set"},
      {"set again", [&] { o.Set("TITLE", S("again")); }, "again", "again"},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(o.GetString("Title"), step.want) << step.name;
    EXPECT_EQ(o.GetString("heading"), step.want_heading) << step.name;
    std::string seen;
    // A new thread starts with an empty cache, so its lookup reads the registry itself.
    std::thread other([&] { seen = o.GetString("Title"); });
    other.join();
    EXPECT_EQ(seen, step.want) << step.name;
  }

  // Another registry never answers from this one's lookups.
  Ombri fresh;
  // This thread's cache still holds "Title" from the other registry; the differing id keeps it
  // from being used.
  EXPECT_EQ(fresh.GetString("Title"), "");

  Ombri env;
  // A bound variable turns caching off for this registry, which is why the second setenv shows
  // without any change call.
  ASSERT_FALSE(env.BindEnv({"ombri_cache_test", "OMBRI_CACHE_TEST"}));
  setenv("OMBRI_CACHE_TEST", "one", 1);
  EXPECT_EQ(env.GetString("ombri_cache_test"), "one");
  setenv("OMBRI_CACHE_TEST", "two", 1);
  EXPECT_EQ(env.GetString("ombri_cache_test"), "two");
  unsetenv("OMBRI_CACHE_TEST");
}

// The free functions share one registry that lives beyond this test, so the key and both its
// values stay in it afterwards.
TEST(Ombri, ProgramWideInstance) {
  SetDefault("ombriTestKey", S("x"));
  EXPECT_EQ(GetString("OMBRITESTKEY"), "x");
  Set("ombriTestKey", S("y"));
  EXPECT_EQ(GetString("ombritestkey"), "y");
  EXPECT_TRUE(IsSet("ombriTestKey"));
}

}  // namespace
}  // namespace vorn::ombri
