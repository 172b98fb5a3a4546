/*
 * Checks YAML decoding into values, the errors for bad input, and encoding back to text. Decoded
 * values are mostly compared through Dump, whose text names the type, so the integer 12 and the
 * text "12" cannot pass for each other. The first three tests run tables of inputs through
 * DecodeYAMLDocument, and two of them also through DecodeYAMLMap; the later ones cover aliases,
 * the exact text EncodeYAML writes, and values that must survive being written and read again. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/codec/codec.h"
#include "platform/codec/dump_test.h"

namespace vorn {
namespace {

using codec_test::Dump;

// Each input is a whole document made of one scalar. The rows go in pairs of near misses: "NULL"
// is nil but "nULL" is text, "2015-03-09" is a time but "2015-02-30" is text. Quotes or the tag
// "!" keep "12" a text, while "!!int" turns even the quoted '0x10' into the integer 16.
TEST(YAML, Scalars) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      // null
      {"~", "nil"},
      {"null", "nil"},
      {"Null", "nil"},
      {"NULL", "nil"},
      {"nULL", "\"nULL\""},
      // booleans, YAML 1.1 words
      {"yes", "true"},
      {"Y", "true"},
      {"On", "true"},
      {"TRUE", "true"},
      {"no", "false"},
      {"n", "false"},
      {"OFF", "false"},
      {"False", "false"},
      {"yES", "\"yES\""},
      // integers are int
      {"12", "int(12)"},
      {"-12", "int(-12)"},
      {"+12", "int(12)"},
      {"0x1F", "int(31)"},
      {"-0x1f", "int(-31)"},
      {"0o17", "int(15)"},
      {"017", "int(15)"},
      {"0b101", "int(5)"},
      {"1_000_000", "int(1000000)"},
      {"0", "int(0)"},
      {"9223372036854775807", "int(9223372036854775807)"},
      {"-9223372036854775808", "int(-9223372036854775808)"},
      {"9223372036854775808", "uint64(9223372036854775808)"},
      {"99999999999999999999", "float64(100000000000000000000.0)"},
      // a leading zero with a digit that is not octal reads as a float
      {"08", "float64(8.0)"},
      // floats
      {"1.5", "float64(1.5)"},
      {".5", "float64(0.5)"},
      {"-1.", "float64(-1.0)"},
      {"1e3", "float64(1000.0)"},
      {"6.02E+23", "float64(6.02e+23)"},
      {"1_0.5", "float64(10.5)"},
      {".inf", "float64(+Inf)"},
      {"+.Inf", "float64(+Inf)"},
      {"-.INF", "float64(-Inf)"},
      {".NaN", "float64(NaN)"},
      {"1e-400", "float64(0.0)"},
      // timestamps
      {"2015-03-09", "time(2015-03-09 00:00:00 +0000 UTC)"},
      {"2015-3-9", "time(2015-03-09 00:00:00 +0000 UTC)"},
      {"2015-03-09T08:05:03Z", "time(2015-03-09 08:05:03 +0000 UTC)"},
      {"2001-12-14t21:59:43.10-05:00", "time(2001-12-14 21:59:43.1 -0500 -0500)"},
      {"2001-12-14 21:59:43.10 -5", "time(2001-12-14 21:59:43.1 -0500 -0500)"},
      {"2015-03-09 08:05:03", "time(2015-03-09 08:05:03 +0000 UTC)"},
      {"2015-03-09T08:05:03+00:00", "time(2015-03-09 08:05:03 +0000 UTC)"},
      // texts
      {"2015-02-30", "\"2015-02-30\""},
      {"2015-03-09T25:00:00", "\"2015-03-09T25:00:00\""},
      {"1e400", "\"1e400\""},
      {"0x", "\"0x\""},
      {"1e", "\"1e\""},
      {".", "\".\""},
      {"+", "\"+\""},
      {"-x", "\"-x\""},
      {"_1", "\"_1\""},
      {"12 monkeys", "\"12 monkeys\""},
      {"<<", "\"<<\""},
      // quoted and tagged
      {"'12'", "\"12\""},
      {"\"yes\"", "\"yes\""},
      {"''", "\"\""},
      {"!!str 12", "\"12\""},
      {"! 12", "\"12\""},
      {"!custom 12", "\"12\""},
      {"!!int '0x10'", "int(16)"},
      {"!!float 1", "float64(1.0)"},
      {"!!bool 'on'", "true"},
      {"!!null x", "nil"},
      {"!!timestamp '2015-03-09'", "time(2015-03-09 00:00:00 +0000 UTC)"},
  };
  for (const auto& c : cases) {
    // Names the input in the failure message, since all rows share the same assertions.
    SCOPED_TRACE(c.in);
    auto [v, err] = DecodeYAMLDocument(c.in);
    // ASSERT leaves the whole test at the first row that fails to decode, while a wrong value
    // below only marks the failure and lets the other rows run.
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Dump(v), c.want);
  }
}

// Reads each text with both decoders, as they differ at the top level. DecodeYAMLDocument gives
// typed keys, so "0x10" and "yes" become 16 and true; DecodeYAMLMap keeps those keys as the texts
// written. Maps further down have typed keys in both. A document without content is nil for the
// first and an empty map for the second.
TEST(YAML, Documents) {
  struct {
    const char* name;
    const char* in;
    const char* want_doc;  // DecodeYAMLDocument
    const char* want_map;  // DecodeYAMLMap
  } cases[] = {
      {"front matter", "---\nTitle: x\ntags: [a, 1]\nnested:\n  Key: 1\n  2: two\n  ~: null\n---\n",
       R"(map[interface {}]interface {}{"Title":"x" "nested":map[interface {}]interface {}{nil:nil )"
       R"(int(2):"two" "Key":int(1)} "tags":[]interface {}["a" int(1)]})",
       R"(map[string]interface {}{"Title":"x" "nested":map[interface {}]interface {}{nil:nil )"
       R"(int(2):"two" "Key":int(1)} "tags":[]interface {}["a" int(1)]})"},
      {"top-level keys as written", "1: a\nyes: b\n0x10: c\n'q': d\n",
       R"(map[interface {}]interface {}{true:"b" int(1):"a" int(16):"c" "q":"d"})",
       R"(map[string]interface {}{"0x10":"c" "1":"a" "q":"d" "yes":"b"})"},
      {"list of maps", "menu:\n- name: a\n  weight: 1\n- name: b\n",
       R"(map[interface {}]interface {}{"menu":[]interface {}[map[interface {}]interface {}{)"
       R"("name":"a" "weight":int(1)} map[interface {}]interface {}{"name":"b"}]})",
       R"(map[string]interface {}{"menu":[]interface {}[map[interface {}]interface {}{)"
       R"("name":"a" "weight":int(1)} map[interface {}]interface {}{"name":"b"}]})"},
      {"empty", "", "nil", "map[string]interface {}{}"},
      {"only a marker", "---\n", "nil", "map[string]interface {}{}"},
      {"comments only", "# nothing\n", "nil", "map[string]interface {}{}"},
      {"later documents ignored", "a: 1\n---\nb: [\n",
       R"(map[interface {}]interface {}{"a":int(1)})", R"(map[string]interface {}{"a":int(1)})"},
      {"document after an end marker", "a: 1\n...\n# c\nb: 2\n",
       R"(map[interface {}]interface {}{"a":int(1)})", R"(map[string]interface {}{"a":int(1)})"},
      {"CR LF lines", "---\r\na: 'x'\r\nb:\r\n  - 1\r\n---\r\n",
       R"(map[interface {}]interface {}{"a":"x" "b":[]interface {}[int(1)]})",
       R"(map[string]interface {}{"a":"x" "b":[]interface {}[int(1)]})"},
      {"empty values", "a:\nb: {c, d: 1}\n? e\n",
       R"(map[interface {}]interface {}{"a":nil "b":map[interface {}]interface {}{"c":nil )"
       R"("d":int(1)} "e":nil})",
       R"(map[string]interface {}{"a":nil "b":map[interface {}]interface {}{"c":nil "d":int(1)} )"
       R"("e":nil})"},
      {"later key wins", "a: 1\na: 2\n", R"(map[interface {}]interface {}{"a":int(2)})",
       R"(map[string]interface {}{"a":int(2)})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = DecodeYAMLDocument(c.in);
    ASSERT_FALSE(err) << err.message();
    // Dump lists map entries in a fixed order, not in the order written: "nested" comes before
    // "tags" in the first row although the input has them the other way round.
    EXPECT_EQ(Dump(v), c.want_doc);
    auto [m, err2] = DecodeYAMLMap(c.in);
    ASSERT_FALSE(err2) << err2.message();
    EXPECT_EQ(Dump(Value(m)), c.want_map);
  }
}

// The expected messages are compared whole, so the line and column are part of what is tested, and
// a change of wording in the decoder has to be made here too.
TEST(YAML, Errors) {
  std::string deep;
  // 600 open brackets are enough to pass the nesting limit. The error must be about the depth, not
  // about the missing closing brackets.
  for (int i = 0; i < 600; ++i) deep += "[";
  // The list a holds ten texts, and each list from b to k holds ten aliases of the one before, so
  // the size grows tenfold a line: b stands for 100 texts and k for 10 to the 11th. The document
  // itself stays small, so only a limit on the expansion can stop it.
  std::string laughs = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'k'; ++c) {
    std::string prev(1, static_cast<char>(c - 1));
    laughs += std::string(1, c) + ": &" + c + " [*" + prev;
    for (int i = 0; i < 9; ++i) laughs += ", *" + prev;
    laughs += "]\n";
  }
  struct {
    const char* name;
    // A std::string and not a char pointer, because the NUL byte row has to keep all its 11 bytes;
    // a C string would end after "a: x".
    std::string in;
    const char* want;      // DecodeYAMLDocument
    const char* want_map;  // DecodeYAMLMap, when it differs
  } cases[] = {
      {"map value on one line", "a: b: c", "yaml: line 1, column 5: illegal map value", nullptr},
      {"unclosed flow list", "a: [1, 2\nb: 3",
       "yaml: line 2, column 2: end of sequence flow not found", nullptr},
      {"text after a list", "- a\n-b\n - c",
       "yaml: line 2, column 1: unexpected text after the end of the document",
       "yaml: line 1, column 1: the document is not a map"},
      {"bad indentation", "title: x\n bad: y\n", "yaml: line 2, column 5: illegal map value",
       nullptr},
      {"wrong tag", "a: !!int abc", "yaml: line 1, column 4: cannot read \"abc\" as a !!int",
       nullptr},
      {"list key", "? [a]\n: b", "yaml: line 1, column 3: a list or map cannot be a map key",
       "yaml: line 1, column 3: a key of the top-level map must be a scalar"},
      {"alias inside its own list", "&a [*a]",
       "yaml: line 1, column 5: the alias *a refers to a list or map that holds it",
       "yaml: line 1, column 1: the document is not a map"},
      {"nested too deep", deep, "yaml: line 1, column 1: lists and maps nested too deep", nullptr},
      {"alias expansion", laughs,
       "yaml: line 6, column 36: the document's aliases expand it too far", nullptr},
      {"entry cut off before its colon", "params:\n  a: 1\n  b",
       "yaml: line 3, column 3: could not find expected ':'", nullptr},
      {"top-level entry cut off", "a: 1\nb\n", "yaml: line 2, column 1: could not find expected ':'",
       nullptr},
      {"list item entry cut off", "- b: 1\n  c", "yaml: line 2, column 3: could not find expected ':'",
       "yaml: line 1, column 1: the document is not a map"},
      {"NUL byte", std::string("a: x\0y\nb: 2", 11),
       "yaml: line 1, column 5: control characters are not allowed", nullptr},
      {"invalid UTF-8", "a: 1\nb: caf\xe9\n", "yaml: line 2, column 7: invalid UTF-8", nullptr},
      {"surrogate in UTF-8", "a: \xed\xa0\x80", "yaml: line 1, column 4: invalid UTF-8", nullptr},
      {"scalar document", "just text", nullptr,
       "yaml: line 1, column 1: the document is not a map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A row without want is a good document that only the map decoder refuses, such as a lone
    // scalar, so the document decoder is not asked.
    if (c.want) {
      auto [v, err] = DecodeYAMLDocument(c.in);
      EXPECT_EQ(err.message(), c.want);
      // A failed decode must not hand back a partly built value along with the error.
      EXPECT_TRUE(v.IsAbsent());
    }
    auto [m, err2] = DecodeYAMLMap(c.in);
    // Without a want_map both decoders must give the same message. The two differ where the top
    // level is no map, or where its key is a list.
    EXPECT_EQ(err2.message(), c.want_map ? c.want_map : c.want);
    // On an error the map is empty but not nil, and holds none of the entries read before the
    // failure, such as "a" in the row with invalid UTF-8.
    EXPECT_FALSE(m.IsNil());
    EXPECT_TRUE(m.empty());
  }
}

// An alias gives its own copy of the anchored map, and an alias of a scalar can serve as a key:
// "*n" becomes the key "Alice". The blank before the colon in "*n : key" matters, as a colon may
// be part of an alias name.
TEST(YAML, AliasesAreCopies) {
  auto [m, err] = DecodeYAMLMap("base: &b {x: 1, list: [1]}\nuse: *b\nname: &n Alice\n*n : key\n");
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(Dump(Value(m)),
            R"(map[string]interface {}{"Alice":"key" "base":map[interface {}]interface {}{)"
            R"("list":[]interface {}[int(1)] "x":int(1)} "name":"Alice" )"
            R"("use":map[interface {}]interface {}{"list":[]interface {}[int(1)] "x":int(1)}})");
  // Changes the map under "use" and then looks at "base": if the two shared one map, x would read
  // 2 there as well.
  m.Get("use").AsMap().Set("x", Value::Int(2));
  EXPECT_EQ(Dump(m.Get("base").AsMap().Get("x")), "int(1)");
}

// Fixes the exact text written: the order of keys, the indentation, and which scalars get quotes.
TEST(YAML, Encode) {
  Map nested(types::MapAnyAny());
  // An integer key must come out as a bare 1, whereas a text key that looks like a number would be
  // quoted.
  nested.Set(Value::Int(1), Value::String("one"));
  // An empty list has no items to write in block style, so it is expected as [] on the line of its
  // key.
  nested.Set(Value::String("k"), Value(List(types::ListOfAny())));
  // The entries are set out of order on purpose, as the output has to be sorted by key.
  Map m(types::MapStringAny());
  m.Set("title", Value::String("Hello: world"));
  // Both the key and the value need quotes, since a bare yes reads back as true. The key still
  // sorts last, by its text and not by the quote in front of it.
  m.Set("yes", Value::String("yes"));
  m.Set("number", Value::String("12"));
  m.Set("empty", Value::String(""));
  m.Set("date", Value::String("2015-03-09"));
  // The zone is 3600 seconds east of UTC, which must show as +01:00 in the output.
  m.Set("when", Value::Time(Time::Date(2015, 3, 9, 8, 5, 3, 0, Location::Fixed("", 3600))));
  // Expected as 3.0, because a bare 3 would read back as an integer.
  m.Set("weight", Value::Float64(3));
  m.Set("count", Value::Int(-7));
  m.Set("draft", Value::Bool(false));
  m.Set("none", Value());
  m.Set("nested", Value(nested));
  m.Set("tags", Value(List(types::ListOfString(), {Value::String("a"), Value::String("b c")})));
  // A line feed inside a text is expected as an escape in double quotes, not as a block of lines.
  m.Set("text", Value::String("line 1\nline 2"));

  auto [text, err] = EncodeYAML(Value(m));
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(text,
            "count: -7\n"
            "date: \"2015-03-09\"\n"
            "draft: false\n"
            "empty: \"\"\n"
            "nested:\n"
            "  1: one\n"
            "  k: []\n"
            "none: ~\n"
            "number: \"12\"\n"
            "tags:\n"
            "  - a\n"
            "  - b c\n"
            "text: \"line 1\\nline 2\"\n"
            "title: \"Hello: world\"\n"
            "weight: 3.0\n"
            "when: 2015-03-09T08:05:03+01:00\n"
            "\"yes\": \"yes\"\n");

  // A lone scalar is a document too, and must end in a line feed like any other.
  auto [scalar, err2] = EncodeYAML(Value::String("plain"));
  EXPECT_FALSE(err2);
  EXPECT_EQ(scalar, "plain\n");
}

TEST(YAML, TextsReadBackEqual) {
  // Longer than the 1024 characters a simple key may have, so as a key it has to be written after
  // "? ".
  std::string long_key(1100, 'k');
  // Only 301 bytes, but each \x01 is written as four characters: 300 * 4 + 1 + 2 quotes = 1203,
  // above the limit. The length has to be judged as written, not as stored.
  std::string long_escaped_key = std::string(300, '\x01') + "k";
  // With a backslash before each quote and a pair of quotes around them, 600 characters become
  // 1202, again above the limit for a simple key.
  std::string quotes_key(600, '"');
  const std::string texts[] = {
      ":\r",
      "a\r",
      "\r\n",
      "line\r\nline\r\n",
      "trailing tab\t",
      "\ttab first",
      std::string("nul \0 byte", 10),
      "bell \a escape \x1b del \x7f",
      "next line \xc2\x85 c1 \xc2\x9f nbsp \xc2\xa0",
      "noncharacters \xef\xbf\xbe \xef\xbf\xbf \xef\xb7\x90 \xf0\x9f\xbf\xbf",
      "separators \xe2\x80\xa8 \xe2\x80\xa9 bom \xef\xbb\xbf",
      "quote \" backslash \\ mixed \x01",
      "vornesc0Z looks like a stand-in \x01",
      "---marker first",
      "... dots first",
      long_key,
      long_escaped_key,
      quotes_key,
  };
  for (const std::string& s : texts) {
    // Cut to 60 characters so that the long keys do not flood the message.
    SCOPED_TRACE(Dump(Value::String(s)).substr(0, 60));
    Map m(types::MapStringAny());
    // The same text goes in as a map value, a key and a list item, since each place has its own
    // rules for what may stand there. The 1 after it in the list shows whether the text ran on
    // into the next item.
    m.Set("v", Value::String(s));
    m.Set(s, Value::String("as a key"));
    List list(types::ListOfAny(), {Value::String(s), Value::Int(1)});
    m.Set("list", Value(list));
    auto [text, err] = EncodeYAML(Value(m));
    ASSERT_FALSE(err) << err.message();
    auto [back, err2] = DecodeYAMLMap(text);
    ASSERT_FALSE(err2) << err2.message() << "\n" << text.substr(0, 300);
    EXPECT_EQ(Dump(Value(back)), Dump(Value(m))) << text.substr(0, 300);
    // Alone, the text stands at the very start of the document, where a leading "---" or "..."
    // would be taken for a marker.
    auto [alone, err3] = EncodeYAML(Value::String(s));
    ASSERT_FALSE(err3) << err3.message();
    EXPECT_EQ(Dump(DecodeYAMLDocument(alone).first), Dump(Value::String(s))) << alone;
  }
}

// Starts from YAML text, so the values have the types the decoder gives them, and writes and reads
// them once more. In b the keys '1' and 1 must stay two entries, a text and an integer. The quoted
// scalars in c would each become another type if the encoder left the quotes off, and those in d
// would break the syntax or lose blanks.
TEST(YAML, RoundTrip) {
  const char* docs[] = {
      "a: [1, -2, 0.5, 1e+300, .inf, -.inf, true, ~, x]\n"
      "b: {'1': text one, 1: int one, 'true': t, 'null': n, '': e}\n"
      "c: ['yes', 'No', '0x1F', '08', '1_0', '.5', '2015-01-02', '2015-01-02 10:00:00', '~']\n"
      "d: ['- x', ': y', '#z', ' lead', 'trail ', \"tab\\tnew\\nline\", '\"q\"', \"'s'\", '*a', "
      "'&b']\n"
      "e: [2015-03-09T08:05:03.25+01:00, 2001-12-14 21:59:43.10 -5, 2002-12-14]\n"
      "f: [[], {}, [[1]], {x: {y: {z: 1}}}]\n"
      "g: \"h\\xe9llo \\u263a \\x01\"\n",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    auto [v, err] = DecodeYAMLDocument(doc);
    ASSERT_FALSE(err) << err.message();
    auto [text, err2] = EncodeYAML(v);
    ASSERT_FALSE(err2) << err2.message();
    auto [back, err3] = DecodeYAMLDocument(text);
    ASSERT_FALSE(err3) << err3.message() << "\n" << text;
    // Compares the values and not the texts, because the encoder is free to lay out the document
    // differently from the input, for instance in block style where the input has flow lists.
    EXPECT_TRUE(DeepEqual(v, back)) << Dump(v) << "\n" << Dump(back) << "\n" << text;
  }
  // NaN never equals itself, so check it alone.
  auto [text, err] = EncodeYAML(Value::Float64(std::nan("")));
  EXPECT_EQ(text, ".nan\n");
  // DeepEqual cannot be used for this value, so the test asks only whether what comes back is
  // again a NaN.
  EXPECT_TRUE(std::isnan(DecodeYAMLDocument(text).first.AsFloat()));
}

}  // namespace
}  // namespace vorn
