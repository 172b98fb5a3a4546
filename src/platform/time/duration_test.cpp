/*
 * Checks that durations print as the expected text, that text parses to the expected nanosecond
 * count, and that the two directions agree. One table feeds String; two more feed ParseDuration,
 * the first with accepted texts, the second with rejected ones and their exact messages. The last
 * test chains String into ParseDuration, then checks the float conversions and arithmetic on the
 * unit constants. The tests share only the nanosecond constants below, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/time/time.h"

namespace vorn {
namespace {

// The int64_t type keeps the products in 64 bits: kH is 3,600,000,000,000, far past a 32-bit int.
constexpr int64_t kUs = 1000;
constexpr int64_t kMs = 1000 * kUs;
constexpr int64_t kS = 1000 * kMs;
constexpr int64_t kM = 60 * kS;
constexpr int64_t kH = 60 * kM;

// Smaller units stay once a larger one is printed, so kH gives "1h0m0s", while trailing zeros of a
// fraction go, so 1500 us gives "1.5ms". INT64_MIN needs its own case because its magnitude fits
// only in unsigned arithmetic.
TEST(DurationString, Vectors) {
  const struct {
    int64_t ns;
    const char* want;
  } cases[] = {
      {0, "0"},
      {1, "1ns"},
      {999, "999ns"},
      {1100, "1.1\xC2\xB5s"},
      {1000, "1\xC2\xB5s"},
      {2200 * kUs, "2.2ms"},
      {3300 * kMs, "3.3s"},
      {4 * kM + 5 * kS, "4m5s"},
      {4 * kM + 5001 * kMs, "4m5.001s"},
      {5 * kH + 6 * kM + 7001 * kMs, "5h6m7.001s"},
      {8 * kM + 1, "8m0.000000001s"},
      {90 * kS, "1m30s"},
      {kH, "1h0m0s"},
      {kM, "1m0s"},
      {1500 * kUs, "1.5ms"},
      {999999999, "999.999999ms"},
      {INT64_MAX, "2562047h47m16.854775807s"},
      {INT64_MIN, "-2562047h47m16.854775808s"},
      {-(4 * kM + 5 * kS), "-4m5s"},
      {-1, "-1ns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Duration(c.ns).String(), c.want);
  }
}

// Groups add up in any order, so "10.5s4m" is 10.5 s + 240 s. The whole part is multiplied as an
// integer, which keeps 2^53 + 1 ns exact; only a fraction passes through double.
TEST(ParseDuration, Valid) {
  const struct {
    const char* text;
    int64_t want;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"5s", 5 * kS},
      {"+5s", 5 * kS},
      {"-5s", -5 * kS},
      {"5.0s", 5 * kS},
      {"5.6s", 5600 * kMs},
      {"5.s", 5 * kS},
      {".5s", 500 * kMs},
      {"1.004s", 1004 * kMs},
      {"1.0040s", 1004 * kMs},
      {"100.00100s", 100001 * kMs},
      {"10ns", 10},
      {"11us", 11 * kUs},
      {"12\xC2\xB5s", 12 * kUs},  // micro sign
      {"12\xCE\xBCs", 12 * kUs},  // Greek mu
      {"13ms", 13 * kMs},
      {"14s", 14 * kS},
      {"15m", 15 * kM},
      {"16h", 16 * kH},
      {"3h30m", 3 * kH + 30 * kM},
      {"10.5s4m", 4 * kM + 10500 * kMs},
      {"-2m3.4s", -(2 * kM + 3400 * kMs)},
      {"1h2m3s4ms5us6ns", kH + 2 * kM + 3 * kS + 4 * kMs + 5 * kUs + 6},
      {"39h9m14.425s", 39 * kH + 9 * kM + 14425 * kMs},
      {"52763797000ns", 52763797000},
      {"0.3333333333333333333h", 20 * kM},
      {"9007199254740993ns", (int64_t{1} << 53) + 1},  // beyond the exact range of a double
      {"9223372036854775807ns", INT64_MAX},
      {"9223372036854775.807us", INT64_MAX},
      {"9223372036s854ms775us807ns", INT64_MAX},
      {"-9223372036854775807ns", -INT64_MAX},
      {"1.5h", 90 * kM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto [d, err] = ParseDuration(c.text);
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(d.count(), c.want);
  }
}

TEST(ParseDuration, Errors) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"", "time: invalid duration "},
      {"3", "time: invalid duration 3"},
      {"-3.5", "time: invalid duration -3.5"},
      {"-", "time: invalid duration -"},
      {"s", "time: invalid duration s"},
      {".", "time: invalid duration ."},
      {"-.", "time: invalid duration -."},
      {".s", "time: invalid duration .s"},
      {"+.s", "time: invalid duration +.s"},
      {"1h 2m", "time: unknown unit h  in duration 1h 2m"},
      {"1h -2m", "time: unknown unit h - in duration 1h -2m"},
      {"3000000h", "time: invalid duration 3000000h"},
      {"9223372036854775808ns", "time: invalid duration 9223372036854775808ns"},
      {"-9223372036854775808ns", "time: invalid duration -9223372036854775808ns"},
      {"9223372036854775807ns1ns", "time: invalid duration 9223372036854775807ns1ns"},
      // The digits after the point must fit one 64-bit integer.
      {"0.10000000000000000000h", "time: invalid duration 0.10000000000000000000h"},
      {"1h30", "time: missing unit in duration 1h30"},
      {"1.5.5s", "time: missing unit in duration 1.5.5s"},
      {"5x", "time: unknown unit x in duration 5x"},
      {"5S", "time: unknown unit S in duration 5S"},
      {"1h5sec", "time: unknown unit sec in duration 1h5sec"},
      {"2\xC2\xB5", "time: unknown unit \xC2\xB5 in duration 2\xC2\xB5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto [d, err] = ParseDuration(c.text);
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.want);
    // A failed parse returns a zero duration even when earlier groups were already summed, like
    // the 1h in "1h30".
    EXPECT_EQ(d.count(), 0);
  }
}

TEST(Duration, RoundTripAndFloats) {
  // INT64_MIN is left out because the parser sums the magnitude as a positive int64_t before
  // applying the sign, and 2^63 does not fit. INT64_MIN + 1 is the lowest value that survives the
  // trip.
  for (int64_t ns : {int64_t{1}, 1100 * kUs + 7, 5 * kH + 6 * kM + 7001 * kMs, INT64_MAX,
                     INT64_MIN + 1, -(8 * kM + 1)}) {
    SCOPED_TRACE(ns);
    auto [d, err] = ParseDuration(Duration(ns).String());
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(d.count(), ns);
  }
  EXPECT_DOUBLE_EQ(Duration(90 * kM).Hours(), 1.5);
  EXPECT_DOUBLE_EQ(Duration(90 * kS).Minutes(), 1.5);
  // Integer division truncates toward zero, so -1500 ms splits into -1 s and -500,000,000 ns; both
  // parts carry the sign and add up to -1.5.
  EXPECT_DOUBLE_EQ(Duration(-1500 * kMs).Seconds(), -1.5);
  EXPECT_EQ(kHour + kMinute - kSecond, Duration(kH + kM - kS));
}

}  // namespace
}  // namespace vorn
