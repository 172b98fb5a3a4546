// The template functions as templates call them: one line per case, with
// the output or the error that stops the template.
#include "tpl/funcs.h"

#include <gtest/gtest.h>

#include "platform/format/format.h"
#include "platform/value/record.h"
#include "tpl/log_capture_testing.h"
#include "tpl/template_testing.h"

namespace vorn::tpl {
namespace {

using testing::Anys;
using testing::Ints;
using testing::LogCapture;
using testing::RunTemplate;
using testing::Strings;

// A record with every kind of member a key path of where can meet: a field,
// a method that fits, and members that do not (a failing method, one with
// an argument, one that gives only an error, private ones).
class Probe : public Object {
 public:
  // The one piece of state, from which Weight is worked out, so a probe's name fixes what both
  // kinds of key find.
  std::string Name;

  // The method where can use: no argument and one plain result. It is the length of Name, so
  // Weight 2 selects "bb" out of "a", "bb" and "ccc".
  int Weight() const { return static_cast<int>(Name.size()); }
  // Fits by shape but fails when called. The Where cases expect this text at the end of their own
  // message, after the names of the method and the type.
  Result<std::string> Failing() const { return {"", Error("it broke")}; }
  // Needs an argument that a key path cannot supply, so where has to refuse it with a message
  // instead of calling it.
  std::string WithArg(std::string s) const { return s; }
  // Returns an empty Error, which means success. The refusal the Where cases expect is therefore
  // about the shape of the result, which holds no value to compare, and not about a failed call.
  Error OnlyError() const { return Error(); }

