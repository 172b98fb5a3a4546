/*
 * Exercises the JSON reader and writer through DecodeJSON and EncodeJSON. Decoded values are
 * compared through Dump, whose text shows the type as well as the content, so a number read as an
 * integer would fail. Error cases compare the whole message, including its position. The last test
 * joins both directions and compares values rather than texts, since spacing and number notation
 * may change on the way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/codec/codec.h"
#include "platform/codec/dump_test.h"

namespace vorn {
namespace {

using codec_test::Dump;

// The numbers case shows the cost of reading each number as a float64: 18446744073709551615 has no
// exact double and comes back as 18446744073709551616.
TEST(JSON, Decode) {
  struct {
    const char* name;
    const char* in;
    const char* want;
  } cases[] = {
      {"object", R"({"b": [true, null, "x"], "a": 1, "c": {"d": -1.5e2}})",
       R"(map[string]interface {}{"a":float64(1.0) "b":[]interface {}[true nil "x"] )"
       R"("c":map[string]interface {}{"d":float64(-150.0)}})"},
      {"numbers are float64", "[0, -7, 18446744073709551615, 123456789012345678901234567890, 0.1]",
       "[]interface {}[float64(0.0) float64(-7.0) float64(18446744073709551616.0) "
       "float64(1.2345678901234568e+29) float64(0.1)]"},
      {"null document", " null ", "nil"},
      {"text document", R"("\u00e9\n")", "\"\xc3\xa9\n\""},
      {"empty containers", R"({"a": {}, "b": []})",
       R"(map[string]interface {}{"a":map[string]interface {}{} "b":[]interface {}[]})"},
      {"later key wins", R"({"a": 1, "a": 2})", R"(map[string]interface {}{"a":float64(2.0)})"},
      {"null member kept", R"({"a": null})", R"(map[string]interface {}{"a":nil})"},
      {"braces in texts", R"({"title": "{x}"})", R"(map[string]interface {}{"title":"{x}"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = DecodeJSON(c.in);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(Dump(v), c.want);
  }
}

// Much of the expected text is the library's own wording, so a change in its messages shows up
// here. The cases with a NUL byte pass an explicit length, because a plain literal would be cut at
// that byte.
TEST(JSON, DecodeErrors) {
  struct {
    const char* name;
    std::string in;
    const char* want;
  } cases[] = {
      {"empty", "",
       "json: line 1, column 1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"trailing comma", "{\n  \"a\": 1,\n}",
       "json: line 3, column 1: syntax error while parsing object key - unexpected '}'; "
       "expected string literal"},
      {"text after the document", "{\"a\": \"}\"}\nBody",
       "json: line 2, column 1: syntax error while parsing value - invalid literal; last read: "
       "'\"}\"}<U+000A>B'; expected end of input"},
      {"NUL byte after the document", std::string("{\"a\":1}\0 junk", 13),
       "json: line 1, column 8: unexpected NUL byte"},
      {"NUL byte alone after the document", std::string("[1]\n\0", 5),
       "json: line 2, column 1: unexpected NUL byte"},
      {"NUL byte between values", std::string("[1,\0 2]", 7),
       "json: line 1, column 4: unexpected NUL byte"},
      {"NUL byte in a text", std::string("[\"x\0\"]", 6),
       "json: line 1, column 4: syntax error while parsing value - invalid string: control "
       "character U+0000 (NUL) must be escaped to \\u0000; last read: '\"x<U+0000>'"},
      {"error before a NUL byte", std::string("[1,,\0]", 6),
       "json: line 1, column 4: syntax error while parsing value - unexpected ','; expected '[', "
       "'{', or a literal"},
      {"value after the document", "[1] [2]",
       "json: line 1, column 5: syntax error while parsing value - unexpected '['; expected end "
       "of input"},
      {"number overflow", "[1e400]", "json: line 1, column 6: number overflow parsing '1e400'"},
      {"nested too deep", std::string(1001, '['),
       "json: lists and objects nested more than 1000 deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = DecodeJSON(c.in);
    EXPECT_EQ(err.message(), c.want);
    // An error must not come with a partly built document.
    EXPECT_TRUE(v.IsAbsent());
  }
  // The deepest nesting that is accepted: 1000 levels pass, while the 1001 brackets in the table
  // fail before the missing closers matter.
  EXPECT_FALSE(DecodeJSON(std::string(1000, '[') + std::string(1000, ']')).second);
}

TEST(JSON, Encode) {
  Map inner(types::MapAnyAny());
  // Keys that are not texts go through KeyText, so the integer 2 and the bool true become "2" and
  // "true".
  inner.Set(Value::Int(2), Value::String("two"));
  inner.Set(Value::Bool(true), Value::Float64(0.1));
  Map m(types::MapStringAny());
  m.Set("title", Value::String("A \"quoted\" <b>"));
  m.Set("weight", Value::Float64(3));
  // 1e21 is whole but too large for the integer branch of the writer, so it keeps its exponent.
  // The weight of 3 above takes that branch and prints without ".0".
  m.Set("big", Value::Float64(1e21));
  m.Set("tags", Value(List(types::ListOfString(), {Value::String("a"), Value::String("b")})));
  m.Set("empty", Value(List(types::ListOfAny())));
  m.Set("none", Value());
  m.Set("inner", Value(inner));
  // The 250000000 nanoseconds shorten to ".25", and the zone offset of 3600 seconds prints as
  // "+01:00".
  m.Set("date", Value::Time(Time::Date(2015, 3, 9, 8, 5, 3, 250000000, Location::Fixed("", 3600))));
  m.Set("html", Value::OfString(types::HTML(), "<p>"));
  m.Set("count", Value::Int64(-4));

  auto [text, err] = EncodeJSON(Value(m), 3);
  ASSERT_FALSE(err) << err.message();
  // Members come out sorted by key, not in the order of the Set calls, because the library's
  // object is an ordered map.
  EXPECT_EQ(text,
            "{\n"
            "   \"big\": 1e+21,\n"
            "   \"count\": -4,\n"
            "   \"date\": \"2015-03-09T08:05:03.25+01:00\",\n"
            "   \"empty\": [],\n"
            "   \"html\": \"<p>\",\n"
            "   \"inner\": {\n"
            "      \"2\": \"two\",\n"
            "      \"true\": 0.1\n"
            "   },\n"
            "   \"none\": null,\n"
            "   \"tags\": [\n"
            "      \"a\",\n"
            "      \"b\"\n"
            "   ],\n"
            "   \"title\": \"A \\\"quoted\\\" <b>\",\n"
            "   \"weight\": 3\n"
            "}");

  // The Float32 must print as 0.1 and not with the digits of the widened double. The lone 0xFF
  // byte is not valid UTF-8 and becomes U+FFFD, whose bytes are EF BF BD.
  auto [compact, err2] = EncodeJSON(
      Value(List(types::ListOfAny(), {Value::Float32(0.1f), Value::String("x\xff")})), -1);
  ASSERT_FALSE(err2);
  EXPECT_EQ(compact, "[0.1,\"x\xef\xbf\xbd\"]");
}

TEST(JSON, EncodeErrors) {
  Map self(types::MapStringAny());
  // The stored value refers to the same map, so following "me" leads back to the start and the
  // writer ends at its depth limit.
  self.Set("me", Value(self));
  struct {
    const char* name;
    Value in;
    const char* want;
  } cases[] = {
      {"NaN", Value::Float64(std::nan("")), "json: unsupported value: NaN"},
      {"infinity", Value::Float64(-HUGE_VAL), "json: unsupported value: -Inf"},
      {"function",
       MakeFuncValue("f", Signature{},
                     [](std::span<const Value>) {
                       return Result<Value>{Value(), Error()};
                     }),
       "json: cannot write a value of type func()"},
      {"map holding itself", Value(self),
       "json: value nested more than 1000 deep (a list or map that holds itself?)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [text, err] = EncodeJSON(c.in, 3);
    EXPECT_EQ(err.message(), c.want);
    EXPECT_EQ(text, "");
  }
  self.Erase("me");  // break the cycle so the map is freed
}

TEST(JSON, RoundTrip) {
  const char* docs[] = {
      R"({"a":[1,2.5,"x",true,null,{"b":{}}],"c":"\u0001\"\\","d":-0.000001,"e":1e-7})",
      R"([[],[[]],{"":""}])",
      R"("just text")",
  };
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    auto [v, err] = DecodeJSON(doc);
    ASSERT_FALSE(err) << err.message();
    // Compact, line breaks without indentation, and indented output must read back to the same
    // value.
    for (int indent : {-1, 0, 3}) {
      auto [text, err2] = EncodeJSON(v, indent);
      ASSERT_FALSE(err2) << err2.message();
      auto [back, err3] = DecodeJSON(text);
      ASSERT_FALSE(err3) << err3.message() << "\n" << text;
      // The 1 in the first document is read as a float64, written as "1" and read as a float64
      // again, so the values match.
      EXPECT_TRUE(DeepEqual(v, back)) << Dump(v) << "\n" << Dump(back);
    }
  }
}

}  // namespace
}  // namespace vorn
