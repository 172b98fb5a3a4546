// The built-in functions of the template language.
#include <cstdio>

#include "platform/format/format.h"
#include "platform/format/strconv.h"
#include "platform/template/exec.h"
#include "platform/template/values.h"
#include "platform/unicode/unicode.h"

namespace vorn::tmpl {

namespace {

using Span = std::span<const Value>;

Result<Value> Ok(Value v) { return {std::move(v), Error()}; }
Result<Value> Fail(std::string message) { return {Value(), Error(std::move(message))}; }

// For a variadic signature the last entry of params is a list type, and each extra argument is
// checked against its element type. An error counts as a second result, so num_results is 2 when
// returns_error is set.
Signature Sig(std::vector<const Type*> params, bool variadic, const Type* result,
              bool returns_error) {
  Signature s;
  s.params = std::move(params);
  s.variadic = variadic;
  s.result = result;
  s.num_results = returns_error ? 2 : 1;
  s.returns_error = returns_error;
  return s;
}

// ---- and, or, not ----

Result<Value> And(Span args) {
  // The result is the deciding argument itself, not a bool: a true x and a false y give y. The
  // arguments are values by now, so stopping early skips only truth tests.
  for (const Value& a : args) {
    if (!IsTrue(a)) return Ok(a);
  }
  return Ok(args.back());
}

Result<Value> Or(Span args) {
  for (const Value& a : args) {
    if (IsTrue(a)) return Ok(a);
  }
  // Nothing was true, so the last argument is the answer. back() needs at least one argument,
  // which the required first parameter of the signature asks for.
  return Ok(args.back());
}

Result<Value> Not(Span args) { return Ok(Value::Bool(!IsTrue(args[0]))); }

// ---- len, index ----

Result<Value> Len(Span args) {
  // Tested before anything else because an absent value has no type to name in the message at the
  // end.
  if (args[0].IsAbsent()) return Fail("len of untyped nil");
  bool is_nil = false;
  Value v = Indirect(args[0], &is_nil);
  if (is_nil) return Fail("len of nil pointer");
  switch (v.kind()) {
    case Kind::kString:
    case Kind::kList:
    case Kind::kArray:
    case Kind::kMap:
      return Ok(Value::Int(static_cast<int64_t>(v.Len())));
    default:
      return Fail("len of type " + v.type()->name());
  }
}

Result<Value> Index(Span args) {
  Value v = args[0];
  if (v.IsAbsent()) return Fail("index of untyped nil");
  // Each further argument goes one level deeper: v is the container, then the element found in it,
  // so the arguments x, 1, "k" take element 1 of x and then key "k" of that. Without further
  // arguments x comes back as it is.
  for (const Value& index : args.subspan(1)) {
    bool is_nil = false;
    v = Indirect(v, &is_nil);
    // An earlier step that found nothing (a missing key of a map of any
    // values, an absent element) leaves a nil holder: indexing it is the
    // nil-reference error, never a look at its missing type.
    if (is_nil || v.IsAbsent()) return Fail("index of nil pointer");
    switch (v.kind()) {
      case Kind::kList:
      case Kind::kArray:
      case Kind::kString: {
        int64_t x = 0;
        if (IsSignedKind(index.kind())) {
          x = index.AsInt();
        } else if (IsUnsignedKind(index.kind())) {
          // A value too large for int64 turns negative here (2^63 becomes the lowest int64) and is
          // then refused by the range check.
          x = static_cast<int64_t>(index.AsUint());
        } else if (index.IsAbsent()) {
          return Fail("cannot index slice/array with nil");
        } else {
          return Fail("cannot index slice/array with type " + index.type()->name());
        }
        // The sign is tested first, so the cast to unsigned only sees values it keeps unchanged.
        if (x < 0 || static_cast<uint64_t>(x) >= v.Len()) {
          return Fail("index out of range: " + std::to_string(x));
        }
        if (v.kind() == Kind::kString) {
          // Indexing a string gives a byte, not a character: index 0 of a UTF-8 "é" is 195.
          v = Value::Uint8(static_cast<uint8_t>(v.AsString()[static_cast<size_t>(x)]));
        } else {
          // The element gets its own value first, because assigning to v may release the list it
          // was read from.
          Value elem = v.AsList()[static_cast<size_t>(x)];
          v = std::move(elem);
        }
        break;
      }
      case Kind::kMap: {
        const Type* key_type = v.type()->key();
        // An absent index stands for the zero value of the key type. A key that is still not valid
        // after that has no type, so the check below passes over it.
        Value key = index.IsAbsent() ? ZeroOf(key_type) : index;
        if (key.IsValid() && !key.type()->AssignableTo(key_type)) {
          return Fail(key.type()->name() + " is not index type for " + v.type()->name());
        }
        Map m = v.AsMap();
        const Value* found = m.Find(key);
        // A missing key is no error: the result is the zero value of the element type. If that is
        // a nil holder, a further index fails at the top of the loop.
        v = found ? *found : ZeroOf(v.type()->elem());
        break;
      }
      default:
        return Fail("can't index item of type " + v.type()->name());
    }
  }
  return Ok(std::move(v));
}

// ---- printing ----

// The text of the arguments as print writes them, references looked
// through, an absent argument as "<no value>".
void AppendArgs(std::string& out, Span args) {
  // A lone plain string needs no formatting and is appended directly.
  if (args.size() == 1 && args[0].type() == types::String()) {
    out += args[0].AsString();
    return;
  }
  std::vector<Value> printable;
  printable.reserve(args.size());
  for (const Value& a : args) {
    if (a.IsAbsent()) {
      printable.push_back(Value::String("<no value>"));
    } else if (a.kind() == Kind::kPointer && !HasTextForm(a.type())) {
      // A pointer whose type has a text form is left alone so that its own text can be printed;
      // others are replaced by what they refer to.
      bool is_nil = false;
      printable.push_back(Indirect(a, &is_nil));
    } else {
      printable.push_back(a);
    }
  }
  AppendSprint(out, printable);
}

Result<Value> Print(Span args) { return Ok(Value::String(Sprint(args))); }
Result<Value> Printf(Span args) {
  return Ok(Value::String(Sprintf(args[0].AsString(), args.subspan(1))));
}
Result<Value> Println(Span args) { return Ok(Value::String(Sprintln(args))); }

Result<Value> HTML(Span args) {
  std::string s;
  // The arguments are first turned into one text and then escaped together, so whatever the
  // formatting puts between them is escaped too. JS and URLQuery work in the same two steps.
  AppendArgs(s, args);
  std::string out;
  AppendHTMLEscaped(out, s);
  return Ok(Value::String(std::move(out)));
}

Result<Value> JS(Span args) {
  std::string s;
  AppendArgs(s, args);
  std::string out;
  AppendJSEscaped(out, s);
  return Ok(Value::String(std::move(out)));
}

Result<Value> URLQuery(Span args) {
  std::string s;
  AppendArgs(s, args);
  std::string out;
  AppendQueryEscaped(out, s);
  return Ok(Value::String(std::move(out)));
}

// ---- call ----

Result<Value> Call(Span args) {
  const Value& fn = args[0];
  // Covers both an absent value and a typed nil function. The absent case must end here, since the
  // next message asks for a type.
  if (fn.IsAbsent() || (fn.kind() == Kind::kFunc && fn.IsNil())) return Fail("call of nil");
  const FuncObject* f = AsFunc(fn);
  if (f == nullptr) return Fail("non-function of type " + fn.type()->name());
  const Signature& sig = f->signature();
  if (!GoodSignature(sig)) {
    return Fail("function called with " + std::to_string(sig.num_results) +
                " args; should be 1 or 2");
  }
  Span rest = args.subspan(1);
  size_t num_in = sig.params.size();
  if (sig.variadic) {
    // num_in counts the trailing list parameter, which may receive nothing: with two parameters,
    // one argument is enough.
    if (rest.size() < num_in - 1) {
      return Fail("wrong number of args: got " + std::to_string(rest.size()) + " want at least " +
                  std::to_string(num_in - 1));
    }
  } else if (rest.size() != num_in) {
    return Fail("wrong number of args: got " + std::to_string(rest.size()) + " want " +
                std::to_string(num_in));
  }
  std::vector<Value> argv;
  argv.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // With the parameters string and list of any, argument 0 is checked against string and
    // arguments 1, 2 and so on against any.
    const Type* t = (!sig.variadic || i < num_in - 1) ? sig.params[i] : sig.params.back()->elem();
    Value v = rest[i];
    if (v.IsAbsent() && t->nilable()) {
      // An interface parameter gets the absent value itself, while other nilable types get a nil
      // that carries the parameter's type.
      v = t->kind() == Kind::kInterface ? Value() : Value::Nil(t);
    } else if (v.IsAbsent()) {
      return Fail("arg " + std::to_string(i) + " has type <nil>; should be " + t->name());
    } else if (!v.type()->AssignableTo(t)) {
      return Fail("arg " + std::to_string(i) + " has type " + v.type()->name() + "; should be " +
                  t->name());
    }
    argv.push_back(std::move(v));
  }
  return f->Call(argv);
}

// ---- comparisons ----

enum class Basic { kInvalid, kBool, kInt, kUint, kFloat, kComplex, kString };

// Puts kinds into groups so that integers of different widths can be compared with each other.
// What fits no group is kInvalid, which the callers report as kBadType.
Basic BasicKind(const Value& v) {
  Kind k = v.kind();
  if (k == Kind::kBool) return Basic::kBool;
  if (IsSignedKind(k)) return Basic::kInt;
  if (IsUnsignedKind(k)) return Basic::kUint;
  if (IsFloatKind(k)) return Basic::kFloat;
  if (k == Kind::kString) return Basic::kString;
  if (IsComplex(v)) return Basic::kComplex;
  return Basic::kInvalid;
}

// kBadType means that an operand cannot take part in the comparison at all; kBadComparison means
// that each could, but not with the other.
constexpr const char* kBadType = "invalid type for comparison";
constexpr const char* kBadComparison = "incompatible types for comparison";

// Compares two values of basic kinds; sets *err on mismatched kinds.
bool Equal(const Value& a, Basic ka, const Value& b, Basic kb, const char** err) {
  // Signed and unsigned integers are the one mixed pair that compares. An integer and a float are
  // a mismatch, with no conversion tried. err is written only on a mismatch, so the caller must
  // set it to null first.
  if (ka != kb) {
    if (ka == Basic::kInt && kb == Basic::kUint) {
      // The sign test must come first: cast to uint64_t, -1 would equal 18446744073709551615.
      return a.AsInt() >= 0 && static_cast<uint64_t>(a.AsInt()) == b.AsUint();
    }
    if (ka == Basic::kUint && kb == Basic::kInt) {
      return b.AsInt() >= 0 && a.AsUint() == static_cast<uint64_t>(b.AsInt());
    }
    *err = kBadComparison;
    return false;
  }
  switch (ka) {
    case Basic::kBool:
      return a.AsBool() == b.AsBool();
    case Basic::kComplex:
      return ComplexParts(a) == ComplexParts(b);
    case Basic::kFloat:
      return a.AsFloat() == b.AsFloat();
    case Basic::kInt:
      return a.AsInt() == b.AsInt();
    case Basic::kString:
      return a.AsString() == b.AsString();
    case Basic::kUint:
      return a.AsUint() == b.AsUint();
    default:
      return false;
  }
}

Result<bool> EqValues(Span args) {
  Basic k1 = BasicKind(args[0]);
  if (k1 == Basic::kInvalid) return {false, Error(kBadType)};
  if (args.size() < 2) return {false, Error("missing argument for comparison")};
  // Compares the first argument with each other one and stops at the first match. Thus 1, 1, "a"
  // is true because "a" is never looked at, while 1, "a", 1 is an error.
  for (const Value& b : args.subspan(1)) {
    Basic k2 = BasicKind(b);
    if (k2 == Basic::kInvalid) return {false, Error(kBadType)};
    const char* err = nullptr;
    bool truth = Equal(args[0], k1, b, k2, &err);
    if (err) return {false, Error(err)};
    if (truth) return {true, Error()};
  }
  return {false, Error()};
}

Result<bool> LtValues(const Value& a, const Value& b) {
  Basic k1 = BasicKind(a);
  if (k1 == Basic::kInvalid) return {false, Error(kBadType)};
  Basic k2 = BasicKind(b);
  if (k2 == Basic::kInvalid) return {false, Error(kBadType)};
  if (k1 != k2) {
    if (k1 == Basic::kInt && k2 == Basic::kUint) {
      // A negative a is below any unsigned value, so the cast is reached only when it keeps the
      // number.
      return {a.AsInt() < 0 || static_cast<uint64_t>(a.AsInt()) < b.AsUint(), Error()};
    }
    if (k1 == Basic::kUint && k2 == Basic::kInt) {
      // The mirror case: no unsigned value is below a negative b.
      return {b.AsInt() >= 0 && a.AsUint() < static_cast<uint64_t>(b.AsInt()), Error()};
    }
    return {false, Error(kBadComparison)};
  }
  switch (k1) {
    case Basic::kBool:
    // Bools and complex numbers can be equal but have no order.
    case Basic::kComplex:
      return {false, Error(kBadType)};
    case Basic::kFloat:
      return {a.AsFloat() < b.AsFloat(), Error()};
    case Basic::kInt:
      return {a.AsInt() < b.AsInt(), Error()};
    case Basic::kString:
      return {a.AsString() < b.AsString(), Error()};
    // Only kUint gets here, since kInvalid was turned away above.
    default:
      return {a.AsUint() < b.AsUint(), Error()};
  }
}

Result<bool> LeValues(const Value& a, const Value& b) {
  auto [lt, err] = LtValues(a, b);
  // Returns at once when a is less or the pair cannot be ordered, so equality is tested only for
  // operands that LtValues accepted.
  if (lt || err) return {lt, err};
  const Value pair[] = {a, b};
  return EqValues(pair);
}

Result<Value> BoolResult(Result<bool> r) {
  // An error discards the bool, which lets ne, gt and ge negate their result before looking at the
  // error.
  if (r.second) return {Value(), r.second};
  return Ok(Value::Bool(r.first));
}

FuncTable MakeBuiltins() {
  const Type* any = types::Any();
  const Type* anys = types::ListOfAny();
  const Type* str = types::String();
  const Type* boolean = types::Bool();
  FuncTable t;
  // The last argument of Sig must be true for each function that can return an error. The
  // parameters {any, anys} mean one required argument and any number after it, while {anys} alone
  // accepts none.
  auto add = [&](const char* name, Signature sig, NativeFn fn) {
    t.emplace(name, MakeFuncValue(name, std::move(sig), std::move(fn)));
  };
  add("and", Sig({any, anys}, true, any, false), And);
  add("or", Sig({any, anys}, true, any, false), Or);
  add("not", Sig({any}, false, boolean, false), Not);
  add("len", Sig({any}, false, types::Int(), true), Len);
  add("index", Sig({any, anys}, true, any, true), Index);
  add("print", Sig({anys}, true, str, false), Print);
  add("printf", Sig({str, anys}, true, str, false), Printf);
  add("println", Sig({anys}, true, str, false), Println);
  add("html", Sig({anys}, true, str, false), HTML);
  add("js", Sig({anys}, true, str, false), JS);
  add("urlquery", Sig({anys}, true, str, false), URLQuery);
  add("call", Sig({any, anys}, true, any, true), Call);
  add("eq", Sig({any, anys}, true, boolean, true), [](Span a) { return BoolResult(EqValues(a)); });
  add("ne", Sig({any, any}, false, boolean, true), [](Span a) {
    auto [eq, err] = EqValues(a);
    return BoolResult({!eq, err});
  });
  add("lt", Sig({any, any}, false, boolean, true),
      [](Span a) { return BoolResult(LtValues(a[0], a[1])); });
  add("le", Sig({any, any}, false, boolean, true),
      [](Span a) { return BoolResult(LeValues(a[0], a[1])); });
  // Greater is the negation of less or equal: for 3 and 2, LeValues gives false and gt gives true.
  // ge negates LtValues in the same way.
  add("gt", Sig({any, any}, false, boolean, true), [](Span a) {
    auto [le, err] = LeValues(a[0], a[1]);
    return BoolResult({!le, err});
  });
  add("ge", Sig({any, any}, false, boolean, true), [](Span a) {
    auto [lt, err] = LtValues(a[0], a[1]);
    return BoolResult({!lt, err});
  });
  return t;
}

}  // namespace