  // The type is built on the first call and the same pointer is returned from then on. The members
  // "secret" and "hidden" give plain texts and would fit as keys; their lower-case first letter is
  // what makes them private. A member registered under a capitalised name would no longer test
  // those two refusals.
  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<Probe>("test.Probe")
            .Field("Name", &Probe::Name)
            .FieldFn("secret", types::String(), [](const Probe&) { return Value::String("s"); })
            .Method("Weight", &Probe::Weight)
            .Method("Failing", &Probe::Failing)
            .Method("WithArg", &Probe::WithArg)
            .Method("OnlyError", &Probe::OnlyError)
            .RawMethod("hidden", Signature{{}, false, 1, types::String(), false},
                       [](const Value&, std::span<const Value>) -> Result<Value> {
                         return {Value::String("h"), Error()};
                       })
            .Build();
    return t;
  }
};

// test.Probes: a named list of probes with a method of its own.
const Type* ProbesType() {
  // Count is declared on the named list type and not on the elements. A template can call .Count
  // on the result of first or where only if that result still has this type, which is how the
  // cases check that it is kept. The elements are pointers to probes, hence "*test.Probe" in the
  // expected messages.
  static const Type* t = Type::NewNamed(
      "test.Probes", Kind::kList,
      {MakeMethod("Count", [](const Value& v) { return static_cast<int>(v.Len()); })},
      types::PointerTo(Probe::RecordType()));
  return t;
}

// Gives a list of type test.Probes with one new probe for each name, in the order written. An
// empty list of names gives an empty list that still has its Count method.
Value Probes(std::initializer_list<const char*> names) {
  List l(ProbesType());
  for (const char* n : names) {
    auto p = MakeRef<Probe>();
    p->Name = n;
    // The element goes in as a record pointer because the list type declares its elements as
    // pointers to the record type.
    l.push_back(RecordPtr(p));
  }
  return Value(l);
}

// One template run. The name labels a failure, the text is the template, and want is the exact
// output. Where the template is to stop, want is "ERROR: " followed by the whole message, so
// rewording an error breaks its case.
struct Case {
  const char* name;
  const char* text;
  const char* want;
};

// Every test gets its own data from SetUp, so entries that one test adds to the map are not seen
// by the next.
class FuncsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Map d(types::MapStringAny());
    // A fixed zone makes the expected date text independent of the machine's own time zone. This
    // day is a Sunday, which the dateFormat case spells out.
    t_ = Time::Date(2015, 11, 8, 10, 20, 30, 500, Location::Fixed("MST", -7 * 3600));
    // The entries ints and ints2 are separate lists with the same content, so eq on them has to
    // compare element by element to give true.
    d.Set("ints", Ints({1, 2, 3, 4, 5}));
    d.Set("ints2", Ints({1, 2, 3, 4, 5}));
    // Out of order on purpose: sort must give [1 2 3], and index 1 holds the value 1, which
    // echoParam returns. The length 3 also serves as the comparison number in the le case.
    d.Set("three", Ints({3, 1, 2}));
    d.Set("strs", Strings({"a", "b"}));
    // The values 2 and 3 also occur in ints, but floats and signed integers stay different kinds,
    // so the intersection with ints must be empty.
    d.Set("floats",
          Value(List(types::ListOf(types::Float64()), {Value::Float64(2), Value::Float64(3)})));
    // Differs from ints in width alone. The intersection finds 2 and 4, and the result has the
    // type of the first list, []int.
    d.Set("i64s", Value(List(types::ListOf(types::Int64()), {Value::Int64(2), Value::Int64(4)})));
    // The elements are texts, but the declared element type is interface {}. The function in looks
    // at the values and finds "web", while apply goes by the declared type and refuses to pass the
    // elements to upper.
    d.Set("tags", Anys({Value::String("go"), Value::String("web")}));
    d.Set("anyints", Anys({Value::Int(1), Value::Int(2)}));
    d.Set("i64", Value::Int64(3));
    // Unsigned numbers are a case of their own: eq with a signed 5 is false, lt counts the value
    // as 0, and mod refuses it.
    d.Set("u", Value::Uint64(5));
    d.Set("t", Value::Time(t_));
    d.Set("tunix", Value::Int(t_.Unix()));
    // A text of a named type. It is not equal to the plain text "<b>", is refused as a dict key,
    // and is refused by the engine where a function takes a plain string.
    d.Set("html", Value::OfString(types::HTML(), "<b>"));
    // Five characters in six bytes, as é takes two. This tells byte counting from character
    // counting: first 3 gives "hé" because it counts bytes, while slicestr 1 2 gives "é" because
    // it counts characters.
    d.Set("hello", Value::String("héllo"));
    Map mss(types::MapStringString());
    mss.Set("k", Value::String("v"));
    d.Set("mss", Value(mss));
    Map msa(types::MapStringAny());
    // The key is present but its value is absent, so isset must go by the key and give true here,
    // and false for "y", which was never set.
    msa.Set("x", Value());
    msa.Set("n", Value::Int(7));
    d.Set("msa", Value(msa));
    // The keys have a dynamic type. The case on this map expects isset to give false for "x"
    // although the entry is there.
    Map maa(types::MapAnyAny());
    maa.Set(Value::String("x"), Value::Int(1));
    d.Set("maa", Value(maa));
    // Key order and value order are opposite here. Sorting without a key goes by the map's keys, a
    // then b, and gives [2 1]; sorting by "value" gives [1 2].
    Map ba(types::MapStringAny());
    ba.Set("b", Value::Int(1));
    ba.Set("a", Value::Int(2));
    d.Set("ba", Value(ba));
    // Entered with b first, so that "y-x" from delimit shows the values joined in key order and
    // not in order of entry.
    Map bx(types::MapStringString());
    bx.Set("b", Value::String("x"));
    bx.Set("a", Value::String("y"));
    d.Set("bx", Value(bx));
    // A nil pointer that still has a type. It takes another path than a name missing from the map:
    // first reports a nil value here, but for .missing it says that both arguments must be
    // provided.
    d.Set("nilptr", Value::Nil(types::PointerTo(types::ListOfInt())));
    // Functions differ on pointers to lists: first follows the pointer and gives [7 8], while
    // isset gives false even for index 0.
    d.Set("intsptr", Value::PointerTo(Ints({7, 8, 9})));
    // The last element is of a kind that delimit does not write. Its separator still appears, so
    // the result is "1, 2, " with nothing after it.
    d.Set("mixed", Anys({Value::Int(1), Value::Int(2), Value::Bool(true)}));

    d.Set("probes", Probes({"a", "bb", "ccc"}));

    // Two maps of the same key and value types whose key is a number, for a where key that is
    // itself a number and not a path. Both have the key 2, so the value "deux" alone decides that
    // the second one is kept.
    Map m1(types::MapOf(types::Int(), types::String()));
    m1.Set(Value::Int(2), Value::String("two"));
    Map m2(types::MapOf(types::Int(), types::String()));
    m2.Set(Value::Int(2), Value::String("deux"));
    d.Set("intmaps", Value(List(types::ListOf(m1.type()), {Value(m1), Value(m2)})));
    data_ = Value(d);
  }

  // Runs the cases against data_ as it stands at the time of the call, so extra entries must be
  // set before this. A mismatch is recorded and the loop goes on, so one run shows every failing
  // case with its name and template.
  void RunCases(std::span<const Case> cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(RunTemplate(c.text, data_), c.want) << c.text;
    }
  }

  Time t_;
  Value data_;
};

