// Fuzz target: parses arbitrary text as a template, in the text engine and
// in the HTML engine, and executes it over data of every kind, with a small
// function table (one function executes a template of the same name space).
// A parsed tree printed back as text must parse again.
// fuzz-seeds: src/platform/template/*_test.cpp src/platform/htmltemplate/*_test.cpp src/tpl/*_test.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/htmltemplate/htmltemplate.h"
#include "platform/value/record.h"

namespace {

using namespace vorn;

struct Rec : Object {
  std::string Name = "rec <&>";
  int N = 2;
  std::string String() const { return "[" + Name + "]"; }
  Result<std::string> Fail(bool f) const {
    if (f) return {"", Error("failed")};
    return {"ok", Error()};
  }
  int Add(int a, int b) const { return a + b; }
  static const Type* RecordType() {
    static const Type* t = RecordBuilder<Rec>("fuzz.Rec")
                               .Field("Name", &Rec::Name)
                               .Field("N", &Rec::N)
                               .Method("String", &Rec::String)
                               .Method("Fail", &Rec::Fail)
                               .Method("Add", &Rec::Add)
                               .Build();
    return t;
  }
};

Value Data() {
  static Value d = [] {
    Map m(types::MapStringAny());
    m.Set("S", Value::String("<a href=\"x\">&'</a>"));
    m.Set("I", Value::Int(3));
    m.Set("F", Value::Float64(1.5));
    m.Set("B", Value::Bool(true));
    m.Set("L", Value(List(types::ListOfInt(), {Value::Int(1)})));
    m.Set("LS", Value(List(types::ListOfString(), {Value::String("x y")})));
    Map inner(types::MapStringString());
    inner.Set("k", Value::String("v"));
    m.Set("M", Value(inner));
    m.Set("N", Value::Nil(types::PointerTo(types::Int())));
    m.Set("Z", Value());
    m.Set("R", RecordPtr(MakeRef<Rec>()));
    m.Set("H", Value::OfString(types::HTML(), "<b>bold</b>"));
    m.Set("J", Value::OfString(types::JS(), "a+b"));
    m.Set("U", Value::OfString(types::URL(), "javascript:x"));
    m.Set("T", Value::Time(Time::Date(2015, 11, 1, 12, 0, 0, 0, Location::UTC())));
    m.Set("D", Value::Duration(Duration(1500000000)));
    m.Set("Fn", MakeFunc("Fn", [](int x) { return x + 1; }));
    return Value(m);
  }();
  return d;
}

tmpl::FuncMap Funcs(std::function<Result<std::string>(std::string, Value)> partial) {
  tmpl::FuncMap f;
  f["upper"] = MakeFunc("upper", [](std::string s) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
  });
  f["add"] = MakeFunc("add", [](int a, int b) { return a + b; });
  f["fail"] = MakeFunc("fail", []() -> Result<std::string> { return {"", Error("fail")}; });
  f["join"] =
      MakeFunc("join", [](std::span<const Value> args) { return std::to_string(args.size()); });
  f["safeHTML"] = MakeFunc(
      "safeHTML", [](std::string s) { return Value::OfString(types::HTML(), std::move(s)); });
  f["partial"] = MakeFunc("partial", std::move(partial));
  return f;
}

size_t Count(std::string_view s, std::string_view word) {
  size_t n = 0;
  for (size_t p = s.find(word); p != std::string_view::npos; p = s.find(word, p + 1)) ++n;
  return n;
}

void RunText(std::string_view text) {
  tmpl::Template t = tmpl::Template::New("fuzz");
  t.Funcs(Funcs([&t](std::string name, Value data) -> Result<std::string> {
    std::string out;
    Error err = t.ExecuteTemplate(out, name, data);
    return {out, err};
  }));
  if (t.Parse(text)) return;
  std::string out;
  t.Execute(out, Data());
  // Printed back, every tree parses again (unless text that ends in "{"
  // now runs into the delimiter of the action after it).
  for (const tmpl::Template& x : t.Templates()) {
    std::shared_ptr<tmpl::Tree> tree = x.tree();
    if (!tree || tree->String().find("{{{") != std::string::npos) continue;
    tmpl::Template again = tmpl::Template::New("again");
    again.Funcs(Funcs(nullptr));
    if (Error err = again.Parse(tree->String()); err) {
      std::fprintf(stderr, "reparse of %s failed: %s\n", tree->String().c_str(),
                   err.message().c_str());
      std::abort();
    }
  }
}

void RunHTML(std::string_view text) {
  htmltmpl::Template t = htmltmpl::Template::New("fuzz");
  t.Funcs(Funcs([&t](std::string name, Value data) -> Result<std::string> {
    std::string out;
    Error err = t.ExecuteTemplate(out, name, data);
    return {out, err};
  }));
  if (t.Parse(text)) return;
  std::string out;
  Error first = t.Execute(out, Data());
  // A second run takes the escaped tree as it is.
  std::string out2;
  Error second = t.Execute(out2, Data());
  if (!first && !second && out != out2) std::abort();
  // Adding a template after execution, then running both.
  htmltmpl::Template other = t.NewAssociated("other");
  if (!other.Parse("<p>{{template \"fuzz\" .}}</p><script>{{template \"fuzz\" .}}</script>")) {
    std::string out3;
    other.Execute(out3, Data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Templates that call themselves more than once per level run for
  // exponential time (the depth limit bounds depth, not breadth): one call
  // site at most.
  if (Count(text, "template") + Count(text, "block") + Count(text, "partial") > 1) return 0;
  RunText(text);
  RunHTML(text);
  return 0;
}
