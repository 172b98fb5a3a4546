/*
 * Fixes the exact output of the format functions, mostly through tables of format, operands and
 * wanted text. The record and named types defined first supply operands with fields, embedding and
 * text-form methods, one of which fails on purpose. RunCases sends each row through the span form
 * of Sprintf and compares the whole result, so a single changed blank fails the row. Addresses
 * differ from run to run and self-containing data needs building up step by step, so those are
 * tested outside the tables.
 */
#include "platform/format/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/value/record.h"

namespace vorn {
namespace {

// Gives the type int, not int64, and the type shows in wanted texts such as %!s(int=5).
Value I(int64_t i) { return Value::Int(i); }
Value S(std::string s) { return Value::String(std::move(s)); }
Value F(double f) { return Value::Float64(f); }
Value U64(uint64_t u) { return Value::Uint64(u); }

// The list is typed []int even when xs is empty, and that name appears in the %#v form.
List Ints(std::initializer_list<int64_t> xs) {
  List l(types::ListOfInt());
  for (int64_t x : xs) l.push_back(I(x));
  return l;
}

// A record like {i:1 j:2 s:"a" x:[1 2]}, with lower-case field names.
struct Rec : Object {
  int i = 0;
  int j = 0;
  std::string s;
  List x;
  static const Type* RecordType() {
    // Built on the first call and then reused, so repeated calls return the same Type pointer. The
    // order of the fields here is the order in which they print.
    static const Type* t =
        RecordBuilder<Rec>("demo.T")
            .Field("i", &Rec::i)
            .Field("j", &Rec::j)
            .Field("s", &Rec::s)
            .FieldFn("x", types::ListOfInt(), [](const Rec& r) { return Value(r.x); })
            .Build();
    return t;
  }
};

// Makes a new record on each call, so no two operands share one.
Ref<Rec> MakeRec() {
  Ref<Rec> r = MakeRef<Rec>();
  r->i = 1;
  r->j = 2;
  r->s = "a";
  r->x = Ints({1, 2});
  return r;
}

// A record that embeds another, and has a field of type any.
struct Inner : Object {
  std::string Title = "t";
  static const Type* RecordType() {
    // Stays reachable as Inner::RecordType, although Outer declares a function of the same name
    // that hides it.
    static const Type* t = RecordBuilder<Inner>("demo.Inner").Field("Title", &Inner::Title).Build();
    return t;
  }
};
struct Outer : Inner {
  // With these defaults an untouched Outer prints as {{t} 3 <nil>}: Any is left absent, which
  // shows how an empty field of type any comes out.
  int N = 3;
  Value Any;
  static const Type* RecordType() {
    // The embedded record prints as one nested field under its short type name, Inner:{Title:t},
    // and its fields are not merged into the outer ones.
    static const Type* t = RecordBuilder<Outer>("demo.Outer")
                               .Embed<Inner>()
                               .Field("N", &Outer::N)
                               .Field("Any", &Outer::Any)
                               .Build();
    return t;
  }
};

// An int type with a text form: 23 prints <23>.
const Type* Angled() {
  // The method takes the plain int behind the named value. Verbs that accept text use it, so %v
  // gives <23> and %x gives the hex of that text, 3c32333e, while %d still prints the number 23.
  static const Type* t =
      Type::NewNamed("demo.Angled", Kind::kInt,
                     {MakeMethod("String", [](int i) { return "<" + std::to_string(i) + ">"; })});
  return t;
}

// An int type whose text-form method fails.
const Type* Failing() {
  // The method is spelled out by hand here because it has to return an Error beside its value. %v
  // turns that into %!v(PANIC=broken), and %d never calls the method and prints 1.
  static const Type* t =
      Type::NewNamed("demo.Failing", Kind::kInt,
                     {vorn::Method{"String", Signature{{}, false, 1, types::String()},
                                   [](const Value&, std::span<const Value>) -> Result<Value> {
                                     return {Value(), Error("broken")};
                                   }}});
  return t;
}

// One row of a table: want is the complete output, including any error form or padding.
struct Case {
  const char* format;
  std::vector<Value> args;
  const char* want;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // All rows fail at the same source line, so the trace is what tells which format was at fault.
    SCOPED_TRACE(c.format);
    // The explicit span picks the span overload; a bare vector would match the variadic template
    // better.
    EXPECT_EQ(Sprintf(c.format, std::span<const Value>(c.args)), c.want);
  }
}

// The broad table: each verb with its common flags, then the default forms, then missing, extra
// and indexed operands.
TEST(Sprintf, CoreVectors) {
  // Not valid UTF-8, so %X has to work on bytes, not characters, to give FFF00FFF.
  std::string bytes_ff = "\xFF\xF0\x0F\xFF";
  Map m(types::MapOf(types::String(), types::Int()));
  m.Set("a", I(1));
  // Some rows need working out. In %010.3d the precision makes 001 and the zero flag gives way, so
  // seven blanks fill the width. In %[3]*.[2]*[1]f the width is operand 3 (6), the precision
  // operand 2 (2) and the value operand 1, giving 12.00 with one blank before it. After %#[1]x the
  // next verb goes on with operand 2. One text is split after \xFF because a hex escape would
  // otherwise swallow the letters def.
  RunCases({
      {"%d", {I(12345)}, "12345"},
      {"%v", {I(12345)}, "12345"},
      {"%5s", {S("abc")}, "  abc"},
      {"%-5s", {S("abc")}, "abc  "},
      {"%05s", {S("abc")}, "00abc"},
      {"%.5s", {S("日本語日本語")}, "日本語日本"},
      {"%q", {S("abc")}, "\"abc\""},
      {"%q", {S("\a\b\f\r\n\t\v")}, R"("\a\b\f\r\n\t\v")"},
      {"%q",
       {S("abc\xFF"
          "def")},
       R"("abc\xffdef")"},
      {"%q", {S("☺")}, "\"☺\""},
      {"%+q", {S("☺")}, R"("\u263a")"},
      {"%#q", {S("abc")}, "`abc`"},
      {"%#q", {S("\n")}, R"("\n")"},
      {"%q", {I('x')}, "'x'"},
      {"%q", {I(0)}, R"('\x00')"},
      {"%q", {I('\n')}, R"('\n')"},
      {"%x", {S("xyz")}, "78797a"},
      {"% x", {S("xyz")}, "78 79 7a"},
      {"%#x", {S("xyz")}, "0x78797a"},
      {"%# x", {S("xyz")}, "0x78 0x79 0x7a"},
      {"%X", {S(bytes_ff)}, "FFF00FFF"},
      {"%10d", {I(12345)}, "     12345"},
      {"%+10d", {I(12345)}, "    +12345"},
      {"%010d", {I(12345)}, "0000012345"},
      {"%-10d", {I(12345)}, "12345     "},
      {"%010d", {I(-12345)}, "-000012345"},
      {"%010.3d", {I(1)}, "       001"},
      {"%+d", {I(0)}, "+0"},
      {"% d", {I(0)}, " 0"},
      {"%.0d", {I(0)}, ""},
      {"%x", {I(0x1234abcd)}, "1234abcd"},
      {"%#x", {I(0x1234abcd)}, "0x1234abcd"},
      {"%X", {I(0x1234abcd)}, "1234ABCD"},
      {"%#X", {I(0)}, "0X0"},
      {"%o", {I(01234)}, "1234"},
      {"%#o", {I(01234)}, "01234"},
      {"%b", {I(7)}, "111"},
      {"%b", {I(-6)}, "-110"},
      {"%U", {I('x')}, "U+0078"},
      {"%#U", {I('x')}, "U+0078 'x'"},
      {"%U", {I('\n')}, "U+000A"},
      {"%#U", {I('\n')}, "U+000A"},
      {"%c", {I(0xE4)}, "ä"},
      {"%e", {F(1234.5678e3)}, "1.234568e+06"},
      {"%f", {F(1234.5678e3)}, "1234567.800000"},
      {"%g", {F(1234.5678e3)}, "1.2345678e+06"},
      {"%g", {F(1.23456789e3)}, "1234.56789"},
      {"%g", {F(1.23456789e-3)}, "0.00123456789"},
      {"%g", {F(1.23456789e20)}, "1.23456789e+20"},
      {"%g", {F(-1e-9)}, "-1e-09"},
      {"%G", {F(-1e-9)}, "-1E-09"},
      {"%+.3e", {F(0.0)}, "+0.000e+00"},
      {"%+.3g", {F(0.0)}, "+0"},
      {"%+07.2f", {F(1.0)}, "+001.00"},
      {"%+07.2f", {F(-1.0)}, "-001.00"},
      {"%20e", {F(INFINITY)}, "                +Inf"},
      {"%v", {F(1e6)}, "1e+06"},
      {"%v", {F(100000.0)}, "100000"},
      {"%v", {F(0.1)}, "0.1"},
      {"%v", {F(3.14)}, "3.14"},
      {"%v", {Value(Ints({1, 2, 3, 4, 5}))}, "[1 2 3 4 5]"},
      {"%v", {Value::PointerTo(Value(Ints({1, 2, 3, 4, 5})))}, "&[1 2 3 4 5]"},
      {"%v", {RecordVal(MakeRec())}, "{1 2 a [1 2]}"},
      {"%+v", {RecordVal(MakeRec())}, "{i:1 j:2 s:a x:[1 2]}"},
      {"%#v", {Value(List(types::ListOfString(), {S("a"), S("b")}))}, R"([]string{"a", "b"})"},
      {"%#v", {Value(m)}, R"(map[string]int{"a":1})"},
      {"%#v", {Value::Nil(types::ListOfInt())}, "[]int(nil)"},
      {"%#v", {Value(List(types::ListOfInt()))}, "[]int{}"},
      {"%#v", {I(1000000000)}, "1000000000"},
      {"%#v", {U64(UINT64_MAX)}, "0xffffffffffffffff"},
      {"%x", {Value(Ints({1, 2, 15}))}, "[1 2 f]"},
      {"%d", {Value(Ints({1, 2, 15}))}, "[1 2 15]"},
      {"%q", {Value(List(types::ListOfString(), {S("a"), S("b")}))}, R"(["a" "b"])"},
      {"%v", {Value::OfInt(Angled(), 23)}, "<23>"},
      {"%d", {Value::OfInt(Angled(), 23)}, "23"},
      {"%T", {Value()}, "<nil>"},
      {"%v", {Value::Nil(types::PointerTo(types::Int()))}, "<nil>"},
      {"%s", {Value()}, "%!s(<nil>)"},
      {"%d", {S("hello")}, "%!d(string=hello)"},
      {"no args", {S("hello")}, "no args%!(EXTRA string=hello)"},
      {"", {I(2)}, "%!(EXTRA int=2)"},
      {"hi%d", {}, "hi%!d(MISSING)"},
      {"%s %", {S("hello")}, "hello %!(NOVERB)"},
      {"%s %.2", {S("hello")}, "hello %!(NOVERB)"},
      {"%-1", {I(100)}, "%!(NOVERB)%!(EXTRA int=100)"},
      {"%*s", {F(4.5), S("hi")}, "%!(BADWIDTH)hi"},
      {"%.*s", {F(4.5), S("hi")}, "%!(BADPREC)hi"},
      {"%[2]d %[1]d", {I(11), I(22)}, "22 11"},
      {"%[3]*.[2]*[1]f", {F(12.0), I(2), I(6)}, " 12.00"},
      {"%d %d %#[1]x %#x", {I(16), I(17)}, "16 17 0x10 0x11"},
      {"%*[2]d", {I(7)}, "%!d(BADINDEX)"},
      {"%10v", {Value()}, "     <nil>"},
      {"%-10v", {Value()}, "<nil>     "},
      {"%7.2f", {F(1.5)}, "   1.50"},
      {"%5v", {I(42)}, "   42"},
  });
}

// Most rows print the same value in several forms in one format, so the operand is repeated once
// per verb.
TEST(Sprintf, DefaultForms) {
  Map sm(types::MapOf(types::String(), types::Int()));
  // Set in the order b, a, so that the wanted a:1 b:2 shows sorting by key and not the order of
  // insertion.
  sm.Set("b", I(2));
  sm.Set("a", I(1));
  Map any(types::MapStringAny());
  any.Set("a", I(1));
  // The elements have different types, yet %#v writes them without type names; only the absent one
  // is spelled interface {}(nil).
  List mixed(types::ListOfAny(), {I(1), S("hello"), F(2.5), Value()});
  List arr(types::ArrayOf(5, types::Int()), {I(1), I(2), I(3), I(4), I(5)});
  List bytes(types::Bytes(), {Value::Uint8(1), Value::Uint8(2)});
  // A nil map looks like an empty one under %v, map[], and only %#v tells them apart with
  // map[int]uint8(nil).
  Value nil_map = Value::Nil(types::MapOf(types::Int(), types::Uint8()));
  Ref<Outer> outer = MakeRef<Outer>();
  // Durations count nanoseconds: 90 * 1000000000 prints as 1m30s, while %d shows the bare count.
  // In the first time row 3600 seconds east gives +0100, and the fraction 250000000 prints as .25
  // without its trailing zeros. A null location prints as UTC. A pointer to a record adds an
  // ampersand in front of the record's own form.
  RunCases({
      {"%v|%+v|%#v", {Value::Bool(true), Value::Bool(true), Value::Bool(true)}, "true|true|true"},
      {"%v|%+v|%#v", {I(42), I(42), I(42)}, "42|42|42"},
      {"%v|%#v", {Value::OfUint(types::Uint(), 42), Value::OfUint(types::Uint(), 42)}, "42|0x2a"},
      {"%v|%#v|%#v", {F(2.5), F(2.5), F(1e6)}, "2.5|2.5|1e+06"},
      {"%v|%+v|%#v", {S("a\"b"), S("a\"b"), S("a\"b")}, R"(a"b|a"b|"a\"b")"},
      {"%v|%#v",
       {Value(mixed), Value(mixed)},
       R"([1 hello 2.5 <nil>]|[]interface {}{1, "hello", 2.5, interface {}(nil)})"},
      {"%v|%#v", {Value(arr), Value(arr)}, "[1 2 3 4 5]|[5]int{1, 2, 3, 4, 5}"},
      {"%v|%#v", {Value(bytes), Value(bytes)}, "[1 2]|[]byte{0x1, 0x2}"},
      {"%v|%+v|%#v",
       {Value(sm), Value(sm), Value(sm)},
       R"(map[a:1 b:2]|map[a:1 b:2]|map[string]int{"a":1, "b":2})"},
      {"%v|%#v", {Value(any), Value(any)}, R"(map[a:1]|map[string]interface {}{"a":1})"},
      {"%v|%#v", {nil_map, nil_map}, "map[]|map[int]uint8(nil)"},
      {"%#v", {RecordVal(MakeRec())}, R"(demo.T{i:1, j:2, s:"a", x:[]int{1, 2}})"},
      {"%#v", {RecordPtr(MakeRec())}, R"(&demo.T{i:1, j:2, s:"a", x:[]int{1, 2}})"},
      {"%v", {RecordPtr(MakeRec())}, "&{1 2 a [1 2]}"},
      {"%v|%+v",
       {RecordVal(outer), RecordVal(outer)},
       "{{t} 3 <nil>}|{Inner:{Title:t} N:3 Any:<nil>}"},
      {"%#v",
       {RecordVal(outer)},
       R"(demo.Outer{Inner:demo.Inner{Title:"t"}, N:3, Any:interface {}(nil)})"},
      {"%#v", {Value::Nil(types::PointerTo(types::Int()))}, "(*int)(nil)"},
      {"%v|%#v", {Value::Nil(types::ListOfInt()), Value(List(types::ListOfInt()))}, "[]|[]int{}"},
      {"%v", {Value::Duration(Duration(90 * 1000000000LL))}, "1m30s"},
      {"%d|%#v", {Value::Duration(Duration(1000)), Value::Duration(Duration(1000))}, "1000|1000"},
      {"%v",
       {Value::Time(Time::Date(2015, 3, 9, 8, 5, 3, 250000000, Location::Fixed("CET", 3600)))},
       "2015-03-09 08:05:03.25 +0100 CET"},
      {"%#v",
       {Value::Time(Time::Date(2015, 3, 9, 8, 5, 3, 0, nullptr))},
       "time.Date(2015, time.March, 9, 8, 5, 3, 0, time.UTC)"},
      {"%v", {Value::Time(Time())}, "0001-01-01 00:00:00 +0000 UTC"},
      {"%v|%d", {Value::Error(Error("boom")), S("x")}, "boom|%!d(string=x)"},
      {"%v", {Value::OfString(types::HTML(), "<b>")}, "<b>"},
      {"%#v", {Value::OfString(types::HTML(), "<b>")}, R"("<b>")"},
  });
}

TEST(Sprintf, AddressesAndFunctions) {
  // The target is an int on purpose: a top-level pointer to a list or record would print its
  // contents after an ampersand, not an address.
  Value p = Value::PointerTo(I(5));
  Value fn = MakeFunc("f", [](int x) { return x; });
  // The address is not known beforehand, so the text that %p gives becomes the yardstick for the
  // other forms.
  std::string addr = Sprintf("%p", p);
  // Stops the test on failure, since the checks below build their wanted texts from addr, and
  // substr(2) throws on a text shorter than two characters.
  ASSERT_EQ(addr.substr(0, 2), "0x");
  EXPECT_EQ(Sprintf("%v", p), addr);
  EXPECT_EQ(Sprintf("%#p", p), addr.substr(2));
  EXPECT_EQ(Sprintf("%#v", p), "(*int)(" + addr + ")");
  // Deeper than the top level a reference prints as its address.
  List l(types::ListOf(types::PointerTo(types::Int())), {p});
  EXPECT_EQ(Sprintf("%v", Value(l)), "[" + addr + "]");
  std::string faddr = Sprintf("%v", fn);
  EXPECT_EQ(faddr.substr(0, 2), "0x");
  EXPECT_EQ(Sprintf("%#v", fn), "(func(int) int)(" + faddr + ")");
  EXPECT_EQ(Sprintf("%T", fn), "func(int) int");
  // A nil list has an address form, 0x0, while an int has none and falls into the wrong-verb form.
  EXPECT_EQ(Sprintf("%p", Value::Nil(types::ListOfInt())), "0x0");
  EXPECT_EQ(Sprintf("%p", I(27)), "%!p(int=27)");
  EXPECT_EQ(Sprintf("%v", Value::Nil(types::FuncOf(Signature{}))), "<nil>");
}

// An operand that does not suit its verb appears in the output with its type and value, and
// formatting goes on with the rest.
TEST(Sprintf, WrongVerbs) {
  // A list passes the verb on to its elements, so the error form appears once per element. %5%
  // prints a plain percent sign and uses no operand. A width that is too large ends the verb as
  // NOVERB, which leaves its operand over as EXTRA. A negative * width means left-aligned, so -4
  // gives 5 and three blanks, but a negative * precision is refused as BADPREC.
  RunCases({
      {"%t", {I(1)}, "%!t(int=1)"},
      {"%d", {Value::Bool(true)}, "%!d(bool=true)"},
      {"%s", {I(5)}, "%!s(int=5)"},
      {"%d", {F(1.5)}, "%!d(float64=1.5)"},
      {"%x", {F(1.5)}, "%!x(float64=1.5)"},
      {"%q", {Value::Int64(2147483647)}, "%!q(int64=2147483647)"},
      {"%q", {I(-1)}, "%!q(int=-1)"},
      {"%s", {Value(Ints({1, 2}))}, "[%!s(int=1) %!s(int=2)]"},
      {"%d", {Value(List(types::ListOfAny(), {Value()}))}, "[<nil>]"},
      {"%z", {S("x")}, "%!z(string=x)"},
      {"%é", {I(1)}, "%!é(int=1)"},
      // The text form is not used inside the wrong-verb form.
      {"%t", {Value::OfInt(Angled(), 23)}, "%!t(demo.Angled=23)"},
      {"%v", {Value::OfInt(Failing(), 1)}, "%!v(PANIC=broken)"},
      {"%d", {Value::OfInt(Failing(), 1)}, "1"},
      {"%!", {}, "%!!(MISSING)"},
      {"%%|%5%", {}, "%|%"},
      {"%[0]d", {I(1)}, "%!d(BADINDEX)"},
      {"%[x]d", {I(1)}, "%!d(BADINDEX)"},
      {"%[1]d %d", {I(1)}, "1 %!d(MISSING)"},
      {"%[2]d", {I(1), I(2)}, "2"},  // no EXTRA once an index was used
      {"%10000000d", {I(1)}, "%!(NOVERB)%!(EXTRA int=1)"},
      {"%.*d", {I(-1), I(5)}, "%!(BADPREC)5"},
      {"%*d", {I(-4), I(5)}, "5   "},
      {"%d %s", {I(1), Value(), S("x")}, "1 %!s(<nil>)%!(EXTRA string=x)"},
      {"x", {Value(), I(1)}, "x%!(EXTRA <nil>, int=1)"},
  });
}

// Edge values of the number verbs: signs, zero padding, rounding ties, infinities, NaN and code
// points out of range.
TEST(Sprintf, NumbersAndFlags) {
  // In %#08x the width covers the digits alone and 0x comes on top, ten characters in all, while
  // in % 08.2f the leading blank counts within the eight. Exact ties go to the even digit: 2.5
  // gives 2, 3.5 gives 4 and 0.125 gives 0.12. The double for 123.45 lies just above it, so %.4g
  // rounds up to 123.5. Infinity is padded with blanks even under the zero flag. Surrogates and
  // values past 0x10FFFF print as U+FFFD.
  RunCases({
      {"%x|%X", {I(-255), I(-255)}, "-ff|-FF"},
      {"%#08x", {I(1)}, "0x00000001"},
      {"%08.3f", {F(3.14159)}, "0003.142"},
      {"% 08.2f", {F(1.0)}, " 0001.00"},
      {"%-8.2f|", {F(1.0)}, "1.00    |"},
      {"%020f", {F(INFINITY)}, "                +Inf"},
      {"%v|%+f|% f", {F(NAN), F(NAN), F(NAN)}, "NaN|+NaN| NaN"},
      {"%v|%.1f", {F(-INFINITY), F(-0.0)}, "-Inf|-0.0"},
      {"%f", {F(-1e-9)}, "-0.000000"},
      {"%.4g|%.3g", {F(123.45), F(1.0)}, "123.5|1"},
      {"%.0f|%.0f|%.2f", {F(2.5), F(3.5), F(0.125)}, "2|4|0.12"},
      {"%b", {F(1.0)}, "4503599627370496p-52"},
      {"%v", {Value::Float32(0.1f)}, "0.1"},
      {"%.3v", {F(3.14159)}, "3.14"},
      {"%6.2v", {F(3.14159)}, "   3.1"},
      {"%c|%c", {I(0x110000), I(-1)}, "\uFFFD|\uFFFD"},
      {"%q", {I(0xD800)}, "'\uFFFD'"},
      {"%.6U|%#U", {I(0x1F600), I(0x1F600)}, "U+01F600|U+1F600 '\U0001F600'"},
      {"%5c|%-3c|", {I('a'), I('b')}, "    a|b  |"},
      {"%d", {Value::OfInt(types::Int8(), -8)}, "-8"},
      {"%x", {Value::Uint8(255)}, "ff"},
      {"%v", {Value::OfUint(types::Uint32(), 4000000000u)}, "4000000000"},
      {"%d", {Value::Int64(INT64_MIN)}, "-9223372036854775808"},
  });
}

TEST(Sprintf, TextsAndBytes) {
  List bytes(types::Bytes(), {Value::Uint8('h'), Value::Uint8('i')});
  // A byte list acts as a text for %s, %q and %x, but %c goes through it element by element.
  // Precision limits the input, not the output: %.2x of abcdef takes ab and writes 6162. Widths
  // count characters, not bytes, so the quoted é is three wide and gets three blanks in %6q. A
  // text that contains a backquote cannot be written between backquotes, so %#q falls back to
  // double quotes.
  RunCases({
      {"%s|%q|%x|%X",
       {Value(bytes), Value(bytes), Value(bytes), Value(bytes)},
       "hi|\"hi\"|6869|6869"},
      {"%c", {Value(bytes)}, "[h i]"},
      {"%.2x", {S("abcdef")}, "6162"},
      {"%8x|%-8x|", {S("ab"), S("ab")}, "    6162|6162    |"},
      {"%5x|", {S("")}, "     |"},
      {"%.5q", {S("abcdefghijklmnopqrstuvwxyz")}, "\"abcde\""},
      {"%#q", {Value(List(types::ListOfString(), {S("a"), S("b")}))}, "[`a` `b`]"},
      {"%#q", {S("a`b")}, "\"a`b\""},
      {"%6q", {S("é")}, "   \"é\""},
      {"%-6s|", {S("日本")}, "日本    |"},
      {"%.1s", {S("\xFFx")}, "\xFF"},
      {"%T|%T|%T",
       {Value(bytes), Value(Map(types::MapStringAny())), Value::Error(Error("e"))},
       "[]uint8|map[string]interface {}|*errors.errorString"},
      {"%6T|", {I(1)}, "   int|"},
      {"%x", {Value::OfInt(Angled(), 23)}, "3c32333e"},
      {"%v", {Value(List(types::ListOf(Angled()), {Value::OfInt(Angled(), 1)}))}, "[<1>]"},
  });
}

// Sprint puts a blank only between two operands that are both not texts; Sprintln puts one between
// all operands and ends with a line feed, even when there are none.
TEST(Sprint, Spacing) {
  Value html = Value::OfString(types::HTML(), "h");
  struct {
    std::vector<Value> args;
    const char* print;
    const char* println;
  } cases[] = {
      {{I(1), I(2), I(3)}, "1 2 3", "1 2 3\n"},
      {{S("a"), I(1), S("b")}, "a1b", "a 1 b\n"},
      {{I(1), S("a"), I(2)}, "1a2", "1 a 2\n"},
      {{Value()}, "<nil>", "<nil>\n"},
      {{html, I(1)}, "h1", "h 1\n"},  // a named text type counts as a text on either side
      {{I(1), html}, "1h", "1 h\n"},
      {{Value(), Value()}, "<nil> <nil>", "<nil> <nil>\n"},
      {{}, "", "\n"},
  };
  for (const auto& c : cases) {
    // Traces the Sprint text because these rows have no format; it is empty for the row without
    // operands.
    SCOPED_TRACE(c.print);
    EXPECT_EQ(Sprint(std::span<const Value>(c.args)), c.print);
    EXPECT_EQ(Sprintln(std::span<const Value>(c.args)), c.println);
  }
}

TEST(Sprintf, CxxOperandsAndAppend) {
  // 2.25 is exact in binary and so a true tie, which goes to the even digit: 2.2.
  EXPECT_EQ(Sprintf("%s=%d %v %.1f %t", "n", 3, std::string("x"), 2.25, true), "n=3 x 2.2 true");
  // The C++ type picks the value type: a long becomes int64, while an unsigned keeps the name
  // uint.
  EXPECT_EQ(Sprintf("%T %T %T %T", 1, 1L, 1u, 1.0), "int int64 uint float64");
  // An empty Error is passed on as an absent value, so success prints as <nil> and not as an empty
  // text.
  EXPECT_EQ(Sprintf("%v|%v", Error(), Error("bad")), "<nil>|bad");
  // Only 1 and 2 have no text beside them, so the single blank falls between those two.
  EXPECT_EQ(Sprint("a", 1, 2, "b"), "a1 2b");
  EXPECT_EQ(Sprintln("a", 1), "a 1\n");
  // Starts with some text to show that the Append forms add to the string and do not replace it.
  std::string out = "x:";
  AppendSprintf(out, "%05d", 42);
  AppendValue(out, S("!"));
  EXPECT_EQ(out, "x:00042!");
  EXPECT_EQ(FormatValue(Value(Ints({1, 2}))), "[1 2]");
  EXPECT_EQ(TypeName(Value()), "<nil>");
  EXPECT_EQ(TypeName(Value(List(types::ListOfAny()))), "[]interface {}");
}

TEST(Sprintf, DataHoldingItself) {
  Map m(types::MapStringAny());
  List l(types::ListOfAny(), {I(1)});
  // The map takes the list before it is complete. Both share the same elements, so what is pushed
  // onto l below also shows under a and b.
  m.Set("a", Value(l));
  m.Set("b", Value(l));  // shared twice, not a cycle
  m.Set("self", Value(m));
  // Pushed twice so that the second meeting must be caught as well as the first.
  l.push_back(Value(l));
  l.push_back(Value(l));
  // A cycle is a container met again while it is still being printed, not one merely seen before:
  // b prints its list in full although a has already shown it.
  EXPECT_EQ(Sprintf("%v", Value(m)),
            "map[a:[1 %!v(CYCLE) %!v(CYCLE)] b:[1 %!v(CYCLE) %!v(CYCLE)] self:%!v(CYCLE)]");
  // The marker carries the verb in use, so here it reads %!d.
  EXPECT_EQ(Sprintf("%d", Value(l)), "[1 %!d(CYCLE) %!d(CYCLE)]");
  // Deep but finite nesting is cut off.
  List deep(types::ListOfAny());
  // Each turn wraps the list so far in a new one. 300 turns go well past the limit of 200 levels
  // without any list holding itself.
  for (int i = 0; i < 300; ++i) deep = List(types::ListOfAny(), {Value(deep)});
  std::string s = Sprintf("%v", Value(deep));
  EXPECT_NE(s.find("%!v(TOO DEEP)"), std::string::npos);
  // About 200 opening and closing brackets plus the marker stay far below 1000, so this catches a
  // marker repeated at each level on the way out.
  EXPECT_LT(s.size(), 1000u);
  // Break the cycles so the storage is freed.
  m.Clear();
  l.mutable_elems().clear();
}

}  // namespace
}  // namespace vorn
