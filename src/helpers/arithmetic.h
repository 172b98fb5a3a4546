// The integer sequence and the four-operator arithmetic that templates use
// (seq, add, sub, mul, div and the scratchpad's addition). Pure functions,
// safe from any thread; errors come back beside an absent result. Nothing
// here traps: overflow wraps, and the division of the smallest integer by -1
// gives that integer back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/error/error.h"
#include "platform/value/value.h"

namespace vorn::helpers {

// seq: last; first, last; or first, increment, last. At most 2000 elements,
// and the last value not below -100000.
Result<std::vector<int64_t>> Seq(std::span<const Value> args);

// a op b for op one of '+', '-', '*', '/', over signed, unsigned and
// floating-point values of any width (and texts for '+'). The result is an
// int64, uint64 or float64, the text of a "+" of two texts, or the int 0.
Result<Value> DoArithmetic(const Value& a, const Value& b, char op);

}  // namespace vorn::helpers
