/*
 * Checks the options record, the extension switches, the dispatch by format and the outside
 * converters by comparing rendered HTML and log text with exact expectations. Most tests go
 * through Render, which builds a fresh context for each call and picks the variant with or without
 * a table of contents. The settings are shared by the whole process, so a test first lays down
 * DefaultSettings, and those that change them put the defaults back at the end. Highlighting and
 * conversion run against small shell scripts that stand in for the real programs and record the
 * arguments they were given.
 */
#include "helpers/content_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "helpers/outside_programs_testing.h"
#include "ombri/ombri.h"

namespace vorn::helpers {
namespace {

// The list is typed as a list of strings, the element type the record's Extensions and
// ExtensionsMask hold.
List Strings(std::initializer_list<const char*> items) {
  List l(types::ListOfString());
  for (const char* s : items) l.push_back(Value::String(s));
  return l;
}

// Turns a list into plain strings so that a failed comparison prints readable names.
std::vector<std::string> Texts(const List& l) {
  std::vector<std::string> out;
  for (const Value& v : l) out.push_back(v.AsString());
  return out;
}

// The settings the renderers read, at their installed defaults.
void DefaultSettings() {
  // An empty section rather than a missing one: NewScrivane takes its merging path but finds
  // nothing to replace, so the built-in defaults remain.
  ombri::Set("scrivane", Value(Map(types::MapStringAny())));
  ombri::Set("FootnoteAnchorPrefix", Value::String(""));
  ombri::Set("FootnoteReturnLinkContents", Value::String(""));
  ombri::Set("PygmentsCodeFences", Value::Bool(false));
  ombri::Set("PygmentsOptions", Value::String(""));
  ombri::Set("CacheDir", Value::String(""));
}

// With a null config the record is built from the settings in force at the time of the call, so a
// test can change a setting between two calls and see the effect.
std::string Render(std::string content, std::string fmt, std::string id = "",
                   Ref<Scrivane> config = nullptr, bool toc = false) {
  RenderingContext ctx;
  ctx.Content = std::move(content);
  ctx.PageFmt = std::move(fmt);
  ctx.DocumentID = std::move(id);
  ctx.Config = config;
  return toc ? RenderBytesWithTOC(ctx) : RenderBytes(ctx);
}

TEST(ScrivaneTest, Defaults) {
  DefaultSettings();
  // The expected values are those of the entries in NewScrivane; a bare record made with MakeRef
  // has every flag false.
  Ref<Scrivane> s = NewScrivane();
  EXPECT_TRUE(s->Smartypants);
  EXPECT_FALSE(s->AngledQuotes);
  EXPECT_TRUE(s->Fractions);
  EXPECT_FALSE(s->HrefTargetBlank);
  EXPECT_TRUE(s->SmartDashes);
  EXPECT_TRUE(s->LatexDashes);
  EXPECT_FALSE(s->PlainIDAnchors);
  EXPECT_TRUE(s->Extensions.empty());
  EXPECT_TRUE(s->ExtensionsMask.empty());
  EXPECT_EQ(s->RecordType()->name(), "helpers.Scrivane");
}

TEST(ScrivaneTest, SectionOverridesInAnyCase) {
  // The log is captured because a bad section shows only there: NewScrivane returns a record
  // either way.
  auto out = std::make_shared<notewarden::BufferWriter>();
  notewarden::SetOutHandle(out);
  Map section(types::MapStringAny());
  section.Set("angledquotes", Value::Bool(true));
  section.Set("SMARTDASHES", Value::Bool(false));
  section.Set("extensions", Value(Strings({"hardLineBreak"})));
  // A key that no field answers to must be dropped without a message, which the empty log below
  // confirms.
  section.Set("unknown", Value::Int(3));
  ombri::Set("scrivane", Value(section));
  Ref<Scrivane> s = NewScrivane();
  EXPECT_TRUE(s->AngledQuotes);
  EXPECT_FALSE(s->SmartDashes);
  // An option the section doesn't name keeps its default, here true.
  EXPECT_TRUE(s->Smartypants);
  EXPECT_EQ(Texts(s->Extensions), std::vector<std::string>{"hardLineBreak"});
  EXPECT_EQ(out->str(), "");

  // A value of the wrong kind is reported and leaves its field false.
  section.Set("smartypants", Value::String("yes"));
  // A single text isn't taken as a list of one name; the mask stays empty.
  section.Set("extensionsMask", Value::String("tables"));
  ombri::Set("scrivane", Value(section));
  s = NewScrivane();
  // False although the default is true: the section's entry removed the default before its own
  // value was refused.
  EXPECT_FALSE(s->Smartypants);
  EXPECT_TRUE(s->ExtensionsMask.empty());
  // One bad entry doesn't stop the rest of the section from being decoded.
  EXPECT_TRUE(s->AngledQuotes);
  std::string log = out->str();
  EXPECT_NE(log.find("FATAL: "), std::string::npos) << log;
  // The message names the field in its declared spelling, "Smartypants", not in the spelling of
  // the section key.
  EXPECT_NE(log.find("Failed to get site rendering config\nSmartypants: a bool is needed"),
            std::string::npos)
      << log;
  notewarden::SetOutHandle(nullptr);
  DefaultSettings();
}

// A page's own options over a record: names in any case, a wrong kind
// reported per field (the field keeps its value), unknown keys ignored.
TEST(ScrivaneTest, DecodeOverARecord) {
  DefaultSettings();
  Ref<Scrivane> s = NewScrivane();
  Map page(types::MapStringAny());
  page.Set("ANGLEDQUOTES", Value::Bool(true));
  page.Set("fractions", Value::String("no"));
  // One wrong element refuses the whole list, so Extensions stays empty instead of receiving just
  // "a".
  page.Set("extensions", Value(List(types::ListOfAny(), {Value::String("a"), Value::Int(1)})));
  // A list of the general element type is accepted when each element is a text, and the field
  // still ends up typed as []string.
  page.Set("extensionsmask", Value(List(types::ListOfAny(), {Value::String("tables")})));
  page.Set("other", Value::Int(1));
  EXPECT_EQ(DecodeScrivane(page, *s),
            (std::vector<std::string>{
                "Fractions: a bool is needed, the value is of type string",
                "Extensions: a list of texts is needed, an element is of type int"}));
  EXPECT_TRUE(s->AngledQuotes);
  // Unlike in NewScrivane, the value from before survives a wrong kind here, as nothing is removed
  // ahead of decoding: "no" leaves Fractions true.
  EXPECT_TRUE(s->Fractions);
  EXPECT_TRUE(s->Extensions.empty());
  EXPECT_EQ(Texts(s->ExtensionsMask), std::vector<std::string>{"tables"});
  EXPECT_EQ(s->ExtensionsMask.type()->name(), "[]string");
  // An empty map decodes without a line, so callers can pass a page with no options.
  EXPECT_TRUE(DecodeScrivane(Map(), *s).empty());
}

// The names of a table whose switches are on in ext, in name order.
std::vector<std::string> OnNames(markdown::Extensions ext, const ExtensionMap& table) {
  std::vector<std::string> names;
  for (const auto& [name, bit] : table) {
    // Compares with the whole bit value rather than with zero, so a name that stood for several
    // bits would count only when all of them are on.
    if ((ext & bit) == bit) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The default sets and the effect of Extensions and ExtensionsMask, by the
// extension names a user writes, so that a change of the constants behind
// them shows here.
TEST(ContentRendererTest, ExtensionNames) {
  DefaultSettings();
  // The names are part of what users write in their settings, so adding, renaming or losing one
  // has to fail here.
  EXPECT_EQ(Sorted([] {
              std::vector<std::string> names;
              for (const auto& [name, bit] : scrivaneExtensionMap()) names.push_back(name);
              return names;
            }()),
            Sorted({"noIntraEmphasis", "tables", "fencedCode", "autolink", "strikethrough",
                    "laxHtmlBlocks", "spaceHeaders", "hardLineBreak", "tabSizeEight", "footnotes",
                    "noEmptyLineBeforeBlock", "headerIds", "titleblock", "autoHeaderIds",
                    "definitionLists"}));
  EXPECT_EQ(
      Sorted([] {
        std::vector<std::string> names;
        for (const auto& [name, bit] : tesselExtensionMap()) names.push_back(name);
        return names;
      }()),
      Sorted({"tables", "fencedCode", "autolink", "laxHtmlBlocks", "spaceHeaders", "hardLineBreak",
              "footnotes", "noEmptyLineBeforeBlock", "headerIds", "autoHeaderIds"}));
  // Written out by name instead of read from the constant, since a comparison with the constant
  // itself would pass after any change to it.
  const std::vector<std::string> defaults = {
      "noIntraEmphasis", "tables",    "fencedCode", "autolink",      "strikethrough",
      "spaceHeaders",    "footnotes", "headerIds",  "autoHeaderIds", "definitionLists"};
  // Adds before it removes, the same order getMarkdownExtensions uses.
  auto with = [&](std::vector<std::string> names, std::initializer_list<const char*> add,
                  std::initializer_list<const char*> remove) {
    for (const char* a : add) names.push_back(a);
    for (const char* r : remove) std::erase(names, r);
    return Sorted(names);
  };
  struct Case {
    const char* name;
    List on;
    List off;
    std::vector<std::string> want;
  };
  // Two rows guard rules that are easy to break: "titleblock" in both lists must end off, and
  // names in the wrong case must neither add nor remove anything.
  const Case cases[] = {
      {"defaults", List(), List(), Sorted(defaults)},
      {"added and removed", Strings({"hardLineBreak"}), Strings({"tables"}),
       with(defaults, {"hardLineBreak"}, {"tables"})},
      {"in both lists is off", Strings({"titleblock"}), Strings({"titleblock"}), Sorted(defaults)},
      {"wrong case ignored", Strings({"tabsizeeight"}), Strings({"Tables"}), Sorted(defaults)},
      {"every switch off",
       List(),
       Strings({"noIntraEmphasis", "tables", "fencedCode", "autolink", "strikethrough",
                "spaceHeaders", "footnotes", "headerIds", "autoHeaderIds", "definitionLists"}),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderingContext ctx;
    // A bare record set up front keeps getConfig from reading the settings, so only the two lists
    // of the case take part.
    ctx.Config = MakeRef<Scrivane>();
    ctx.Config->Extensions = c.on;
    ctx.Config->ExtensionsMask = c.off;
    EXPECT_EQ(OnNames(getMarkdownExtensions(ctx), scrivaneExtensionMap()), c.want);
    // Nothing outside the table is switched on.
    markdown::Extensions named = 0;
    for (const auto& [name, bit] : scrivaneExtensionMap()) named |= bit;
    EXPECT_EQ(getMarkdownExtensions(ctx) & ~named, 0u);
  }
  // The extended dialect: its default set by the names of its table; it adds
  // the names of Extensions and ignores the mask.
  RenderingContext plain;
  plain.Config = MakeRef<Scrivane>();
  const markdown::Extensions tessel_defaults = GetTesselExtensions(plain);
  EXPECT_EQ(OnNames(tessel_defaults, tesselExtensionMap()),
            Sorted({"tables", "fencedCode", "autolink", "spaceHeaders", "footnotes",
                    "noEmptyLineBeforeBlock", "headerIds", "autoHeaderIds"}));
  RenderingContext ctx;
  ctx.Config = MakeRef<Scrivane>();
  // "titleblock" isn't in the dialect's table and must vanish, while "tables" in the mask must
  // stay on; only "hardLineBreak" changes the result.
  ctx.Config->Extensions = Strings({"hardLineBreak", "titleblock"});
  ctx.Config->ExtensionsMask = Strings({"tables"});
  EXPECT_EQ(OnNames(GetTesselExtensions(ctx), tesselExtensionMap()),
            Sorted({"tables", "fencedCode", "autolink", "spaceHeaders", "footnotes",
                    "noEmptyLineBeforeBlock", "headerIds", "autoHeaderIds", "hardLineBreak"}));
  // Comparing the full value also catches bits that have no name in the table, which OnNames can't
  // show.
  EXPECT_EQ(GetTesselExtensions(ctx), tessel_defaults | tesselExtensionMap().at("hardLineBreak"));
}

TEST(ContentRendererTest, DispatchByMarkup) {
  DefaultSettings();
  // The closing slash in the rule tells the renderers apart: Markdown writes "<hr />" and the
  // dialect "<hr>".
  const std::string markdown = "<p>a &ndash; b</p>\n<hr />\n";
  // These include an empty format and "Markdown" with a capital, which fall through to the
  // Markdown renderer because no name matches exactly.
  for (const char* fmt : {"markdown", "html", "", "Markdown", "anything"}) {
    SCOPED_TRACE(fmt);
    EXPECT_EQ(Render("a -- b\n\n***", fmt), markdown);
  }
  EXPECT_EQ(Render("a -- b\n\n***", "tessel"), "<p>a &ndash; b</p>\n<hr>\n");
  EXPECT_EQ(Render("# A\n\nb", "markdown", "", nullptr, true),
            "<nav>\n<ul>\n<li><a href=\"#a\">A</a></li>\n</ul>\n</nav>\n\n"
            "<h1 id=\"a\">A</h1>\n<p>b</p>\n");
  // The dialect ignores the request for a table of contents, so no nav block comes ahead of the
  // header.
  EXPECT_EQ(Render("# A", "tessel", "", nullptr, true), "<h1 id=\"a\">A</h1>\n");
}

TEST(ContentRendererTest, DocumentIdsAndFootnoteSettings) {
  DefaultSettings();
  // One header and one footnote are enough to show both uses of the document id.
  const char* text = "# Intro\n\nx[^1]\n\n[^1]: n\n";
  std::string html = Render(text, "markdown", "d1");
  // The id follows the header's name but comes before the footnote's, so "intro:d1" and "d1:fn:1"
  // are both right.
  EXPECT_NE(html.find("<h1 id=\"intro:d1\">"), std::string::npos) << html;
  EXPECT_NE(html.find("id=\"d1:fnref:1\"><a href=\"#d1:fn:1\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<li id=\"d1:fn:1\">n <a class=\"footnote-return\" href=\"#d1:fnref:1\">"
                      "<sup>[return]</sup></a></li>"),
            std::string::npos)
      << html;

  Ref<Scrivane> plain = NewScrivane();
  // With plain anchors the document id given to Render must leave no trace, in headers or in
  // footnotes.
  plain->PlainIDAnchors = true;
  html = Render(text, "markdown", "d1", plain);
  EXPECT_NE(html.find("<h1 id=\"intro\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<li id=\"fn:1\">"), std::string::npos) << html;

  // The setting comes after the document id: "d1:" and then "p-" give "d1:p-fn:1" for the note and
  // "d1:p-fnref:1" for its reference.
  ombri::Set("FootnoteAnchorPrefix", Value::String("p-"));
  ombri::Set("FootnoteReturnLinkContents", Value::String("^"));
  html = Render(text, "markdown", "d1");
  EXPECT_NE(html.find("<li id=\"d1:p-fn:1\">n <a class=\"footnote-return\" "
                      "href=\"#d1:p-fnref:1\">^</a></li>"),
            std::string::npos)
      << html;
  // The dialect: the prefix rule, but no suffix on header identifiers.
  html = Render(text, "tessel", "d1");
  EXPECT_NE(html.find("<h1 id=\"intro\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<li id=\"d1:p-fn:1\">"), std::string::npos) << html;
  DefaultSettings();
}

TEST(ContentRendererTest, OptionsReachTheRenderer) {
  DefaultSettings();
  Ref<Scrivane> s = NewScrivane();
  // Each switch changed here leaves its own mark in the single expected line: angled quotes, the
  // link target, an em dash for "--" once LatexDashes is off, and a <br /> at the line end.
  s->AngledQuotes = true;
  s->HrefTargetBlank = true;
  s->LatexDashes = false;
  s->Extensions = Strings({"hardLineBreak"});
  EXPECT_EQ(
      Render("\"a\" -- [b](http://x)\nc", "markdown", "", s),
      "<p>&laquo;a&raquo; &mdash; <a href=\"http://x\" target=\"_blank\">b</a><br />\nc</p>\n");
  // SmartDashes and Fractions are still on, yet "--" and "1/2" stay as typed: without Smartypants
  // those switches have no effect.
  s->Smartypants = false;
  EXPECT_EQ(Render("\"a\" -- 1/2", "markdown", "", s), "<p>&quot;a&quot; -- 1/2</p>\n");
}

TEST(ContentRendererTest, PlaceholdersPassThrough) {
  DefaultSettings();
  // Text of this form has to come out of both renderers unchanged, since its braces, at signs and
  // dash could otherwise be taken for markup.
  const std::string ph = "{@{@DEDUZEVOVUZOD-1@}@}";
  for (const char* fmt : {"markdown", "tessel"}) {
    SCOPED_TRACE(fmt);
    EXPECT_EQ(Render(ph, fmt), "<p>" + ph + "</p>\n");
    // Searched for as a part of the output, because the variant with a table of contents may put a
    // nav block ahead of the paragraph.
    EXPECT_EQ(Render(ph + "\n", fmt, "doc", nullptr, true).find("<p>" + ph + "</p>\n") !=
                  std::string::npos,
              true);
    // The second placeholder touches the bare address, so the automatic link has to end right
    // before it and not swallow it into the href.
    EXPECT_EQ(Render("\"x\" " + ph + " -- www.x.org" + ph, fmt),
              "<p>&ldquo;x&rdquo; " + ph + " &ndash; <a href=\"http://www.x.org\">www.x.org</a>" +
                  ph + "</p>\n");
  }
}

// Puts a fake highlighter in place of the real one, so the tests can see what it was called with
// and make it fail on demand.
class CodeFencesTest : public OutsideProgramsTest {
 protected:
  void SetUp() override {
    // The base comes first, as it prepares the place AddProgram writes to; TearDown goes the other
    // way round.
    OutsideProgramsTest::SetUp();
    DefaultSettings();
    ombri::SetDefault("PygmentsStyle", Value::String("monokai"));
    ombri::Set("PygmentsUseClasses", Value::Bool(false));
    // The script finds the directory above its own, writes its arguments there one per line, and
    // fails if a file named "fail" exists. Otherwise it wraps its input in the highlight block, so
    // the output shows exactly which code it received.
    AddProgram("pygmentize",
               "d=\"${0%/*}/..\"\n"
               "printf '%s\\n' \"$@\" > \"$d/args\"\n"
               "if [ -e \"$d/fail\" ]; then echo 'no lexer' >&2; exit 1; fi\n"
               "printf '<div class=\"highlight\"><pre>'\n"
               "/bin/cat\n"
               "printf '</pre></div>\\n'\n");
  }
  void TearDown() override {
    DefaultSettings();
    OutsideProgramsTest::TearDown();
  }
};

TEST_F(CodeFencesTest, HighlightsFencedCodeWhenAsked) {
  // The entity in the source separates the two paths: the usual block escapes it again to
  // "&amp;lt;", while the highlighter gets a plain "<".
  const char* text = "```go\nif a &lt; b {}\n```\n";
  EXPECT_EQ(Render(text, "markdown"),
            "<pre><code class=\"language-go\">if a &amp;lt; b {}\n</code></pre>\n");
  ombri::Set("PygmentsCodeFences", Value::Bool(true));
  ombri::Set("PygmentsOptions", Value::String("linenos=table,style=emacs"));
  // The code reaches the highlighter unescaped, with the options setting as
  // the caller's options (so its style wins over PygmentsStyle).
  EXPECT_EQ(Render(text, "markdown"),
            "<div class=\"highlight\"><pre><code class=\"language-go\" data-lang=\"go\">"
            "if a < b {}\n</code></pre></div>\n");
  // Shows the merged options: linenos and style come from PygmentsOptions, and noclasses=true goes
  // with PygmentsUseClasses being off.
  EXPECT_EQ(ReadFile(dir_ + "/args"),
            "-lgo\n-fhtml\n-O\nencoding=utf8,linenos=table,noclasses=true,style=emacs\n");
  // The dialect passes no options of its own: the setting only as defaults.
  Render(text, "tessel");
  EXPECT_EQ(ReadFile(dir_ + "/args"),
            "-lgo\n-fhtml\n-O\nencoding=utf8,linenos=table,noclasses=true,style=monokai\n");
  // A failed highlight leaves the usual escaped block.
  std::ofstream(dir_ + "/fail") << "";
  EXPECT_EQ(Render("```go\na<b\n```\n", "markdown"),
            "<pre><code class=\"language-go\">a&lt;b\n</code></pre>\n");
  // The program's own error text has to reach the log, as the rendered page gives no sign of the
  // failure.
  EXPECT_NE(Console().find("no lexer"), std::string::npos);
}

class ConvertersTest : public OutsideProgramsTest {};

TEST_F(ConvertersTest, MissingPrograms) {
  // The divider in the text shows that the input comes back as given: with no converter found, not
  // even the divider is removed.
  const std::string text = "a\n<!--more-->\nb <x>\n";
  EXPECT_EQ(Render(text, "asciidoc"), text);
  EXPECT_NE(Console().find("ERROR: "), std::string::npos);
  EXPECT_NE(Console().find("asciidoctor / asciidoc not found in $PATH: Please install.\n"
                           "                  Leaving AsciiDoc content unrendered.\n"),
            std::string::npos)
      << Console();
  ClearConsole();
  // Asking for a table of contents takes the same path for this format, so the fallback is the
  // same.
  EXPECT_EQ(Render(text, "rst", "", nullptr, true), text);
  EXPECT_NE(Console().find("rst2html / rst2html.py not found in $PATH: Please install.\n"
                           "                  Leaving reStructuredText content unrendered.\n"),
            std::string::npos)
      << Console();
}

TEST_F(ConvertersTest, AsciidocThroughTheConverter) {
  // The script passes its input through between two tags, so the result reveals what was sent to
  // the converter.
  AddProgram("asciidoc",
             "printf '%s\\n' \"$@\" > \"${0%/*}/../args\"\n"
             "printf '<div>'; /bin/cat; printf '</div>'\n");
  // Only the first divider is removed, and the spaces on both sides of it stay, hence the two
  // spaces between "a" and "b".
  EXPECT_EQ(GetAsciidocContent("a <!--more--> b <!--more-->"), "<div>a  b <!--more--></div>");
  EXPECT_EQ(ReadFile(dir_ + "/args"), "--no-header-footer\n--safe\n-\n");
  EXPECT_NE(Console().find("INFO: "), std::string::npos);
  EXPECT_NE(Console().find("Rendering with " + bin_ + "/asciidoc ...\n"), std::string::npos)
      << Console();
  // asciidoctor comes first; a failed run is logged and its output used.
  AddProgram("asciidoctor", "printf 'partial'; exit 3\n");
  ClearConsole();
  EXPECT_EQ(GetAsciidocContent("x"), "partial");
  EXPECT_NE(Console().find("exit status 3"), std::string::npos) << Console();
}

TEST_F(ConvertersTest, RstKeepsTheBody) {
  // The script reads its input to the end and then prints a fixed page, so the test is about
  // cutting the body out and not about the text sent.
  AddProgram("rst2html.py",
             "printf '%s\\n' \"$@\" > \"${0%/*}/../args\"\n"
             "/bin/cat > /dev/null\n"
             "printf '<html>\\n<head></head>\\n<body>\\n<div class=\"document\">\\n<p>x</p>\\n"
             "</div>\\n</body>\\n</html>\\n'\n");
  // Just the lines between the body tags remain, without a line feed after the last one.
  EXPECT_EQ(GetRstContent("x"), "<div class=\"document\">\n<p>x</p>\n</div>");
  EXPECT_EQ(ReadFile(dir_ + "/args"), "--leave-comments\n");
  EXPECT_EQ(Console(), "");
  // No body line: the output as written; a body line near the end: nothing.
  AddProgram("rst2html", "printf 'plain\\n'\n");
  EXPECT_EQ(GetRstContent("x"), "plain\n");
  AddProgram("rst2html", "printf 'a\\n<body>\\nb\\n'\n");
  EXPECT_EQ(GetRstContent("x"), "");
}

}  // namespace
}  // namespace vorn::helpers
