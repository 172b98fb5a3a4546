/*
 * Checks name spaces from the outside: templates are parsed, run, and their output or error text
 * compared with exact strings. Most tests go through two helpers that fold output and error into
 * one string, so a table row can expect either. The later tests cover isolation of clones,
 * printing trees back, parallel runs while templates are added, and runaway recursion on a small
 * stack.
 */
#include "platform/template/template.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "platform/template/testdata_test.h"

namespace vorn::tmpl {
namespace {

// Folds both results into one string; on an error, text already written to out is left out of the
// comparison.
std::string Exec(const Template& t, const Value& data) {
  std::string out;
  Error err = t.Execute(out, data);
  return err ? "ERROR: " + err.message() : out;
}

// Same folding, but the template has to be registered under the name to be found.
std::string ExecName(const Template& t, std::string_view name, const Value& data) {
  std::string out;
  Error err = t.ExecuteTemplate(out, name, data);
  return err ? "ERROR: " + err.message() : out;
}

TEST(NameSpace, TemplateCalls) {
  Template t = Template::New("root");
  ASSERT_FALSE(
      t.Parse("{{define \"x\"}}TEXT{{end}}{{define \"dotV\"}}{{.V}}{{end}}"
              "{{define \"dot\"}}{{.}}{{end}}{{define \"nested\"}}{{template \"dot\" .}}"
              "{{end}}{{define \"vars\"}}{{$}}{{end}}"));
  Value data = testing::MakeT();
  // In the variable case, $x set inside the call's pipeline stays visible after it, so index $x 1
  // picks 4 from [3 4 5]. In the "$" case the callee prints 2, its own argument, not the caller's
  // variable. The undefined case reports column 11, counted from zero: two braces, "template" and
  // a space come before the name.
  const struct {
    const char* name;
    const char* input;
    const char* output;
  } cases[] = {
      {"invoke x", "{{template `x`}}", "TEXT"},
      {"invoke x no args", "{{template `x` .}}", "TEXT"},
      {"invoke dot int", "{{template `dot` .I}}", "17"},
      {"invoke dot []int", "{{template `dot` .SI}}", "[3 4 5]"},
      {"invoke dotV", "{{template `dotV` .U}}", "v"},
      {"invoke nested int", "{{template `nested` .I}}", "17"},
      {"variable declared by template", "{{template `nested` $x:=.SI}},{{index $x 1}}",
       "[3 4 5],4"},
      {"called template sees only $", "{{$v := 1}}{{template `vars` 2}}", "2"},
      {"no pipeline gives absent dot", "{{template `dot`}}", "<no value>"},
      {"undefined", "{{template `nope`}}",
       "ERROR: template: t:1:11: executing \"t\" at <{{template \"nope\"}}>: template \"nope\" "
       "not defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own clone, since a second non-empty "t" in one name space would be a
    // redefinition.
    Template u = t.Clone().NewAssociated("t");
    ASSERT_FALSE(u.Parse(c.input));
    EXPECT_EQ(Exec(u, data), c.output);
  }
}

TEST(NameSpace, ErrorLocationThroughCalls) {
  Template t = Template::New("top");
  ASSERT_FALSE(
      t.Parse("line 1\nline 2\nline 3\n{{template \"one\" .}}\n"
              "{{define \"one\"}}{{template \"two\" .}}{{end}}\n"
              "{{define \"two\"}}{{template \"three\" .}}{{end}}\n"
              "{{define \"three\"}}{{index \"hi\" $}}{{end}}"));
  EXPECT_EQ(Exec(t, Value::Int(5)),
            "ERROR: template: top:7:20: executing \"three\" at <index \"hi\" $>: error calling "
            "index: index out of range: 5");
}

TEST(NameSpace, IncompleteTemplates) {
  Template t = Template::New("empty");
  EXPECT_EQ(Exec(t, Value()),
            "ERROR: template: empty: \"empty\" is an incomplete or empty template");
  // Registers a second template beside the unparsed one, so the same error now lists what is
  // defined.
  Template a = t.NewAssociated("a");
  ASSERT_FALSE(a.Parse("A"));
  EXPECT_EQ(Exec(t, Value()),
            "ERROR: template: empty: \"empty\" is an incomplete or empty template; defined "
            "templates are: \"a\"");
  EXPECT_EQ(ExecName(t, "b", Value()),
            "ERROR: template: no template \"b\" associated with template \"empty\"");
  EXPECT_EQ(ExecName(t, "a", Value()), "A");
  EXPECT_TRUE(t.Lookup("a"));
  // The handle exists, but nothing was parsed into it, so the name space does not know the name.
  EXPECT_FALSE(t.Lookup("empty"));
}

TEST(NameSpace, Redefinition) {
  Template t = Template::New("t");
  // The name space gets "a" from the define, while later texts are parsed through fresh handles
  // named "u" to reach the same entry.
  ASSERT_FALSE(t.Parse("{{define \"a\"}}A1{{end}}"));
  // A non-empty second definition fails; the first one stays.
  EXPECT_EQ(t.NewAssociated("u").Parse("{{define \"a\"}}A2{{end}}").message(),
            "template: redefinition of template \"a\"");
  EXPECT_EQ(ExecName(t, "a", Value()), "A1");
  // An empty one is dropped silently.
  EXPECT_FALSE(t.NewAssociated("u").Parse("{{define \"a\"}} {{end}}"));
  // A body of blanks counts as empty, so the first definition survives.
  EXPECT_EQ(ExecName(t, "a", Value()), "A1");
  // An empty template is replaced by a full one.
  ASSERT_FALSE(t.NewAssociated("u").Parse("{{define \"e\"}}\n{{end}}"));
  // The earlier "e" held only a newline and therefore gives way to a real body.
  ASSERT_FALSE(t.NewAssociated("u").Parse("{{define \"e\"}}E{{end}}"));
  EXPECT_EQ(ExecName(t, "e", Value()), "E");
  // Parse errors add nothing.
  EXPECT_TRUE(t.NewAssociated("v").Parse("{{define \"f\"}}F{{end}}{{"));
  // The define of "f" was complete, yet the unclosed braces after it make the whole text fail
  // before any tree is added.
  EXPECT_FALSE(t.Lookup("f"));
  EXPECT_FALSE(t.Lookup("v"));
}

TEST(NameSpace, AddAfterExecution) {
  Template t = Template::New("page");
  ASSERT_FALSE(t.Parse("[{{template \"part\" .}}]"));
  // The call to "part" is resolved when it runs, so parsing passes and only execution reports the
  // missing name.
  EXPECT_NE(Exec(t, Value::Int(1)).find("template \"part\" not defined"), std::string::npos);
  ASSERT_FALSE(t.NewAssociated("part").Parse("part {{.}}"));
  EXPECT_EQ(Exec(t, Value::Int(1)), "[part 1]");
  // The copied tree is given the name it will be registered under; its content still prints "part
  // 2" for 2.
  ASSERT_TRUE(t.AddParseTree("copy", t.Lookup("part").tree()->Copy("copy")).first);
  EXPECT_EQ(ExecName(t, "copy", Value::Int(2)), "part 2");
}

TEST(NameSpace, Delims) {
  Template t = Template::New("d");
  t.Delims("<<", ">>");
  ASSERT_FALSE(t.Parse("<<.>> {{.}} <<define \"x\">>X<<end>><<template \"x\">>"));
  // With other delimiters set, the double braces are ordinary text and come out unchanged.
  EXPECT_EQ(Exec(t, Value::Int(3)), "3 {{.}} X");
  Template u = t.NewAssociated("u");  // inherits the delimiters
  ASSERT_FALSE(u.Parse("<<.>>"));
  EXPECT_EQ(Exec(u, Value::Int(4)), "4");
}

TEST(NameSpace, Clone) {
  Template t = Template::New("t");
  ASSERT_FALSE(t.Parse("{{define \"a\"}}A{{end}}T{{template \"a\"}}"));
  Template c = t.Clone();
  ASSERT_FALSE(c.NewAssociated("b").Parse("B"));
  // The clone already holds the non-empty tree of "t", so parsing into it is refused just as in
  // the original.
  EXPECT_EQ(c.Parse("C").message(), "template: redefinition of template \"t\"");
  EXPECT_FALSE(t.Lookup("b"));
  EXPECT_TRUE(c.Lookup("b"));
  EXPECT_EQ(Exec(t, Value()), "TA");
  EXPECT_EQ(Exec(c, Value()), "TA");
  // The default clone shares trees, hence equal pointers even though the records differ.
  EXPECT_EQ(c.Lookup("a").tree(), t.Lookup("a").tree());
}

TEST(NameSpace, PrintsTreesBack) {
  Template t = Template::New("p");
  ASSERT_FALSE(
      t.Parse("{{ if .A -}}\n  x {{ .Inner | printf \"%s\" }}\n{{- else }}{{ $y := 1 }}"
              "{{ end }}"));
  // The trim markers have done their work in the parser: the line breaks and the indentation next
  // to them are gone from the printed text.
  EXPECT_EQ(t.tree()->String(), "{{if .A}}x {{.Inner | printf \"%s\"}}{{else}}{{$y := 1}}{{end}}");
}

TEST(NameSpace, ConcurrentAndReentrantExecution) {
  Template t = Template::New("root");
  FuncMap funcs;
  // A table function that executes another template of the same name space.
  funcs["partial"] = MakeFunc("partial", [&t](std::string name, Value data) -> Result<std::string> {
    std::string out;
    Error err = t.ExecuteTemplate(out, name, data);
    return {out, err};
  });
  // Has to precede the parse, which looks up the name "partial" in the table.
  ASSERT_FALSE(t.Funcs(funcs));
  ASSERT_FALSE(
      t.Parse("{{define \"item\"}}<{{.}}>{{end}}"
              "{{range .}}{{partial \"item\" .}}{{template \"item\" .}}{{end}}"));
  List l(types::ListOfInt());
  for (int i = 0; i < 10; ++i) l.push_back(Value::Int(i));
  Value data(l);
  std::string want;
  // Each number appears twice, once through the function and once through the template call:
  // <0><0><1><1> and so on.
  for (int i = 0; i < 10; ++i) want += "<" + std::to_string(i) + "><" + std::to_string(i) + ">";
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < 8; ++n) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run.
    threads.emplace_back([&, n] {
      for (int i = 0; i < 200; ++i) {
        if (Exec(t, data) != want) failures++;
        // Meanwhile others add templates to the name space.
        if (i % 50 == 0) {
          // Thread and round make the name unique, so no parse can hit a redefinition.
          Template added = t.NewAssociated("added" + std::to_string(n) + "_" + std::to_string(i));
          if (added.Parse("{{.}}")) failures++;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  // Rounds 0, 50, 100 and 150 add a template in each of 8 threads, 32 in all; with "root" and
  // "item" that makes 34.
  EXPECT_EQ(t.Templates().size(), 2u + 8 * 4);
}

// Runtime recursion stops with an error before a small thread stack runs out.
TEST(NameSpace, RecursionOnASmallStack) {
  struct Job {
    Template t;
    std::string result;
  } job;
  job.t = Template::New("deep");
  FuncMap funcs;
  // Calls "deep" again with the same data, and so never ends by itself.
  funcs["again"] = MakeFunc("again", [&job](Value data) -> Result<std::string> {
    std::string out;
    Error err = job.t.ExecuteTemplate(out, "deep", data);
    return {out, err};
  });
  ASSERT_FALSE(job.t.Funcs(funcs));
  // The if, with and range blocks add nested executor work to every round of the recursion.
  ASSERT_FALSE(job.t.Parse("{{if 1}}{{with 2}}{{range $.L}}{{again $}}{{end}}{{end}}{{end}}"));
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 1 << 20 bytes is 1 MiB; the depth limit has to be reached before this is used up.
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t thread;
  // Captures nothing, so it converts to the plain function pointer pthread_create wants; the job
  // travels through the void pointer.
  auto run = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    Map m(types::MapStringAny());
    // A list with one element makes the range body run exactly once per level.
    m.Set("L", Value(List(types::ListOfInt(), {Value::Int(1)})));
    std::string out;
    j->result = j->t.Execute(out, Value(m)).message();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
  // The result may be read only after the join, as the thread writes it without a lock.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_NE(job.result.find("exceeded maximum template depth"), std::string::npos) << job.result;
}

}  // namespace
}  // namespace vorn::tmpl
