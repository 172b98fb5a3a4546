// A Value by kind: text forms (String and Error methods), records, lists,
// maps and references in their %v, %+v and %#v forms, addresses, and the
// wrong-verb form.
#include <cstdint>
#include <exception>

#include "platform/format/printer.h"
#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::format_detail {

namespace {

// Turns one Value into text for one verb, appending to out_ under the flags in f_. PrintArg is the
// entry: it settles absent values, %T and %p, offers the value to HandleMethods for its own text
// form, and otherwise calls PrintValue, which branches on kind. Lists, maps and records pass
// through PrintComposite, which keeps the open_ stack of values being printed, and recurse into
// PrintValue with a greater depth. A verb that doesn't suit the kind ends in BadVerb, which prints
// the raw value with erroring_ set so that methods stay out of it.
bool IsTextVerb(char32_t verb) {
  return verb == 'v' || verb == 's' || verb == 'x' || verb == 'X' || verb == 'q';
}

// The method that gives v its text form: Error before String, on the type
// or, for a reference, on the referenced type.
const Method* TextMethod(const Type* t) {
  // A method on the type itself wins over one on the referenced type, and within each the error
  // method wins over the string method. Null means that the value has no text form.
  const Method* m = t->error_method();
  if (!m) m = t->string_method();
  if (!m && t->kind() == Kind::kPointer && t->elem()) {
    m = t->elem()->error_method();
    if (!m) m = t->elem()->string_method();
  }
  return m;
}

// Receiver for a method found by TextMethod: a reference to a record is
// passed as it is (record methods read the shared object), a reference to
// anything else is looked through.
Value Receiver(const Value& v, const Method* m) {
  const Type* t = v.type();
  // When m is neither of t's own methods, TextMethod can only have found it on t->elem(), so
  // elem() is not null in the last test.
  if (t->kind() == Kind::kPointer && t->error_method() != m && t->string_method() != m &&
      t->elem()->kind() != Kind::kRecord) {
    return v.Elem();
  }
  return v;
}

// "time.Date(2015, time.March, 9, 8, 5, 3, 250000000, time.Location(\"CET\"))".
void AppendTimeLiteral(std::string& out, const Time& t) {
  out += "time.Date(";
  AppendInt(out, t.year(), 10);
  out += ", time.";
  out += MonthName(t.month());
  for (int n : {t.day(), t.hour(), t.minute(), t.second(), t.nanosecond()}) {
    out += ", ";
    AppendInt(out, n, 10);
  }
  out += ", ";
  const Location* loc = t.location();
  // A null location counts as UTC, so the literal names a zone in every case.
  if (!loc || loc->kind() == Location::Kind::kUtc) {
    out += "time.UTC";
  } else if (loc->kind() == Location::Kind::kLocal) {
    out += "time.Local";
  } else {
    out += "time.Location(";
    AppendQuote(out, loc->name());
    out += ')';
  }
  out += ')';
}

}  // namespace

// Text forms for %v %s %q %x %X; for %#v the source-literal form of a
// point in time (the only type with one: its record shows no fields).
// Returns whether something was written.
bool Printer::HandleMethods(const Value& v, char32_t verb) {
  // BadVerb sets erroring_ while it shows the offending value. Without this test, elements nested
  // in that value would still be replaced by their text forms.
  if (erroring_) return false;
  const Type* t = v.type();
  if (!t) return false;
  // In %#v mode the text methods are passed over, so a value shows its structure and not its
  // description. Time is the exception and is written as a call.
  if (f_.sharp_v) {
    if (t != types::Time()) return false;
    size_t start = out_.size();
    AppendTimeLiteral(out_, v.AsTime());
    PadFrom(start);
    return true;
  }
  if (!IsTextVerb(verb)) return false;
  const Method* m = TextMethod(t);
  if (!m) return false;
  // A nil reference is answered here, before the call, so a text method is not run on it. The mark
  // is written without padding.
  if (v.kind() == Kind::kPointer && v.IsNil()) {
    out_ += "<nil>";
    return true;
  }
  Result<Value> r;
  std::string failure;
  bool failed = false;
  // Text methods may return an error or throw. Both end up in failure, so an exception of either
  // sort becomes part of the output and doesn't leave the printer.
  try {
    r = m->call(Receiver(v, m), {});
    if (r.second) {
      failed = true;
      failure = r.second.message();
    }
  } catch (const std::exception& e) {
    failed = true;
    failure = e.what();
  } catch (...) {
    failed = true;
    failure = "unknown failure";
  }
  if (failed) {
    // The failure mark is written with cleared flags, for example "%!v(PANIC=boom)". The flags are
    // put back because an enclosing list or record may go on to print further elements with them.
    Flags saved = f_;
    f_ = Flags();
    out_ += "%!";
    WriteVerb(verb);
    out_ += "(PANIC=";
    out_ += failure;
    out_ += ')';
    f_ = saved;
    return true;
  }
  // The method's result is treated like any string operand, so %q quotes it and %x gives the hex
  // of its bytes.
  FmtString(r.first.AsString(), verb);
  return true;
}

