/*
 * Checks the value kinds through a real FlagSet, and the comma-separated reader directly. AllKinds
 * builds a set with one flag per kind, and the flag tests parse arguments into it, then compare
 * the printed value, the stored variable or the getter's result. The large tables pair input with
 * the expected text and the exact error message, so a change of wording in a reader or in the
 * parser shows up here. Sets are built anew for each table case, because list and count flags
 * carry state from one Set to the next.
 */
#include "morsk/values.h"

#include <gtest/gtest.h>

#include <sstream>

#include "morsk/morsk.h"
#include "morsk/readers.h"

namespace vorn::morsk {
namespace {

// One flag of each kind, named after its kind.
std::shared_ptr<FlagSet> AllKinds(std::ostringstream& out) {
  auto set = NewFlagSet("kinds", ErrorHandling::ErrorReturn);
  // The set is given the address of the caller's stream. The tests declare the stream before the
  // set, so it is destroyed after it.
  set->SetOutput(&out);
  // The shorthands b and v are what the "-b", "-v" and "-vv" cases rely on.
  set->BoolP("bool", "b", false, "");
  set->CountP("count", "v", "");
  set->Duration("duration", vorn::Duration(0), "");
  set->Float32("float32", 0, "");
  set->Float64("float64", 0, "");
  set->Int("int", 0, "");
  set->Int8("int8", 0, "");
  set->Int32("int32", 0, "");
  set->Int64("int64", 0, "");
  set->Uint("uint", 0, "");
  set->Uint8("uint8", 0, "");
  set->Uint16("uint16", 0, "");
  set->Uint32("uint32", 0, "");
  set->Uint64("uint64", 0, "");
  set->String("string", "", "");
  // Both list flags start with an item, so a test can tell a replaced default from an appended
  // one, and a failed Set that keeps "[x]" or "[7]" from one that empties the list.
  set->StringSlice("stringSlice", {"x"}, "");
  set->IntSlice("intSlice", {7}, "");
  // The three address kinds start empty and print as "<nil>", which is also what a rejected text
  // must leave behind.
  set->IP("ip", {}, "");
  set->IPMask("ipMask", {}, "");
  set->IPNet("ipNet", {}, "");
  return set;
}

TEST(ValuesTest, SetFromTextAndPrintBack) {
  // Several integer cases turn on the prefix: "017" is octal, 1*8+7 = 15, and "-0X10" is -16,
  // while "08" fails because its leading 0 selects octal, which has no digit 8. The unsigned kinds
  // refuse even "+1".
  struct Case {
    std::vector<std::string> args;
    std::string flag;
    std::string value;  // String() afterwards
    // A "*" asks for some error without fixing its text; the two failing float cases use it.
    std::string error;  // the parse error, empty for none
  } cases[] = {
      {{"--int=0x1F"}, "int", "31", ""},
      {{"--int=017"}, "int", "15", ""},
      {{"--int=-0X10"}, "int", "-16", ""},
      {{"--int=08"},
       "int",
       "0",
       "invalid argument \"08\" for --int=08: parsing \"08\": invalid syntax"},
      {{"--int=1_000"},
       "int",
       "0",
       "invalid argument \"1_000\" for --int=1_000: parsing \"1_000\": invalid syntax"},
      {{"--int=0b1"},
       "int",
       "0",
       "invalid argument \"0b1\" for --int=0b1: parsing \"0b1\": invalid syntax"},
      {{"--int=9223372036854775808"},
       "int",
       "9223372036854775807",
       "invalid argument \"9223372036854775808\" for --int=9223372036854775808: parsing "
       "\"9223372036854775808\": value out of range"},
      {{"--int=-9223372036854775808"}, "int", "-9223372036854775808", ""},
      {{"--int8=200"},
       "int8",
       "127",
       "invalid argument \"200\" for --int8=200: parsing \"200\": value out of range"},
      {{"--int8=-129"},
       "int8",
       "-128",
       "invalid argument \"-129\" for --int8=-129: parsing \"-129\": value out of range"},
      {{"--int32=0x7fffffff"}, "int32", "2147483647", ""},
      {{"--int64=-5"}, "int64", "-5", ""},
      {{"--uint=-1"},
       "uint",
       "0",
       "invalid argument \"-1\" for --uint=-1: parsing \"-1\": invalid syntax"},
      {{"--uint=+1"},
       "uint",
       "0",
       "invalid argument \"+1\" for --uint=+1: parsing \"+1\": invalid syntax"},
      {{"--uint8=256"},
       "uint8",
       "255",
       "invalid argument \"256\" for --uint8=256: parsing \"256\": value out of range"},
      {{"--uint16=0xffff"}, "uint16", "65535", ""},
      {{"--uint32=4294967296"},
       "uint32",
       "4294967295",
       "invalid argument \"4294967296\" for --uint32=4294967296: parsing \"4294967296\": value out "
       "of range"},
      {{"--uint64=18446744073709551615"}, "uint64", "18446744073709551615", ""},
      {{"--bool=T"}, "bool", "true", ""},
      {{"--bool=TRUE"}, "bool", "true", ""},
      {{"--bool=True"}, "bool", "true", ""},
      {{"--bool=1"}, "bool", "true", ""},
      {{"--bool", "--bool=F"}, "bool", "false", ""},
      {{"--bool", "--bool=yes"},
       "bool",
       "false",
       "invalid argument \"yes\" for --bool=yes: parsing \"yes\": invalid syntax"},
      {{"-b", "--bool=on"},
       "bool",
       "false",
       "invalid argument \"on\" for --bool=on: parsing \"on\": invalid syntax"},
      {{"-v", "-v"}, "count", "2", ""},
      {{"-vv"}, "count", "2", ""},
      {{"--count", "--count"}, "count", "2", ""},
      {{"-v", "--count=10"}, "count", "10", ""},
      {{"--count=10", "-v"}, "count", "11", ""},
      {{"--count=10", "--count=-1"}, "count", "11", ""},
      {{"--string="}, "string", "", ""},
      {{"--string", "a b"}, "string", "a b", ""},
      {{"--stringSlice=a,b"}, "stringSlice", "[a,b]", ""},
      {{"--stringSlice=a,b", "--stringSlice=c"}, "stringSlice", "[a,b,c]", ""},
      {{"--stringSlice=\"b,c\""}, "stringSlice", "[b,c]", ""},
      {{"--stringSlice=\"say \"\"hi\"\"\",x"}, "stringSlice", "[say \"hi\",x]", ""},
      {{"--stringSlice=\n\na b,c\nrest"}, "stringSlice", "[a b,c]", ""},
      {{"--stringSlice="}, "stringSlice", "[x]", "invalid argument \"\" for --stringSlice=: EOF"},
      {{"--stringSlice=a\"b"},
       "stringSlice",
       "[x]",
       "invalid argument \"a\\\"b\" for --stringSlice=a\"b: parse error on line 1, column 2: bare "
       "\" "
       "in non-quoted field"},
      {{"--stringSlice=\"ab"},
       "stringSlice",
       "[x]",
       "invalid argument \"\\\"ab\" for --stringSlice=\"ab: parse error on line 1, column 4: "
       "extraneous or missing \" in quoted-field"},
      {{"--intSlice=1,2", "--intSlice=3"}, "intSlice", "[1,2,3]", ""},
      {{"--intSlice=1,2", "--intSlice=1, 2"},
       "intSlice",
       "[1,2]",
       "invalid argument \"1, 2\" for --intSlice=1, 2: parsing \" 2\": invalid syntax"},
      {{"--intSlice="},
       "intSlice",
       "[7]",
       "invalid argument \"\" for --intSlice=: parsing \"\": invalid syntax"},
      {{"--ip= 10.0.0.1 "}, "ip", "10.0.0.1", ""},
      {{"--ip=10.0.0.256"},
       "ip",
       "<nil>",
       "invalid argument \"10.0.0.256\" for --ip=10.0.0.256: failed to parse IP: \"10.0.0.256\""},
      {{"--ip=010.0.0.1"},
       "ip",
       "<nil>",
       "invalid argument \"010.0.0.1\" for --ip=010.0.0.1: failed to parse IP: \"010.0.0.1\""},
      {{"--ip=2001:DB8:0:0:1:0:0:1"}, "ip", "2001:db8::1:0:0:1", ""},
      {{"--ip=::"}, "ip", "::", ""},
      {{"--ip=::1"}, "ip", "::1", ""},
      {{"--ip=1::"}, "ip", "1::", ""},
      {{"--ip=::ffff:1.2.3.4"}, "ip", "1.2.3.4", ""},
      {{"--ip=64:ff9b::1.2.3.4"}, "ip", "64:ff9b::102:304", ""},
      {{"--ip=1:0:1:0:1:0:1:0"}, "ip", "1:0:1:0:1:0:1:0", ""},
      {{"--ip=1:2:3:4:5:6:7:8:9"},
       "ip",
       "<nil>",
       "invalid argument \"1:2:3:4:5:6:7:8:9\" for --ip=1:2:3:4:5:6:7:8:9: failed to parse IP: "
       "\"1:2:3:4:5:6:7:8:9\""},
      {{"--ipMask=255.255.255.0"}, "ipMask", "ffffff00", ""},
      {{"--ipMask=ffffff00"}, "ipMask", "ffffff00", ""},
      {{"--ipMask=ff00ff00"}, "ipMask", "ff00ff00", ""},
      {{"--ipMask=ffffff0"},
       "ipMask",
       "<nil>",
       "invalid argument \"ffffff0\" for --ipMask=ffffff0: failed to parse IP mask: \"ffffff0\""},
      {{"--ipMask=ffffffgg"},
       "ipMask",
       "<nil>",
       "invalid argument \"ffffffgg\" for --ipMask=ffffffgg: failed to parse IP mask: "
       "\"ffffffgg\""},
      {{"--ipNet=192.168.1.5/24"}, "ipNet", "192.168.1.0/24", ""},
      {{"--ipNet= 2001:db8::1/32 "}, "ipNet", "2001:db8::/32", ""},
      {{"--ipNet=10.0.0.0/33"},
       "ipNet",
       "<nil>",
       "invalid argument \"10.0.0.0/33\" for --ipNet=10.0.0.0/33: invalid CIDR address: "
       "10.0.0.0/33"},
      {{"--duration=90s"}, "duration", "1m30s", ""},
      {{"--duration=1h"}, "duration", "1h0m0s", ""},
      {{"--duration=1.5ms"}, "duration", "1.5ms", ""},
      {{"--duration=0"}, "duration", "0", ""},
      {{"--float64=100000"}, "float64", "100000", ""},
      {{"--float64=1e6"}, "float64", "1e+06", ""},
      {{"--float64=0.0001"}, "float64", "0.0001", ""},
      {{"--float64=0.000015"}, "float64", "1.5e-05", ""},
      {{"--float32=0.1"}, "float32", "0.1", ""},
      {{"--float32=1e40"}, "float32", "+Inf", "*"},
      {{"--float64=x"}, "float64", "0", "*"},
  };
  for (const Case& c : cases) {
    std::string name;
    // Brackets mark where each argument ends, so a failure trace shows "[-v][--count=10]" rather
    // than one run of text.
    for (const auto& a : c.args) name += "[" + a + "]";
    SCOPED_TRACE(name);
    std::ostringstream out;
    auto set = AllKinds(out);
    // Arguments apply in order and earlier ones stay in force when a later one fails:
    // "--intSlice=1,2" followed by the bad "1, 2" still ends as "[1,2]".
    Error err = set->Parse(c.args);
    if (c.error == "*") {
      EXPECT_TRUE(err);
    } else {
      EXPECT_EQ(err ? err.message() : "", c.error);
    }
    // The value is compared after failures too. "--bool --bool=yes" must end false, because the
    // failed reading overwrites the earlier true, and "--int8=200" must leave 127.
    EXPECT_EQ(set->Lookup(c.flag)->Value->String(), c.value);
  }
}

TEST(ValuesTest, DefaultsAndTypes) {
  std::ostringstream out;
  auto set = AllKinds(out);
  std::string types;
  set->VisitAll([&](Flag* f) {
    // This holds only because AllKinds names each flag after its kind; a flag added there under
    // another name fails here.
    EXPECT_EQ(f->Name, f->Value->Type());
    // The separator keeps an empty default visible: the string flag adds nothing between two bars,
    // hence the "||" in the expected text.
    types += f->DefValue + "|";
  });
  // Names in byte order: bool count duration float32 float64 int int32 int64
  // int8 intSlice ip ipMask ipNet string stringSlice uint uint16 uint32 uint64 uint8.
  EXPECT_EQ(types, "false|0|0|0|0|0|0|0|0|[7]|<nil>|<nil>|<nil>||[x]|0|0|0|0|0|");
  EXPECT_EQ(set->Lookup("bool")->NoOptDefVal, "true");
  // A bare "--count" or "-v" hands this text to countValue::Set, which takes -1 as "add one". The
  // two must change together, or repeated flags stop counting.
  EXPECT_EQ(set->Lookup("count")->NoOptDefVal, "-1");
  EXPECT_EQ(set->Lookup("int")->NoOptDefVal, "");

  // Var forms store the default through the caller's variable.
  int64_t port = 99;
  std::vector<std::string> tags;
  IPBytes ip;
  IPNetwork net;
  set->IntVarP(&port, "port", "p", 1313, "");
  set->StringSliceVar(&tags, "tag", {"a"}, "");
  set->IPVar(&ip, "addr", {192, 168, 0, 1}, "");
  set->IPNetVar(&net, "net", {{10, 0, 0, 0}, {255, 0, 0, 0}}, "");
  // The variable held 99 before the definition, so 1313 can only have come from the default.
  EXPECT_EQ(port, 1313);
  EXPECT_EQ(tags, std::vector<std::string>{"a"});
  EXPECT_EQ(set->Lookup("addr")->DefValue, "192.168.0.1");
  EXPECT_EQ(set->Lookup("net")->DefValue, "10.0.0.0/8");
  set->IPNetVar(&net, "oddnet", {{10, 0, 0, 0}, {255, 0, 255, 0}}, "");
  EXPECT_EQ(set->Lookup("oddnet")->DefValue, "10.0.0.0/ff00ff00");
  // A mask of 2 bytes does not fit an address of 4, so there is no text form.
  set->IPNetVar(&net, "badnet", {{10, 0, 0, 0}, {255, 0}}, "");
  EXPECT_EQ(set->Lookup("badnet")->DefValue, "<nil>");
  // The first "--tag" replaces the default, so the list ends as "b" alone and not "a", "b".
  ASSERT_FALSE(set->Parse({"-p", "8080", "--tag=b"}));
  EXPECT_EQ(port, 8080);
  EXPECT_EQ(tags, std::vector<std::string>{"b"});
}

TEST(ValuesTest, Getters) {
  std::ostringstream out;
  auto set = AllKinds(out);
  // Parsing must succeed before the getters mean anything, hence the assertion. "-vvv" counts
  // three times, and "--bool" without a value stores true.
  ASSERT_FALSE(set->Parse({"--int=0x10", "--int8=-3", "--uint16=7", "-vvv", "--bool",
                           "--stringSlice=a,\"b,c\"", "--intSlice=4,5", "--ip=::ffff:1.2.3.4",
                           "--ipMask=255.255.0.0", "--ipNet=10.1.2.3/16", "--duration=2h45m",
                           "--float64=1.5", "--string=s"}));
  EXPECT_EQ(set->GetInt("int").first, 16);
  EXPECT_EQ(set->GetInt8("int8").first, -3);
  EXPECT_EQ(set->GetUint16("uint16").first, 7);
  EXPECT_EQ(set->GetCount("count").first, 3);
  EXPECT_TRUE(set->GetBool("bool").first);
  // An item that holds a comma comes back as two items.
  EXPECT_EQ(set->GetStringSlice("stringSlice").first, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(set->GetIntSlice("intSlice").first, (std::vector<int64_t>{4, 5}));
  // The address was given in its IPv6-mapped form, yet it must print as dotted IPv4.
  EXPECT_EQ(IPString(set->GetIP("ip").first), "1.2.3.4");
  EXPECT_EQ(set->GetIPv4Mask("ipMask").first, (IPBytes{255, 255, 0, 0}));
  EXPECT_EQ(IPNetString(set->GetIPNet("ipNet").first), "10.1.0.0/16");
  EXPECT_EQ(set->GetDuration("duration").first.String(), "2h45m0s");
  EXPECT_EQ(set->GetFloat64("float64").first, 1.5);
  EXPECT_EQ(set->GetString("string").first, "s");

  struct Case {
    // This only labels the trace. The getter calls run while the table is built, so the loop below
    // merely compares their messages.
    std::string what;
    Error err;
    // On a kind mismatch the message names the requested kind first and the flag's own kind
    // second.
    std::string message;
  } cases[] = {
      {"other kind", set->GetInt("string").second,
       "trying to get int value of flag of type string"},
      {"undefined", set->GetBool("nosuch").second, "flag accessed but not defined: nosuch"},
      {"empty ip", set->GetIPNet("uint").second, "trying to get ipNet value of flag of type uint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.err.message(), c.message);
  }
  // A second set, never parsed, is needed because the first one already holds addresses. Its empty
  // defaults give "<nil>", which the address getters must report as an error rather than return as
  // an empty value.
  std::ostringstream out2;
  auto fresh = AllKinds(out2);
  EXPECT_EQ(fresh->GetIP("ip").second.message(),
            "invalid string being converted to IP address: <nil>");
  EXPECT_EQ(fresh->GetIPNet("ipNet").second.message(),
            "invalid string being converted to IPNet: <nil>");
  EXPECT_TRUE(fresh->GetIPv4Mask("ipMask").second);
  // Asking for the wrong kind gives an empty list as the first half of the pair.
  EXPECT_TRUE(fresh->GetStringSlice("string").first.empty());
}

TEST(ReadersTest, CSVRecords) {
  struct Case {
    std::string text;
    // Spaces around a field are kept, and a trailing comma adds an empty last field. A newline
    // inside quotes belongs to the field, whereas the one after "c" ends the record, so "next" is
    // dropped. A lone "\r" at the end of the text is removed as well.
    std::vector<std::string> fields;
    // Columns count from 1: in the last case the quote that should close the field stands at
    // column 3, with a stray b after it. Text made only of empty lines has no record and gives
    // "EOF".
    std::string error;
  } cases[] = {
      {"a,b", {"a", "b"}, ""},
      {" a , b ", {" a ", " b "}, ""},
      {"a,", {"a", ""}, ""},
      {"\"a\nb\",c\r\nnext", {"a\nb", "c"}, ""},
      {"x\r", {"x"}, ""},
      {"\n\n", {}, "EOF"},
      {"\"a\"b", {}, "parse error on line 1, column 3: extraneous or missing \" in quoted-field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto [fields, err] = ReadCSVRecord(c.text);
    EXPECT_EQ(err ? err.message() : "", c.error);
    // The failing cases list no fields, so this also checks that an error comes back without a
    // partial record.
    EXPECT_EQ(fields, c.fields);
  }
}

}  // namespace
}  // namespace vorn::morsk