const FuncTable& Builtins() {
  // Built once on first use, which C++ makes thread-safe, and never freed, so pointers from
  // FindFunction into it stay valid even while the program shuts down.
  static const FuncTable* t = new FuncTable(MakeBuiltins());
  return *t;
}

const Value* FindFunction(const FuncTable* table, std::string_view name) {
  // The caller's table is searched first, so an entry there hides a built-in of the same name; a
  // null table means built-ins only. The result points into the table that matched and depends on
  // its entry staying in place.
  if (table != nullptr) {
    auto it = table->find(name);
    if (it != table->end()) return &it->second;
  }
  const FuncTable& b = Builtins();
  auto it = b.find(name);
  return it == b.end() ? nullptr : &it->second;
}

void AppendHTMLEscaped(std::string& out, std::string_view s) {
  // Rendered bodies are full of tags: room for a few replacements up front
  // saves growing the text again and again.
  out.reserve(out.size() + s.size() + s.size() / 4);
  // last is the start of the text not yet copied. For "a<b" the loop appends "a" and "&lt;" and
  // sets last to 2, and the final append adds "b".
  size_t last = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    std::string_view repl;
    switch (s[i]) {
      case '"':
        repl = "&#34;";
        break;
      case '\'':
        repl = "&#39;";
        break;
      case '&':
        repl = "&amp;";
        break;
      case '<':
        repl = "&lt;";
        break;
      case '>':
        repl = "&gt;";
        break;
      default:
        // Continues the for loop, not the switch, so the appends below run only when a replacement
        // was chosen.
        continue;
    }
    out.append(s.data() + last, i - last);
    out.append(repl);
    last = i + 1;
  }
  out.append(s.data() + last, s.size() - last);
}

