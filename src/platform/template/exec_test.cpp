/*
 * Runs small templates end to end, from parsing to execution, and compares the output or the error
 * message with an expected text. The larger tests are tables of cases handed to one runner, which
 * builds a new template for each case, so no definition or function carries over from one to the
 * next. The other tests build their templates by hand where they set an option, bring their own
 * functions or look at the output after an error. A case in a table has to parse before it runs,
 * so the errors expected there come from execution alone.
 */
#include <gtest/gtest.h>

#include "platform/template/template.h"
#include "platform/template/testdata_test.h"

namespace vorn::tmpl {
namespace {

using testing::MakeT;
using testing::TestFuncs;

// One row of a table. Rows that expect success leave ok out and get true; a row for an error must
// end in false, or its message would be compared with the output.
struct ExecCase {
  const char* name;
  const char* input;
  Value data;
  const char* output;  // the output, or the exact error when !ok
  bool ok = true;
};

Value Map1(const char* k, int v) {
  Map m(types::MapOf(types::String(), types::Int()));
  m.Set(k, Value::Int(v));
  return Value(m);
}

// Runs the rows in order. A failed ASSERT leaves this function at once, so after a row that
// doesn't parse the remaining rows don't run, while a failed EXPECT lets the next row go on. The
// calling test continues either way.
void RunCases(const std::vector<ExecCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Template t = Template::New("test");
    // Functions go in before Parse, since a name that isn't known at that point is a parse error,
    // as FuncsRefused shows.
    ASSERT_FALSE(t.Funcs(TestFuncs()));
    Error err = t.Parse(c.input);
    ASSERT_FALSE(err) << err.message();
    std::string out;
    err = t.Execute(out, c.data);
    if (c.ok) {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(out, c.output);
    } else {
      EXPECT_EQ(err.message(), c.output);
    }
  }
}

// Two kinds of nothing print differently: a nil pointer that has a type gives <nil>, while a
// missing map key, an empty holder or an absent dot gives <no value>. The doubled brackets in <<no
// value>> come from the template's own text around the action.
TEST(Exec, Values) {
  Value t = MakeT();
  // A lookup through a missing key stays absent instead of failing: .MXI.none is absent and so is
  // .X on it. That differs from a key that is there with a nil value, .MXI.nil.X in the Errors
  // test, which is an error.
  RunCases({
      {"empty", "", t, ""},
      {"text", "some text", t, "some text"},
      {".X", "-{{.X}}-", t, "-x-"},
      {".U.V", "-{{.U.V}}-", t, "-v-"},
      {"map key", "{{.MSI.one}}", t, "1"},
      {"missing map key", "{{.MSI.NO}}", t, "<no value>"},
      {"nil pointer", "{{.NIL}}", t, "<nil>"},
      {"empty holder", "{{.Empty0}}", t, "<no value>"},
      {"full holder", "{{.Empty3}}", t, "[7 8]"},
      {"dot float", "<{{.}}>", Value::Float64(15.1), "<15.1>"},
      {"dot int", "<{{.}}>", Value::Int(17), "<17>"},
      {"dot bool", "<{{.}}>", Value::Bool(true), "<true>"},
      {"dot string", "<{{.}}>", Value::String("hello"), "<hello>"},
      {"dot map", "<{{.}}>", Map1("two", 22), "<map[two:22]>"},
      {"dot absent", "<{{.}}>", Value(), "<<no value>>"},
      {"$", "{{$}}", Value::Int(123), "123"},
      {"$.I", "{{$.I}}", t, "17"},
      {"$.U.V", "{{$.U.V}}", t, "v"},
      {"declare in action", "{{$x := $.U.V}}{{$x}}", t, "v"},
      {"nested declaration", "{{$x := 2}}{{if true}}{{$x}}{{end}}", t, "2"},
      {"pointer to string", "{{.PS}}", t, "a string"},
      {"pointer to list", "{{.PSI}}", t, "[21 22 23]"},
      {"text form", "{{.W}}", t, "<w>"},
      {"text form of nil reference", "{{.NilW}}", t, "<nil>"},
      {"text form of result", "{{stringer}}", t, "<s>"},
      {"embedded field", "{{.Inherited}}", t, "inherited"},
      {"embedded method", "{{.BaseMethod}}", t, "base"},
      {"through a missing key", "{{.MXI.none.X}}", t, "<no value>"},
      {"complex", "{{with 1.5i}}{{.}}{{end}}", t, "(0+1.5i)"},
  });
}

// A piped value becomes the last argument of the next command: .Method0 | .Method2 .U16 calls
// Method2 with 16 and then M0. In the nested row 2 | add 3 is add 3 2, which is 5, and add 4 (add
// 5 6) is 4 + 11, which is 15.
TEST(Exec, Calls) {
  Value t = MakeT();
  // A function named as an argument is called first and its result passed on, so oneArg receives
  // the text zeroArgs. A function held in a field isn't run by naming it; that takes call, as in
  // call .F. A nil or absent value given to Method3 as a written argument arrives as nil.
  RunCases({
      {"method", "{{.Method0}}", t, "M0"},
      {"method with constant", "-{{.Method1 1234}}-", t, "-1234-"},
      {"method with field", "-{{.Method1 .I}}-", t, "-17-"},
      {"method with narrow types", "-{{.Method2 .U16 .X}}-", t, "-Method2: 16 x-"},
      {"method with constants", "{{.Method2 3 `str`}}", t, "Method2: 3 str"},
      {"method with variable", "{{if $x := .X}}-{{.Method2 .U16 $x}}{{end}}-", t,
       "-Method2: 16 x-"},
      {"method with nil", "{{.Method3 nil}}", t, "Method3: <nil>"},
      {"method with absent", "{{.Method3 .MXI.none}}", t, "Method3: <nil>"},
      {"method on variable", "{{if $x := .}}-{{$x.Method2 .U16 $x.X}}{{end}}-", t,
       "-Method2: 16 x-"},
      {"method on chain", "{{$.U.TrueFalse $.True}}", t, "true"},
      {"pipeline", "{{.Method0 | .Method2 .U16}}", t, "Method2: 16 M0"},
      {"function", "{{add 1 2}}", t, "3"},
      {"nested calls", "{{printf \"%d %d %d\" (1) (2 | add 3) (add 4 (add 5 6))}}", t, "1 5 15"},
      {"function as argument", "{{oneArg zeroArgs}}", t, "oneArg=zeroArgs"},
      {"printf of function", "{{printf \"%#q\" zeroArgs}}", t, "`zeroArgs`"},
      {"printf lots", "{{printf \"%d %s %g %s\" 127 \"hello\" 7.5 .Method0}}", t,
       "127 hello 7.5 M0"},
      {"printf types",
       "{{printf \"%T\" 1.0}} {{printf \"%T\" 3}} {{printf \"%T\" 1i}} "
       "{{printf \"%T\" 0xef}} {{printf \"%T\" 'a'}}",
       t, "float64 int complex128 int int"},
      {"printf pipe", "{{\"aaa\" | printf}}", t, "aaa"},
      {"printf hex", "{{printf \"%04x\" 127}}", t, "007f"},
      {"call", "{{call .F}}", t, "7"},
      {"function result in range", "{{range count 3}}{{.}}{{end}}", t, "abc"},
      {"chain on call", "{{(stringer).String}}", t, "<s>"},
  });
}

// Numbers that are zero, empty texts, lists and maps, nil references and absent values count as
// false; the record and the function in these rows count as true. with applies the same test to
// choose its branch.
TEST(Exec, ControlStructures) {
  Value t = MakeT();
  // A variable declared in a control structure lives until its end, else included, and an inner
  // one of the same name only hides the outer: the row of $x with $x prints 17 inside and true
  // after it. A single range variable is the element; with two, the index or key comes first. Maps
  // are walked in key order, one, three, two, hence 1, 3, 2. When the range is empty, its variable
  // holds the list itself in else, so len $x is 0.
  RunCases({
      {"if true", "{{if true}}TRUE{{end}}", t, "TRUE"},
      {"if false", "{{if false}}TRUE{{else}}FALSE{{end}}", t, "FALSE"},
      {"if 1", "{{if 1}}NON-ZERO{{else}}ZERO{{end}}", t, "NON-ZERO"},
      {"if 0", "{{if 0}}NON-ZERO{{else}}ZERO{{end}}", t, "ZERO"},
      {"if 1.5", "{{if 1.5}}NON-ZERO{{else}}ZERO{{end}}", t, "NON-ZERO"},
      {"if 0.0", "{{if 0.0}}NON-ZERO{{else}}ZERO{{end}}", t, "ZERO"},
      {"if 1.5i", "{{if 1.5i}}NON-ZERO{{else}}ZERO{{end}}", t, "NON-ZERO"},
      {"if 0i", "{{if 0i}}NON-ZERO{{else}}ZERO{{end}}", t, "ZERO"},
      {"if empty string", "{{if \"\"}}NON-EMPTY{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"if string", "{{if `notempty`}}NON-EMPTY{{else}}EMPTY{{end}}", t, "NON-EMPTY"},
      {"if empty list", "{{if .SIEmpty}}NON-EMPTY{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"if list", "{{if .SI}}NON-EMPTY{{else}}EMPTY{{end}}", t, "NON-EMPTY"},
      {"if empty map", "{{if .MSIEmpty}}NON-EMPTY{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"if map", "{{if .MSI}}NON-EMPTY{{else}}EMPTY{{end}}", t, "NON-EMPTY"},
      {"if missing key", "{{if .MXI.none}}NON-ZERO{{else}}ZERO{{end}}", t, "ZERO"},
      {"if not missing key", "{{if not .MXI.none}}ZERO{{else}}NON-ZERO{{end}}", t, "ZERO"},
      {"if nil reference", "{{if .NIL}}NON-NIL{{else}}NIL{{end}}", t, "NIL"},
      {"if record", "{{if .U}}REC{{end}}", t, "REC"},
      {"if function", "{{if .F}}FUNC{{end}}", t, "FUNC"},
      {"if $x with $y", "{{if $x := true}}{{with $y := .I}}{{$x}},{{$y}}{{end}}{{end}}", t,
       "true,17"},
      {"if $x with $x", "{{if $x := true}}{{with $x := .I}}{{$x}},{{end}}{{$x}}{{end}}", t,
       "17,true"},
      {"if else if", "{{if false}}FALSE{{else if true}}TRUE{{end}}", t, "TRUE"},
      {"if else chain", "{{if eq 1 3}}1{{else if eq 2 3}}2{{else if eq 3 3}}3{{end}}", t, "3"},
      {"decl visible in else", "{{if $x := 0}}x{{else}}{{$x}}{{end}}", t, "0"},
      {"with true", "{{with true}}{{.}}{{end}}", t, "true"},
      {"with false", "{{with false}}{{.}}{{else}}FALSE{{end}}", t, "FALSE"},
      {"with 1", "{{with 1}}{{.}}{{else}}ZERO{{end}}", t, "1"},
      {"with 0", "{{with 0}}{{.}}{{else}}ZERO{{end}}", t, "ZERO"},
      {"with 1.5", "{{with 1.5}}{{.}}{{else}}ZERO{{end}}", t, "1.5"},
      {"with empty string", "{{with \"\"}}{{.}}{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"with string", "{{with \"notempty\"}}{{.}}{{else}}EMPTY{{end}}", t, "notempty"},
      {"with list", "{{with .SI}}{{.}}{{else}}EMPTY{{end}}", t, "[3 4 5]"},
      {"with map", "{{with .MSI}}{{.}}{{else}}EMPTY{{end}}", t, "map[one:1 three:3 two:2]"},
      {"with empty holder", "{{with .Empty0}}{{.}}{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"with holder", "{{with .Empty3}}{{.}}{{else}}EMPTY{{end}}", t, "[7 8]"},
      {"with $x", "{{with $x := .I}}{{$x}}{{end}}", t, "17"},
      {"with $x record", "{{with $x := $}}{{$x.U.V}}{{end}}", t, "v"},
      {"with variable and action", "{{with $x := $}}{{$y := $.U.V}}{{$y}}{{end}}", t, "v"},
      {"range", "{{range .SI}}-{{.}}-{{end}}", t, "-3--4--5-"},
      {"range empty", "{{range .SIEmpty}}-{{.}}-{{end}}", t, ""},
      {"range else", "{{range .SI}}-{{.}}-{{else}}EMPTY{{end}}", t, "-3--4--5-"},
      {"range empty else", "{{range .SIEmpty}}-{{.}}-{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"range $x", "{{range $x := .SI}}<{{$x}}>{{end}}", t, "<3><4><5>"},
      {"range $x $y", "{{range $x, $y := .SI}}<{{$x}}={{$y}}>{{end}}", t, "<0=3><1=4><2=5>"},
      {"range $x map", "{{range $x := .MSIone}}<{{$x}}>{{end}}", t, "<1>"},
      {"range $x $y map", "{{range $x, $y := .MSIone}}<{{$x}}={{$y}}>{{end}}", t, "<one=1>"},
      {"range through reference", "{{range $x := .PSI}}<{{$x}}>{{end}}", t, "<21><22><23>"},
      {"declare in range", "{{range $x := .PSI}}<{{$foo:=$x}}{{$x}}>{{end}}", t, "<21><22><23>"},
      {"range map", "{{range .MSI}}-{{.}}-{{end}}", t, "-1--3--2-"},
      {"range empty map", "{{range .MSIEmpty}}-{{.}}-{{end}}", t, ""},
      {"range empty map else", "{{range .MSIEmpty}}-{{.}}-{{else}}EMPTY{{end}}", t, "EMPTY"},
      {"range holder", "{{range .Empty3}}-{{.}}-{{else}}EMPTY{{end}}", t, "-7--8-"},
      {"range empty holder", "{{range .Empty0}}-{{.}}-{{end}}", t, ""},
      {"range var is the list in else", "{{range $x := .SIEmpty}}{{else}}{{len $x}}{{end}}", t,
       "0"},
      {"$ in range", "{{range .SI}}{{$.I}}{{end}}", t, "171717"},
  });
}

// A map of any values as front matter and data files give it, with absent
// entries, a nil map and a list holding an absent element.
Value AnyData() {
  // The element type is any, so an entry can hold an absent Value and still be in the map; k is
  // there in this way, whereas nokey isn't there at all.
  Map m(types::MapStringAny());
  m.Set("k", Value());
  // A nil map that still has its map type. Indexing it by a key finds nothing and gives no error,
  // unlike indexing an absent value.
  m.Set("NM", Value::Nil(types::MapStringAny()));
  // One element, at index 0, so index . "L" 0 is in range and yields the absent value for the next
  // key to fail on.
  m.Set("L", Value(List(types::ListOfAny(), {Value()})));
  Map inner(types::MapStringAny());
  inner.Set("x", Value::Int(7));
  m.Set("M", Value(inner));
  return Value(m);
}

// index applies its keys from left to right. An absent result may be the last one, which prints
// <no value>, but a further key applied to it is an error: index . "nokey" prints, index . "nokey"
// 0 fails.
TEST(Exec, IndexChainsOverAbsentValues) {
  Value d = AnyData();
  // The failing rows are single actions, so their error is at 1:2, just after the two braces with
  // columns counted from 0. The context repeats the whole command, which is why each row passes
  // its own text.
  auto nil_error = [](const char* action) {
    return "template: test:1:2: executing \"test\" at <" + std::string(action) +
           ">: error calling index: index of nil pointer";
  };
  struct Case {
    const char* name;
    const char* input;
    std::string want;  // output, or the error when it starts with "template:"
  };
  const Case cases[] = {
      {"missing key then index", "{{index . \"nokey\" 0}}",
       nil_error("index . \"nokey\" 0")},
      {"missing key then key", "{{index . \"nokey\" \"x\"}}",
       nil_error("index . \"nokey\" \"x\"")},
      {"absent entry then index", "{{index . \"k\" 1 2}}", nil_error("index . \"k\" 1 2")},
      {"absent element then key", "{{index . \"L\" 0 \"a\"}}",
       nil_error("index . \"L\" 0 \"a\"")},
      {"missing key alone", "{{index . \"nokey\"}}", "<no value>"},
      {"nil map", "{{index . \"NM\" \"a\"}}", "<no value>"},
      {"nested key", "{{index . \"M\" \"x\"}}", "7"},
      {"nested missing key", "{{index . \"M\" \"y\"}}", "<no value>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Template t = Template::New("test");
    ASSERT_FALSE(t.Parse(c.input));
    std::string out;
    Error err = t.Execute(out, d);
    if (c.want.starts_with("template:")) {
      EXPECT_EQ(err.message(), c.want);
    } else {
      EXPECT_FALSE(err) << err.message();
      EXPECT_EQ(out, c.want);
    }
  }
}

// and returns its first empty argument or else the last; or returns its first non-empty argument
// or else the last. The argument itself comes back, not a bool, so and 1 0 gives 0, or 0 true
// gives true and or 0 0 gives 0.
TEST(Exec, Builtins) {
  Value t = MakeT();
  // A missing key gives the zero of the element type through index, 0 here, but <no value> through
  // a field. index on a text gives a byte, so hi at 1 is i, 105. print spaces the numbers 1 2 3
  // but runs a text and a number together. eq compares its first argument with each of the others,
  // so 3 against 4 5 6 3 is true. Signed and unsigned integers compare by value: -1 is less than 3
  // rather than wrapping to a large unsigned number.
  RunCases({
      {"and", "{{and false 0}} {{and 1 0}} {{and 0 true}} {{and 1 1}}", Value(), "false 0 0 1"},
      {"or", "{{or 0 0}} {{or 1 0}} {{or 0 true}} {{or 1 1}}", Value(), "0 1 true 1"},
      {"boolean if", "{{if and true 1 `hi`}}TRUE{{else}}FALSE{{end}}", t, "TRUE"},
      {"boolean if not", "{{if and true 1 `hi` | not}}TRUE{{else}}FALSE{{end}}", t, "FALSE"},
      {"not", "{{not true}} {{not false}} {{not 0}} {{not .SI}}", t, "false true true false"},
      {"index list", "{{index .SI 1}}", t, "4"},
      {"index map", "{{index .MSI `two`}}", t, "2"},
      {"index missing key", "{{index .MSI \"XXX\"}}", t, "0"},
      {"index nil key", "{{index .MSI nil}}", t, "0"},
      {"index through reference", "{{index .PSI 2}}", t, "23"},
      {"index text", "{{index \"hi\" 1}}", t, "105"},
      {"index nothing", "{{index .SI}}", t, "[3 4 5]"},
      {"len", "{{len .SI}} {{len .MSI}} {{len \"abc\"}} {{len .PSI}}", t, "3 3 3 3"},
      {"print", "{{print 1 2 3}}", Value(), "1 2 3"},
      {"print texts", "{{print \"a\" 1 \"b\"}}", Value(), "a1b"},
      {"print nil", "{{print nil}}", Value(), "<nil>"},
      {"println", "{{println 1 2 3}}", Value(), "1 2 3\n"},
      {"html", "{{html \"<script>alert(\\\"XSS\\\");</script>\"}}", Value(),
       "&lt;script&gt;alert(&#34;XSS&#34;);&lt;/script&gt;"},
      {"html pipeline", "{{printf \"<script>alert(\\\"XSS\\\");</script>\" | html}}", Value(),
       "&lt;script&gt;alert(&#34;XSS&#34;);&lt;/script&gt;"},
      {"html reference", "{{html .PS}}", t, "a string"},
      {"html absent", "{{html .MXI.none}}", t, "&lt;no value&gt;"},
      {"js", "{{js .}}", Value::String("It'd be nice."), "It\\'d be nice."},
      {"js specials", "{{js \"<a\\\\\\\"\\t\\u00e9\\u2028>\"}}", Value(),
       "\\x3Ca\\\\\\\"\\u0009\u00e9\\u2028\\x3E"},
      {"urlquery", "{{\"http://www.example.org/\" | urlquery}}", Value(),
       "http%3A%2F%2Fwww.example.org%2F"},
      {"urlquery blank", "{{urlquery \"a b\"}}", Value(), "a+b"},
      {"eq unsigned signed", "{{if eq .Uthree .Three}}t{{else}}f{{end}}", t, "t"},
      {"lt signed unsigned", "{{if lt .NegOne .Uthree}}t{{else}}f{{end}}", t, "t"},
      {"eq many", "{{eq 3 4 5 6 3}}", Value(), "true"},
      {"eq none equal", "{{eq 3 4 5}}", Value(), "false"},
      {"ne", "{{ne 1 2}} {{ne \"a\" \"a\"}}", Value(), "true false"},
      {"ordering", "{{lt 1 2}} {{le 2 2}} {{gt 1 2}} {{ge 2 2}} {{lt \"a\" \"b\"}} {{gt 1.5 1.4}}",
       Value(), "true true false true true true"},
      {"eq complex", "{{eq 1i 1i}}", Value(), "true"},
      {"missingkey default", "{{.MSI.NO}}", t, "<no value>"},
  });
}

// Columns count from 0. A single field is reported at its dot, column 2 right after the braces; a
// longer chain is reported at its second field, so .MSI.one and .MXI.nil.X both give 6. An
// argument of the wrong type is reported at the argument, such as .I at 8 in upper .I, while an
// error returned by a called function is reported at the call, with the function's name in the
// message.
TEST(Exec, Errors) {
  Value t = MakeT();
  // An integer constant too big for int still parses and fails only when it is evaluated. An
  // absent value isn't passed down a pipeline, hence upper gets 0 arguments, although the same
  // value written as an argument does reach Method3. eq refuses int against float but accepts
  // signed against unsigned. .SI has three elements, so .Uthree is the first index past the end.
  // When a function value can't be printed, the context is the whole action with its braces.
  RunCases({
      {"map key with args", "{{.MSI.one 1}}", t,
       "template: test:1:6: executing \"test\" at <.MSI.one>: one is not a method but has "
       "arguments",
       false},
      {"field with args", "{{.X 1}}", t,
       "template: test:1:2: executing \"test\" at <.X>: X has arguments but cannot be invoked as "
       "function",
       false},
      {"unknown field", "{{.Unknown}}", t,
       "template: test:1:2: executing \"test\" at <.Unknown>: Unknown is not a field of struct "
       "type *tmpl.T",
       false},
      {"field of int", "{{.I.X}}", t,
       "template: test:1:4: executing \"test\" at <.I.X>: can't evaluate field X in type int",
       false},
      {"nil pointer", "{{.NIL.X}}", t,
       "template: test:1:6: executing \"test\" at <.NIL.X>: nil pointer evaluating *int.X", false},
      {"empty holder", "{{.Empty0.X}}", t,
       "template: test:1:9: executing \"test\" at <.Empty0.X>: nil pointer evaluating "
       "interface {}.X",
       false},
      {"nil map value", "{{.MXI.nil.X}}", t,
       "template: test:1:6: executing \"test\" at <.MXI.nil.X>: nil pointer evaluating "
       "interface {}.X",
       false},
      {"unexported", "{{.private}}", t,
       "template: test:1:2: executing \"test\" at <.private>: private is an unexported field of "
       "struct type *tmpl.T",
       false},
      {"bad constant", "{{.Method1 `a`}}", t,
       "template: test:1:11: executing \"test\" at <`a`>: expected integer; found `a`", false},
      {"missing argument", "{{.Method1}}", t,
       "template: test:1:2: executing \"test\" at <.Method1>: wrong number of args for Method1: "
       "want 1 got 0",
       false},
      {"printf without format", "{{printf}}", t,
       "template: test:1:2: executing \"test\" at <printf>: wrong number of args for printf: want "
       "at least 1 got 0",
       false},
      {"len of int", "{{len 3}}", t,
       "template: test:1:2: executing \"test\" at <len 3>: error calling len: len of type int",
       false},
      {"index out of range", "{{index .SI 10}}", t,
       "template: test:1:2: executing \"test\" at <index .SI 10>: error calling index: index out "
       "of range: 10",
       false},
      {"index bad key", "{{index .MSI 1}}", t,
       "template: test:1:2: executing \"test\" at <index .MSI 1>: error calling index: int is "
       "not index type for map[string]int",
       false},
      {"index untyped nil", "{{index nil 1}}", t,
       "template: test:1:2: executing \"test\" at <index nil 1>: error calling index: index of "
       "untyped nil",
       false},
      {"len untyped nil", "{{len nil}}", t,
       "template: test:1:2: executing \"test\" at <len nil>: error calling len: len of untyped "
       "nil",
       false},
      {"len nil pointer", "{{len .NIL}}", t,
       "template: test:1:2: executing \"test\" at <len .NIL>: error calling len: len of nil "
       "pointer",
       false},
      {"argument to variable", "{{$x := 1}}{{$x 2}}", t,
       "template: test:1:13: executing \"test\" at <$x>: can't give argument to non-function $x",
       false},
      {"argument to literal", "{{1 2}}", t,
       "template: test:1:2: executing \"test\" at <1>: can't give argument to non-function 1",
       false},
      {"argument to parens", "{{(1) 2}}", t,
       "template: test:1:2: executing \"test\" at <(1) 2>: can't give argument to non-function 1",
       false},
      {"piped to variable", "{{1 | $}}", t,
       "template: test:1:6: executing \"test\" at <$>: can't give argument to non-function $",
       false},
      {"wrong piped type", "{{1 | printf}}", t,
       "template: test:1:6: executing \"test\" at <printf>: wrong type for value; expected string; "
       "got int",
       false},
      {"nil command", "{{if nil}}T{{end}}", t,
       "template: test:1:5: executing \"test\" at <nil>: nil is not a command", false},
      {"incompatible eq", "{{eq 2 2.0}}", t,
       "template: test:1:2: executing \"test\" at <eq 2 2.0>: error calling eq: incompatible "
       "types for comparison",
       false},
      {"incompatible eq text", "{{eq \"xy\" 1}}", t,
       "template: test:1:2: executing \"test\" at <eq \"xy\" 1>: error calling eq: incompatible "
       "types for comparison",
       false},
      {"bool order", "{{lt true true}}", t,
       "template: test:1:2: executing \"test\" at <lt true true>: error calling lt: invalid type "
       "for comparison",
       false},
      {"eq one argument", "{{eq 1}}", t,
       "template: test:1:2: executing \"test\" at <eq 1>: error calling eq: missing argument for "
       "comparison",
       false},
      {"eq of list", "{{eq .SI 1}}", t,
       "template: test:1:2: executing \"test\" at <eq .SI 1>: error calling eq: invalid type for "
       "comparison",
       false},
      {"range over int", "{{range .I}}x{{end}}", t,
       "template: test:1:8: executing \"test\" at <.I>: range can't iterate over 17", false},
      {"range over nil", "{{range .NIL}}x{{end}}", t,
       "template: test:1:8: executing \"test\" at <.NIL>: range can't iterate over <nil>", false},
      {"print function", "{{.F}}", t,
       "template: test:1:2: executing \"test\" at <{{.F}}>: can't print {{.F}} of type func() int",
       false},
      {"call non-function", "{{call .I}}", t,
       "template: test:1:2: executing \"test\" at <call .I>: error calling call: non-function of "
       "type int",
       false},
      {"call error", "{{call .ErrF}}", t,
       "template: test:1:2: executing \"test\" at <call .ErrF>: error calling call: errf failed",
       false},
      {"call nil", "{{call nil}}", t,
       "template: test:1:2: executing \"test\" at <call nil>: error calling call: call of nil",
       false},
      {"call arguments", "{{call .F 1}}", t,
       "template: test:1:2: executing \"test\" at <call .F 1>: error calling call: wrong number "
       "of args: got 1 want 0",
       false},
      {"function error", "a{{erroring}}b", t,
       "template: test:1:3: executing \"test\" at <erroring>: error calling erroring: erroring "
       "failed",
       false},
      {"function throws", "{{throws}}", t,
       "template: test:1:2: executing \"test\" at <throws>: error calling throws: boom", false},
      {"method error", "{{.MyError true}}", t,
       "template: test:1:2: executing \"test\" at <.MyError>: error calling MyError: myerror",
       false},
      {"absent is not piped", "{{.MXI.none | upper}}", t,
       "template: test:1:14: executing \"test\" at <upper>: wrong number of args for upper: want "
       "1 got 0",
       false},
      {"nil reference method", "{{.NilW.String}}", t,
       "template: test:1:7: executing \"test\" at <.NilW.String>: nil pointer evaluating "
       "*tmpl.Named.String",
       false},
      {"wrong argument type", "{{upper .I}}", t,
       "template: test:1:8: executing \"test\" at <.I>: wrong type for value; expected string; got "
       "int",
       false},
      {"int overflow", "{{18446744073709551615}}", t,
       "template: test:1:2: executing \"test\" at <18446744073709551615>: 18446744073709551615 "
       "overflows int",
       false},
      {"index unsigned", "{{index .SI .Uthree}}", t,
       "template: test:1:2: executing \"test\" at <index .SI .Uthree>: error calling index: index "
       "out of range: 3",
       false},
  });
}

// A string parameter takes only the plain string type: a value typed as HTML is refused, not
// converted, although both hold text.
TEST(Exec, TextParameterRefusesTrustedText) {
  Template t = Template::New("test");
  ASSERT_FALSE(t.Funcs(TestFuncs()));
  ASSERT_FALSE(t.Parse("{{upper .}}"));
  std::string out;
  EXPECT_EQ(t.Execute(out, Value::OfString(types::HTML(), "<b>")).message(),
            "template: test:1:8: executing \"test\" at <.>: wrong type for value; expected "
            "string; got template.HTML");
  out.clear();
  ASSERT_FALSE(t.Execute(out, Value::String("ab")));
  EXPECT_EQ(out, "AB");
  // A string constant given to a parameter of a trusted type takes that type.
  FuncMap f;
  // The signature is written out so that the parameter type is HTML. The function gives back the
  // name of the type its argument arrived with, which shows what the constant turned into.
  f["kind"] = MakeFuncValue(
      "kind",
      [] {
        Signature sig;
        sig.params = {types::HTML()};
        sig.result = types::String();
        return sig;
      }(),
      [](std::span<const Value> args) -> Result<Value> {
        return {Value::String(args[0].type()->name()), Error()};
      });
  Template u = Template::New("u");
  ASSERT_FALSE(u.Funcs(f));
  ASSERT_FALSE(u.Parse("{{kind \"<b>\"}}"));
  out.clear();
  ASSERT_FALSE(u.Execute(out, Value()));
  EXPECT_EQ(out, "template.HTML");
}

// Output goes into out as execution proceeds and isn't rolled back: the text before the failing
// action stays, with its space, and the text after it is never reached. A caller that needs all or
// nothing has to discard out on an error.
TEST(Exec, ErrorKeepsOutputWritten) {
  Template t = Template::New("test");
  ASSERT_FALSE(t.Funcs(TestFuncs()));
  ASSERT_FALSE(t.Parse("before {{erroring}} after"));
  std::string out;
  Error err = t.Execute(out, Value());
  EXPECT_TRUE(err);
  EXPECT_EQ(out, "before ");
}

// The context keeps its first 20 characters and then three dots: index, a space, the quote and a
// long string make exactly 20. The 20-digit constant in the Errors test still appears whole, so
// the cut begins above 20.
TEST(Exec, LongContextIsCut) {
  Template t = Template::New("test");
  ASSERT_FALSE(t.Parse("{{index \"a long string here\" 99}}"));
  std::string out;
  EXPECT_EQ(t.Execute(out, Value()).message(),
            "template: test:1:2: executing \"test\" at <index \"a long string...>: error calling "
            "index: index out of range: 99");
}

// missingkey=zero gives the zero of the map's element type, so 0 for the int map. The elements of
// .MXI can be of any type, whose zero is itself absent, so that row still prints <no value>.
TEST(Exec, MissingKeyOption) {
  Value t = MakeT();
  const struct {
    const char* option;
    const char* input;
    const char* result;
  } cases[] = {
      {"missingkey=default", "{{.MSI.NO}}", "<no value>"},
      {"missingkey=invalid", "{{.MXI.NO}}", "<no value>"},
      {"missingkey=zero", "{{.MSI.NO}}", "0"},
      {"missingkey=zero", "{{.MXI.NO}}", "<no value>"},
      {"missingkey=error", "{{.MSI.NO}}",
       "template: test:1:6: executing \"test\" at <.MSI.NO>: map has no entry for key \"NO\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.input);
    Template tm = Template::New("test");
    ASSERT_FALSE(tm.Option(c.option));
    ASSERT_FALSE(tm.Parse(c.input));
    std::string out;
    Error err = tm.Execute(out, t);
    EXPECT_EQ(err ? err.message() : out, c.result);
  }
  EXPECT_EQ(Template::New("x").Option("missingkey=bogus").message(),
            "unrecognized option: missingkey=bogus");
}

// The built-in eq fails on 1 against 2.0 as incompatible types, so the output mine can only come
// from the function in the table.
TEST(Exec, TableReplacesBuiltin) {
  Template t = Template::New("test");
  FuncMap f;
  f["eq"] = MakeFunc("eq", [](Value, Value) { return std::string("mine"); });
  ASSERT_FALSE(t.Funcs(f));
  ASSERT_FALSE(t.Parse("{{eq 1 2.0}}"));
  std::string out;
  ASSERT_FALSE(t.Execute(out, Value()));
  EXPECT_EQ(out, "mine");
}

TEST(Exec, FuncsRefused) {
  Template t = Template::New("test");
  FuncMap f;
  f["notfn"] = Value::Int(1);
  EXPECT_EQ(t.Funcs(f).message(), "value for notfn not a function");
  FuncMap g;
  g["nothing"] = MakeFunc("nothing", []() {});
  EXPECT_EQ(t.Funcs(g).message(), "can't install method/function \"nothing\" with 0 results");
  // The refused name isn't left in the table: a template that uses it fails to parse, as for an
  // unknown name. This parse error gives only the line, where execution errors give a column too.
  EXPECT_EQ(t.Parse("{{nothing}}").message(), "template: test:1: function \"nothing\" not defined");
}

// r calls itself with no condition, so only the limit can end the run. The count and the check on
// the thread's remaining stack fail with the same message, so the test holds whichever comes
// first, and it takes the number from kMaxExecDepth to follow a change of the constant.
TEST(Exec, DepthLimit) {
  Template t = Template::New("test");
  ASSERT_FALSE(t.Parse("{{define \"r\"}}{{template \"r\" .}}{{end}}{{template \"r\" .}}"));
  std::string out;
  Error err = t.Execute(out, Value());
  EXPECT_NE(
      err.message().find("exceeded maximum template depth (" + std::to_string(kMaxExecDepth) + ")"),
      std::string::npos)
      << err.message();
}

}  // namespace
}  // namespace vorn::tmpl
