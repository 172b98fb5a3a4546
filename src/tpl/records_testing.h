// Stand-ins for the site model's records in the tests of the template
// functions and the built-in templates: pages, page lists and a site with
// the members those templates read, and a small way to run a template text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/format/format.h"
#include "platform/template/template.h"
#include "platform/value/record.h"
#include "tpl/funcs.h"

namespace vorn::tpl::testing {

// A page: fields, a few methods, and Ref/RelRef answering from a table.
class FakePage : public Object {
 public:
  std::string Title;
  std::string Section;
  std::string Permalink;
  Value Params = Value(Map(types::MapStringAny()));
  Time Date;
  int WordCount = 0;
  std::map<std::string, std::string> links;  // reference -> link

  Result<std::string> RefLink(std::string ref) const {
    if (ref == "bad") return {"", Error("No page found with path or logical name \"bad\".\n")};
    auto it = links.find(ref);
    return {it == links.end() ? "" : "http://example.org" + it->second, Error()};
  }
  Result<std::string> RelRefLink(std::string ref) const {
    if (ref == "bad") return {"", Error("No page found with path or logical name \"bad\".\n")};
    auto it = links.find(ref);
    return {it == links.end() ? "" : it->second, Error()};
  }
  Result<std::string> Failing() const { return {"", Error("it broke")}; }
  std::string WithArg(std::string s) const { return s; }
  Error OnlyError() const { return Error(); }
  int Weight() const { return static_cast<int>(Title.size()); }

  static const Type* RecordType() {
    static const Type* t =
        RecordBuilder<FakePage>("vornlib.Page")
            .Field("Title", &FakePage::Title)
            .Field("Section", &FakePage::Section)
            .Field("Params", &FakePage::Params)
            .Field("Date", &FakePage::Date)
            .Field("WordCount", &FakePage::WordCount)
            .FieldFn("secret", types::String(), [](const FakePage&) { return Value::String("s"); })
            .Method("Ref", &FakePage::RefLink)
            .Method("RelRef", &FakePage::RelRefLink)
            .Method("Failing", &FakePage::Failing)
            .Method("WithArg", &FakePage::WithArg)
            .Method("OnlyError", &FakePage::OnlyError)
            .Method("Weight", &FakePage::Weight)
            .RawMethod("hidden", Signature{{}, false, 1, types::String(), false},
                       [](const Value&, std::span<const Value>) -> Result<Value> {
                         return {Value::String("h"), Error()};
                       })
            .Build();
    return t;
  }
};

inline const Type* PagesType() {
  static const Type* t = Type::NewNamed(
      "vornlib.Pages", Kind::kList,
      {MakeMethod("Count", [](const Value& v) { return static_cast<int>(v.Len()); })},
      types::PointerTo(FakePage::RecordType()));
  return t;
}

inline vorn::Ref<FakePage> NewPage(std::string title, std::string section) {
  auto p = MakeRef<FakePage>();
  p->Title = std::move(title);
  p->Section = std::move(section);
  return p;
}

inline Value PageList(const std::vector<vorn::Ref<FakePage>>& pages) {
  List l(PagesType());
  for (const auto& p : pages) l.push_back(RecordPtr(p));
  return Value(l);
}

inline Value Strings(std::initializer_list<const char*> s) {
  List l(types::ListOfString());
  for (const char* e : s) l.push_back(Value::String(e));
  return Value(l);
}

inline Value Ints(std::initializer_list<int> v) {
  List l(types::ListOfInt());
  for (int e : v) l.push_back(Value::Int(e));
  return Value(l);
}

inline Value Anys(std::initializer_list<Value> v) { return Value(List(types::ListOfAny(), v)); }

// Runs text with the function table; the output, or "ERROR: " and the
// message of a failed call ("error calling NAME: MESSAGE" gives MESSAGE
// alone) or of any other failure.
inline std::string RunTemplate(const std::string& text, const Value& data) {
  tmpl::Template t = tmpl::Template::New("t");
  t.Funcs(FuncMap());
  if (Error err = t.Parse(text); err) return "PARSE ERROR: " + err.message();
  std::string out;
  if (Error err = t.Execute(out, data); err) {
    std::string m = err.message();
    size_t at = m.find("error calling ");
    if (at != std::string::npos) {
      size_t colon = m.find(": ", at);
      return "ERROR: " + m.substr(colon + 2);
    }
    return "ERROR: " + m;
  }
  return out;
}

}  // namespace vorn::tpl::testing
