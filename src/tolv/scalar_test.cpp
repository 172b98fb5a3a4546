/*
 * Checks the scalar conversions and the two reference followers against tables of inputs, expected
 * results and expected error texts. Each table loop calls the error form, compares both halves of
 * its result, then calls the plain form, which must give the same value even when the conversion
 * failed. An empty err in a table means success is expected. The error texts are compared in full,
 * so a change to a cast message or to %#v formatting shows up here. ToTimeE has no table in these
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/format/strconv.h"
#include "platform/value/record.h"
#include "tolv/tolv.h"
#include "tolv/tolv_test_util.h"

namespace vorn::tolv {
namespace {

using namespace vorn::tolv::testing;

Value Ptr(const Value& v) { return Value::PointerTo(v); }
// A nil *int still has a type, unlike the absent Value(), so the conversions treat the two
// differently: ToStringE gives an error for this one and an empty text for the absent one.
Value NilIntPtr() { return Value::Nil(types::PointerTo(types::Int())); }

// Pins down exact matching as well as the values: an int 2 is true, but an int64 1, a float64 1
// and an HTML "true" are all refused.
TEST(ToBool, Cases) {
  struct Case {
    const char* name;
    Value in;
    bool want;
    std::string err;
  };
  // ToBoolE passes the parser's error through, so the expected message for "yes" and "tRUE" is
  // taken from ParseBool itself and its wording is not fixed here.
  const Case cases[] = {
      {"absent", Value(), false, ""},
      {"true", B(true), true, ""},
      {"false", B(false), false, ""},
      {"int 2", I(2), true, ""},
      {"int 0", I(0), false, ""},
      {"text 1", S("1"), true, ""},
      {"text t", S("t"), true, ""},
      {"text TRUE", S("TRUE"), true, ""},
      {"text True", S("True"), true, ""},
      {"text F", S("F"), false, ""},
      {"text false", S("false"), false, ""},
      {"text yes", S("yes"), false, ParseBool("yes").second.message()},
      {"text tRUE", S("tRUE"), false, ParseBool("tRUE").second.message()},
      {"reference to true", Ptr(B(true)), true, ""},
      {"int64 is not int", Value::Int64(1), false, "Unable to Cast 1 to bool"},
      {"float64", F(1), false, "Unable to Cast 1 to bool"},
      {"html text is not text", Value::OfString(types::HTML(), "true"), false,
       "Unable to Cast \"true\" to bool"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToBoolE(c.in);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(ToBool(c.in), c.want);
  }
  // Confirms that "yes" really is a parse failure, since the table takes its expected message from
  // the same parser.
  EXPECT_FALSE(ParseBool("yes").second.ok());
}

// Covers the exact integer types, float truncation and saturation, and the text forms
// IsIntegerText lets through or stops.
TEST(ToInt, Cases) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    Value in;
    int64_t want;
    std::string err;
  };
  // Floats and texts differ at the upper limit: the float 2^63 saturates to kMax, while the text
  // "9223372036854775808", the same number, is an error with result 0. At the lower limit both
  // forms of -2^63 convert exactly. The uint64 message shows 0x5 because %#v writes unsigned
  // values in hex.
  const Case cases[] = {
      {"absent", Value(), 0, ""},
      {"int", I(-7), -7, ""},
      {"int64", Value::Int64(kMax), kMax, ""},
      {"int32", Value::OfInt(types::Int32(), -32), -32, ""},
      {"int16", Value::OfInt(types::Int16(), 16), 16, ""},
      {"int8", Value::OfInt(types::Int8(), -8), -8, ""},
      {"float64 toward zero", F(-2.7), -2, ""},
      {"float64 positive", F(2.9), 2, ""},
      {"float64 NaN is 0", F(std::nan("")), 0, ""},
      {"float64 above range saturates", F(1e300), kMax, ""},
      {"float64 below range saturates", F(-1e300), kMin, ""},
      {"float64 +Inf", F(std::numeric_limits<double>::infinity()), kMax, ""},
      {"float64 2^63 saturates", F(9223372036854775808.0), kMax, ""},
      {"float64 -2^63 exact", F(-9223372036854775808.0), kMin, ""},
      {"true", B(true), 1, ""},
      {"false", B(false), 0, ""},
      {"text octal", S("010"), 8, ""},
      {"text hex", S("0x1F"), 31, ""},
      {"text hex upper prefix", S("0X1f"), 31, ""},
      {"text negative", S("-12"), -12, ""},
      {"text plus", S("+7"), 7, ""},
      {"text negative hex", S("-0x10"), -16, ""},
      {"text zero", S("0"), 0, ""},
      {"text min", S("-9223372036854775808"), kMin, ""},
      {"text leading blank", S(" 12"), 0, "Unable to Cast \" 12\" to int"},
      {"text trailing blank", S("12 "), 0, "Unable to Cast \"12 \" to int"},
      {"text fraction", S("1.5"), 0, "Unable to Cast \"1.5\" to int"},
      {"text bad octal", S("08"), 0, "Unable to Cast \"08\" to int"},
      {"text bare prefix", S("0x"), 0, "Unable to Cast \"0x\" to int"},
      {"text binary prefix", S("0b1"), 0, "Unable to Cast \"0b1\" to int"},
      {"text underscore", S("1_000"), 0, "Unable to Cast \"1_000\" to int"},
      {"text empty", S(""), 0, "Unable to Cast \"\" to int"},
      {"text sign only", S("-"), 0, "Unable to Cast \"-\" to int"},
      {"text out of range", S("9223372036854775808"), 0,
       "Unable to Cast \"9223372036854775808\" to int"},
      {"reference", Ptr(I(4)), 4, ""},
      {"reference to reference", Ptr(Ptr(S("0x10"))), 16, ""},
      {"float32", Value::Float32(1.5), 0, "Unable to Cast 1.5 to int"},
      {"uint64", Value::Uint64(5), 0, "Unable to Cast 0x5 to int"},
      {"duration is not int64", Value::Duration(Duration(5)), 0, "Unable to Cast 5 to int"},
      {"list", L(types::ListOfInt(), {I(1)}), 0, "Unable to Cast []int{1} to int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToIntE(c.in);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(ToInt(c.in), c.want);
  }
}

// An absent value is an error here, though ToBoolE and ToIntE accept it; bools and unsigned values
// are refused too.
TEST(ToFloat64, Cases) {
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Value in;
    double want;
    std::string err;
  };
  // Widening keeps the rounding of the float, so the float32 case expects
  // static_cast<double>(0.1f), which is not equal to the double 0.1. The text "0x10" is stopped by
  // the search for x before ParseFloat sees it, while "1e400" gets through and fails on its range.
  const Case cases[] = {
      {"float64", F(2.5), 2.5, ""},
      {"float32 widened", Value::Float32(0.1f), static_cast<double>(0.1f), ""},
      {"int", I(-3), -3, ""},
      {"int64", Value::Int64(1LL << 40), static_cast<double>(1LL << 40), ""},
      {"int8", Value::OfInt(types::Int8(), -2), -2, ""},
      {"text", S("2.5e3"), 2500, ""},
      {"text signed fraction", S("-.5"), -0.5, ""},
      {"text infinity", S("-Inf"), -kInf, ""},
      {"reference", Ptr(F(1.25)), 1.25, ""},
      {"text bad", S("abc"), 0, "Unable to Cast \"abc\" to float"},
      {"text hex", S("0x10"), 0, "Unable to Cast \"0x10\" to float"},
      {"text out of range", S("1e400"), 0, "Unable to Cast \"1e400\" to float"},
      {"absent", Value(), 0, "Unable to Cast <nil> to float"},
      {"bool", B(true), 0, "Unable to Cast true to float"},
      {"uint8", Value::Uint8(1), 0, "Unable to Cast 0x1 to float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToFloat64E(c.in);
    // Compared without a tolerance: the conversions are expected to give exactly these doubles,
    // infinity included.
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(ToFloat64(c.in), c.want);
  }
  // NaN is unequal to itself, so it would fail the EXPECT_EQ of the table and needs a check of its
  // own.
  EXPECT_TRUE(std::isnan(ToFloat64(S("NaN"))));
}

// A type that has both text forms: String wins.
const Type* BothForms() {
  // Kept in a static so that each call returns the same Type pointer. Its kind is int but it is
  // not types::Int, so ToStringE passes over the int branch and reaches the text methods. Error
  // stands first in the method list, so taking the first entry would give "as error".
  static const Type* t =
      Type::NewNamed("tolv.both", Kind::kInt,
                     {MakeMethod("Error", [](int) { return std::string("as error"); }),
                      MakeMethod("String", [](int) { return std::string("as text"); })});
  return t;
}

TEST(ToString, Cases) {
  // A fixed zone of 3600 seconds makes the expected "+0100 CET" independent of the time zone of
  // the machine.
  const Location* cet = Location::Fixed("CET", 3600);
  Time t = Time::Date(2015, 3, 9, 8, 5, 3, 0, cet);
  struct Case {
    const char* name;
    Value in;
    std::string want;
    std::string err;
  };
  // The float cases cover the shortest form without an exponent: 1.5e-7 must give "0.00000015".
  // Adding 250000000 ns to the time gives the fraction ".25", and the whole second shows no
  // fraction at all. An int64 is refused although an int converts, because ToStringE does not use
  // IsSignedInt.
  const Case cases[] = {
      {"absent", Value(), "", ""},
      {"text", S("hello"), "hello", ""},
      {"int", I(-42), "-42", ""},
      {"float64 whole", F(100), "100", ""},
      {"float64 three", F(3), "3", ""},
      {"float64 tenth", F(0.1), "0.1", ""},
      {"float64 millionth", F(0.000001), "0.000001", ""},
      {"float64 large, no exponent", F(1e21), "1000000000000000000000", ""},
      {"float64 small, no exponent", F(1.5e-7), "0.00000015", ""},
      {"bytes", L(types::Bytes(), {Value::Uint8('a'), Value::Uint8('b'), Value::Uint8('c')}), "abc",
       ""},
      {"trusted html", Value::OfString(types::HTML(), "<b>x</b>"), "<b>x</b>", ""},
      {"trusted url", Value::OfString(types::URL(), "http://x/"), "http://x/", ""},
      {"reference to text", Ptr(S("deep")), "deep", ""},
      {"reference to reference to int", Ptr(Ptr(I(5))), "5", ""},
      {"time", Value::Time(t), "2015-03-09 08:05:03 +0100 CET", ""},
      {"time with fraction", Value::Time(t.Add(Duration(250000000))),
       "2015-03-09 08:05:03.25 +0100 CET", ""},
      {"reference to time", Ptr(Value::Time(t)), "2015-03-09 08:05:03 +0100 CET", ""},
      {"duration", Value::Duration(Duration(90 * kMinute.count())), "1h30m0s", ""},
      {"error", Value::Error(Error("it broke")), "it broke", ""},
      {"text form wins over error", Value::OfInt(BothForms(), 1), "as text", ""},
      {"int64", Value::Int64(5), "", "Unable to Cast 5 to string"},
      {"bool", B(true), "", "Unable to Cast true to string"},
      {"float32", Value::Float32(1.5), "", "Unable to Cast 1.5 to string"},
      {"trusted css is not listed", Value::OfString(types::CSS(), "a{}"), "",
       "Unable to Cast \"a{}\" to string"},
      {"list of texts", L(types::ListOfString(), {S("a")}), "",
       "Unable to Cast []string{\"a\"} to string"},
      {"nil reference", NilIntPtr(), "", "Unable to Cast (*int)(nil) to string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToStringE(c.in);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(ToString(c.in), c.want);
  }
}

// Results are compared as nanosecond counts, so "2.5s" must equal 2500 milliseconds and "-1.5h"
// must equal minus 90 minutes.
TEST(ToDuration, Cases) {
  struct Case {
    const char* name;
    Value in;
    int64_t want_ns;
    std::string err;
  };
  // "0" is accepted without a unit but "5" is not. A bad text carries the parser's message, while
  // a wrong type gets the cast message with its closing newline; a plain number is a wrong type,
  // so no unit is assumed for it.
  const Case cases[] = {
      {"duration", Value::Duration(Duration(1500)), 1500, ""},
      {"text", S("1h30m"), 90 * kMinute.count(), ""},
      {"text fraction", S("2.5s"), 2500 * kMillisecond.count(), ""},
      {"text zero", S("0"), 0, ""},
      {"text negative", S("-1.5h"), -90 * kMinute.count(), ""},
      {"text micro sign", S("3\u00b5s"), 3000, ""},
      {"text us", S("3us"), 3000, ""},
      {"reference", Ptr(S("1ms")), kMillisecond.count(), ""},
      {"text without unit", S("5"), 0, ParseDuration("5").second.message()},
      {"text bad", S("abc"), 0, ParseDuration("abc").second.message()},
      {"int", I(5), 0, "Unable to Cast 5 to Duration\n"},
      {"int64", Value::Int64(5), 0, "Unable to Cast 5 to Duration\n"},
      {"absent", Value(), 0, "Unable to Cast <nil> to Duration\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [got, err] = ToDurationE(c.in);
    EXPECT_EQ(got.count(), c.want_ns);
    EXPECT_EQ(err.ok() ? "" : err.message(), c.err);
    EXPECT_EQ(ToDuration(c.in).count(), c.want_ns);
  }
  // Makes sure the message borrowed for the "5" case comes from a real failure.
  EXPECT_FALSE(ParseDuration("5").second.ok());
}

// Compares indirect with indirectToStringerOrError on absent values, nil references, chains of
// references and types with a text form.
TEST(Indirect, FollowsReferences) {
  EXPECT_TRUE(indirect(Value()).IsAbsent());
  EXPECT_TRUE(DeepEqual(indirect(I(3)), I(3)));
  EXPECT_TRUE(DeepEqual(indirect(Ptr(Ptr(I(3)))), I(3)));
  Value nil = NilIntPtr();
  // The nil reference must come back with its type intact, not turn into an absent value;
  // ToStringE relies on this kind of result to name *int in its error.
  Value got = indirect(nil);
  EXPECT_EQ(got.type(), nil.type());
  EXPECT_TRUE(got.IsNil());
  EXPECT_EQ(indirect(Ptr(nil)).type(), nil.type());  // stops at the nil reference

  // A reference to a type with a text form is kept by the text variant only.
  Value tp = Ptr(Value::Time(Time()));
  // The same *Time gives different results: indirect goes through to the Time, and the text
  // variant keeps the reference because Time has a String method.
  EXPECT_EQ(indirect(tp).type(), types::Time());
  EXPECT_EQ(indirectToStringerOrError(tp).type(), tp.type());
  Value e = Value::Error(Error("x"));
  EXPECT_EQ(indirectToStringerOrError(e).type(), e.type());
  // A string has no text method, so here the text variant goes through both references just as
  // indirect would.
  EXPECT_TRUE(DeepEqual(indirectToStringerOrError(Ptr(Ptr(S("a")))), S("a")));
  EXPECT_TRUE(indirectToStringerOrError(Value()).IsAbsent());
}

}  // namespace
}  // namespace vorn::tolv
