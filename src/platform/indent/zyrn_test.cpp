/*
 * Checks the compiler that turns indented template lines into HTML with {{ }} actions. CompileZyrn
 * takes the source and a path, and returns the output and an error as a pair; the path reappears
 * at the start of the messages. Two tables drive most of the checks: one loop requires success and
 * compares the output, the other requires an error and compares its message. The last two tests
 * build or hold their own sources, for the nesting limit and for the rule that output lines match
 * source lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/indent/indent.h"

namespace vorn::indent {
namespace {

// One row type serves both tables, so the meaning of want depends on the table: the complete
// output in kCases, the complete error message in kErrors. A row put in the wrong table fails at
// the check of err before want is looked at.
struct Case {
  const char* name;
  // Line breaks and leading blanks are part of the case, since indentation alone decides the
  // nesting. In "div\n  p a\np b\n" the two blanks put the first p inside the div, and their
  // absence on the last line closes it.
  const char* source;
  // Compared byte for byte, including the final newline. The output ends in one even when the
  // source does not, except that an empty source gives an empty output.
  const char* want;
};

// Each source line gives one output line; closing tags and {{ end }} go at
// the end of the last line of their block.
const Case kCases[] = {
    {"element with text", "p Hello, {{ .Name }}!", "<p>Hello, {{ .Name }}!</p>\n"},
    {"empty element", "div", "<div></div>\n"},
    {"id and classes", "#main.wide.dark text", "<div id=\"main\" class=\"wide dark\">text</div>\n"},
    {"tag with shorthands", "section.a#s", "<section id=\"s\" class=\"a\"></section>\n"},
    {"attributes", "a(href=\"/x\" title='say \"hi\"' download) go",
     "<a href=\"/x\" title='say \"hi\"' download>go</a>\n"},
    {"action in attribute value", "a(href=\"{{ .Permalink }}\") {{ .Title }}",
     "<a href=\"{{ .Permalink }}\">{{ .Title }}</a>\n"},
    {"action with quotes and parens in a value", "a(title=\"{{ printf \"%s)\" .X }}\" rel=\"(x)\")",
     "<a title=\"{{ printf \"%s)\" .X }}\" rel=\"(x)\"></a>\n"},
    {"action as value", "img(src={{ .Src }} alt=\"\")", "<img src=\"{{ .Src }}\" alt=\"\">\n"},
    {"action as attribute", "input(type=\"checkbox\" {{ if .On }}checked{{ end }})",
     "<input type=\"checkbox\" {{ if .On }}checked{{ end }}>\n"},
    {"actions making attributes", "p({{ if .X }}data-a=\"x y\"{{ end }} {{ .Attr }} b)",
     "<p {{ if .X }}data-a=\"x y\"{{ end }} {{ .Attr }} b></p>\n"},
    {"empty text block", "p.", "<p></p>\n"},
    {"class shorthand merged with attribute", "p.a(class=\"b {{ .C }}\" id=\"i\")",
     "<p id=\"i\" class=\"a b {{ .C }}\"></p>\n"},
    {"blanks around =", "meta(name = \"x\"  content= \"y\")", "<meta name=\"x\" content=\"y\">\n"},
    {"void elements", "br\nimg(src=\"a.png\")\nHR", "<br>\n<img src=\"a.png\">\n<HR>\n"},
    {"nesting", "ul\n  li a\n  li\n    b x\n", "<ul>\n<li>a</li>\n<li>\n<b>x</b></li></ul>\n"},
    {"dedent to the top", "div\n  p a\np b\n", "<div>\n<p>a</p></div>\n<p>b</p>\n"},
    {"inline text and children", "p Hello\n  b world", "<p>Hello\n<b>world</b></p>\n"},
    {"doctype", "doctype html", "<!DOCTYPE html>\n"},
    {"doctype alone", "doctype", "<!DOCTYPE html>\n"},
    {"doctype with more", "doctype html PUBLIC \"-//W3C//DTD\"",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD\">\n"},
    {"text lines", "p\n  | one\n  |  two\n  |\n  |three", "<p>\none\n two\n\nthree</p>\n"},
    {"raw html line", "div\n  <b>bold</b> text", "<div>\n<b>bold</b> text</div>\n"},
    {"comment lines and blocks", "// top\np a\n  // nested\n  //   deeper\n    p gone\np b",
     "\n<p>a</p>\n\n\n\n<p>b</p>\n"},
    {"closing tag skips trailing comments", "div\n  p a\n  // c\np b",
     "<div>\n<p>a</p></div>\n\n<p>b</p>\n"},
    {"blank lines", "div\n\n  p a\n\n\np b\n", "<div>\n\n<p>a</p></div>\n\n\n<p>b</p>\n"},
    {"action lines", "{{ .Content }}\n{{ template \"x\" . }}\n{{/* note */}}",
     "{{ .Content }}\n{{ template \"x\" . }}\n{{/* note */}}\n"},
    {"text starting with an action", "{{ if .X }}a{{ end }} tail", "{{ if .X }}a{{ end }} tail\n"},
    {"if", "{{ if .X }}\n  p x", "{{ if .X }}\n<p>x</p>{{ end }}\n"},
    {"if else if else", "{{ if .A }}\n  | a\n{{ else if .B }}\n  | b\n{{ else }}\n  | c\np after",
     "{{ if .A }}\na\n{{ else if .B }}\nb\n{{ else }}\nc{{ end }}\n<p>after</p>\n"},
    {"range else inside element",
     "ul\n  {{ range .Pages }}\n    li {{ .Title }}\n  {{ else }}\n    li none",
     "<ul>\n{{ range .Pages }}\n<li>{{ .Title }}</li>\n{{ else }}\n<li>none</li>{{ end }}</ul>\n"},
    {"with", "{{ with .Params.x }}\n  p {{ . }}",
     "{{ with .Params.x }}\n<p>{{ . }}</p>{{ end }}\n"},
    {"empty block", "{{ if .X }}\np", "{{ if .X }}{{ end }}\n<p></p>\n"},
    {"trim markers", "{{- range .L -}}\n  | x\n{{- else -}}\n  | y",
     "{{- range .L -}}\nx\n{{- else -}}\ny{{ end }}\n"},
    {"define", "{{ define \"f\" }}\n  footer x\np",
     "{{ define \"f\" }}\n<footer>x</footer>{{ end }}\n<p></p>\n"},
    {"block", "body\n  {{ block \"main\" . }}\n    p default",
     "<body>\n{{ block \"main\" . }}\n<p>default</p>{{ end }}</body>\n"},
    {"nested controls", "{{ range .A }}\n  {{ if . }}\n    | y\n  {{ else }}\n    | n",
     "{{ range .A }}\n{{ if . }}\ny\n{{ else }}\nn{{ end }}{{ end }}\n"},
    {"text block", "script.\n  if (a) {\n    b();\n  }\np x",
     "<script>\nif (a) {\n  b();\n}</script>\n<p>x</p>\n"},
    {"text block with attributes and blank lines", "style(media=\"print\").\n  a {}\n\n  b {}\n",
     "<style media=\"print\">\na {}\n\nb {}</style>\n"},
    {"text block keeps // and |", "script.\n  // js comment\n  | x",
     "<script>\n// js comment\n| x</script>\n"},
    {"tabs", "ul\n\tli a\n\tli\n\t\tb x", "<ul>\n<li>a</li>\n<li>\n<b>x</b></li></ul>\n"},
    {"CRLF and byte order mark", "\xEF\xBB\xBFp a\r\n  | b\r\n", "<p>a\nb</p>\n"},
    {"trailing blanks dropped", "p a  \ndiv \t", "<p>a</p>\n<div></div>\n"},
    {"indented first line", "  p a\n  p b", "<p>a</p>\n<p>b</p>\n"},
    {"empty file", "", ""},
    {"comment inside a block is skipped", "{{ if .X }}\n  // c\n  p a",
     "{{ if .X }}\n\n<p>a</p>{{ end }}\n"},
};

