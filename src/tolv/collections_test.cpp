/*
 * Runs the map and list converters over tables of typed inputs and compares a text rendering of
 * the result, the result's type and the exact error message. Most tables call both the form that
 * returns an error and the plain form, which must give the same value even on failure. Separate
 * checks append to a result to find out whether it shares storage with the argument, a difference
 * that callers can observe.
 */
#include <gtest/gtest.h>

#include "tolv/internal.h"
#include "tolv/tolv.h"
#include "tolv/tolv_test_util.h"

namespace vorn::tolv {
namespace {

using namespace vorn::tolv::testing;

const Type* AnyString() { return internal::MapAnyString(); }
const Type* StringStrings() { return internal::MapStringStrings(); }
const Type* AnyStrings() { return internal::MapAnyStrings(); }
const Type* StringAnys() { return internal::MapStringAnys(); }
const Type* AnyAnys() { return internal::MapAnyAnys(); }

// The list type is stated explicitly because the converters choose their branch by the type of the
// list, not by its elements.
Value Strings(std::vector<Value> e) { return L(types::ListOfString(), std::move(e)); }
Value Anys(std::vector<Value> e) { return L(types::ListOfAny(), std::move(e)); }

// An empty err means that success is expected. want is checked in both cases, so a failing case
// can also pin down a partial result.
struct MapCase {
  const char* name;
  Value in;
  std::string want;  // Dump of the result
  std::string err;
};

// conv is the form that returns an error and plain the one that drops it; both get the same input.
// The type and non-nil checks also run for failing cases, so a converter must return a usable map
// of result_type along with its error.
void RunMapCases(const std::vector<MapCase>& cases, Result<Map> (*conv)(const Value&),
                 Map (*plain)(const Value&), const Type* result_type) {
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = conv(c.in);
    EXPECT_EQ(got.type(), result_type);
    EXPECT_FALSE(got.IsNil());
    EXPECT_EQ(Dump(got), c.want);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    // The plain form must return the same entries, including a partial map when the conversion
    // stops midway.
    EXPECT_EQ(Dump(plain(c.in)), c.want);
  }
}

// true has no text form here, so "c" maps to empty text without an error. In the collision case
// the int key 1 is visited before the text key "1", so the later entry overwrites the first and
// "text" remains.
TEST(ToStringMapString, Cases) {
  RunMapCases(
      {
          {"from map[string]interface {}",
           M(types::MapStringAny(), {{S("a"), I(1)}, {S("b"), S("x")}, {S("c"), B(true)}}),
           "a=1;b=x;c=", ""},
          {"from map[interface {}]string", M(AnyString(), {{I(1), S("x")}, {S("k"), S("y")}}),
           "1=x;k=y", ""},
          {"from map[interface {}]interface {}",
           M(types::MapAnyAny(), {{I(1), F(2.5)}, {S("k"), S("v")}}), "1=2.5;k=v", ""},
          {"colliding keys, one entry",
           M(types::MapAnyAny(), {{I(1), S("int")}, {S("1"), S("text")}}), "1=text", ""},
          {"list", Strings({S("a")}), "", "Unable to Cast []string{\"a\"} to map[string]string"},
          {"absent", Value(), "", "Unable to Cast <nil> to map[string]string"},
      },
      ToStringMapStringE, ToStringMapString, types::MapStringString());
}

// The first two cases hold the same entry, "k" to "a b", and differ just in the map type: one
// keeps the text whole, the other splits it. In map[interface {}]interface {} splitting depends on
// the value, so the text "a b" gives two elements and the number 1 gives one.
TEST(ToStringMapStringSlice, Cases) {
  RunMapCases(
      {
          {"map[string]string keeps the value whole",
           M(types::MapStringString(), {{S("k"), S("a b")}}), "k=a b", ""},
          {"map[interface {}]string splits at white space", M(AnyString(), {{S("k"), S("a b")}}),
           "k=a|b", ""},
          {"map[string]interface {} wraps the text",
           M(types::MapStringAny(), {{S("k"), S("a b")}, {S("n"), I(5)}}), "k=a b;n=5", ""},
          {"map[string][]interface {}", M(StringAnys(), {{S("k"), Anys({I(1), S("x"), B(true)})}}),
           "k=1|x|", ""},
          {"map[interface {}][]string", M(AnyStrings(), {{I(1), Strings({S("a b")})}}), "1=a b",
           ""},
          {"map[interface {}][]interface {}", M(AnyAnys(), {{I(2), Anys({S("a"), I(3)})}}), "2=a|3",
           ""},
          {"map[interface {}]interface {}",
           M(types::MapAnyAny(), {{S("k"), S("a b")}, {I(7), Anys({S("x")})}, {S("n"), I(1)}}),
           "7=x;k=a|b;n=1", ""},
          // Keys are visited in key order: the bool key fails before anything is converted.
          {"map[interface {}]interface {} with a bad key",
           M(types::MapAnyAny(), {{B(true), S("v")}, {S("k"), S("w")}}), "",
           "Unable to Cast map[interface {}]interface {}{true:\"v\", \"k\":\"w\"} to "
           "map[string][]string"},
          {"map[interface {}]interface {} with a bad value, partial result",
           M(types::MapAnyAny(), {{S("a"), S("x")}, {S("b"), B(false)}}), "a=x",
           "Unable to Cast map[interface {}]interface {}{\"a\":\"x\", \"b\":false} to "
           "map[string][]string"},
          {"text", S("x"), "", "Unable to Cast \"x\" to map[string][]string"},
      },
      ToStringMapStringSliceE, ToStringMapStringSlice, StringStrings());
}

// In the first case "int:2" shows that the value is still an int, whereas the key 1 has become
// text.
TEST(ToStringMap, Cases) {
  RunMapCases(
      {
          {"from map[interface {}]interface {}, values kept",
           M(types::MapAnyAny(), {{I(1), I(2)}, {S("k"), S("v")}}), "1=int:2;k=v", ""},
          {"map[string]string is not converted", M(types::MapStringString(), {{S("a"), S("b")}}),
           "", "Unable to Cast map[string]string{\"a\":\"b\"} to map[string]interface{}"},
          {"text", S("x"), "", "Unable to Cast \"x\" to map[string]interface{}"},
      },
      ToStringMapE, ToStringMap, types::MapStringAny());
}

// When the type already matches, result and argument share their entries. Code that changes the
// result therefore changes the input too, and copying inside the converters would break this test.
TEST(MapConversions, ReturnTheArgumentItself) {
  struct Case {
    const char* name;
    Value in;
    Result<Map> (*conv)(const Value&);
  };
  const Case cases[] = {
      {"ToStringMapE", M(types::MapStringAny(), {{S("a"), I(1)}}), ToStringMapE},
      {"ToStringMapStringE", M(types::MapStringString(), {{S("a"), S("b")}}), ToStringMapStringE},
      {"ToStringMapStringSliceE", M(StringStrings(), {{S("a"), Strings({S("b")})}}),
       ToStringMapStringSliceE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = c.conv(c.in);
    ASSERT_TRUE(err.ok());
    // Written through the result and then looked up through the original argument.
    got.Set("added", S("through the result"));
    EXPECT_TRUE(c.in.AsMap().Contains("added"));
  }
}

TEST(ToSlice, Cases) {
  // The absent third element must survive the conversion; it is neither dropped nor treated as an
  // error.
  Value anys = Anys({I(1), S("a"), Value()});
  auto [got, err] = ToSliceE(anys);
  ASSERT_TRUE(err.ok());
  EXPECT_EQ(got.type(), types::ListOfAny());
  EXPECT_TRUE(DeepEqual(Value(got), anys));
  got.push_back(I(2));  // a new list: the argument is unchanged
  EXPECT_EQ(anys.Len(), 3u);

  // A list of maps becomes a list of any, but its element keeps its map type.
  Value m1 = M(types::MapStringAny(), {{S("a"), I(1)}});
  auto [maps, maps_err] = ToSliceE(L(types::ListOfMapStringAny(), {m1}));
  ASSERT_TRUE(maps_err.ok());
  EXPECT_EQ(maps.type(), types::ListOfAny());
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0].type(), types::MapStringAny());

