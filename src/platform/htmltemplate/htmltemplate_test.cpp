/*
 * Tests the HTML template engine from registering and parsing, through the first run that rewrites
 * a tree with escapers, to later runs that reuse it. Tests build a name space from a root
 * template, parse texts into it and compare the exact output or error text. Most go through two
 * small helpers that fold output and error into one string. Order matters within a test: templates
 * join before or after a first execution on purpose, since that run changes trees and closes off
 * some operations.
 */
#include "platform/htmltemplate/htmltemplate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/value/record.h"

namespace vorn::htmltmpl {
namespace {

// Text written before a failure is dropped, so a failing run compares by its message alone.
std::string Exec(const Template& t, const Value& data = Value()) {
  std::string out;
  Error err = t.Execute(out, data);
  return err ? "ERROR: " + err.message() : out;
}

std::string ExecName(const Template& t, std::string_view name, const Value& data = Value()) {
  std::string out;
  Error err = t.ExecuteTemplate(out, name, data);
  return err ? "ERROR: " + err.message() : out;
}

// The same state reads differently by entry point: running the handle gives the text engine's
// error, while running by name gives the escaper's. An Error is true when set, so EXPECT_TRUE on
// Parse expects failure.
TEST(HtmlNameSpace, NewRegistersAtOnce) {
  Template root = Template::New("");
  Template t = root.NewAssociated("page.html");
  EXPECT_TRUE(root.Lookup("page.html"));
  EXPECT_EQ(Exec(t), "ERROR: template: \"page.html\" is an incomplete or empty template");
  EXPECT_EQ(ExecName(root, "page.html"), "ERROR: escaper: \"page.html\" is an incomplete template");
  EXPECT_EQ(ExecName(root, "nope"), "ERROR: escaper: \"nope\" is undefined");
  // A failed parse leaves the template registered without a tree.
  Template bad = root.NewAssociated("bad.html");
  EXPECT_TRUE(bad.Parse("{{if}}"));
  EXPECT_TRUE(root.Lookup("bad.html"));
  EXPECT_EQ(ExecName(root, "bad.html"), "ERROR: escaper: \"bad.html\" is an incomplete template");
  ASSERT_FALSE(root.NewAssociated("ok.html").Parse("ok"));
  // The list names templates that have a tree, so page.html and bad.html are left out although
  // both can be looked up.
  EXPECT_EQ(Exec(bad),
            "ERROR: template: \"bad.html\" is an incomplete or empty template; defined templates "
            "are: \"ok.html\"");
}

// The second NewAssociated replaces the listed record but not the tree. When its Parse is refused,
// a lookup by name finds a record without a tree, while a template call still resolves to the
// first tree.
TEST(HtmlNameSpace, RedefinitionLeavesRecordWithoutTree) {
  Template root = Template::New("");
  ASSERT_FALSE(root.NewAssociated("a").Parse("first {{.}}"));
  ASSERT_FALSE(root.NewAssociated("caller").Parse("[{{template \"a\" .}}]"));
  Template second = root.NewAssociated("a");
  EXPECT_EQ(second.Parse("second").message(), "template: redefinition of template \"a\"");
  EXPECT_EQ(ExecName(root, "a"), "ERROR: escaper: \"a\" is an incomplete template");
  // The first definition is still what calls reach.
  EXPECT_EQ(ExecName(root, "caller", Value::String("<x>")), "[first &lt;x&gt;]");
}

TEST(HtmlNameSpace, CallsFromSeveralContexts) {
  Template root = Template::New("");
  ASSERT_FALSE(root.NewAssociated("partial").Parse("{{.}}"));
  ASSERT_FALSE(root.NewAssociated("page").Parse(
      "<p>{{template \"partial\" .}}</p><script>var x = {{template "
      "\"partial\" .}};</script><a href=\"/{{template \"partial\" .}}\">"));
  Value v = Value::String("a\"b");
  // One value, a"b, takes three forms: an entity in text, a quoted string with a backslash in
  // script, and %22 in the URL. The script form gets no blanks around it because it begins and
  // ends with a quote.
  const char* want = "<p>a&#34;b</p><script>var x = \"a\\\"b\";</script><a href=\"/a%22b\">";
  EXPECT_EQ(ExecName(root, "page", v), want);
  // Again: the rewritten templates are reused as they are.
  EXPECT_EQ(ExecName(root, "page", v), want);
  // The copy made for the script context is a template of its own in the text engine, under a name
  // derived from that context.
  EXPECT_TRUE(root.text().Lookup("partial$ctx_stateJS_elementScript"));
  // A page added later calls the partial, already escaped for text, from a
  // style sheet: its copy is made from the unescaped original.
  ASSERT_FALSE(root.NewAssociated("later").Parse("<style>{{template \"partial\" .}}</style>"));
  // A copy taken from the tree already rewritten for text would give red&lt; here.
  EXPECT_EQ(ExecName(root, "later", Value::String("red<")), "<style>red<</style>");
  EXPECT_EQ(ExecName(root, "partial", v), "a&#34;b");
}

TEST(HtmlNameSpace, CalledTemplateEndingInATag) {
  Template root = Template::New("");
  ASSERT_FALSE(root.NewAssociated("open").Parse("<a href=\"/{{.}}\""));
  // The closing > of the tag stands in the caller, so the context in which the called template
  // ends must carry on after the call.
  ASSERT_FALSE(root.NewAssociated("page").Parse("{{template \"open\" .}}>x</a>"));
  EXPECT_EQ(ExecName(root, "page", Value::String("a b")), "<a href=\"/a%20b\">x</a>");
  // Run on its own it ends inside a tag.
  EXPECT_NE(ExecName(root, "open").find("escaper:open: ends in a non-text context: {stateTag"),
            std::string::npos);
}

TEST(HtmlNameSpace, AddAfterExecution) {
  Template root = Template::New("");
  Template page = root.NewAssociated("page");
  ASSERT_FALSE(page.Parse("<b>{{template \"content\" .}}</b>"));
  EXPECT_NE(Exec(page).find("no such template \"content\""), std::string::npos);
  // Adding the missing template lets the page escape on its next run.
  ASSERT_FALSE(root.NewAssociated("content").Parse("{{.}}!"));
  EXPECT_EQ(Exec(page, Value::String("<i>")), "<b>&lt;i&gt;!</b>");
  Template extra = root.NewAssociated("extra");
  ASSERT_FALSE(extra.Parse("<i>{{.}}</i>"));
  EXPECT_EQ(Exec(extra, Value::String("&")), "<i>&amp;</i>");
  EXPECT_EQ(Exec(page, Value::String("<i>")), "<b>&lt;i&gt;!</b>");
  EXPECT_EQ(page.AddParseTree("x", extra.tree()->Copy("x")).second.message(),
            "escaper: cannot AddParseTree to \"page\" after it has executed");
  // Root itself never ran here; an execution of any template in the name space is enough to refuse
  // the copy.
  EXPECT_EQ(root.Clone().second.message(), "escaper: cannot Clone \"\" after it has executed");
}

TEST(HtmlNameSpace, CloneBeforeExecution) {
  Template root = Template::New("root");
  ASSERT_FALSE(root.Parse("{{define \"x\"}}<i>{{.}}</i>{{end}}{{template \"x\" .}}"));
  auto [copy, err] = root.Clone();
  ASSERT_FALSE(err);
  // Escaping rewrites a tree in place, so the copy needs trees of its own: running one name space
  // must leave the other unescaped until its own first run.
  EXPECT_NE(copy.Lookup("x").tree(), root.Lookup("x").tree());
  EXPECT_EQ(Exec(copy, Value::String("<")), "<i>&lt;</i>");
  EXPECT_EQ(Exec(root, Value::String(">")), "<i>&gt;</i>");
}

// Funcs accepts the clashing name without an error, yet the inserted _esc_html still reaches the
// engine's own escaper, or the output would be "unsafe".
TEST(HtmlNameSpace, EscapersCannotBeNamedOrReplaced) {
  Template root = Template::New("t");
  FuncMap f;
  f["_esc_html"] = MakeFunc("_esc_html", [](Value) { return std::string("unsafe"); });
  ASSERT_FALSE(root.Funcs(f));
  ASSERT_FALSE(root.Parse("{{.}}"));
  EXPECT_EQ(Exec(root, Value::String("<")), "&lt;");
}

TEST(HtmlNameSpace, IndexChainOverMissingKeyIsAnError) {
  Map m(types::MapStringAny());
  m.Set("k", Value());
  struct Case {
    const char* name;
    const char* input;
    const char* want;
  };
  // The column counts bytes before the action's first word: <p> and {{ take five, giving 1:5. Key
  // k is present but holds an empty value, and fails on the next index just as the absent nokey
  // does.
  const Case cases[] = {
      {"missing key then index", "<p>{{index . \"nokey\" 0}}</p>",
       "ERROR: template: t:1:5: executing \"t\" at <index . \"nokey\" 0>: error calling index: "
       "index of nil pointer"},
      {"absent entry in an attribute", "<a title=\"{{index . \"k\" \"a\" \"b\"}}\">",
       "ERROR: template: t:1:12: executing \"t\" at <index . \"k\" \"a\" \"b\">: error calling "
       "index: index of nil pointer"},
      {"missing key alone", "<p>{{index . \"nokey\"}}</p>", "<p></p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Template t = Template::New("t");
    ASSERT_FALSE(t.Parse(c.input));
    EXPECT_EQ(Exec(t, Value(m)), c.want);
  }
}

TEST(HtmlNameSpace, PrintsEscapedTree) {
  Template t = Template::New("t");
  ASSERT_FALSE(t.Parse("<a href=\"{{.U}}\">{{.T | printf \"%s\"}}</a>"));
  EXPECT_EQ(t.tree()->String(), "<a href=\"{{.U}}\">{{.T | printf \"%s\"}}</a>");
  // Run only for its effect on the tree; the result is ignored.
  Exec(t);
  // Escapers join the end of the pipeline, so _esc_html works on what printf returns. In the link,
  // the URL steps come before the attribute step, which escapes for the outer context.
  EXPECT_EQ(t.tree()->String(),
            "<a href=\"{{.U | _esc_urlfilter | _esc_urlnorm | _esc_attr}}\">{{.T | printf \"%s\" | "
            "_esc_html}}</a>");
}

TEST(HtmlNameSpace, ConcurrentAndReentrantExecution) {
  Template root = Template::New("");
  FuncMap funcs;
  // The result is typed as HTML so that the calling template does not escape the item's markup a
  // second time. The call re-enters the name space during an execution, which would deadlock if a
  // run held the lock.
  funcs["partial"] = MakeFunc("partial", [&root](std::string name, Value data) -> Result<Value> {
    std::string out;
    Error err = root.ExecuteTemplate(out, name, data);
    return {Value::OfString(types::HTML(), std::move(out)), err};
  });
  ASSERT_FALSE(root.Funcs(funcs));
  ASSERT_FALSE(root.NewAssociated("item").Parse("<li title=\"{{.}}\">{{.}}</li>"));
  ASSERT_FALSE(root.NewAssociated("list").Parse(
      "<ul>{{range .}}{{partial \"item\" .}}{{template \"item\" .}}{{end}}</ul>"
      "<script>var n = {{len .}};</script>"));
  List l(types::ListOfString());
  for (int i = 0; i < 5; ++i) l.push_back(Value::String("<" + std::to_string(i) + ">"));
  Value data(l);
  std::string want = "<ul>";
  // Each element appears twice, once through the partial function and once through the template
  // call, and both must give the same text.
  for (int i = 0; i < 5; ++i) {
    std::string e = "&lt;" + std::to_string(i) + "&gt;";
    want += "<li title=\"" + e + "\">" + e + "</li>";
    want += "<li title=\"" + e + "\">" + e + "</li>";
  }
  // The number gets a blank on each side in script, so with the blank already in the template two
  // stand before the 5.
  want += "</ul><script>var n =  5 ;</script>";
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // All threads start on an unescaped name space, so they compete for the first escaping of list
  // and item.
  for (int n = 0; n < 8; ++n) {
    threads.emplace_back([&, n] {
      for (int i = 0; i < 100; ++i) {
        if (ExecName(root, "list", data) != want) failures++;
        // Runs at i = 0, 25, 50 and 75, adding templates while other threads execute; n and i keep
        // the names distinct, such as new3_50.
        if (i % 25 == 0) {
          Template t = root.NewAssociated("new" + std::to_string(n) + "_" + std::to_string(i));
          if (t.Parse("<p>{{.}}</p>") || Exec(t, Value::String("&")) != "<p>&amp;</p>") {
            failures++;
          }
        }
      }
    });
  }
  // The threads use root and failures by reference, so they must end before the count is read and
  // the test returns.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace vorn::htmltmpl
