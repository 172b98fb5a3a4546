/*
 * Builds integer sequences and applies the four operators to values whose types are known only at
 * run time. Seq converts its arguments to integers, derives first, step and last from how many
 * there are, and checks the resulting size before it allocates. DoArithmetic sorts both operands
 * into classes, loads them into one of three pairs (signed, unsigned or floating point), then
 * computes with the pair that is not zero. Both send signed arithmetic through the Wrap helpers,
 * so overflow has a defined result.
 */
#include "helpers/arithmetic.h"

#include <limits>

#include "tolv/tolv.h"

namespace vorn::helpers {

namespace {

// Signed arithmetic that wraps like the machine's, without the undefined
// behaviour of signed overflow in C++.
int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t WrapMul(int64_t a, int64_t b) {
  // The low 64 bits of a product are the same for signed and unsigned factors, so -2 times 3 still
  // comes back as -6.
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Truncating division for b != 0; the smallest integer by -1 gives itself.
int64_t WrapDiv(int64_t a, int64_t b) {
  // Dividing the smallest integer by -1 overflows, which is undefined and traps on common
  // processors. Subtracting from 0 gives the same answer for other values, such as -7 for 7, and
  // wraps for that one.
  if (b == -1) return WrapSub(0, a);
  return a / b;
}

enum class Class { kSigned, kUnsigned, kFloat, kText, kOther };

// Reduces the numeric kinds to three classes, so DoArithmetic handles pairs of classes instead of
// pairs of widths. A kind not listed here lands in kOther and is refused as an operand.
Class Classify(const Value& v) {
  Kind k = v.kind();
  switch (k) {
    case Kind::kInt:
    case Kind::kInt8:
    case Kind::kInt16:
    case Kind::kInt32:
    case Kind::kInt64:
      return Class::kSigned;
    case Kind::kUint:
    case Kind::kUint8:
    case Kind::kUint16:
    case Kind::kUint32:
    case Kind::kUint64:
      return Class::kUnsigned;  // the pointer-sized kind is not one of them
    case Kind::kFloat32:
    case Kind::kFloat64:
      return Class::kFloat;
    case Kind::kString:
      return Class::kText;
    default:
      return Class::kOther;
  }
}

Error CantApply() { return Error("Can't apply the operator to the values"); }

}  // namespace

Result<std::vector<int64_t>> Seq(std::span<const Value> args) {
  if (args.empty() || args.size() > 3) {
    return {{},
            Error("Seq, invalid number of args: 'first' 'increment' (optional) 'last' (optional)")};
  }
  List arg_list(types::ListOfAny(), std::vector<Value>(args.begin(), args.end()));
  List ints = tolv::ToIntSlice(Value(arg_list));
  // Checked again after the conversion, because arguments that do not convert, such as the text
  // "x", are noticed only by the size of the list.
  if (ints.size() < 1 || ints.size() > 3) return {{}, Error("Invalid argument(s) to Seq")};

  int64_t first = 0, inc = 0, last = 0;
  if (ints.size() == 1) {
    last = ints[0].AsInt();
    // Must return early: 0 would otherwise take the downward branch with first -1 and step -1,
    // giving size (0 - -1) / -1 + 1 = 0, which is reported as an error instead of an empty
    // sequence.
    if (last == 0) return {{}, Error()};
    first = last > 0 ? 1 : -1;
    inc = last > 0 ? 1 : -1;
  } else if (ints.size() == 2) {
    first = ints[0].AsInt();
    last = ints[1].AsInt();
    inc = last < first ? -1 : 1;
  } else {
    first = ints[0].AsInt();
    inc = ints[1].AsInt();
    last = ints[2].AsInt();
    if (inc == 0) return {{}, Error("'increment' must not be 0")};
    // Equal ends pass both direction checks with any nonzero step: 5, -3, 5 has size 0 / -3 + 1 =
    // 1 and yields just 5.
    if (first < last && inc < 0) return {{}, Error("'increment' must be > 0")};
    if (first > last && inc > 0) return {{}, Error("'increment' must be < 0")};
  }

  // The size in wrapping 64-bit arithmetic, as the limit test expects; the
  // division cannot trap (WrapDiv).
  int64_t size = WrapAdd(WrapDiv(WrapSub(last, first), inc), 1);
  constexpr int64_t kMaxSize = 2000;
  // Truncation drops a last partial step: 1, 2, 4 gives 3 / 2 + 1 = 2 elements, 1 and 3. The test
  // for size < 1 also catches wrapped sizes: from the smallest integer up to 0 by 1, the
  // difference wraps to the smallest integer and the size is negative.
  if (last < -100000 || size < 1 || size > kMaxSize) {
    return {{}, Error("size of result exeeds limit")};
  }
  std::vector<int64_t> seq(static_cast<size_t>(size));
  int64_t v = first;
  for (int64_t i = 0; i < size; ++i) {
    seq[static_cast<size_t>(i)] = v;
    // Also runs after the last element, where the sum is discarded; WrapAdd keeps that extra step
    // defined at the edge of the range.
    v = WrapAdd(v, inc);
  }
  return {seq, Error()};
}

Result<Value> DoArithmetic(const Value& a, const Value& b, char op) {
  // All pairs start at zero and the switch below fills just one, so a nonzero member later
  // identifies the pair in use.
  int64_t ai = 0, bi = 0;
  uint64_t au = 0, bu = 0;
  double af = 0, bf = 0;
  Class ca = Classify(a), cb = Classify(b);
  switch (ca) {
    case Class::kSigned:
      switch (cb) {
        case Class::kSigned:
          ai = a.AsInt();
          bi = b.AsInt();
          break;
        case Class::kFloat:
          af = static_cast<double>(a.AsInt());
          bf = b.AsFloat();
          break;
        case Class::kUnsigned:
          // The sign of the signed operand picks the pair. 3 plus an unsigned 2 is computed
          // unsigned and gives uint64 5, while -1 plus an unsigned 2 is computed signed and gives
          // int64 1.
          if (a.AsInt() >= 0) {
            au = static_cast<uint64_t>(a.AsInt());
            bu = b.AsUint();
          } else {
            ai = a.AsInt();
            bi = static_cast<int64_t>(b.AsUint());
          }
          break;
        default:
          return {Value(), CantApply()};
      }
      break;
    case Class::kUnsigned:
      switch (cb) {
        case Class::kSigned:
          // The same choice with the sides swapped: an unsigned 2 plus -3 gives int64 -1, where
          // the unsigned pair would have wrapped to a huge number.
          if (b.AsInt() >= 0) {
            au = a.AsUint();
            bu = static_cast<uint64_t>(b.AsInt());
          } else {
            ai = static_cast<int64_t>(a.AsUint());
            bi = b.AsInt();
          }
          break;
        case Class::kUnsigned:
          au = a.AsUint();
          bu = b.AsUint();
          break;
        case Class::kFloat:
          af = static_cast<double>(a.AsUint());
          bf = b.AsFloat();
          break;
        default:
          return {Value(), CantApply()};
      }
      break;
    case Class::kFloat:
      af = a.AsFloat();  // a float left fills the float pair whatever the right
      switch (cb) {
        case Class::kSigned:
          bf = static_cast<double>(b.AsInt());
          break;
        case Class::kUnsigned:
          bf = static_cast<double>(b.AsUint());
          break;
        case Class::kFloat:
          bf = b.AsFloat();
          break;
        default:
          return {Value(), CantApply()};
      }
      break;
    case Class::kText:
      // The result is a plain string even when an operand had a special text type such as HTML.
      if (cb == Class::kText && op == '+') return {Value::String(a.AsString() + b.AsString()), {}};
      return {Value(), CantApply()};
    default:
      return {Value(), CantApply()};
  }

  // A float that is not a number compares unequal to 0, so it counts.
  switch (op) {
    case '+':
    case '-':
    case '*':
      // The operands are tested, not the result: 5 - 5 returns an int64 0 from here, while 0 - 0
      // matches no pair and ends at the int 0 below, whatever the operand types were.
      if (ai != 0 || bi != 0) {
        int64_t r = op == '+' ? WrapAdd(ai, bi) : op == '-' ? WrapSub(ai, bi) : WrapMul(ai, bi);
        return {Value::Int64(r), Error()};
      }
      if (af != 0 || bf != 0) {
        double r = op == '+' ? af + bf : op == '-' ? af - bf : af * bf;
        return {Value::Float64(r), Error()};
      }
      if (au != 0 || bu != 0) {
        uint64_t r = op == '+' ? au + bu : op == '-' ? au - bu : au * bu;
        return {Value::Uint64(r), Error()};
      }
      return {Value::Int(0), Error()};
    case '/':
      // Only the divisor selects the pair, so 0 / 2 is still an int64 0. A zero divisor of any
      // type matches none of the three tests, which makes 7.0 / 0.0 an error and not an infinity.
      if (bi != 0) return {Value::Int64(WrapDiv(ai, bi)), Error()};
      if (bf != 0) return {Value::Float64(af / bf), Error()};
      if (bu != 0) return {Value::Uint64(au / bu), Error()};
      return {Value(), Error("Can't divide the value by 0")};
    default:
      return {Value(), Error("There is no such an operation")};
  }
}

}  // namespace vorn::helpers
