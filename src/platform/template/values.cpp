/*
 * Answers questions the engine asks about dynamic values: whether one counts as true, what the
 * zero of a type is, where a pointer chain ends, and whether a type can print itself. It also adds
 * complex numbers, stored as records of one special type that the truth test recognises.
 */
#include "platform/template/values.h"

#include "platform/format/strconv.h"

namespace vorn::tmpl {

namespace {

struct ComplexObj : Object {
  ComplexObj(double r, double i) : re(r), im(i) {}
  double re;
  double im;
};

}  // namespace

std::string ComplexText(double re, double im) {
  std::string out = "(";
  out += FormatFloat(re, 'g', -1, 64);
  std::string imag = FormatFloat(im, 'g', -1, 64);
  // The imaginary part needs a sign between the two numbers: 1 and 2 give (1+2i), while 1 and -2
  // already bring their own, (1-2i).
  if (imag.empty() || (imag[0] != '-' && imag[0] != '+')) out += '+';
  out += imag;
  out += "i)";
  return out;
}

const Type* ComplexType() {
  // Must stay a single instance, because IsComplex compares type pointers.
  static const Type* t = [] {
    Signature sig;
    sig.num_results = 1;
    sig.result = types::String();
    Method m{"String", sig, [](const Value& self, std::span<const Value>) -> Result<Value> {
               auto [re, im] = ComplexParts(self);
               return {Value::String(ComplexText(re, im)), Error()};
             }};
    return Type::NewNamed("complex128", Kind::kRecord, {m});
  }();
  return t;
}

Value MakeComplex(double re, double im) {
  return Value::Record(ComplexType(), Ref<Object>(new ComplexObj(re, im)));
}

bool IsComplex(const Value& v) { return v.type() == ComplexType(); }

std::pair<double, double> ComplexParts(const Value& v) {
  const auto* c = static_cast<const ComplexObj*>(v.object());
  // The cast pointer is read only after the type check; any other value counts as 0, 0.
  if (!IsComplex(v) || c == nullptr) return {0, 0};
  return {c->re, c->im};
}

bool IsTrue(const Value& v) {
  Kind k = v.kind();
  switch (k) {
    case Kind::kInvalid:
      return false;
    case Kind::kBool:
      return v.AsBool();
    case Kind::kString:
    case Kind::kList:
    case Kind::kArray:
    case Kind::kMap:
      return v.Len() > 0;
    case Kind::kPointer:
    case Kind::kFunc:
      return !v.IsNil();
    // Records are true whatever their fields hold, except a complex number with both parts zero.
    case Kind::kRecord:
      if (IsComplex(v)) {
        auto [re, im] = ComplexParts(v);
        return re != 0 || im != 0;
      }
      return true;
    case Kind::kInterface:
      return false;
    default:
      break;
  }
  // Only numbers should get this far; those neither float nor signed are read as unsigned.
  if (IsFloatKind(k)) return v.AsFloat() != 0;
  if (IsSignedKind(k)) return v.AsInt() != 0;
  return v.AsUint() != 0;
}

Value ZeroOf(const Type* t) {
  if (t == nullptr) return Value();
  Kind k = t->kind();
  switch (k) {
    case Kind::kBool:
      return Value::OfBool(t, false);
    case Kind::kString:
      return Value::OfString(t, "");
    case Kind::kList:
    case Kind::kMap:
    case Kind::kPointer:
    case Kind::kFunc:
      return Value::Nil(t);
    case Kind::kArray:
      return Value(List(t));
    // These kinds have no zero of their own here, and the caller gets the empty Value.
    case Kind::kInvalid:
    case Kind::kInterface:
    case Kind::kRecord:
      return Value();
    default:
      break;
  }
  if (IsFloatKind(k)) return Value::OfFloat(t, 0);
  if (IsSignedKind(k)) return Value::OfInt(t, 0);
  return Value::OfUint(t, 0);
}

// Follows pointers to the end of the chain. At a null pointer it stops and returns that typed
// pointer with is_nil set; is_nil itself must not be null.
Value Indirect(const Value& v, bool* is_nil) {
  *is_nil = false;
  Value r = Pass(v);
  while (r.kind() == Kind::kPointer) {
    if (r.IsNil()) {
      *is_nil = true;
      return r;
    }
    r = r.Elem();
  }
  return r;
}

bool HasTextForm(const Type* t) {
  if (t == nullptr) return false;
  if (t->string_method() || t->error_method()) return true;
  // Looks through one pointer level only, so a pointer to a record with a String method qualifies.
  if (t->kind() == Kind::kPointer && t->elem()) {
    return t->elem()->string_method() || t->elem()->error_method();
  }
  return false;
}

}  // namespace vorn::tmpl