TEST(Zyrn, Compiles) {
  for (const Case& c : kCases) {
    // The rows share one test body, so the trace is what names the failing row in the report.
    SCOPED_TRACE(c.name);
    auto [out, err] = CompileZyrn(c.source, "t.zyrn");
    // This must stop the test, as the output means little after an error; the comparison below
    // lets the remaining rows run.
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(out, c.want);
  }
}

const Case kErrors[] = {
    {"tabs after spaces", "p\n  b\n\ti",
     "t.zyrn:3: indentation mixes tabs and spaces (the file "
     "indents with spaces since line 2)"},
    {"tab and space in one line", "p\n \tb",
     "t.zyrn:2: indentation mixes tabs and spaces (the file indents with spaces since line 2)"},
    {"spaces after tabs in a text block", "div\n\tp\nscript.\n    x",
     "t.zyrn:4: indentation mixes tabs and spaces (the file indents with tabs since line 2)"},
    {"dedent to no level", "div\n    p a\n  p b",
     "t.zyrn:3: indentation does not line up: this line is indented by 2, the lines before it at "
     "this level by 4"},
    {"child of a text line", "p\n  | a\n    b",
     "t.zyrn:3: this line is nested under a text line (line 2), which cannot hold nested lines"},
    {"child of an html line", "<div>\n  p",
     "t.zyrn:2: this line is nested under a text line (line 1), which cannot hold nested lines"},
    {"child of an action line", "{{ .X }}\n  p",
     "t.zyrn:2: this line is nested under a text line (line 1), which cannot hold nested lines"},
    {"child of a doctype", "doctype html\n  p",
     "t.zyrn:2: this line is nested under a text line (line 1), which cannot hold nested lines"},
    {"child of a void element", "div\n  br\n    | x",
     "t.zyrn:3: this line is nested under <br> (line 2), a void element, which cannot hold "
     "nested lines"},
    {"void element with text", "img(src=\"x\") text",
     "t.zyrn:1: <img> is a void element and cannot hold content"},
    {"void text block", "br.", "t.zyrn:1: <br> is a void element and cannot hold content"},
    {"explicit end", "{{ if .X }}\n  p\n{{ end }}",
     "t.zyrn:3: {{ end }} is implied by the indentation: remove this line"},
    {"else without if", "p\n{{ else }}",
     "t.zyrn:2: {{ else }} must follow an {{ if }}, {{ with }} or {{ range }} line at the same "
     "indentation"},
    {"else indented under if", "{{ if .X }}\n  {{ else }}",
     "t.zyrn:2: {{ else }} must follow an {{ if }}, {{ with }} or {{ range }} line at the same "
     "indentation"},
    {"else after else", "{{ if .X }}\n{{ else }}\n{{ else }}",
     "t.zyrn:3: nothing may follow the {{ else }} of line 2"},
    {"else if after range", "{{ range .X }}\n{{ else if .Y }}",
     "t.zyrn:2: {{ else if }} can only follow an {{ if }}"},
    {"nested define", "div\n  {{ define \"x\" }}",
     "t.zyrn:2: {{ define }} must stand at the top level, not nested"},
    {"unclosed action line", "{{ .X", "t.zyrn:1: action not closed on its line: missing \"}}\""},
    {"unclosed attribute list", "a(href=\"x\"",
     "t.zyrn:1: attribute list not closed: missing \")\""},
    {"unclosed attribute value", "a(href=\"x)", "t.zyrn:1: value of attribute href not closed"},
    {"unclosed action in a value", "a(href=\"{{ .X \")",
     "t.zyrn:1: action in the value of attribute href not closed"},
    {"unquoted value", "a(href=x)",
     "t.zyrn:1: value of attribute href must be quoted or a {{ }} action"},
    {"missing value", "a(href=)",
     "t.zyrn:1: value of attribute href must be quoted or a {{ }} action"},
    {"bad attribute name", "a(\"x\")", "t.zyrn:1: unexpected \"\"\" in the attribute list"},
    {"junk after a value", "a(href=\"x\"y)", "t.zyrn:1: unexpected \"y\" after attribute href"},
    {"junk after the head", "p: a", "t.zyrn:1: unexpected \":\" after the element's head"},
    {"text right after attributes", "p(a=\"1\")x",
     "t.zyrn:1: unexpected \"x\" after the element's head"},
    {"two ids", "#a#b", "t.zyrn:1: two ids on one element"},
    {"id twice", "p#a(id=\"b\")", "t.zyrn:1: id given twice"},
    {"empty id", "p# x", "t.zyrn:1: \"#\" without an id name"},
    {"empty class", "p..x", "t.zyrn:1: \".\" without a class name"},
    {"unreadable line", "div\n  -x",
     "t.zyrn:2: cannot read this line: expected an element, \"| text\", \"<html>\", a {{ }} "
     "action, \"//\" comment or doctype"},
    {"vesk line in zyrn", "= content",
     "t.zyrn:1: \"=\" lines (\"= yield\", \"= content\") belong to .vesk templates"},
    {"text block less indented", "script.\n    a\n  b",
     "t.zyrn:3: text block line indented differently from the block's first line (line 2)"},
};

