/*
 * Checks the scratchpad at three levels: direct calls on one object, calls made from parsed
 * templates through a node's .Scratch, and calls racing on several threads. The direct tests
 * compare an entry's type as well as its text, and also look at what a call leaves behind when it
 * is refused. The template cases share one node, so entries written by one case are still there
 * for the next and for the check after the node's links are released.
 */
#include "vornlib/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/format/format.h"
#include "platform/template/template.h"
#include "vornlib/page.h"

namespace vorn::vornlib {
namespace {

// The type name goes in front of the text because text alone can't tell int 3 from int64 3.
std::string show(const Value& v) { return TypeName(v) + " " + FormatValue(v); }

TEST(Scratch, AddSetGet) {
  auto s = MakeRef<Scratch>();
  EXPECT_TRUE(s->Get("none").IsAbsent());

  auto [added, add_err] = s->Add("n", Value::Int(1));
  EXPECT_EQ(added, "");
  EXPECT_FALSE(add_err);
  EXPECT_EQ(show(s->Get("n")), "int 1");
  // The first Add stores its value as given, which leaves an int; this one finds an entry and goes
  // through the arithmetic, whose result for 1 and 2 is int64 3.
  EXPECT_FALSE(s->Add("n", Value::Int(2)).second);
  EXPECT_EQ(show(s->Get("n")), "int64 3");

  s->Add("t", Value::String("ab"));
  s->Add("t", Value::String("cd"));
  EXPECT_EQ(show(s->Get("t")), "string abcd");

  // A number and a text can't be added. Add returns before it assigns the sum, so the entry must
  // still be int64 3 afterwards.
  auto [out, err] = s->Add("n", Value::String("x"));
  EXPECT_EQ(out, "");
  EXPECT_EQ(err.message(), "Can't apply the operator to the values");
  EXPECT_EQ(show(s->Get("n")), "int64 3");

  EXPECT_EQ(s->Set("n", Value::String("now text")), "");
  EXPECT_EQ(show(s->Get("n")), "string now text");

  s->clear();
  EXPECT_TRUE(s->Get("t").IsAbsent());
}

TEST(Scratch, MapEntries) {
  auto s = MakeRef<Scratch>();
  EXPECT_TRUE(s->GetSortedMapValues("m").IsAbsent());
  EXPECT_EQ(s->SetInMap("m", "b", Value::String("B")), "");
  s->SetInMap("m", "a", Value::String("A"));
  s->SetInMap("m", "Z", Value::Int(26));
  s->SetInMap("m", "a", Value::String("A2"));
  // The keys come in byte order, so "Z" stands before "a" although it was set later, and the
  // second value for "a" replaces the first.
  EXPECT_EQ(show(s->Get("m")), "map[string]interface {} map[Z:26 a:A2 b:B]");
  EXPECT_EQ(show(s->GetSortedMapValues("m")), "[]interface {} [26 A2 B]");

  // A map handed out earlier keeps what it held.
  Value before = s->Get("m");
  // SetInMap stores a new four-entry map under "m", so the value fetched above still refers to the
  // one with three.
  s->SetInMap("m", "c", Value::String("C"));
  EXPECT_EQ(before.Len(), 3u);
  EXPECT_EQ(s->Get("m").Len(), 4u);

  // A map the template made with text keys is used as it is.
  Map dict(types::MapStringAny());
  dict.Set("y", Value::Int(2));
  s->Set("d", Value(dict));
  s->SetInMap("d", "x", Value::Int(1));
  EXPECT_EQ(show(s->GetSortedMapValues("d")), "[]interface {} [1 2]");

  // Entries that are no map from text to value are left alone.
  s->Set("n", Value::Int(5));
  EXPECT_EQ(s->SetInMap("n", "k", Value::Int(1)), "");
  EXPECT_EQ(show(s->Get("n")), "int 5");
  EXPECT_TRUE(s->GetSortedMapValues("n").IsAbsent());
  // The keys are texts here too, but the element kind is string and not interface, which is enough
  // for SetInMap to refuse it.
  Map texts(types::MapStringString());
  texts.Set("k", Value::String("v"));
  s->Set("texts", Value(texts));
  s->SetInMap("texts", "k2", Value::Int(1));
  EXPECT_EQ(show(s->Get("texts")), "map[string]string map[k:v]");
  EXPECT_TRUE(s->GetSortedMapValues("texts").IsAbsent());
}

TEST(Scratch, FromTemplates) {
  // One pad serves all the cases below, so each case uses keys of its own; a reused key would pick
  // up an earlier case's value.
  auto node = NewNode();
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"writers print nothing",
       "{{ .Scratch.Set \"a\" 1 }}{{ .Scratch.Add \"a\" 2 }}{{ .Scratch.SetInMap \"m\" \"k\" \"v\" "
       "}}|"
       "{{ .Scratch.Get \"a\" }}",
       "|3"},
      {"same pad on every call",
       "{{ .Scratch.Add \"n\" \"x\" }}{{ .Scratch.Add \"n\" \"y\" }}{{ .Scratch.Get \"n\" }}",
       "xy"},
      {"sorted map values",
       "{{ .Scratch.SetInMap \"s\" \"b\" 2 }}{{ .Scratch.SetInMap \"s\" \"a\" 1 }}"
       "{{ range .Scratch.GetSortedMapValues \"s\" }}{{ . }}{{ end }}",
       "12"},
      {"absent key", "{{ with .Scratch.Get \"never\" }}set{{ else }}unset{{ end }}", "unset"},
      {"add error stops the template", "{{ .Scratch.Set \"k\" 1 }}{{ .Scratch.Add \"k\" \"x\" }}",
       "error calling Add: Can't apply the operator to the values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmpl::Template t = tmpl::Template::New("t");
    ASSERT_FALSE(t.Parse(c.text));
    std::string out;
    Error err = t.Execute(out, RecordPtr(node));
    std::string got = err ? err.message() : out;
    // Comparing only the ending lets the failing case leave out whatever the template engine puts
    // in front of the message.
    EXPECT_TRUE(got.ends_with(c.want)) << got;
  }
  // The first case left 3 under "a", so an absent value here shows that releasing the links
  // emptied the pad.
  node->releaseLinks();
  EXPECT_TRUE(node->scratch()->Get("a").IsAbsent());

  // Two empty pads are different pads.
  auto a = MakeRef<Scratch>(), b = MakeRef<Scratch>();
  EXPECT_FALSE(DeepEqual(RecordPtr(a), RecordPtr(b)));
  EXPECT_TRUE(DeepEqual(RecordPtr(a), RecordPtr(a)));
}

TEST(Scratch, ConcurrentAddsAreExact) {
  auto s = MakeRef<Scratch>();
  constexpr int kThreads = 8;
  constexpr int kAdds = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kAdds; ++i) {
        // Add reads and writes the entry under one exclusive lock; were the lock let go in
        // between, two threads could read the same sum and one addition would be lost.
        s->Add("total", Value::Int(1));
        s->SetInMap("m", "k" + std::to_string(i % 10), Value::Int(i));
        s->GetSortedMapValues("m");
        s->Get("total");
      }
    });
  }
  for (auto& th : threads) th.join();
  // 8 threads times 2000 additions of 1 give exactly 16000, and i % 10 yields the ten keys k0 to
  // k9.
  EXPECT_EQ(s->Get("total").AsInt(), kThreads * kAdds);
  EXPECT_EQ(s->GetSortedMapValues("m").Len(), 10u);
}

}  // namespace
}  // namespace vorn::vornlib
