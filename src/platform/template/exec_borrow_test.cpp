// Executions read their data without counting references on it (borrowed
// values); whatever leaves the executor (arguments of functions and
// methods) is an ordinary, counting value.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/template/template.h"
#include "platform/value/record.h"

namespace vorn::tmpl {
namespace {

struct Item : Object {
  Value name;
  static const Type* RecordType() {
    // The type is built on the first call and the same pointer comes back from then on. A
    // function-local static is initialised once even when several threads get here together.
    static const Type* t = [] {
      RecordBuilder<Item> b("test.Item");
      b.FieldRef("Name", types::String(), &Item::name);
      return b.Build();
    }();
    return t;
  }
};

struct Doc : Object {
  Value title, items, owner, tags;
  static const Type* RecordType() {
    static const Type* t = [] {
      RecordBuilder<Doc> b("test.Doc");
      b.FieldRef("Title", types::String(), &Doc::title);
      b.FieldRef("Items", types::ListOf(types::PointerTo(Item::RecordType())), &Doc::items);
      b.FieldRef("Owner", types::PointerTo(Item::RecordType()), &Doc::owner);
      b.FieldRef("Tags", types::ListOfString(), &Doc::tags);
      Signature sig;
      sig.result = types::String();
      b.RawMethod("Upper", sig, [](const Value& self, std::span<const Value>) -> Result<Value> {
        std::string s = self.As<Doc>()->title.AsString();
        // Only ASCII a to z change: n is 110 and 110 - 32 is 78, N. The loop works on a copy, so
        // the title itself stays as stored.
        for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        return {Value::String(s), Error()};
      });
      return b.Build();
    }();
    return t;
  }
};

Value NewItem(const std::string& name) {
  auto item = MakeRef<Item>();
  item->name = Value::String(name);
  return RecordPtr(item);
}

Value NewDoc() {
  auto doc = MakeRef<Doc>();
  doc->title = Value::String("notes");
  List items(types::ListOf(types::PointerTo(Item::RecordType())));
  for (const char* n : {"a", "b", "c"}) items.push_back(NewItem(n));
  doc->items = Value(items);
  doc->owner = NewItem("ada");
  doc->tags = Value(List(types::ListOfString(), {Value::String("x"), Value::String("y")}));
  return RecordPtr(doc);
}

// len .Items gives the 3 before the colon, the range gives 0<a>1<b>2<c> with each item as dot of
// the called template, and index .Tags 1 gives y, as indexes count from 0.
TEST(ExecBorrow, OutputOverStoredFields) {
  const char* kText =
      "{{define \"item\"}}<{{.Name}}>{{end}}"
      "{{.Title}} {{.Upper}} {{.Owner.Name}} {{len .Items}}:"
      "{{range $i, $it := .Items}}{{$i}}{{template \"item\" $it}}{{end}} "
      "{{with .Owner}}{{.Name}}{{end}} {{$t := .Tags}}{{range $t}}{{.}}{{end}} "
      "{{index .Tags 1}} {{if eq .Title \"notes\"}}eq{{end}}";
  Template t = Template::New("doc");
  ASSERT_FALSE(t.Parse(kText));
  std::string out;
  Error err = t.Execute(out, NewDoc());
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(out, "notes NOTES ada 3:0<a>1<b>2<c> ada xy y eq");
}

TEST(ExecBorrow, FunctionsKeepOrdinaryValues) {
  std::vector<Value> kept;
  FuncMap funcs;
  funcs["keep"] = MakeFunc("keep", [&kept](Value v) {
    kept.push_back(v);
    return std::string();
  });
  Template t = Template::New("keep");
  ASSERT_FALSE(t.Funcs(funcs));
  ASSERT_FALSE(
      t.Parse("{{keep .Title}}{{keep .Owner}}{{range .Items}}{{keep .}}{{keep .Name}}{{end}}"
              "{{keep .Tags}}{{keep .}}"));
  {
    Value doc = NewDoc();
    std::string out;
    ASSERT_FALSE(t.Execute(out, doc));
  }  // the data is gone: only what the function kept holds it now
  // Ten calls: the title, the owner, two for each of the three items, the tags and the document.
  // So kept[7] is the name of the third item, kept[8] the tags and kept[9] the document.
  ASSERT_EQ(kept.size(), 10u);
  // A borrowed value holds no reference, so with the document gone the reads below would touch
  // freed memory if one had been kept.
  for (const Value& v : kept) EXPECT_FALSE(v.IsBorrowed());
  EXPECT_EQ(kept[0].AsString(), "notes");
  EXPECT_EQ(kept[1].As<Item>()->name.AsString(), "ada");
  EXPECT_EQ(kept[7].AsString(), "c");
  EXPECT_EQ(kept[8].Len(), 2u);
  EXPECT_EQ(kept[9].As<Doc>()->items.Len(), 3u);
}

TEST(ExecBorrow, ManyThreadsOverOneRecord) {
  Template t = Template::New("doc");
  ASSERT_FALSE(t.Parse("{{.Title}}{{range .Items}}{{.Name}}{{end}}{{.Owner.Name}}"));
  Value doc = NewDoc();
  std::string first;
  ASSERT_FALSE(t.Execute(first, doc));
  std::vector<std::thread> threads;
  std::vector<std::string> outs(8);
  // outs has its full size before the first thread starts, so no element moves, and each thread
  // writes only to its own.
  for (size_t i = 0; i < outs.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) {
        // Execute appends, so without the clear the second round would double the text.
        outs[i].clear();
        if (t.Execute(outs[i], doc)) return;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (const std::string& o : outs) EXPECT_EQ(o, first);
  EXPECT_EQ(first, "notesabcada");
}

}  // namespace
}  // namespace vorn::tmpl