// Callers pass only the verbs accepted by IsTextVerb, which is why the default branch can take
// whatever is left as 'q'.
void Printer::FmtString(std::string_view s, char32_t verb) {
  switch (verb) {
    case 'v':
      if (f_.sharp_v) {
        FmtQ(s);
      } else {
        FmtS(s);
      }
      return;
    case 's':
      FmtS(s);
      return;
    case 'x':
      FmtSbx(s, false);
      return;
    case 'X':
      FmtSbx(s, true);
      return;
    default:  // 'q'
      FmtQ(s);
      return;
  }
}

// u carries the bits of the number and is_signed says how to read them: -1 arrives as
// 18446744073709551615 with is_signed true.
void Printer::FmtIntegerVerb(const Value& v, uint64_t u, bool is_signed, char32_t verb) {
  switch (verb) {
    case 'v':
      // Under %#v unsigned numbers appear in hex and signed ones in decimal.
      if (f_.sharp_v && !is_signed) {
        Fmt0x64(u, true);
      } else {
        FmtInteger(u, 10, is_signed, false);
      }
      return;
    case 'd':
      FmtInteger(u, 10, is_signed, false);
      return;
    case 'b':
      FmtInteger(u, 2, is_signed, false);
      return;
    case 'o':
      FmtInteger(u, 8, is_signed, false);
      return;
    case 'x':
      FmtInteger(u, 16, is_signed, false);
      return;
    case 'X':
      FmtInteger(u, 16, is_signed, true);
      return;
    case 'c':
      FmtC(u);
      return;
    case 'q':
      // A negative number is a huge u here, so it fails this test along with values above the last
      // code point, and is reported as a bad verb.
      if (u <= unicode::kMaxRune) {
        FmtQc(u);
      } else {
        BadVerb(v, verb);
      }
      return;
    case 'U':
      FmtUnicode(u);
      return;
    default:
      BadVerb(v, verb);
      return;
  }
}

// The last argument of FmtFloat is the default precision: 6 for the e and f verbs, -1 for v, b, g
// and G. size tells a 32-bit value from a 64-bit one, which matters for the shortest digits.
void Printer::FmtFloatVerb(const Value& v, int size, char32_t verb) {
  double f = v.AsFloat();
  switch (verb) {
    case 'v':
      FmtFloat(f, size, 'g', -1);
      return;
    case 'b':
    case 'g':
    case 'G':
      FmtFloat(f, size, static_cast<char>(verb), -1);
      return;
    case 'f':
    case 'F':
      FmtFloat(f, size, 'f', 6);
      return;
    case 'e':
    case 'E':
      FmtFloat(f, size, static_cast<char>(verb), 6);
      return;
    default:
      BadVerb(v, verb);
      return;
  }
}

void Printer::FmtBytes(const Value& v, char32_t verb) {
  std::string bytes;
  List list = v.AsList();
  bytes.reserve(list.size());
  // PrintList comes here only for elements of kind uint8, so the narrowing to char loses nothing.
  for (const Value& b : list) bytes.push_back(static_cast<char>(b.AsUint()));
  FmtString(bytes, verb == 'v' ? 's' : verb);
}

void Printer::FmtPointer(const Value& v, char32_t verb) {
  // PrintArg sends operands of any kind here for %p, so kinds without an address must be turned
  // away before object() is read as one.
  switch (v.kind()) {
    case Kind::kPointer:
    case Kind::kFunc:
    case Kind::kMap:
    case Kind::kList:
      break;
    default:
      BadVerb(v, verb);
      return;
  }
  uint64_t u = reinterpret_cast<uintptr_t>(v.object());
  switch (verb) {
    case 'v':
      // The type is put in parentheses, giving "(T)(nil)" or "(T)(0x...)" for a type named T.
      if (f_.sharp_v) {
        out_ += '(';
        out_ += v.type()->name();
        out_ += ")(";
        if (u == 0) {
          out_ += "nil";
        } else {
          Fmt0x64(u, true);
        }
        out_ += ')';
      } else if (u == 0) {
        PadString("<nil>");
      } else {
        Fmt0x64(u, !f_.sharp);
      }
      return;
    case 'p':
      Fmt0x64(u, !f_.sharp);
      return;
    case 'b':
    case 'o':
    case 'd':
    case 'x':
    case 'X':
      FmtIntegerVerb(v, u, false, verb);
      return;
    default:
      BadVerb(v, verb);
      return;
  }
}

