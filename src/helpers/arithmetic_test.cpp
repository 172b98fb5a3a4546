/*
 * Tests Seq and DoArithmetic with one table each. Each row holds the inputs and a single expected
 * text, and the loop turns either the result or the error message into text to compare with it, so
 * successes and failures share one format. The rows concentrate on the edges: limits, wrong step
 * directions, wrapping, division by zero and mixed operand types.
 */
#include "helpers/arithmetic.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/format/format.h"

namespace vorn::helpers {
namespace {

Value I(int64_t i) { return Value::Int(i); }
Value S(const char* s) { return Value::String(s); }

// An empty vector gives "", which is what the "zero" row expects.
std::string Join(const std::vector<int64_t>& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
  return out;
}

// The expected sizes follow from (last - first) / step + 1. Counting 1 down to -2 gives -3 / -1 +
// 1 = 4 elements, and 10, -3, 1 gives -9 / -3 + 1 = 4. In the last two rows the difference wraps
// to the smallest integer, so the size comes out below 1 and the limit error is expected.
TEST(SeqTest, Table) {
  struct Case {
    const char* name;
    std::vector<Value> args;
    const char* want;  // elements joined by ",", or the error
  } cases[] = {
      {"zero", {I(0)}, ""},
      {"three", {I(3)}, "1,2,3"},
      {"minus three", {I(-3)}, "-1,-2,-3"},
      {"one to four", {I(1), I(4)}, "1,2,3,4"},
      {"counting down", {I(1), I(-2)}, "1,0,-1,-2"},
      {"step passes the end", {I(1), I(2), I(4)}, "1,3"},
      {"negative step", {I(10), I(-3), I(1)}, "10,7,4,1"},
      {"texts convert", {S("2"), S("3")}, "2,3"},
      {"too many", {I(2001)}, "size of result exeeds limit"},
      {"too low", {I(-100001)}, "size of result exeeds limit"},
      {"zero step", {I(1), I(0), I(5)}, "'increment' must not be 0"},
      {"step the wrong way up", {I(1), I(-1), I(5)}, "'increment' must be > 0"},
      {"step the wrong way down", {I(5), I(1), I(1)}, "'increment' must be < 0"},
      {"not a number", {S("x")}, "Invalid argument(s) to Seq"},
      {"no arguments",
       {},
       "Seq, invalid number of args: 'first' 'increment' (optional) 'last' (optional)"},
      {"four arguments",
       {I(1), I(1), I(1), I(1)},
       "Seq, invalid number of args: 'first' 'increment' (optional) 'last' (optional)"},
      // (last - first) is the smallest integer and the step -1: the size
      // division must not trap.
      {"size division cannot trap",
       {I(std::numeric_limits<int64_t>::max()), I(-1), I(-1)},
       "size of result exeeds limit"},
      {"wrapping size",
       {I(std::numeric_limits<int64_t>::min()), I(1), I(0)},
       "size of result exeeds limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector of arguments converts to the span that Seq takes; it belongs to the table and
    // outlives the call.
    auto [seq, err] = Seq(c.args);
    EXPECT_EQ(err ? err.message() : Join(seq), c.want);
  }
  // The largest size allowed, next to the row for 2001 that is refused: (2000 - 1) / 1 + 1 = 2000.
  // It is checked by length and last element because the joined text would be too long for the
  // table.
  auto [seq, err] = Seq(std::vector<Value>{I(2000)});
  EXPECT_FALSE(err);
  EXPECT_EQ(seq.size(), 2000u);
  EXPECT_EQ(seq.back(), 2000);
}

// The expected text includes the type name because the type is part of the contract: 3 plus an
// unsigned 2 must be "uint64 5", and "int64 5" would fail. Two zeros must give "int 0" even when
// one of them is a float.
TEST(DoArithmeticTest, Table) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // Rows worth tracing: unsigned 1 - 2 wraps to 2^64 - 1, and -7 / 2 is -3 because division
  // truncates toward zero. The rows that pair an int with a bool in both orders reach different
  // switches, since the left operand's class is tested first. The "%" row has two ints, so it
  // passes the type checks and fails at the operator.
  struct Case {
    const char* name;
    Value a, b;
    char op;
    const char* want;  // "%T %v" of the result, or the error
  } cases[] = {
      {"ints add", I(3), I(4), '+', "int64 7"},
      {"int times float", I(2), Value::Float64(0.5), '*', "float64 1"},
      {"zeros give int", I(0), Value::Float64(0.0), '+', "int 0"},
      {"unsigned wraps", Value::Uint64(1), Value::Uint64(2), '-', "uint64 18446744073709551615"},
      {"negative plus unsigned", I(-1), Value::Uint64(2), '+', "int64 1"},
      {"unsigned plus negative", Value::OfUint(types::Uint(), 2), I(-3), '+', "int64 -1"},
      {"int plus unsigned", I(3), Value::Uint8(2), '+', "uint64 5"},
      {"negative int plus float", I(-2), Value::Float64(0.5), '+', "float64 -1.5"},
      {"float plus unsigned", Value::Float32(1.5f), Value::Uint64(2), '+', "float64 3.5"},
      {"small widths", Value::OfInt(types::Int8(), -4), Value::OfInt(types::Int16(), 6), '-',
       "int64 -10"},
      {"ints divide", I(7), I(2), '/', "int64 3"},
      {"negative divide truncates", I(-7), I(2), '/', "int64 -3"},
      {"smallest by minus one", Value::Int64(kMin), I(-1), '/', "int64 -9223372036854775808"},
      {"overflow wraps", Value::Int64(std::numeric_limits<int64_t>::max()), I(1), '+',
       "int64 -9223372036854775808"},
      {"int by zero", I(7), I(0), '/', "Can't divide the value by 0"},
      {"float by zero", Value::Float64(7), Value::Float64(0), '/', "Can't divide the value by 0"},
      {"unsigned by zero", Value::Uint64(7), Value::Uint64(0), '/', "Can't divide the value by 0"},
      {"float divide", Value::Float64(1), Value::Float64(4), '/', "float64 0.25"},
      {"texts concatenate", S("a"), S("b"), '+', "string ab"},
      {"trusted texts concatenate", Value::OfString(types::HTML(), "<b>"), S("x"), '+',
       "string <b>x"},
      {"texts do not subtract", S("a"), S("b"), '-', "Can't apply the operator to the values"},
      {"text and int", S("a"), I(1), '+', "Can't apply the operator to the values"},
      {"bool", Value::Bool(true), I(1), '+', "Can't apply the operator to the values"},
      {"int and bool", I(1), Value::Bool(true), '+', "Can't apply the operator to the values"},
      {"uintptr is no number", Value::OfUint(types::Uintptr(), 1), I(1), '+',
       "Can't apply the operator to the values"},
      {"absent", Value(), I(1), '+', "Can't apply the operator to the values"},
      {"no such operation", I(1), I(2), '%', "There is no such an operation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [v, err] = DoArithmetic(c.a, c.b, c.op);
    // The value is formatted only when there is no error, so rows that expect a message never look
    // at v.
    EXPECT_EQ(err ? err.message() : TypeName(v) + " " + FormatValue(v), c.want);
  }
}

}  // namespace
}  // namespace vorn::helpers
