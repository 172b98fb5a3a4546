/*
 * Decodes small maps onto C++ records and compares the resulting fields and error lines as text.
 * The first test is a table: each row decodes into a fresh Options1, whose Dump is cut down by
 * Pick to the fields of interest and joined with the error lines. The second covers name matching,
 * unused keys and nested records, with several decodes into the same variables, so the order of
 * its steps matters.
 */
#include "platform/decode/decode.h"

#include <gtest/gtest.h>

#include "platform/format/format.h"

namespace vorn::decode {
namespace {

// A record with a field of every supported kind.
struct Options1 {
  // Most initial values differ from what an empty or zero entry would decode to, so a field left
  // alone can be told from one set to 0 or the empty text.
  bool Flag = false;
  int Count = -1;
  int64_t Big = -1;
  uint64_t Size = 7;
  double Ratio = -1;
  std::string Name = "unset";
  std::vector<std::string> Tags = {"unset"};
  List Exts;
  Value Any;
  Map Table;

  // The table points into this object, so the record must neither move nor go away while the table
  // is in use. The order of the calls fixes the order of the expected error lines.
  Fields Table1() {
    Fields f;
    f.Field("Flag", &Flag)
        .Field("Count", &Count)
        .Field("Big", &Big)
        .Field("Size", &Size)
        .Field("Ratio", &Ratio)
        .Field("Name", &Name)
        .Field("Tags", &Tags)
        .TextList("Exts", &Exts)
        .Field("Any", &Any)
        .Field("Table", &Table);
    return f;
  }
  // The decoded fields in one line, for comparing.
  std::string Dump() const {
    std::string tags;
    for (const std::string& t : Tags) tags += (tags.empty() ? "" : ",") + t;
    // %T adds the list's type to Exts, which shows whether TextList stored its own list: a decoded
    // one prints as []string, the initial one as []interface {}. Table is bound but not printed.
    return Sprintf("Flag=%v Count=%v Big=%v Size=%v Ratio=%v Name=%q Tags=[%s] Exts=%v/%T Any=%v",
                   Flag, Count, static_cast<long long>(Big), static_cast<unsigned long long>(Size),
                   Ratio, Name, tags, Value(Exts), Value(Exts), Any);
  }
};

// Builds a map with text keys and values of any type, so one row can mix kinds.
Value M(std::initializer_list<std::pair<const char*, Value>> entries) {
  Map m(types::MapOf(types::String(), types::Any()));
  for (const auto& [k, v] : entries) m.Set(k, v);
  return Value(m);
}
Value S(const char* s) { return Value::String(s); }
// The element type is any, which lets a row put a number into a list of texts.
Value L(std::initializer_list<Value> elems) { return Value(List(types::ListOfAny(), elems)); }

const std::string kUntouched =
    "Flag=false Count=-1 Big=-1 Size=7 Ratio=-1 Name=\"unset\" Tags=[unset] Exts=[]/[]interface {} "
    "Any=<nil>";

// The last text of a row is compared with the complete result: the picked fields first, then, if
// something failed, "|" and the error lines joined by " | ". A row without errors holds just the
// fields.
struct Case {
  const char* name;
  Mode mode;
  Value input;
  std::string fields;  // the fields named here, from Dump, in its order
  std::string errors;  // the error lines, joined by " | "
};

// The part of a dump that names the fields of interest.
std::string Pick(const std::string& dump, const std::string& names) {
  // Walks the blank-separated names and copies from "name=" up to the next blank in the dump. The
  // type "[]interface {}" is therefore cut to "[]interface" in the expected texts. A name that is
  // not in the dump makes substr throw.
  if (names.empty()) return "";
  std::string out;
  size_t at = 0;
  while (at < names.size()) {
    size_t end = names.find(' ', at);
    std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t p = dump.find(name + "=");
    size_t q = dump.find(' ', p);
    // Texts in quotes may hold blanks; the tests keep them without.
    out += (out.empty() ? "" : " ") + dump.substr(p, q == std::string::npos ? q : q - p);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The row with "half" and "1.5" expects the Count error before the Ratio error although the input
// names ratio first, because errors follow the table. In the row for lists with a number, Exts
// stays as it was: the valid "x" before the bad element is not kept.
TEST(Decode, FieldsByModeAndKind) {
  const Mode kS = Mode::kStrict, kW = Mode::kWeak;
  const Case cases[] = {
      // name, mode, input, fields to show (after decoding), error lines
      {"exact names", kS, M({{"Flag", Value::Bool(true)}, {"Name", S("a")}}), "Flag Name",
       "Flag=true Name=\"a\""},
      {"names without case", kS, M({{"fLAG", Value::Bool(true)}, {"name", S("a")}}), "Flag Name",
       "Flag=true Name=\"a\""},
      {"strict bool from text", kS, M({{"flag", S("true")}}), "Flag",
       "Flag=false|Flag: a bool is needed, the value is of type string"},
      {"weak bool from text, number, empty", kW,
       M({{"flag", S("true")}, {"count", S("")}, {"ratio", Value::Bool(true)}}), "Flag Count Ratio",
       "Flag=true Count=0 Ratio=1"},
      {"weak bool from a number", kW, M({{"flag", Value::Int(2)}}), "Flag", "Flag=true"},
      {"weak bool from a word", kW, M({{"flag", S("maybe")}}), "Flag",
       "Flag=false|Flag: a bool is needed, the text \"maybe\" is no truth value"},
      {"strict numbers across kinds", kS,
       M({{"count", Value::Int64(5)},
          {"big", Value::Float64(3)},
          {"ratio", Value::Int(2)},
          {"size", Value::Int(9)}}),
       "Count Big Ratio Size", "Count=5 Big=3 Ratio=2 Size=9"},
      {"strict number from text", kS, M({{"count", S("5")}}), "Count",
       "Count=-1|Count: a whole number is needed, the value is of type string"},
      {"a fraction is no whole number", kS, M({{"count", Value::Float64(2.5)}}), "Count",
       "Count=-1|Count: a whole number is needed, the value is of type float64"},
      {"out of range", kS, M({{"count", Value::Int64(int64_t{1} << 40)}, {"size", Value::Int(-1)}}),
       "Count Size",
       "Count=-1 Size=7|Count: the value 1099511627776 is out of range | Size: the value -1 is "
       "out of range"},
      {"largest values", kS,
       M({{"big", Value::Int64(INT64_MAX)}, {"size", Value::Uint64(UINT64_MAX)}}), "Big Size",
       "Big=9223372036854775807 Size=18446744073709551615"},
      {"weak numbers from texts", kW,
       M({{"count", S("0x10")}, {"big", S("-3")}, {"ratio", S("0.25")}, {"size", S("+4")}}),
       "Count Big Ratio Size", "Count=16 Big=-3 Ratio=0.25 Size=4"},
      {"weak number from a word", kW, M({{"ratio", S("half")}, {"count", S("1.5")}}), "Ratio Count",
       "Ratio=-1 Count=-1|Count: a whole number is needed, the text \"1.5\" is none | Ratio: a "
       "number is needed, the text \"half\" is none"},
      {"strict text from a number", kS, M({{"name", Value::Int(3)}}), "Name",
       "Name=\"unset\"|Name: a text is needed, the value is of type int"},
      {"weak text from number and bool", kW,
       M({{"name", Value::Float64(0.5)}, {"tags", L({Value::Bool(true), Value::Int(2)})}}),
       "Name Tags", "Name=\"0.5\" Tags=[true,2]"},
      {"lists of texts", kS, M({{"tags", L({S("a"), S("b")})}, {"exts", L({S("x")})}}), "Tags Exts",
       "Tags=[a,b] Exts=[x]/[]string"},
      {"a list with a number in it", kS, M({{"exts", L({S("x"), Value::Int(1)})}}), "Exts",
       "Exts=[]/[]interface|Exts: a list of texts is needed, an element is of type int"},
      {"strict single text is no list", kS, M({{"tags", S("a")}}), "Tags",
       "Tags=[unset]|Tags: a list of texts is needed, the value is of type string"},
      {"weak single text is a list of one", kW, M({{"tags", S("a")}}), "Tags", "Tags=[a]"},
      {"any value as it is", kS, M({{"any", Value::Int64(4)}}), "Any", "Any=4"},
      {"absent and nil leave fields alone", kS,
       M({{"name", Value()}, {"exts", Value::Nil(types::ListOfString())}}), "Name Exts",
       "Name=\"unset\" Exts=[]/[]interface"},
      {"an absent input decodes nothing", kS, Value(), "Name", "Name=\"unset\""},
      {"input that is no map", kS, S("x"), "Name",
       "Name=\"unset\"|a map is needed, the value is of type string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each row, so no value decoded earlier can make a later row pass.
    Options1 rec;
    Fields fields = rec.Table1();
    // Only the mode is given, so names are compared without case; that is why the rows can write
    // "flag" for the field "Flag".
    Report report = DecodeMap(c.input, fields, {c.mode});
    std::string errors;
    for (const std::string& line : report.Lines()) errors += (errors.empty() ? "" : " | ") + line;
    std::string got = Pick(rec.Dump(), c.fields);
    if (!errors.empty()) got += "|" + errors;
    EXPECT_EQ(got, c.errors);
  }
  // Checks the starting values that the rows above rely on when they expect a field to be
  // unchanged.
  Options1 untouched;
  EXPECT_EQ(untouched.Dump(), kUntouched);
}

// The inner table is declared before the outer one that points at it and outlives every decode
// here. Port stays 0 through the first two decodes and is set only by the third.
TEST(Decode, NameMatchingUnusedKeysAndNesting) {
  struct Inner {
    std::string Host;
    int Port = 0;
  } inner;
  std::string title;
  Fields inner_fields;
  inner_fields.Field("Host", &inner.Host).Field("Port", &inner.Port);
  Fields fields;
  fields.Field("Title", &title).Record("Server", &inner_fields);

  // An exact name wins over one that differs in case; the others of the same
  // name are unused.
  Report r = DecodeMap(M({{"TITLE", S("upper")},
                          {"Title", S("exact")},
                          {"extra", Value::Int(1)},
                          {"server", M({{"host", S("h")}, {"port", S("80")}})}}),
                       fields, {Mode::kStrict});
  // Both spellings are in the map, so this fails if the search without case runs before the exact
  // one has seen every entry.
  EXPECT_EQ(title, "exact");
  // Host is filled although Port, next to it, fails: an error stops its own field, not the record.
  EXPECT_EQ(inner.Host, "h");
  EXPECT_EQ(inner.Port, 0);
  EXPECT_EQ(r.Lines(), std::vector<std::string>{
                           "Server.Port: a whole number is needed, the value is of type string"});
  EXPECT_TRUE(r.Failed("Server.Port"));
  EXPECT_FALSE(r.Failed("Title"));
  // "server" is missing from this list because it was taken by "Server"; the error inside it does
  // not make it unused.
  EXPECT_EQ(r.unused, (std::vector<std::string>{"TITLE", "extra"}));
  EXPECT_EQ(r.error().message(),
            "Server.Port: a whole number is needed, the value is of type string");

  // Exact names only: a key in another case is unused.
  title.clear();
  r = DecodeMap(M({{"title", S("lower")}, {"server", S("x")}}), fields,
                {Mode::kWeak, Names::kExact});
  EXPECT_EQ(title, "");
  // The text given for "server" brings no error, since under exact names it does not match
  // "Server" and is not decoded. The names come in key order, not in the order written above.
  EXPECT_EQ(r.unused, (std::vector<std::string>{"server", "title"}));
  EXPECT_FALSE(r.error());

  // Weak mode reaches the nested record too; a nested value that is no map
  // is an error of its field.
  r = DecodeMap(M({{"server", M({{"port", S("8080")}})}}), fields, {Mode::kWeak});
  // The text "8080" becomes a number only if the mode is handed down to the inner table.
  EXPECT_EQ(inner.Port, 8080);
  EXPECT_FALSE(r.error());
  // Weak mode does not turn a text into a map, and the error carries the field's name from the
  // table, "Server", not the key as written in the input.
  EXPECT_EQ(Decode(M({{"server", S("x")}}), fields, Mode::kWeak).message(),
            "Server: a map is needed, the value is of type string");
}

}  // namespace
}  // namespace vorn::decode