// Both the names and their order are compared, so adding a function means adding its name at the
// same position here.
TEST_F(FuncsTest, TableHasEveryFunctionInOrder) {
  const std::vector<std::string> want = {
      "urlize",       "sanitizeURL",  "sanitizeurl", "eq",          "ne",      "gt",
      "ge",           "lt",           "le",          "dict",        "in",      "slicestr",
      "substr",       "split",        "intersect",   "isSet",       "isset",   "echoParam",
      "safeHTML",     "safeCSS",      "safeJS",      "safeURL",     "absURL",  "relURL",
      "markdownify",  "first",        "last",        "after",       "where",   "delimit",
      "sort",         "highlight",    "add",         "sub",         "div",     "mod",
      "mul",          "modBool",      "lower",       "upper",       "title",   "partial",
      "ref",          "relref",       "apply",       "chomp",       "replace", "trim",
      "dateFormat",   "getJSON",      "getCSV",      "readDir",     "seq",     "getenv",
      "base64Decode", "base64Encode", "pluralize",   "singularize", "md5",     "sha1"};
  EXPECT_EQ(FuncNames(), want);
  // The names and the map are separate objects. Comparing sizes catches an entry that is in one of
  // them but not in the other.
  EXPECT_EQ(FuncMap().size(), want.size());
}

TEST_F(FuncsTest, Comparisons) {
  // Several results rule out a simpler comparison. Byte by byte, "5" comes before "5.0", so ge
  // would be false; with the fraction cut off, 2.5 would not be greater than 2. For lt "abc" 5,
  // the text is no number and counts as 0, which is less than 5.
  const Case cases[] = {
      {"eq int float", "{{ eq 1 1.0 }}", "false"},
      {"eq int int64", "{{ eq 3 .i64 }}", "true"},
      {"eq signed unsigned", "{{ eq 5 .u }}", "false"},
      {"eq text number", "{{ eq \"3\" 3 }}", "false"},
      {"eq lists", "{{ eq .ints .ints2 }}", "true"},
      {"eq trusted and plain", "{{ eq .html \"<b>\" }}", "false"},
      {"ne texts", "{{ ne \"a\" \"a\" }}", "false"},
      {"gt texts", "{{ gt \"b\" \"a\" }}", "true"},
      {"ge texts as numbers", "{{ ge \"5\" \"5.0\" }}", "true"},
      {"lt unsigned counts as 0", "{{ lt .u 3 }}", "true"},
      {"le list length", "{{ le .three 3 }}", "true"},
      {"le time and its seconds", "{{ le .t .tunix }}", "true"},
      {"gt text number", "{{ gt \"10\" 9 }}", "true"},
      {"lt apple banana", "{{ lt \"apple\" \"banana\" }}", "true"},
      {"lt text no number", "{{ lt \"abc\" 5 }}", "true"},
      {"lt B a", "{{ lt \"B\" \"a\" }}", "true"},
      {"gt float", "{{ gt 2.5 2 }}", "true"},
  };
  RunCases(cases);
}

