/*
 * Checks DecodeTOML and EncodeTOML against fixed inputs. The decoding cases compare a Dump of the
 * result, which shows types as well as values, while the encoding and error cases compare exact
 * text. Loops set SCOPED_TRACE so that a failure tells which input caused it. The last test runs
 * both directions in turn and compares the values before and after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/codec/codec.h"
#include "platform/codec/dump_test.h"

namespace vorn {
namespace {

using codec_test::Dump;

// The expected dumps pin down the types chosen: integers become int64, so 0xff is int64(255),
// dates without an offset are read as UTC, and a time alone is placed on 0000-01-01. Inline arrays
// become []interface {}, but [[p]] gives []map[string]interface {}.
TEST(TOML, Decode) {
  struct {
    const char* name;
    const char* in;
    const char* want;
  } cases[] = {
      {"scalars", "i = 42\nh = 0xff\nf = 1.5\ne = 5e+22\ninf = -inf\nb = true\ns = 'lit'\n",
       R"(map[string]interface {}{"b":true "e":float64(5e+22) "f":float64(1.5) "h":int64(255) )"
       R"("i":int64(42) "inf":float64(-Inf) "s":"lit"})"},
      {"dates",
       "d = 1979-05-27\nt = 07:32:00.5\nl = 1979-05-27T07:32:00\n"
       "o = 1979-05-27T00:32:00.999-07:00\nz = 1979-05-27T07:32:00Z\n",
       R"(map[string]interface {}{"d":time(1979-05-27 00:00:00 +0000 UTC) )"
       R"("l":time(1979-05-27 07:32:00 +0000 UTC) "o":time(1979-05-27 00:32:00.999 -0700 -0700) )"
       R"("t":time(0000-01-01 07:32:00.5 +0000 UTC) "z":time(1979-05-27 07:32:00 +0000 UTC)})"},
      {"tables and dotted keys", "[a]\nx = 1\n[a.b]\ny = 2\n[c]\nd.e = 'f'\n",
       R"(map[string]interface {}{"a":map[string]interface {}{"b":map[string]interface {}{)"
       R"("y":int64(2)} "x":int64(1)} "c":map[string]interface {}{"d":map[string]interface {}{)"
       R"("e":"f"}}})"},
      {"arrays", "a = [1, 'two', [3]]\nb = []\nc = [{x = 1}, {y = 2}]\n",
       R"(map[string]interface {}{"a":[]interface {}[int64(1) "two" []interface {}[int64(3)]] )"
       R"("b":[]interface {}[] "c":[]interface {}[map[string]interface {}{"x":int64(1)} )"
       R"(map[string]interface {}{"y":int64(2)}]})"},
      {"array of tables", "[[p]]\nn = 1\n[p.q]\nr = 2\n[[p]]\nn = 3\n",
       R"(map[string]interface {}{"p":[]map[string]interface {}[map[string]interface {}{)"
       R"("n":int64(1) "q":map[string]interface {}{"r":int64(2)}} )"
       R"(map[string]interface {}{"n":int64(3)}]})"},
      {"empty", "", "map[string]interface {}{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [m, err] = DecodeTOML(c.in);
    // ASSERT leaves the whole test at the first failing case, since the dump of a failed decode
    // would tell nothing more.
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Dump(Value(m)), c.want);
  }
}

// A key of n parts, each part written as part.
std::string Dotted(const std::string& part, int n) {
  // Starts with one part and adds n - 1 more, so Dotted("a", 3) gives a.a.a, and an n below 1
  // still gives one part.
  std::string key = part;
  for (int i = 1; i < n; ++i) key += "." + part;
  return key;
}

// Pins down full messages with their positions. A key may have 1000 parts, so the header of 1001
// is the smallest that fails. The column is where the key starts, not where the limit is passed:
// after "[[ " that is column 4, and after the 14 characters of "t = {x = 1.5, " it is column 15.
TEST(TOML, DecodeErrors) {
  struct {
    const char* name;
    // Owns its text because several inputs are joined at run time; a const char* into such a
    // temporary would dangle before the loop runs.
    std::string in;
    const char* want;
  } cases[] = {
      {"missing value", "a = 1\nb = \nc = 2",
       "toml: line 2, column 5: Error while parsing key-value pair: expected value, saw '\\n'"},
      {"duplicate key", "a = 1\na = 2",
       "toml: line 2, column 5: Error while parsing key-value pair: cannot redefine existing "
       "integer 'a'"},
      {"integer too large", "a = 99999999999999999999",
       "toml: line 1, column 25: Error while parsing decimal integer: '99999999999999999999' is "
       "not representable in 64 bits"},
      {"bad utf-8", "a = \"\xff\"", "toml: line 1, column 5: Encountered invalid utf-8 sequence"},
      {"dotted key too long", "x = 1\n" + Dotted("a", 50000) + " = 1",
       "toml: line 2, column 1: a dotted key or table header of more than 1000 parts"},
      {"table header too long", "[" + Dotted("a", 1001) + "]",
       "toml: line 1, column 2: a dotted key or table header of more than 1000 parts"},
      {"array of tables header too long", "[[ " + Dotted("'q.q'", 5000) + " ]]",
       "toml: line 1, column 4: a dotted key or table header of more than 1000 parts"},
      {"inline table key too long", "t = {x = 1.5, " + Dotted("\"b\"", 20000) + " = 2}",
       "toml: line 1, column 15: a dotted key or table header of more than 1000 parts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [m, err] = DecodeTOML(c.in);
    EXPECT_EQ(err.message(), c.want);
    // A failed decode must still give a usable map: empty, but not nil.
    EXPECT_FALSE(m.IsNil());
    EXPECT_TRUE(m.empty());
  }
}

// Guards the part limit against counting too much. The first document has exactly 1000 parts, and
// the second stays below that even if header and key are added together, 500 + 499. The others put
// 5000 dots into strings and comments, or use decimal points, none of which separate key parts.
TEST(TOML, DotsOutsideKeysDoNotCount) {
  std::string dots(5000, '.');
  const std::string docs[] = {
      Dotted("a", 1000) + " = 1",
      "[" + Dotted("t", 500) + "]\n" + Dotted("k", 499) + " = 2",
      "a = \"" + dots + "\"\nb = '" + dots + "'\n# " + dots + "\n",
      "c = \"\"\"\n" + dots + "\n\"\"\"\nd = '''" + dots + "\n'''\n",
      "e = \"\\\"" + dots + "\"\nf = [1.5, 2.5, 3.5]\ng = {x = 1.5, y = 2.5}",
  };
  for (const std::string& doc : docs) {
    // Keeps the trace short, since some documents hold thousands of dots; substr accepts a
    // document of fewer than 40 characters.
    SCOPED_TRACE(doc.substr(0, 40));
    Error err = DecodeTOML(doc).second;
    EXPECT_FALSE(err) << err.message();
  }
}

// One document that covers the layout rules. Keys are set out of order, so the expected text also
// proves the sorting.
TEST(TOML, Encode) {
  Map item1(types::MapStringAny());
  item1.Set("name", Value::String("one"));
  Map item2(types::MapStringAny());
  item2.Set("name", Value::String("two"));
  Map sub(types::MapAnyAny());  // YAML-style keys are written as their text
  sub.Set(Value::Int(1), Value::Bool(false));
  Map params(types::MapStringAny());
  params.Set("sub", Value(sub));
  // A whole float has to keep its fraction, 2.0, or it would read back as an integer.
  params.Set("z", Value::Float64(2));
  // Expected as 0.1, which fails if the value is written with the digits of a double.
  params.Set("f", Value::Float32(0.1f));
  // The 5 among the maps keeps this list inline; "items" below holds just maps and so becomes
  // [[items]] sections.
  params.Set("inline", Value(List(types::ListOfAny(), {Value(item1), Value::Int(5)})));
  Map m(types::MapStringAny());
  m.Set("title", Value::String("Tab\there \"q\""));
  m.Set("params", Value(params));
  m.Set("items", Value(List(types::ListOfMapStringAny(), {Value(item1), Value(item2)})));
  // No zone is given, and the expected text ends in Z, the mark for UTC.
  m.Set("date", Value::Time(Time::Date(2015, 3, 9, 0, 0, 0, 0, nullptr)));
  m.Set("tags", Value(List(types::ListOfString(), {Value::String("a"), Value::String("b")})));
  m.Set("weird key", Value::Int64(1));
  // An absent value leaves no line at all in the output, and no error.
  m.Set("nothing", Value());

  auto [text, err] = EncodeTOML(Value(m));
  ASSERT_FALSE(err) << err.message();
  // The plain keys come first, in order, then the tables, also in order. [params.sub] has no blank
  // line before it because it is not at the top level, and its integer key 1 needs no quotes.
  EXPECT_EQ(text,
            "date = 2015-03-09T00:00:00Z\n"
            "tags = [\"a\", \"b\"]\n"
            "title = \"Tab\\there \\\"q\\\"\"\n"
            "\"weird key\" = 1\n"
            "\n"
            "[[items]]\n"
            "  name = \"one\"\n"
            "\n"
            "[[items]]\n"
            "  name = \"two\"\n"
            "\n"
            "[params]\n"
            "  f = 0.1\n"
            "  inline = [{ name = \"one\" }, 5]\n"
            "  z = 2.0\n"
            "  [params.sub]\n"
            "    1 = false\n");
  // An empty map is valid input and gives empty text, so empty text alone does not mean failure.
  auto [empty, err2] = EncodeTOML(Value(Map(types::MapStringAny())));
  EXPECT_FALSE(err2);
  EXPECT_EQ(empty, "");
}

TEST(TOML, EncodeErrors) {
  // Puts the value under test below a key k, because a bare value would already fail the check
  // that the top level is a map.
  auto map_of = [](Value v) {
    Map m(types::MapStringAny());
    m.Set("k", std::move(v));
    return Value(m);
  };
  Map clash(types::MapAnyAny());
  // These are two separate keys in a map with keys of any type, and collide only once both are
  // turned into text.
  clash.Set(Value::Int(1), Value::Int(1));
  clash.Set(Value::String("1"), Value::Int(2));
  struct {
    const char* name;
    Value in;
    const char* want;
  } cases[] = {
      {"not a map", Value(List(types::ListOfAny())),
       "toml: the top level must be a map, not []interface {}"},
      {"absent", Value(), "toml: the top level must be a map, not nil"},
      {"nil in a list", map_of(Value(List(types::ListOfAny(), {Value()}))),
       "toml: cannot write a nil element of a list"},
      {"uint64 too large", map_of(Value::Uint64(UINT64_MAX)),
       "toml: integer 18446744073709551615 is out of range"},
      {"keys that clash", Value(clash), "toml: two map keys write as the same text \"1\""},
      {"year out of range", map_of(Value::Time(Time::Date(10000, 1, 1, 0, 0, 0, 0, nullptr))),
       "toml: time 10000-01-01 00:00:00 +0000 UTC has a year outside 0 to 9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [text, err] = EncodeTOML(c.in);
    EXPECT_EQ(err.message(), c.want);
    // Holds even where output had begun: for the nil list element, the writer has already added "k
    // = [" when it fails.
    EXPECT_EQ(text, "");
  }
}

// Compares values rather than text, because the writer may change the layout, such as key order,
// quoting and blank lines. The documents aim at edge cases: control characters, a tiny exponent,
// infinity, an empty [[a.list]] element and an empty key.
TEST(TOML, RoundTrip) {
  const char* docs[] = {
      "a = 1\nb = -0.25\nc = 1e-300\nd = 'x\\y'\ne = \"\\u0001\\u007f\\u00e9\"\nf = [[1, 2], []]\n"
      "g = inf\nh = 1979-05-27T00:32:00.999-07:00\n",
      "[a.b.c]\nd = 1\n[[a.list]]\nx = {y = [1]}\n[[a.list]]\n[a.\"quoted key\"]\n\"\" = ''\n",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    auto [m, err] = DecodeTOML(doc);
    ASSERT_FALSE(err) << err.message();
    auto [text, err2] = EncodeTOML(Value(m));
    ASSERT_FALSE(err2) << err2.message();
    auto [back, err3] = DecodeTOML(text);
    ASSERT_FALSE(err3) << err3.message() << "\n" << text;
    // On failure, prints both dumps and the text between them, which shows whether writing or
    // reading lost something.
    EXPECT_TRUE(DeepEqual(Value(m), Value(back))) << Dump(Value(m)) << "\n"
                                                  << Dump(Value(back)) << "\n"
                                                  << text;
  }
  // Every non-empty list of maps is written as [[x]] sections, so an inline
  // array of tables reads back as a list of maps.
  auto [m, err] = DecodeTOML("t = [{a = 1}]\n");
  // Kept out of the loop above because the type changes: t is first read as []interface {} and
  // comes back as []map[string]interface {}, so comparing the two values would not do.
  ASSERT_FALSE(err);
  auto [text, err2] = EncodeTOML(Value(m));
  EXPECT_EQ(text, "[[t]]\n  a = 1\n");
  EXPECT_EQ(
      Dump(Value(DecodeTOML(text).first)),
      R"(map[string]interface {}{"t":[]map[string]interface {}[map[string]interface {}{"a":int64(1)}]})");
}

}  // namespace
}  // namespace vorn