// The unnamed namespace keeps this kErrors apart from the table of the same name, with another row
// type, in the vesk tests. Building both files as one translation unit would make the names clash.
TEST(Zyrn, Errors) {
  for (const Case& c : kErrors) {
    SCOPED_TRACE(c.name);
    auto [out, err] = CompileZyrn(c.source, "t.zyrn");
    // If a faulty source compiles after all, the output it gave is shown, which helps to tell
    // which rule let it through.
    ASSERT_TRUE(err) << out;
    // The whole message is compared, so a change of wording, path format or line number in the
    // compiler has to be made in this table too.
    EXPECT_EQ(err.message(), c.want);
  }
}

// Tests both sides of the limit: a source that goes too deep must fail at the first line beyond
// it, and a moderately deep one must still compile.
TEST(Zyrn, DepthLimit) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += std::string(static_cast<size_t>(i), ' ') + "div\n";
  auto [out, err] = CompileZyrn(deep, "deep.zyrn");
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), "deep.zyrn:201: nesting deeper than 200 levels");

  std::string fine;
  // The deepest line here has 149 blanks and is the 150th level, below the limit of 200.
  for (int i = 0; i < 150; ++i) fine += std::string(static_cast<size_t>(i), ' ') + "div\n";
  // Only the error half of the pair matters here; the output is not compared.
  EXPECT_FALSE(CompileZyrn(fine, "fine.zyrn").second);
}

TEST(Zyrn, KeepsLineCount) {
  // Whatever the content, line N of the source is line N of the result.
  const char* src = "html\n  body\n    // c\n\n    ul\n      {{ range .L }}\n        li x\n";
  // The source mixes what could upset the count: a comment, a blank line and a control block. The
  // first two give empty lines, and the implied {{ end }} and the closing tags of ul, body and
  // html add no lines of their own.
  auto [out, err] = CompileZyrn(src, "t.zyrn");
  ASSERT_FALSE(err);
  // The source has seven newlines, one for each line from html to li. This checks the total only;
  // where each line lands is left to the exact comparisons in kCases.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 7);
}

}  // namespace
}  // namespace vorn::indent