TEST_F(FuncsTest, DictSplitAndTexts) {
  // Printing with %q makes empty pieces visible, and the bar after chomp shows where the text
  // ends. Replacement goes from left to right without overlap: in "aaa" the first "aa" becomes "b"
  // and one "a" is left. An empty old text matches before each character and at the end. A
  // repeated dict key keeps its last value. The title case shows that a hyphen and a full stop
  // start a new word and an underscore does not.
  const Case cases[] = {
      {"dict odd", "{{ dict \"a\" 1 \"b\" }}", "ERROR: invalid dict call"},
      {"dict number key", "{{ dict 1 2 }}", "ERROR: dict keys must be strings"},
      {"dict trusted key", "{{ dict .html 2 }}", "ERROR: dict keys must be strings"},
      {"dict empty", "{{ dict }}", "map[]"},
      {"dict repeated key", "{{ $m := dict \"a\" 1 \"b\" 2 \"a\" 3 }}{{ $m.a }} {{ $m.b }}", "3 2"},
      {"dict type", "{{ printf \"%T\" (dict \"a\" 1) }}", "map[string]interface {}"},
      {"split", "{{ printf \"%q\" (split \"a,,b\" \",\") }}", "[\"a\" \"\" \"b\"]"},
      {"split empty text", "{{ printf \"%q\" (split \"\" \",\") }}", "[\"\"]"},
      {"split characters", "{{ printf \"%q\" (split \"hé\" \"\") }}", "[\"h\" \"é\"]"},
      {"split type", "{{ printf \"%T\" (split \"a\" \",\") }}", "[]string"},
      {"split trusted delimiter", "{{ split \"a\" .html }}",
       "ERROR: template: t:1:13: executing \"t\" at <.html>: wrong type for value; expected "
       "string; got template.HTML"},
      {"split not text", "{{ split .ints \",\" }}",
       "ERROR: Unable to Cast []int{1, 2, 3, 4, 5} to string"},
      {"chomp", "{{ chomp \"x\\r\\n\\n\" }}|", "x|"},
      {"chomp keeps inner", "{{ chomp \"a\\nb\\n\" }}|", "a\nb|"},
      {"trim", "{{ trim \"--a-b--\" \"-\" }}", "a-b"},
      {"trim characters", "{{ trim \"éxaé\" \"éa\" }}", "x"},
      {"replace", "{{ replace \"aaa\" \"aa\" \"b\" }}", "ba"},
      {"replace number", "{{ replace 1010 \"1\" \"x\" }}", "x0x0"},
      {"replace empty old", "{{ replace \"ab\" \"\" \"-\" }}", "-a-b-"},
      {"lower upper", "{{ lower \"ÀB\" }} {{ upper \"àb\" }}", "àb ÀB"},
      {"title", "{{ title \"hello wörld-foo_bar x.y\" }}", "Hello Wörld-Foo_bar X.Y"},
      {"title after non-ascii space", "{{ title \"a\u00a0b\" }}", "A\u00a0B"},
      {"safe kinds",
       "{{ printf \"%T %T %T %T\" (safeHTML \"x\") (safeCSS \"x\") (safeJS \"x\") (safeURL \"x\") "
       "}}",
       "template.HTML template.CSS template.JS template.URL"},
      {"safeHTML of trusted", "{{ safeHTML .html }}",
       "ERROR: template: t:1:12: executing \"t\" at <.html>: wrong type for value; expected "
       "string; got template.HTML"},
      {"base64", "{{ base64Encode \"Hello, world\" }} {{ base64Decode \"SGVsbG8=\" }}",
       "SGVsbG8sIHdvcmxk Hello"},
      {"base64 of number", "{{ base64Encode 42 }}", "NDI="},
      {"base64 bad", "{{ base64Decode \"!!\" }}", "ERROR: illegal base64 data at input byte 0"},
      {"md5 sha1", "{{ md5 \"a\" }} {{ sha1 \"a\" }}",
       "0cc175b9c0f1b6a831c399e269772661 86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
      {"getenv unset", "[{{ getenv \"VORN_TPL_TEST_SURELY_UNSET\" }}]", "[]"},
      {"pluralize", "{{ pluralize \"post\" }} {{ singularize \"categories\" }}", "posts category"},
      {"pluralize not text", "{{ pluralize .ints }}",
       "ERROR: Unable to Cast []int{1, 2, 3, 4, 5} to string"},
      {"urlize", "{{ urlize \"Some Title\" }}", "some-title"},
      {"sanitizeurl", "{{ sanitizeurl \"http://Foo.com//a/\" }}", "http://foo.com/a"},
      {"seq", "{{ seq 3 }} {{ printf \"%T\" (seq 1 2) }}", "[1 2 3] []int"},
  };
  RunCases(cases);
}

TEST_F(FuncsTest, DatesAndArithmetic) {
  // A layout shows how the reference moment, 2 January 2006 at 15:04:05, would be written. The
  // remainder takes the sign of the dividend: -7 is -2 times 3 less 1, giving -1, while 7 and -3
  // give 1. Mod goes by type and not by value, so it refuses 7.0 although that is whole. Dividing
  // 7 by 2 as integers gives 3.
  const Case cases[] = {
      {"dateFormat", "{{ dateFormat \"Monday, Jan 2, 2006 3:04PM MST -0700\" .t }}",
       "Sunday, Nov 8, 2015 10:20AM MST -0700"},
      {"dateFormat text", "{{ dateFormat \"02.01.2006\" \"2015-11-08\" }}", "08.11.2015"},
      {"dateFormat bad", "{{ dateFormat \"2006\" 3 }}", "ERROR: Unable to Cast 3 to Time\n"},
      {"add", "{{ add 1 2 }} {{ sub 5 7 }} {{ mul 3 4 }} {{ div 7 2 }} {{ add 1.5 1 }}",
       "3 -2 12 3 2.5"},
      {"add texts", "{{ add \"a\" \"b\" }}", "ab"},
      {"mod", "{{ mod 7 3 }} {{ mod -7 3 }} {{ mod 7 -3 }} {{ mod 9 -1 }}", "1 -1 1 0"},
      {"mod by zero", "{{ mod 7 0 }}",
       "ERROR: The number can't be divided by zero at modulo operation"},
      {"mod float", "{{ mod 7.0 2 }}",
       "ERROR: Modulo operator can't be used with non integer value"},
      {"mod unsigned", "{{ mod .u 2 }}",
       "ERROR: Modulo operator can't be used with non integer value"},
      {"modBool", "{{ modBool 6 3 }} {{ modBool 7 3 }}", "true false"},
      {"modBool error", "{{ modBool 6 0 }}",
       "ERROR: The number can't be divided by zero at modulo operation"},
  };
  RunCases(cases);
}

TEST_F(FuncsTest, SlicingTexts) {
  // A start equal to the length is an error for slicestr but gives an empty text from substr. With
  // a negative start and a positive length, the start names the last character taken: -3 is "d",
  // so two characters ending there are "cd". With a negative length it names the first one, and
  // the length sets the end: -3 and -1 run from position 3 up to 5, "de". For the huge length,
  // start plus length would exceed 64 bits; the result must still end with the text.
  const Case cases[] = {
      {"slicestr 1 3", "{{ slicestr \"abcdef\" 1 3 }}", "bc"},
      {"slicestr 3", "{{ slicestr \"abcdef\" 3 }}", "def"},
      {"slicestr none", "{{ slicestr \"abcdef\" }}", "abcdef"},
      {"slicestr 0 6", "{{ slicestr \"abcdef\" 0 6 }}", "abcdef"},
      {"slicestr 2 2", "[{{ slicestr \"abcdef\" 2 2 }}]", "[]"},
      {"slicestr 6", "{{ slicestr \"abcdef\" 6 }}", "ERROR: slice bounds out of range"},
      {"slicestr 6 6", "{{ slicestr \"abcdef\" 6 6 }}", "ERROR: slice bounds out of range"},
      {"slicestr 3 1", "{{ slicestr \"abcdef\" 3 1 }}", "ERROR: slice bounds out of range"},
      {"slicestr empty", "{{ slicestr \"\" 0 }}", "ERROR: slice bounds out of range"},
      {"slicestr characters", "{{ slicestr .hello 1 2 }}", "é"},
      {"slicestr text start", "{{ slicestr \"abc\" \"x\" }}",
       "ERROR: start argument must be integer"},
      {"slicestr text end", "{{ slicestr \"abc\" 1 \"x\" }}",
       "ERROR: end argument must be integer"},
      {"slicestr many", "{{ slicestr \"abc\" 1 2 3 }}", "ERROR: too many arguments"},
      {"substr 1 2", "{{ substr \"abcdef\" 1 2 }}", "bc"},
      {"substr -3 2", "{{ substr \"abcdef\" -3 2 }}", "cd"},
      {"substr -1 1", "{{ substr \"abcdef\" -1 1 }}", "f"},
      {"substr -1 3", "{{ substr \"abcdef\" -1 3 }}", "def"},
      {"substr 2 -1", "{{ substr \"abcdef\" 2 -1 }}", "cde"},
      {"substr -3 -1", "{{ substr \"abcdef\" -3 -1 }}", "de"},
      {"substr 4 10", "{{ substr \"abcdef\" 4 10 }}", "ef"},
      {"substr 6", "[{{ substr \"abcdef\" 6 }}]", "[]"},
      {"substr 0", "{{ substr \"abcdef\" 0 }}", "abcdef"},
      {"substr -1 alone", "{{ substr \"abcdef\" -1 }}", "abcdef"},
      {"substr -10 alone", "{{ substr \"abcdef\" -10 }}", "abcdef"},
      {"substr -2 alone reaches before the start", "{{ substr \"abcdef\" -2 }}", "abcde"},
      {"substr 7", "{{ substr \"abcdef\" 7 }}",
       "ERROR: start position out of bounds for 6-byte string"},
      {"substr bytes in message", "{{ substr .hello 9 }}",
       "ERROR: start position out of bounds for 6-byte string"},
      {"substr 5 -3", "{{ substr \"abcdef\" 5 -3 }}",
       "ERROR: calculated start position greater than end position: 5 > 3"},
      {"substr 0 -7", "{{ substr \"abcdef\" 0 -7 }}",
       "ERROR: calculated start position greater than end position: 0 > -1"},
      {"substr none", "{{ substr \"abc\" }}", "ERROR: too less arguments"},
      {"substr many", "{{ substr \"abc\" 1 2 3 }}", "ERROR: too many arguments"},
      {"substr text length", "{{ substr \"abc\" 1 \"x\" }}",
       "ERROR: length argument must be integer"},
      {"substr huge length", "{{ substr \"abc\" 1 9223372036854775807 }}", "bc"},
  };
  RunCases(cases);
}

TEST_F(FuncsTest, ListFunctions) {
  // The cases run on data_, not on d, so these additions count only because the map taken from
  // data_ shares its entries with it.
  Map d = data_.AsMap();
  // The 2 occurs twice here and once in l243, yet the intersection lists it once, in the order of
  // the first list: [2 3].
  d.Set("l1232", Ints({1, 2, 3, 2}));
  d.Set("l243", Ints({2, 4, 3}));
  d.Set("l12", Ints({1, 2}));
  // Here the repeat is in the second list, and the result must again hold a single 2.
  d.Set("l22", Ints({2, 2}));
  d.Set("b", Strings({"b"}));
  // The name .missing is set nowhere and stands for an absent value. Counts beyond the end are cut
  // down for first, so 10 of three elements gives all three, but after 5 of five elements is an
  // error because nothing remains. The function in does not look at the keys of a map, so "k" is
  // not found in .mss.
  const Case list_cases[] = {
      {"intersect ints", "{{ intersect .l1232 .l243 }}", "[2 3]"},
      {"intersect repeats", "{{ intersect .l12 .l22 }}", "[2]"},
      {"intersect texts", "{{ intersect .strs .b }}", "[b]"},
      {"intersect type", "{{ printf \"%T\" (intersect .strs .b) }}", "[]string"},
      {"intersect int float", "{{ intersect .ints .floats }}", "[]"},
      {"intersect widths",
       "{{ intersect .ints .i64s }} {{ printf \"%T\" (intersect .ints .i64s) }}", "[2 4] []int"},
      {"intersect dynamic", "{{ intersect .anyints .anyints }}", "[]"},
      {"intersect absent",
       "{{ printf \"%T %v\" (intersect .missing .ints) (intersect .missing .ints) }}",
       "[]interface {} []"},
      {"intersect number", "{{ intersect 5 .ints }}", "ERROR: can't iterate over int"},
      {"in int", "{{ in .ints 3 }}", "true"},
      {"in float", "{{ in .ints 3.0 }}", "false"},
      {"in wider int", "{{ in .ints .i64 }}", "true"},
      {"in text", "{{ in \"abcdef\" \"cd\" }}", "true"},
      {"in empty text", "{{ in \"abc\" \"\" }}", "true"},
      {"in dynamic list", "{{ in .tags \"web\" }}", "true"},
      {"in map", "{{ in .mss \"k\" }}", "false"},
      {"in trusted", "{{ in \"a<b>\" .html }}", "false"},
      {"in absent with text", "{{ in \"abc\" .missing }}",
       "ERROR: can't look for an absent value in a text"},
      {"in absent with numbers", "{{ in .ints .missing }}", "false"},
      {"first", "{{ first 2 .ints }}", "[1 2]"},
      {"last", "{{ last 2 .ints }}", "[4 5]"},
      {"after", "{{ after 2 .ints }}", "[3 4 5]"},
      {"after all", "{{ after 5 .ints }}", "ERROR: no items left"},
      {"after 0", "{{ after 0 .ints }}",
       "ERROR: can't return negative/empty count of items from sequence"},
      {"first 0", "{{ first 0 .ints }}",
       "ERROR: can't return negative/empty count of items from sequence"},
      {"first more", "{{ first 10 .three }}", "[3 1 2]"},
      {"first text", "{{ first 3 .hello }}", "hé"},
      {"first cuts a character", "{{ len (first 2 .hello) }}", "2"},
      {"first keeps the text type", "{{ printf \"%T\" (first 1 .html) }}", "template.HTML"},
      {"first through a reference", "{{ first 2 .intsptr }}", "[7 8]"},
      {"first nil", "{{ first 2 .nilptr }}", "ERROR: can't iterate over a nil value"},
      {"first absent", "{{ first 2 .missing }}", "ERROR: both limit and seq must be provided"},
      {"first number", "{{ first 2 5 }}", "ERROR: can't iterate over int"},
      {"first bad count", "{{ first \"x\" .ints }}", "ERROR: Unable to Cast \"x\" to int"},
      {"first keeps a named list type", "{{ (first 2 .probes).Count }}", "2"},
      {"isset index", "{{ isset .three 2 }} {{ isset .three 3 }} {{ isset .three -1 }}",
       "true false true"},
      {"isset map absent value", "{{ isset .msa \"x\" }} {{ isset .msa \"y\" }}", "true false"},
      {"isset reference", "{{ isset .intsptr 0 }}", "false"},
      {"isset dynamic keys", "{{ isset .maa \"x\" }}", "false"},
      {"isset text key on list", "{{ isset .three \"1\" }}",
       "ERROR: isset: a list index must be a whole number, not string"},
      {"isSet alias", "{{ isSet .mss \"k\" }}", "true"},
      {"echoParam list", "{{ echoParam .three 1 }} {{ printf \"%T\" (echoParam .three 1) }}",
       "1 int64"},
      {"echoParam out of range", "[{{ echoParam .three 7 }}][{{ echoParam .three -1 }}]", "[][]"},
      {"echoParam text map", "{{ echoParam .mss \"k\" }}", "v"},
      {"echoParam dynamic map", "[{{ echoParam .msa \"n\" }}]", "[]"},
      {"echoParam nil", "[{{ echoParam .nilptr 0 }}]", "[]"},
  };
  RunCases(list_cases);
}

// The list functions over pages are tested with the site model's records;
// here, the members of records that no page has, and lists of maps.
TEST_F(FuncsTest, Where) {
  // With two arguments after the list, where tests for equality; with three, the middle one is the
  // operator. Name "!=" "a" leaves "bb" and "ccc", hence a Count of 2. The refused members each
  // have their own message, which tells a private, an unfit and an unknown name apart.
  const Case cases[] = {
      {"method", "{{ range where .probes \"Weight\" 2 }}{{ .Name }},{{ end }}", "bb,"},
      {"keeps the list type", "{{ (where .probes \"Name\" \"!=\" \"a\").Count }}", "2"},
      {"method error", "{{ where .probes \"Failing\" 1 }}",
       "ERROR: error at calling a method Failing of type *test.Probe: it broke"},
      {"method with argument", "{{ where .probes \"WithArg\" 1 }}",
       "ERROR: WithArg is a method of type *test.Probe but doesn't satisfy requirements"},
      {"method with error only", "{{ where .probes \"OnlyError\" 1 }}",
       "ERROR: OnlyError is a method of type *test.Probe but doesn't satisfy requirements"},
      {"private method", "{{ where .probes \"hidden\" 1 }}",
       "ERROR: hidden is an unexported method of type *test.Probe"},
      {"private field", "{{ where .probes \"secret\" 1 }}",
       "ERROR: secret is an unexported field of struct type *test.Probe"},
      {"no field", "{{ where .probes \"Nope\" 1 }}",
       "ERROR: Nope isn't a field of struct type *test.Probe"},
      {"into a map with other keys", "{{ where .intmapsholders \"M.x\" 1 }}",
       "ERROR: x isn't a key of map type map[int]string"},
      {"on a map", "{{ where .mss \"k\" \"v\" }}", "ERROR: can't iterate over map[string]string"},
      {"nil list", "{{ where .nilptr \"x\" 1 }}",
       "ERROR: can't iterate over a nil value of type *[]int"},
      {"number key", "{{ range where .intmaps 2 \"deux\" }}{{ . }}{{ end }}", "map[2:deux]"},
  };
  Map d = data_.AsMap();
  // Maps whose entry M is a map keyed by numbers.
  const Type* int_map = types::MapOf(types::Int(), types::String());
  // The list handed to where holds this outer map, so the path "M.x" first finds M by its text key
  // and then meets a map whose keys are integers.
  Map holder_map(types::MapOf(types::String(), int_map));
  // The inner map is empty, but the expected error is about "x" not being a possible key for its
  // type, which does not depend on its entries.
  holder_map.Set("M", Value(Map(int_map)));
  d.Set("intmapsholders", Value(List(types::ListOf(holder_map.type()), {Value(holder_map)})));
  RunCases(cases);
}

TEST_F(FuncsTest, SortDelimitApply) {
  // Sort goes down only for "desc" in exactly that spelling; "DESC" leaves the order ascending,
  // and a key that is no text is ignored. The last separator of delimit replaces the final
  // ordinary one, so two elements are joined by it alone. In apply, "." stands for the element and
  // other arguments pass unchanged: add with 10 turns [1 2 3] into [11 12 13], and urlize of "x"
  // without a dot gives "x" once for each element.
  const Case cases[] = {
      {"sort ints", "{{ sort .three }}", "[1 2 3]"},
      {"sort value desc", "{{ sort .three \"value\" \"desc\" }}", "[3 2 1]"},
      {"sort empty key desc", "{{ sort .three \"\" \"desc\" }}", "[3 2 1]"},
      {"sort DESC", "{{ sort .three \"\" \"DESC\" }}", "[1 2 3]"},
      {"sort map", "{{ sort .ba }}", "[2 1]"},
      {"sort map values", "{{ sort .ba \"value\" }}", "[1 2]"},
      {"sort key not text", "{{ sort .three .ints }}", "[1 2 3]"},
      {"sort text", "{{ sort \"abc\" }}", "ERROR: can't sort string"},
      {"sort nil", "{{ sort .nilptr }}", "ERROR: can't iterate over a nil value"},
      {"delimit", "{{ delimit .ints3 \", \" }}", "1, 2, 3"},
      {"delimit last", "{{ delimit .ints3 \", \" \" and \" }}", "1, 2 and 3"},
      {"delimit two", "{{ delimit .l12 \", \" \" and \" }}", "1 and 2"},
      {"delimit one", "{{ delimit .one \", \" }}", "1"},
      {"delimit none", "[{{ delimit .noints \", \" }}]", "[]"},
      {"delimit map", "{{ delimit .bx \"-\" }}", "y-x"},
      {"delimit skips", "{{ delimit .mixed \", \" }}|", "1, 2, |"},
      {"delimit skips last", "{{ delimit .mixed \", \" \" and \" }}|", "1, 2 and |"},
      {"delimit text", "[{{ delimit \"abc\" \",\" }}]", "[]"},
      {"delimit type", "{{ printf \"%T\" (delimit .ints3 \",\") }}", "template.HTML"},
      {"delimit number", "{{ delimit 5 \",\" }}", "ERROR: can't iterate over int"},
      {"apply add", "{{ $r := apply .ints3 \"add\" \".\" 10 }}{{ $r }} {{ printf \"%T\" $r }}",
       "[11 12 13] []interface {}"},
      {"apply upper", "{{ apply .strs \"upper\" \".\" }}", "[A B]"},
      {"apply upper to dynamic", "{{ apply .tags \"upper\" \".\" }}",
       "ERROR: called apply using interface {} as type string"},
      {"apply to dynamic with any", "{{ apply .tags \"urlize\" \"x\" }}", "[x x]"},
      {"apply myself", "{{ apply .ints \"apply\" \".\" }}",
       "ERROR: can't apply myself (no turtles allowed)"},
      {"apply unknown", "{{ apply .ints \"nosuch\" \".\" }}", "ERROR: can't find function nosuch"},
      {"apply map", "{{ apply .mss \"upper\" \".\" }}",
       "ERROR: can't apply over map[string]string"},
      {"apply absent", "{{ apply .missing \"upper\" \".\" }}", "[]"},
      {"apply error", "{{ apply .strs \"mod\" \".\" 2 }}",
       "ERROR: Modulo operator can't be used with non integer value"},
      {"apply too few", "{{ apply .strs \"replace\" \".\" }}",
       "ERROR: can't apply replace with 1 arguments: it takes 3"},
      {"apply variadic", "{{ apply .strs \"slicestr\" \".\" 0 1 }}", "[a b]"},
  };
  Map d = data_.AsMap();
  // The case texts name these entries, but they are looked up when a template runs, so it is
  // enough to set them before RunCases.
  d.Set("ints3", Ints({1, 2, 3}));
  d.Set("l12", Ints({1, 2}));
  d.Set("one", Ints({1}));
  // Empty but typed as a list of integers, so delimit has something to iterate over and gives an
  // empty text without an error.
  d.Set("noints", Value(List(types::ListOfInt())));
  RunCases(cases);
}

TEST_F(FuncsTest, Markdownify) {
  // Just the outermost paragraph tags are taken off. Two paragraphs therefore keep the closing tag
  // of the first and the opening tag of the second, which leaves "a</p>", a line break and "<p>b".
  const Case cases[] = {
      {"a word", "{{ markdownify \"word\" }}", "word"},
      {"emphasis", "{{ markdownify \"*a*\" }}", "<em>a</em>"},
      {"paragraphs", "{{ markdownify \"a\\n\\nb\" }}", "a</p>\n<p>b"},
      {"type", "{{ printf \"%T\" (markdownify \"a\") }}", "template.HTML"},
  };
  RunCases(cases);
}

// References need a value with the Ref and RelRef methods of pages and
// nodes; anything else gives the reference text back and an error line.
TEST_F(FuncsTest, RefFromAnythingElse) {
  // Declared ahead of the first template run so that the lines logged by ref and relref are there
  // to be counted.
  LogCapture log;
  EXPECT_EQ(RunTemplate("{{ ref .mss \"about.md\" }}", data_), "about.md");
  EXPECT_EQ(log.Count("ERROR: Can only create references from Page and Node objects."), 1);
  // Counts add up over the life of the capture. Without clearing, the next check for exactly one
  // line would also see this one.
  log.Clear();
  EXPECT_EQ(RunTemplate("{{ relref .missing \"about.md\" }}", data_), "about.md");
  EXPECT_EQ(log.Count("ERROR: Can only create references from Page and Node objects."), 1);
  log.Clear();
  // This value does have a method of its own, Count, so having methods is not enough; the one that
  // ref needs has to be among them.
  EXPECT_EQ(RunTemplate("{{ ref .probes \"about.md\" }}", data_), "about.md");
  EXPECT_EQ(log.Count("ERROR: Can only create references from Page and Node objects."), 1);
  // The fallback text comes back as trusted HTML too, so a template sees the same type whether or
  // not the page was found.
  EXPECT_EQ(RunTemplate("{{ printf \"%T\" (relref .mss \"about.md\") }}", data_), "template.HTML");
}

}  // namespace
}  // namespace vorn::tpl