void AppendJSEscaped(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  size_t last = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    bool special =
        c == '\\' || c == '\'' || c == '"' || c == '<' || c == '>' || c < ' ' || c >= 0x80;
    if (!special) continue;
    out.append(s.substr(last, i - last));
    if (c < 0x80) {
      switch (c) {
        case '\\':
          out += "\\\\";
          break;
        case '\'':
          out += "\\'";
          break;
        case '"':
          out += "\\\"";
          break;
        case '<':
          out += "\\x3C";
          break;
        case '>':
          out += "\\x3E";
          break;
        default:
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
      }
      last = i + 1;
    } else {
      unicode::Decoded d = unicode::DecodeRune(s.substr(i));
      if (unicode::IsPrint(d.rune)) {
        out.append(s.substr(i, static_cast<size_t>(d.width)));
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(d.rune));
        out += buf;
      }
      // The loop adds the last step itself: a three-byte character at 4 moves i to 6, and both
      // last and the next round start at 7.
      i += static_cast<size_t>(d.width) - 1;
      last = i + 1;
    }
  }
  out.append(s.substr(last));
}

void AppendQueryEscaped(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : s) {
    // Must be unsigned, or bytes from 0x80 up could become negative indexes into kHex.
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += ch;
    } else if (c == ' ') {
      // A real plus sign takes the branch below and becomes %2B, so the two stay distinct.
      out += '+';
    } else {
      // Works byte by byte, so a UTF-8 "é" becomes %C3%A9.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
}

}  // namespace vorn::tmpl
