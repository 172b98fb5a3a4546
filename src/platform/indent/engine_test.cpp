// The compiled texts read by the template engine's parser: they parse, they
// define the templates they should, and the parser's line numbers point at
// the source lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/indent/indent.h"
#include "platform/template/parse.h"

namespace vorn::indent {
namespace {

bool KnownFunction(std::string_view name) {
  return name == "printf" || name == "len" || name == "eq";
}

std::string Names(const tmpl::TreeList& trees) {
  std::string out;
  for (const auto& t : trees) out += "[" + t->name() + "]";
  return out;
}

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
  const char* base =
      "doctype html\n"
      "html\n"
      "  body\n"
      "    = yield\n"
      "      p default\n"
      "    = yield side\n"
      "      | no side\n";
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

}  // namespace
}  // namespace vorn::indent