  // Even a list of strings is refused, although each element could be held as any. The message
  // also names the argument's type, which the other converters' messages do not.
  struct Bad {
    Value in;
    std::string err;
  };
  const Bad bad[] = {
      {Strings({S("a")}), "Unable to Cast []string{\"a\"} of type []string to []interface{}"},
      {Value(), "Unable to Cast <nil> of type <nil> to []interface{}"},
      {I(3), "Unable to Cast 3 of type int to []interface{}"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.err);
    auto [l, e] = ToSliceE(b.in);
    EXPECT_EQ(l.size(), 0u);
    EXPECT_EQ(e.ok() ? "" : e.message(), b.err);
  }
}

// The size is checked next to the joined text because an empty list and a list holding one empty
// string would both join to "". Text is split at Unicode spaces too, such as U+00A0, U+2003 and
// U+0085. Trusted HTML is a different type from plain text and stays one element.
TEST(ToStringSlice, Cases) {
  struct Case {
    const char* name;
    Value in;
    std::string want;  // Join of the result
    size_t size;
    std::string err;
  };
  const Case cases[] = {
      {"text split at white space", S("a  b\tc"), "a|b|c", 3, ""},
      {"text with outer white space", S("\n a b \r\n"), "a|b", 2, ""},
      {"text with Unicode spaces", S("a\u00a0b\u2003c\u0085d"), "a|b|c|d", 4, ""},
      {"empty text", S(""), "", 0, ""},
      {"blank text", S(" \t "), "", 0, ""},
      {"int", I(5), "5", 1, ""},
      {"trusted html", Value::OfString(types::HTML(), "a b"), "a b", 1, ""},
      {"list of any", Anys({I(1), S("x y"), B(true)}), "1|x y|", 3, ""},
      {"bool", B(true), "", 0, "Unable to Cast true to []string"},
      {"absent", Value(), "", 0, "Unable to Cast <nil> to []string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToStringSliceE(c.in);
    EXPECT_EQ(got.type(), types::ListOfString());
    EXPECT_EQ(Join(got), c.want);
    EXPECT_EQ(got.size(), c.size);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(Join(ToStringSlice(c.in)), c.want);
  }
  Value strings = Strings({S("a")});
  // Copying a List does not copy its elements, so the push below also lengthens the argument.
  List same = ToStringSlice(strings);
  same.push_back(S("b"));
  EXPECT_EQ(strings.Len(), 2u);  // the argument itself came back
}

// Elements follow the rules of ToIntE: 3.9 is cut to 3, an absent element counts as 0, "010" is
// read as octal 8 and "0x10" as hexadecimal 16. A fixed-size array is accepted like a list, but a
// byte list is refused.
TEST(ToIntSlice, Cases) {
  struct Case {
    const char* name;
    Value in;
    std::string want;
    std::string err;
  };
  const Case cases[] = {
      {"list of any", Anys({I(1), S("2"), F(3.9)}), "1|2|3", ""},
      {"list of any with absent", Anys({Value(), I(4)}), "0|4", ""},
      {"list of texts", Strings({S("010"), S("0x10")}), "8|16", ""},
      {"list of int64", L(types::ListOf(types::Int64()), {Value::Int64(7)}), "7", ""},
      {"array",
       L(types::ArrayOf(2, types::Int8()),
         {Value::OfInt(types::Int8(), 1), Value::OfInt(types::Int8(), 2)}),
       "1|2", ""},
      {"empty list", Anys({}), "", ""},
      {"element fails", Anys({I(1), S("x")}), "",
       "Unable to Cast []interface {}{1, \"x\"} to []int"},
      {"bytes fail", L(types::Bytes(), {Value::Uint8(1)}), "",
       "Unable to Cast []byte{0x1} to []int"},
      {"int", I(5), "", "Unable to Cast 5 to []int"},
      {"absent", Value(), "", "Unable to Cast <nil> to []int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToIntSliceE(c.in);
    EXPECT_EQ(got.type(), types::ListOfInt());
    EXPECT_EQ(Join(got), c.want);
    // Elements that came in as int64 or int8 must come out as plain int.
    for (const Value& e : got) EXPECT_EQ(e.type(), types::Int());
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(Join(ToIntSlice(c.in)), c.want);
  }
  // A list of int comes back as it is, so appending to the result also lengthens the argument.
  Value ints = L(types::ListOfInt(), {I(1)});
  List same = ToIntSlice(ints);
  same.push_back(I(2));
  EXPECT_EQ(ints.Len(), 2u);
}

}  // namespace
}  // namespace vorn::tolv