void Printer::PrintList(const Value& v, char32_t verb, int depth) {
  const Type* t = v.type();
  const Type* et = t->elem();
  // For these four verbs a byte list is one text: the bytes 104 and 105 give "hi" under %s. Under
  // %v or %d it falls through and prints by element, as "[104 105]".
  if (et && et->kind() == Kind::kUint8 &&
      (verb == 's' || verb == 'q' || verb == 'x' || verb == 'X')) {
    FmtBytes(v, verb);
    return;
  }
  if (f_.sharp_v) {
    out_ += (depth == 0 && t == types::Bytes()) ? std::string_view("[]byte")
                                                : std::string_view(t->name());
    // Arrays share this method but have no nil form here, hence the test of the kind first.
    if (v.kind() == Kind::kList && v.IsNil()) {
      out_ += "(nil)";
      return;
    }
    out_ += '{';
  } else {
    out_ += '[';
  }
  List list = v.AsList();
  bool first = true;
  for (const Value& e : list) {
    if (!first) out_ += f_.sharp_v ? ", " : " ";
    first = false;
    // The element type goes along so that an empty slot can name its declared type under %#v.
    PrintValue(e, verb, depth + 1, et);
  }
  out_ += f_.sharp_v ? '}' : ']';
}

// Keys and elements are printed with the same verb as the map, so %v gives "map[a:1 b:2]" and %#v
// gives "T{"a":1, "b":2}" for a type named T with string keys and signed elements.
void Printer::PrintMap(const Value& v, char32_t verb, int depth) {
  const Type* t = v.type();
  if (f_.sharp_v) {
    out_ += t->name();
    if (v.IsNil()) {
      out_ += "(nil)";
      return;
    }
    out_ += '{';
  } else {
    out_ += "map[";
  }
  Map map = v.AsMap();
  bool first = true;
  for (const auto& [key, elem] : map) {  // in key order
    if (!first) out_ += f_.sharp_v ? ", " : " ";
    first = false;
    PrintValue(key, verb, depth + 1, t->key());
    out_ += ':';
    PrintValue(elem, verb, depth + 1, t->elem());
  }
  out_ += f_.sharp_v ? '}' : ']';
}

void Printer::PrintRecord(const Value& v, char32_t verb, int depth) {
  const Type* t = v.type();
  if (f_.sharp_v) out_ += t->name();
  out_ += '{';
  if (v.object()) {  // field getters read the record's object
    bool first = true;
    for (const Field& field : t->fields()) {
      if (!first) out_ += f_.sharp_v ? ", " : " ";
      first = false;
      // With fields X and Y, %v gives "{1 2}", %+v "{X:1 Y:2}" and %#v "T{X:1, Y:2}". A field
      // without a name shows only its value.
      if ((f_.plus_v || f_.sharp_v) && !field.name.empty()) {
        out_ += field.name;
        out_ += ':';
      }
      // A field without a getter is passed on as an absent value, which PrintValue shows as nil
      // instead of calling an empty function.
      PrintValue(field.get ? field.get(v) : Value(), verb, depth + 1, field.type);
    }
  }
  out_ += '}';
}

// Lists, maps and records share their storage, so data can hold itself (a
// map stored in itself). Such a value is printed once, with a mark where it
// recurs, instead of without end.
void Printer::PrintComposite(const Value& v, char32_t verb, int depth) {
  const Object* obj = v.object();
  if (obj) {
    for (int i = 0; i < open_len_; ++i) {
      // The type must match as well as the object, so the same storage seen under another type is
      // not taken for a cycle.
      if (open_[i].object == obj && open_[i].type == v.type()) {
        out_ += "%!";
        WriteVerb(verb);
        out_ += "(CYCLE)";
        return;
      }
    }
  }
  // depth alone can't bound open_, because BadVerb starts again at depth 0 while outer values are
  // still open. The second test keeps the index below within its limit.
  if (depth > kMaxDepth || open_len_ >= kMaxDepth + 2) {
    out_ += "%!";
    WriteVerb(verb);
    out_ += "(TOO DEEP)";
    return;
  }
  // Only values on the current path stay in open_. The entry is removed after printing, so a map
  // that occurs twice side by side is printed twice and not marked as a cycle. The early returns
  // above come before the push and need no removal.
  open_[open_len_++] = Open{v.type(), obj};
  if (v.kind() == Kind::kMap) {
    PrintMap(v, verb, depth);
  } else if (v.kind() == Kind::kRecord) {
    PrintRecord(v, verb, depth);
  } else {
    PrintList(v, verb, depth);
  }
  --open_len_;
}

