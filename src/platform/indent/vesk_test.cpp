/*
 * Compiles templates in which a base opens slots with "= yield" and an inner layout fills them
 * with "= content", and compares the whole result or the whole error message. CompileVesk takes
 * two sources, each a path and its text, then a template name, and returns text and error as a
 * pair. With two sources the inner output comes first, and each section is defined under the
 * template name, a colon and the slot name. With an empty second source the first one compiles
 * alone. The layout tests and most error rows share kBase.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/indent/indent.h"

namespace vorn::indent {
namespace {

// The head and foot slots hold default lines and the content slot holds none, so one base shows
// both a filled and an unfilled slot. Changing a line here changes the expected text of two tests.
constexpr const char* kBase =
    "doctype html\n"
    "html\n"
    "  head\n"
    "    = yield head\n"
    "      title Default\n"
    "  body\n"
    "    = yield\n"
    "    footer\n"
    "      = yield foot\n"
    "        | (c)\n";

TEST(Vesk, BaseWithInner) {
  const char* inner =
      "= content\n"
      "  h1 {{ .Title }}\n"
      "  {{ .Content }}\n"
      "\n"
      "// the head\n"
      "= content head\n"
      "  title {{ .Title }}\n"
      "{{ define \"helper\" }}\n"
      "  p x\n";
  // Nine inner lines and ten base lines must give nineteen output lines. The replaced "title
  // Default" line still has its own output line, which carries only "</head>".
  auto [out, err] = CompileVesk({"layouts/_default/baseof.vesk", kBase},
                                {"layouts/post/single.vesk", inner}, "post/single.html");
  ASSERT_FALSE(err) << err.message();
  // The inner file first, line for line; then the base. Filled slots call
  // the sections; the foot slot keeps its own lines.
  EXPECT_EQ(out,
            "{{- define \"post/single.html:content\" }}\n"
            "<h1>{{ .Title }}</h1>\n"
            "{{ .Content }}{{ end -}}\n"
            "\n"
            "\n"
            "{{- define \"post/single.html:head\" }}\n"
            "<title>{{ .Title }}</title>{{ end -}}\n"
            "{{ define \"helper\" }}\n"
            "<p>x</p>{{ end -}}\n"
            "<!DOCTYPE html>\n"
            "<html>\n"
            "<head>\n"
            "{{ template \"post/single.html:head\" . }}\n"
            "</head>\n"
            "<body>\n"
            "{{ template \"post/single.html:content\" . }}\n"
            "<footer>\n"
            "\n"
            "(c)</footer></body></html>\n");
}

TEST(Vesk, AloneGivesSlotsAndSectionsInPlace) {
  // Without a base, "= yield" gives its own lines and "= content" its
  // section, where they stand.
  auto [out, err] = CompileVesk({"layouts/partials/x.vesk", kBase}, {}, "partials/x.html");
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(out,
            "<!DOCTYPE html>\n<html>\n<head>\n\n<title>Default</title></head>\n<body>\n\n"
            "<footer>\n\n(c)</footer></body></html>\n");

  // Alone, "p b" may stand beside a section at the top level; with a base the same layout is the
  // first error row below.
  auto [out2, err2] = CompileVesk({"layouts/x.vesk", "= content\n  p a\np b\n"}, {}, "x.html");
  ASSERT_FALSE(err2) << err2.message();
  EXPECT_EQ(out2, "\n<p>a</p>\n<p>b</p>\n");
}

TEST(Vesk, SlotNamesAreQuoted) {
  // The name holds quotes and a backslash. Both the define and the call must escape it alike, or
  // the call would not find its section.
  auto [out, err] =
      CompileVesk({"b.vesk", "= yield"}, {"i.vesk", "= content\n  | x"}, "odd \"name\"\\");
  ASSERT_FALSE(err) << err.message();
  EXPECT_EQ(out,
            "{{- define \"odd \\\"name\\\"\\\\:content\" }}\n"
            "x{{ end -}}\n"
            "{{ template \"odd \\\"name\\\"\\\\:content\" . }}\n");
}

struct ErrorCase {
  const char* name;
  const char* base;
  const char* inner;
  const char* want;
};

const ErrorCase kErrors[] = {
    {"text outside a section", kBase, "= content\n  p\np stray",
     "i.vesk:3: outside a \"= content\" section: a layout with a base template holds only "
     "\"= content\" sections and {{ define }} blocks at its top level"},
    {"slot the base lacks", kBase, "= content sidebar\n  p",
     "i.vesk:1: the base template b.vesk has no \"= yield sidebar\""},
    {"slot filled twice", kBase, "= content\n  p\n= content\n  p",
     "i.vesk:3: slot \"content\" already filled on line 1"},
    {"yield in the inner file", kBase, "= content\n  div\n    = yield",
     "i.vesk:3: \"= yield\" belongs to the base template"},
    {"content in the base", "= content\n  p", "= content\n  p",
     "b.vesk:1: \"= content\" belongs to the layout that fills this base template, not to the "
     "base"},
    {"nested content", kBase, "div\n  = content",
     "i.vesk:2: \"= content\" must stand at the top level, not nested"},
    {"unknown = line", kBase, "= contents",
     "i.vesk:1: unknown \"=\" line: expected \"= yield NAME\" or \"= content NAME\""},
    {"bad slot name", kBase, "= content a b",
     "i.vesk:1: unexpected text after \"= content\": a slot name is letters, digits, \"-\", \"_\" "
     "and \".\""},
    {"error in the base", "html\n\tbody\n  p", "= content",
     "b.vesk:3: indentation mixes tabs and spaces (the file indents with tabs since line 2)"},
};

TEST(Vesk, Errors) {
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.name);
    auto [out, err] = CompileVesk({"b.vesk", c.base}, {"i.vesk", c.inner}, "t.html");
    // On an unexpected success this prints the compiled text and leaves the test, so later rows do
    // not run.
    ASSERT_TRUE(err) << out;
    EXPECT_EQ(err.message(), c.want);
  }
}

}  // namespace
}  // namespace vorn::indent
