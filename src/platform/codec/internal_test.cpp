/*
 * Checks the shared text helpers directly, with float cases on both sides of the switch between
 * fixed and exponent notation.
 */
#include "platform/codec/internal.h"

#include <gtest/gtest.h>

namespace vorn::codec_internal {
namespace {

TEST(Internal, FloatText) {
  struct {
    double in;
    int bits;
    const char* want;
  } cases[] = {
      {3, 64, "3.0"},          {0.1, 64, "0.1"},
      {-0.0, 64, "-0.0"},      {0.000001, 64, "0.000001"},
      {1.5e-7, 64, "1.5e-07"}, {1e20, 64, "100000000000000000000.0"},
      {1e21, 64, "1e+21"},     {123456.789, 64, "123456.789"},
      {0.1f, 32, "0.1"},       {0.1f, 64, "0.10000000149011612"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatText(c.in, c.bits), c.want) << c.in;
}

TEST(Internal, KeyTextAndLineColumn) {
  EXPECT_EQ(KeyText(Value::Int(-3), "x").first, "-3");
  EXPECT_EQ(KeyText(Value::Bool(true), "x").first, "true");
  EXPECT_EQ(KeyText(Value::Float64(1.5), "x").first, "1.5");
  // The reference is followed before the kind is tested, so a pointer to a text works as a key.
  EXPECT_EQ(KeyText(Value::PointerTo(Value::String("p")), "x").first, "p");
  EXPECT_EQ(KeyText(Value(), "x").second.message(), "x: cannot write a map key of type nil");
  int line = 0, column = 0;
  // Offset 4 is the "d". Its line starts at offset 3, so the column is 4 - 3 + 1 = 2.
  LineColumn("ab\ncd\n", 4, &line, &column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(ValidUTF8("a\xff\xc3\xa9"), "a\xef\xbf\xbd\xc3\xa9");
}

}  // namespace
}  // namespace vorn::codec_internal