void Printer::PrintValue(const Value& v, char32_t verb, int depth, const Type* declared) {
  // At depth 0 PrintArg has already dealt with absent values and text forms, or BadVerb wants the
  // raw value, so both steps are left to nested values.
  if (depth > 0) {
    if (v.IsAbsent()) {  // an empty slot of type any
      if (f_.sharp_v) {
        out_ += declared ? std::string_view(declared->name()) : std::string_view("interface {}");
        out_ += "(nil)";
      } else {
        PadString("<nil>");
      }
      return;
    }
    if (HandleMethods(v, verb)) return;
  }
  Kind k = v.kind();
  if (IsSignedKind(k)) {
    // The cast keeps the two's complement bits, which FmtIntegerVerb reads back through is_signed.
    FmtIntegerVerb(v, static_cast<uint64_t>(v.AsInt()), true, verb);
    return;
  }
  if (IsUnsignedKind(k)) {
    FmtIntegerVerb(v, v.AsUint(), false, verb);
    return;
  }
  switch (k) {
    case Kind::kBool:
      if (verb == 't' || verb == 'v') {
        FmtBoolean(v.AsBool());
      } else {
        BadVerb(v, verb);
      }
      return;
    case Kind::kFloat32:
      FmtFloatVerb(v, 32, verb);
      return;
    case Kind::kFloat64:
      FmtFloatVerb(v, 64, verb);
      return;
    case Kind::kString:
      if (IsTextVerb(verb)) {
        FmtString(v.AsString(), verb);
      } else {
        BadVerb(v, verb);
      }
      return;
    case Kind::kList:
    case Kind::kArray:
    case Kind::kMap:
    case Kind::kRecord:
      PrintComposite(v, verb, depth);
      return;
    case Kind::kPointer:
      // At the top level a reference to a composite value prints as & and
      // the value; deeper down only the address, which keeps cycles out.
      if (depth == 0 && !v.IsNil()) {
        Value elem = v.Elem();
        switch (elem.kind()) {
          case Kind::kList:
          case Kind::kArray:
          case Kind::kMap:
          case Kind::kRecord:
            out_ += '&';
            // The referenced value is printed one level down, so a reference to a list gives "&[1
            // 2]", while a reference found inside that list prints as an address.
            PrintValue(elem, verb, depth + 1, v.type()->elem());
            return;
          default:
            break;
        }
      }
      FmtPointer(v, verb);
      return;
    case Kind::kFunc:
      FmtPointer(v, verb);
      return;
    default:  // no value
      PadString("<nil>");
      return;
  }
}

void Printer::BadVerb(const Value& v, char32_t verb) {
  bool erroring = erroring_;
  // The former value is restored at the end and not simply cleared, so a nested call leaves the
  // flag set for the outer one.
  erroring_ = true;
  out_ += "%!";
  WriteVerb(verb);
  out_ += '(';
  if (v.IsAbsent()) {
    out_ += "<nil>";
  } else {
    out_ += v.type()->name();
    out_ += '=';
    // Every kind accepts 'v', so printing the operand this way can't lead back to BadVerb for the
    // same value.
    PrintValue(v, 'v', 0, nullptr);
  }
  out_ += ')';
  erroring_ = erroring;
}

void Printer::PrintArg(const Value& v, char32_t verb) {
  if (v.IsAbsent()) {
    if (verb == 'T' || verb == 'v') {
      PadString("<nil>");
    } else {
      BadVerb(v, verb);
    }
    return;
  }
  if (verb == 'T') {
    FmtS(v.type()->name());
    return;
  }
  // %p must be taken before PrintValue, which would apply the verb to each element of a list and
  // not to the list's own address.
  if (verb == 'p') {
    FmtPointer(v, 'p');
    return;
  }
  if (HandleMethods(v, verb)) return;
  PrintValue(v, verb, 0, nullptr);
}

}  // namespace vorn::format_detail
