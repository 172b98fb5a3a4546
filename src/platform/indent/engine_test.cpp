// The compiled texts read by the template engine: they parse, they define
// the templates they should, the parser's line numbers point at the source
// lines, and they run with functions, {{ template }} calls and slots.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/indent/indent.h"
#include "platform/template/parse.h"
#include "platform/template/template.h"
#include "platform/value/record.h"
#include "platform/value/value.h"

namespace vorn::indent {
namespace {

// The lookup handed to tmpl::Parse. A name it denies, such as "nope", makes the parse fail, which
// the line number tests use on purpose.
bool KnownFunction(std::string_view name) {
  return name == "printf" || name == "len" || name == "eq";
}

// Joins the tree names in list order, so one comparison checks which templates exist and in what
// order.
std::string Names(const tmpl::TreeList& trees) {
  std::string out;
  for (const auto& t : trees) out += "[" + t->name() + "]";
  return out;
}

// One page with the main line kinds: doctype, attributes with an action in the value, a range with
// an else branch, a with block, a template call, and a define at the top level.
constexpr const char* kPage =
    "doctype html\n"
    "html(lang=\"en\")\n"
    "  head\n"
    "    meta(charset=\"utf-8\")\n"
    "    title {{ .Title }}\n"
    "  body.home\n"
    "    ul#nav\n"
    "      {{ range $i, $p := .Pages }}\n"
    "        li(class=\"{{ if eq $i 0 }}first{{ end }}\")\n"
    "          a(href=\"{{ $p.Permalink }}\") {{ $p.Title }}\n"
    "      {{ else }}\n"
    "        li none\n"
    "    {{ with .Params.note }}\n"
    "      | {{ . }}\n"
    "    {{ template \"footer\" . }}\n"
    "{{ define \"footer\" }}\n"
    "  footer {{ printf \"%d pages\" (len .Pages) }}\n";

TEST(Engine, CompiledPageParses) {
  auto [text, err] = CompileZyrn(kPage, "page.zyrn");
  ASSERT_FALSE(err) << err.message();
  auto [trees, perr] = tmpl::Parse("page.html", text, "", "", KnownFunction);
  ASSERT_FALSE(perr) << perr.message() << "\n" << text;
  EXPECT_EQ(Names(trees), "[footer][page.html]");
  // The leading newline is the end of the define line. None follows the footer, because {{ end }}
  // is written on the last line of the block.
  EXPECT_EQ(trees[0]->String(), "\n<footer>{{printf \"%d pages\" (len .Pages)}}</footer>");
}

TEST(Engine, ParseErrorsNameTheSourceLine) {
  auto [text, err] = CompileZyrn("div\n  p\n\n    span {{ nope }}\n", "x.zyrn");
  ASSERT_FALSE(err) << err.message();
  auto [trees, perr] = tmpl::Parse("x.html", text, "", "", KnownFunction);
  ASSERT_TRUE(perr);
  EXPECT_EQ(perr.message(), "template: x.html:4: function \"nope\" not defined");
}

TEST(Engine, VeskPairParses) {
  // The first slot gets filled and the second does not. In the result the lines of "p default" and
  // "= yield side" are therefore empty, which together with the end of the call's own line gives
  // the three newlines before "no side".
  const char* base =
      "doctype html\n"
      "html\n"
      "  body\n"
      "    = yield\n"
      "      p default\n"
      "    = yield side\n"
      "      | no side\n";
  // Starts with a blank line and ends with a comment, to show that neither leaves output ahead of
  // the base.
  const char* inner =
      "\n"
      "= content\n"
      "  h1 {{ .Title }}\n"
      "// more\n";
  auto [text, err] =
      CompileVesk({"baseof.vesk", base}, {"single.vesk", inner}, "_default/single.html");
  ASSERT_FALSE(err) << err.message();
  auto [trees, perr] = tmpl::Parse("_default/single.html", text, "", "", KnownFunction);
  ASSERT_FALSE(perr) << perr.message() << "\n" << text;
  // There is no tree for "side": an unfilled slot is written out in place and defines no template.
  EXPECT_EQ(Names(trees), "[_default/single.html:content][_default/single.html]");
  EXPECT_EQ(trees[0]->String(), "\n<h1>{{.Title}}</h1>");
  // The trim markers keep the inner file's blank lines out of the page: it
  // starts with the doctype.
  EXPECT_EQ(trees[1]->String(),
            "<!DOCTYPE html>\n<html>\n<body>\n{{template \"_default/single.html:content\" .}}"
            "\n\n\nno side</body></html>\n");
}

TEST(Engine, VeskBaseLinesFollowTheInnerFile) {
  // The inner file has 2 lines, so base line 3 is line 5 of the text.
  auto [text, err] = CompileVesk({"baseof.vesk", "html\n  body\n    p {{ nope }}\n    = yield\n"},
                                 {"single.vesk", "= content\n  p x\n"}, "s.html");
  ASSERT_FALSE(err) << err.message();
  auto [trees, perr] = tmpl::Parse("s.html", text, "", "", KnownFunction);
  ASSERT_TRUE(perr);
  EXPECT_EQ(perr.message(), "template: s.html:5: function \"nope\" not defined");
}

// Two pages are enough to reach both results of "eq $i 0" in the range.
Value PageData() {
  Map page(types::MapStringAny());
  page.Set("Title", Value::String("Home"));
  List pages(types::ListOfAny(), {Value::String("a"), Value::String("b")});
  page.Set("Pages", Value(pages));
  return Value(page);
}

// Turns a failure into text, so a failed run shows its message in the EXPECT_EQ output and any
// partial output is dropped.
std::string ExecName(const tmpl::Template& set, std::string_view name, const Value& data) {
  std::string out;
  Error err = set.ExecuteTemplate(out, name, data);
  return err ? "ERROR: " + err.message() : out;
}

TEST(Engine, Executes) {
  tmpl::Template set = tmpl::Template::New("");
  // The function has to be registered before Parse, since unknown names are already refused there.
  ASSERT_FALSE(set.Funcs({{"shout", MakeFunc("shout", [](std::string s) {
                             for (char& c : s) c = static_cast<char>(std::toupper(c));
                             return s;
                           })}}));
  // The footer is called with .Title as its data, so the dot inside "foot" is the string "Home"
  // and not the page.
  const char* src =
      "h1 {{ shout .Title }}\n"
      "ul\n"
      "  {{ range $i, $p := .Pages }}\n"
      "    li(class=\"{{ if eq $i 0 }}first{{ end }}\") {{ $p }}\n"
      "  {{ else }}\n"
      "    li none\n"
      "{{ template \"foot\" .Title }}\n"
      "{{ define \"foot\" }}\n"
      "  footer {{ . }}\n";
  auto [text, err] = CompileZyrn(src, "index.zyrn");
  ASSERT_FALSE(err) << err.message();
  ASSERT_FALSE(set.NewAssociated("index.html").Parse(text));
  // The range body runs from the end of the range line to the {{ else }} line, so each item is
  // printed with a newline before and after it. That makes the empty line between the two.
  EXPECT_EQ(ExecName(set, "index.html", PageData()),
            "<h1>HOME</h1>\n<ul>\n\n<li class=\"first\">a</li>\n\n<li class=\"\">b</li>\n</ul>\n"
            "\n<footer>Home</footer>\n\n");
}

TEST(Engine, VeskLayoutsShareABase) {
  // Two layouts over one base in one name space: each keeps its own slots.
  const char* base =
      "html\n  body\n    = yield\n      | empty\n    = yield side\n      | no side\n";
  tmpl::Template set = tmpl::Template::New("");
  // The name serves both as slot prefix and as the registered name. A failed ASSERT in here leaves
  // only the lambda, and the test goes on.
  auto add = [&](std::string_view name, std::string_view inner) {
    auto [text, err] = CompileVesk({"baseof.vesk", base}, {"x.vesk", inner}, name);
    ASSERT_FALSE(err) << err.message();
    ASSERT_FALSE(set.NewAssociated(std::string(name)).Parse(text));
  };
  add("post/single.html", "= content\n  h1 {{ .Title }}\n");
  // This layout fills "side" as well. Its template is "_default/list.html:side", so the other
  // layout must still show its own default.
  add("_default/list.html",
      "= content\n  ul\n    {{ range .Pages }}\n      li {{ . }}\n"
      "= content side\n  aside list\n");
  // Runs only after both layouts are in the set: had they shared slot names, the later "content"
  // could show up in this page.
  EXPECT_EQ(ExecName(set, "post/single.html", PageData()),
            "<html>\n<body>\n\n<h1>Home</h1>\n\n\nno side</body></html>\n");
  EXPECT_EQ(ExecName(set, "_default/list.html", PageData()),
            "<html>\n<body>\n\n<ul>\n\n<li>a</li>\n<li>b</li></ul>\n\n\n<aside>list</aside>\n"
            "</body></html>\n");
}

}  // namespace
}  // namespace vorn::indent
