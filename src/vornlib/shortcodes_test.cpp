// Shortcode extraction, rendering through the real template registry and
// placeholder substitution, over real pages.
#include "vornlib/shortcodes.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tpl/tpl.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::LogCapture;

// The placeholder of number n.
std::string P(int n) { return createShortcodePlaceholder(n); }

// The shortcode templates of these tests. Whether a template uses .Inner
// is kept by name for the whole process, so every test gets the same text
// under a name.
struct ShortcodeTemplate {
  // Key in the registry. The "theme/" prefix is the one under which Site::prepTemplates loads a
  // theme's layouts, so those entries stand in for a theme without any folder on disk.
  const char* name;
  const char* text;
};
// Of these, inner.html alone uses .Inner and so may have a closing tag. broken.html has an if
// without a condition: it fails to compile when added, and the extraction of a tag that names it
// reports this.
const ShortcodeTemplate kTemplates[] = {
    {"shortcodes/plain.html", "[plain{{ range .Params }} {{ . }}{{ end }}]"},
    {"shortcodes/inner.html", "<inner>{{ .Inner }}</inner>"},
    {"shortcodes/get.html", "{{ .Get 0 }}|{{ .Get 1 }}|{{ .Get \"x\" }}"},
    {"shortcodes/getn.html", "{{ .Get 2 }}"},
    {"shortcodes/named.html", "{{ .Get \"a\" }}-{{ .Get \"b\" }}-{{ .IsNamedParams }}"},
    {"shortcodes/page.html", "{{ .Page.Title }}"},
    {"shortcodes/scratch.html", "{{ .Scratch.Add \"n\" 1 }}{{ .Scratch.Get \"n\" }}"},
    {"shortcodes/fails.html", "before {{ .Params.x.y }} after"},
    {"shortcodes/both.html", "site"},
    {"theme/shortcodes/both.html", "theme"},
    {"theme/shortcodes/themed.html", "theme only"},
    {"shortcodes/broken.html", "{{ if }}"},
    {"shortcodes/ref.html", "{{ .Ref (.Get 0) }} {{ .RelRef (.Get 0) }}"},
};

// Each test gets its own registry, site and first page, but not its own .Inner cache. A test that
// needs a template with a different .Inner answer must therefore use a new name, not change the
// text of one in kTemplates.
class ShortcodesTest : public ::testing::Test {
 protected:
  // The errors of AddTemplate are dropped because broken.html is meant to fail. site_ must be set
  // before the NewPage call, which attaches the page to it.
  void SetUp() override {
    registry_ = tpl::InitializeT();
    for (const ShortcodeTemplate& t : kTemplates) registry_->AddTemplate(t.name, t.text);
    site_ = testing::NewTestSite();
    page_ = NewPage("sect/p.md");
  }
  // The site lists its pages and each page points back to the site, so the counted references form
  // cycles. Without these cuts no record would be freed at the end of a test.
  void TearDown() override {
    for (const auto& p : pages_) p->releaseLinks();
    site_->releaseLinks();
  }

  // The page goes into the site's list, where .Ref and .Site.Pages find it, and into pages_, so
  // that TearDown cuts its links too. A page made any other way would miss one of the two. Its
  // title is "P".
  Ref<Page> NewPage(const std::string& path) {
    auto p = testing::NewSitePage(site_, path, "P");
    site_->Pages.push_back(p);
    pages_.push_back(p);
    return p;
  }

  // The extraction of content in page_: the content, then each shortcode
  // as "placeholder=record", then the error, one per line.
  std::string Extract(std::string_view content) {
    extractedShortcodes e = extractShortcodes(content, *page_, registry_.get());
    std::string out = e.content;
    for (const auto& [key, sc] : e.shortcodes) out += "\n" + key + "=" + sc.String();
    // The error comes after the content and records, not in their place, so a case also fixes what
    // was extracted before the error.
    if (e.err) out += "\nERR " + e.err.message();
    return out;
  }

  // The shortcodes of content rendered in page, substituted back without
  // any markup rendering.
  std::string Render(std::string_view content, const Ref<Page>& page) {
    // The order matters: ProcessShortcodes swaps the tags in the raw content for placeholders and
    // stores the rendered output under them in the page, and the substitution below needs both. An
    // extraction error is only logged there, so the "ERR " result comes from a broken placeholder
    // alone.
    page->setRawContent(std::string(content));
    page->ProcessShortcodes(registry_);
    auto [out, err] = replaceShortcodeTokens(page->rawContent(), kShortcodePlaceholderPrefix,
                                             page->contentShortCodes());
    if (err) return "ERR " + err.message();
    return out;
  }
  std::string Render(std::string_view content) { return Render(content, page_); }

  std::shared_ptr<tpl::Template> registry_;
  Ref<SiteInfo> site_;
  Ref<Page> page_;
  std::vector<Ref<Page>> pages_;
};

// A record prints as name(params, flag){[inner parts]}, where the flag is true for the percent
// form of the tag and false for the angle form. A tag without parameters prints [] at the top
// level but %!q(<nil>) when nested, as nested records keep no parameter value at all.
TEST_F(ShortcodesTest, Extraction) {
  struct Case {
    const char* name;
    std::string content;
    std::string want;
  };
  // The least obvious case is the nested closing tag. plain has no .Inner, so it is complete at
  // its own tag, and {{< /plain >}} then closes the open inner, since closing goes by nesting and
  // not by name. The "c" is thus top-level text, and the last {{< /inner >}} has nothing left to
  // close, which gives the error. For named parameters a repeated name keeps its last value: b="2"
  // and then b="3" gives b:3.
  const Case cases[] = {
      {"no shortcode", "a {b} c", "a {b} c"},
      {"an action that opens no tag", "a {{ .X }} c", "a {{ .X }} c"},
      {"two top-level shortcodes", "a {{< plain >}} b {{< plain x \"y z\" >}}",
       "a " + P(1) + " b " + P(2) + "\n" + P(1) + "=plain([], false){[]}\n" + P(2) +
           "=plain([\"x\" \"y z\"], false){[]}"},
      {"named parameters, sorted in the text form", "{{% plain b=\"2\" a=\"1\" b=\"3\" %}}",
       P(1) + "\n" + P(1) + "=plain([\"a:1\" \"b:3\"], true){[]}"},
      {"inner content with a nested shortcode", "{{< inner >}}t{{< plain q >}}u{{< /inner >}}v",
       P(1) + "v\n" + P(1) + "=inner([], false){[t plain([\"q\"], false){[]} u]}"},
      {"nested shortcode without parameters keeps none",
       "{{% inner %}}{{< plain >}}{{% /inner %}}",
       P(1) + "\n" + P(1) + "=inner([], true){[plain(%!q(<nil>), false){[]}]}"},
      {"closing tag of the other form", "{{% inner %}}x{{< /inner >}}",
       P(1) + "\n" + P(1) + "=inner([], true){[x]}"},
      {"no closing tag takes the rest", "{{< inner >}}rest", P(1) + "\n" + P(1) + "=inner([], false){[rest]}"},
      {"self-closing inner shortcode", "{{< inner />}}x", P(1) + "x\n" + P(1) + "=inner([], false){[]}"},
      {"nameless closing tags close the innermost",
       "{{< inner >}}a{{< inner >}}b{{< / >}}c{{< / >}}d",
       P(1) + "d\n" + P(1) + "=inner([], false){[a inner(%!q(<nil>), false){[b]} c]}"},
      {"crossed closing tags close by nesting",
       "{{< inner >}}{{< inner x >}}{{< /inner >}}{{< /inner >}}",
       P(1) + "\n" + P(1) + "=inner([], false){[inner([\"x\"], false){[]}]}"},
      {"comment form", "a{{</* b */>}}c", "a{{< b >}}c"},
      {"closing tag for a shortcode without .Inner", "{{< plain >}}x{{< /plain >}}y",
       P(1) + "x{{< /plain >}}y\n" + P(1) +
           "=plain([], false){[]}\nERR Shortcode 'plain' in page 'sect/p.md' has no .Inner, yet "
           "a closing tag was provided"},
      {"self-closing shortcode without .Inner", "{{< plain />}}",
       "{{< plain />}}\nERR Shortcode '>}}' in page 'sect/p.md' has no .Inner, yet a closing tag "
       "was provided"},
      {"a nested closing tag closes the enclosing shortcode",
       "{{< inner >}}a{{< plain >}}b{{< /plain >}}c{{< /inner >}}",
       P(1) + "c{{< /inner >}}\n" + P(1) +
           "=inner([], false){[a plain(%!q(<nil>), false){[]} b]}\nERR Shortcode 'inner' in page "
           "'sect/p.md' has no .Inner, yet a closing tag was provided"},
      {"no template", "a {{< plain >}} b {{< nosuch x >}} c",
       "a " + P(1) + " b {{< nosuch x >}} c\n" + P(1) +
           "=plain([], false){[]}\nERR Unable to locate template for shortcode 'nosuch' in page p"},
      {"no template for a nested shortcode", "a {{< inner >}}x{{< nosuch >}}{{< /inner >}} b",
       "a {{< inner >}}x{{< nosuch >}}{{< /inner >}} b\nERR Unable to locate template for "
       "shortcode 'nosuch' in page p"},
      {"a template that did not compile", "{{< broken >}}",
       "{{< broken >}}\nERR Failed to handle template for shortcode 'broken' for page 'p': "
       "Template failed to compile"},
      {"lexer error in a top-level tag", "a {{< plain >}}\nb {{< plain . >}} c",
       "a " + P(1) + "\nb {{< plain . >}} c\n" + P(1) +
           "=plain([], false){[]}\nERR p:2: unrecognized character in shortcode action: U+002E "
           "'.'. Note: Parameters with non-alphanumeric args must be quoted"},
      {"lexer error in a nested tag", "{{< inner >}}x\n{{< .bad >}}y",
       P(1) + "{{< .bad >}}y\n" + P(1) +
           "=inner([], false){[x\n (%!q(<nil>), false){[]}]}\nERR p:2: unrecognized character "
           "in shortcode action: U+002E '.'. Note: Parameters with non-alphanumeric args must be "
           "quoted"},
      {"broken comment in inner content", "{{< inner >}}x{{</* c */ y",
       P(1) + "{{</* c */ y\n" + P(1) +
           "=inner([], false){[x]}\nERR p:1: comment ends before the right shortcode delimiter"},
      {"broken comment at the top", "a{{</* c */ y", "a{{</* c */ y\nERR p:1: comment ends before the right shortcode delimiter"},
      {"unclosed tag at the end", "a {{< plain", "a {{< plain\nERR p:1: unclosed shortcode action"},
  };
  for (const Case& c : cases) {
    // All cases share one expectation, so the trace is what names the failing one.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Extract(c.content), c.want);
  }
}

TEST_F(ShortcodesTest, ErrorLinesCountFromTheFileStart) {
  page_->frontmatter = "---\ntitle: x\n---\n";
  extractedShortcodes e =
      extractShortcodes("1\n2\n3\n4\n5 {{< plain \"x >}}\n", *page_, registry_.get());
  EXPECT_EQ(e.err.message(),
            "p:8: unterminated quoted string in shortcode parameter-argument: 'x >}}\n'");
  EXPECT_EQ(e.content, "1\n2\n3\n4\n5 {{< plain \"x >}}\n");
  EXPECT_TRUE(e.shortcodes.empty());
}

TEST_F(ShortcodesTest, NestingHasALimit) {
  std::string deep;
  // None of the tags is closed, so each takes the rest of the text as its inner content and the
  // next tag lands one level deeper: 101 tags exceed the limit of 100.
  for (int i = 0; i < 101; ++i) deep += "{{< inner >}}";
  extractedShortcodes e = extractShortcodes(deep, *page_, registry_.get());
  EXPECT_EQ(e.err.message(),
            "Shortcode 'inner' in page 'sect/p.md' holds shortcodes nested more than 100 levels "
            "deep");
  // Going too deep drops the whole outermost shortcode, not just the innermost level: the text
  // comes back untouched and no record is kept.
  EXPECT_EQ(e.content, deep);
  EXPECT_TRUE(e.shortcodes.empty());
  // One level less is fine.
  deep.resize(deep.size() - std::string("{{< inner >}}").size());
  e = extractShortcodes(deep, *page_, registry_.get());
  EXPECT_FALSE(e.err);
  // The 100 tags make one top-level record that holds the others. Nested shortcodes live inside
  // their parent and get no placeholder of their own.
  EXPECT_EQ(e.shortcodes.size(), 1u);
}

// Placeholders are unique only within a page, so the rendered output has to be looked up in the
// map of the page that the text came from.
TEST_F(ShortcodesTest, NumberingStartsAgainForEachPage) {
  auto other = NewPage("other.md");
  EXPECT_EQ(extractShortcodes("{{< plain >}}{{< plain >}}", *page_, registry_.get()).content,
            P(1) + P(2));
  EXPECT_EQ(extractShortcodes("{{< plain >}}", *other, registry_.get()).content, P(1));
}

// The names here must not occur in another test: the first answer for a name stays for the rest of
// the process, whichever registry asks.
TEST_F(ShortcodesTest, TheInnerTestIsKeptForTheProcess) {
  registry_->AddTemplate("shortcodes/kept.html", "{{ .Inner }}");
  auto [first, err] = isInnerShortcode(getShortcodeTemplate("kept", registry_.get()));
  EXPECT_TRUE(first);
  EXPECT_FALSE(err);
  // A new registry where the template no longer uses .Inner.
  registry_ = tpl::InitializeT();
  registry_->AddTemplate("shortcodes/kept.html", "plain");
  // The answer is stale on purpose: the cache goes by template name, so the new registry gets the
  // true that the old text gave.
  EXPECT_TRUE(isInnerShortcode(getShortcodeTemplate("kept", registry_.get())).first);
  // .Inner counts only inside an action.
  registry_->AddTemplate("shortcodes/innerword.html", "the .Inner word {{ .Page }}");
  // A plain search of the text for .Inner would answer true here, as the word stands outside the
  // braces.
  EXPECT_FALSE(isInnerShortcode(getShortcodeTemplate("innerword", registry_.get())).first);
}

// "both" exists in the site and in the theme, and the site's wins; "themed" is found only under
// the theme prefix. "test" is not in kTemplates, so its text comes with the registry from
// tpl::InitializeT.
TEST_F(ShortcodesTest, TemplateLookupOrder) {
  EXPECT_EQ(Render("{{< both >}} {{< themed >}} {{< test >}}"),
            "site theme only This is a simple Test");
}

TEST_F(ShortcodesTest, Parameters) {
  LogCapture log;  // the out-of-range Get logs
  struct Case {
    const char* name;
    std::string content;
    std::string want;
  };
  // A wrong .Get does not stop the template: its error text becomes the output in that place. The
  // get template asks for 0, 1 and "x", separated by bars. With the single parameter "" this gives
  // an empty value, an index error and nothing, although asking by name on two positional
  // parameters gives an error text.
  const Case cases[] = {
      {"positional", "{{< plain a \"b c\" >}}", "[plain a b c]"},
      {"named", "{{< named b=\"2\" a=\"1\" >}}", "1-2-true"},
      {"named, one missing", "{{< named a=\"1\" >}}", "1--true"},
      {"Get by position and by name on positional", "{{< get a b >}}",
       "a|b|error: cannot access positional params by string name"},
      {"Get by position on named", "{{< get x=\"1\" >}}",
       "error: cannot access named params by position|error: cannot access named params by "
       "position|1"},
      // No value prints as nothing.
      {"Get without parameters", "{{< get >}}", "||"},
      {"Get with one empty positional", "{{< get \"\" >}}",
       "|error: index out of range for positional param at position 1|"},
      {"nested without parameters", "{{< inner >}}{{< get >}}{{< /inner >}}",
       "<inner>||</inner>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(c.content), c.want);
  }
}

TEST_F(ShortcodesTest, OutOfRangeIsLoggedOncePerMessage) {
  LogCapture log;
  // The logged message contains the page path, so a path that no other test uses keeps the count
  // independent of what ran before.
  auto page = NewPage("once/range.md");
  // Two parameters have the positions 0 and 1, so .Get 2 is just past the end. All three renders
  // show the error in the page, while the log gets it once.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Render("{{< getn a b >}}", page),
              "error: index out of range for positional param at position 2");
  }
  EXPECT_EQ(log.Count("ERROR: No shortcode param at .Get 2 in page once/range.md, have params: "
                      "[a b]"),
            1)
      << log.All();
}

TEST_F(ShortcodesTest, InnerContent) {
  struct Case {
    const char* name;
    // The extension matters: the same one-line content loses its paragraph tags under .md and
    // keeps them under .html.
    const char* path;
    std::string content;
    std::string want;
  };
  // The percent form sends the inner text through the markup, the angle form leaves it alone.
  // Nested shortcodes are rendered first and joined with the text around them, so in "*a* {{<
  // plain x >}}" the markup sees "*a* [plain x]" as one line.
  const Case cases[] = {
      {"plain tags keep the inner text as written, unescaped", "sect/p.md",
       "{{< inner >}}*x* <b>{{< /inner >}}", "<inner>*x* <b></inner>"},
      {"one line of markup loses its paragraph", "sect/p.md", "{{% inner %}}*x*{{% /inner %}}",
       "<inner><em>x</em></inner>"},
      {"two lines keep their paragraphs", "sect/p.md", "{{% inner %}}a\n\nb{{% /inner %}}",
       "<inner><p>a</p>\n<p>b</p>\n</inner>"},
      {"an HTML page keeps the paragraph", "sect/h.html", "{{% inner %}}*x*{{% /inner %}}",
       "<inner><p><em>x</em></p>\n</inner>"},
      {"nested output goes through the markup", "sect/p.md",
       "{{% inner %}}*a* {{< plain x >}}{{% /inner %}}", "<inner><em>a</em> [plain x]</inner>"},
      {"nested output in a plain tag", "sect/p.md",
       "{{< inner >}}a {{< inner >}}b{{< /inner >}}{{< /inner >}}",
       "<inner>a <inner>b</inner></inner>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Render(c.content, NewPage(c.path)), c.want);
  }
}

TEST_F(ShortcodesTest, PageAndScratch) {
  page_->Title = "The page";
  // Both scratch tags add 1 to the same page's scratchpad, so the 1 and the 2 also prove that
  // shortcodes render in the order of the text.
  EXPECT_EQ(Render("{{< page >}}: {{< scratch >}} {{< scratch >}}"), "The page: 1 2");
  // The layout sees what the shortcodes left.
  EXPECT_EQ(testing::RunTemplate("{{ .Scratch.Get \"n\" }}", PageValue(page_)), "2");

  // .Ref and .RelRef can resolve "about.md" only because NewPage adds the page to the site's list.
  auto about = NewPage("about.md");
  EXPECT_EQ(Render("{{< ref \"about.md\" >}}"), "http://example.org/about/ /about/");
}

TEST_F(ShortcodesTest, AFailingTemplateKeepsItsPartialOutput) {
  LogCapture log;
  // x="1" makes .Params.x a string, so asking it for .y compiles but fails while running. What was
  // written up to then stays: "before " and the content's own " b" give the two spaces, and "
  // after" is lost.
  EXPECT_EQ(Render("a {{< fails x=\"1\" >}} b"), "a before  b");
  std::vector<std::string> lines = log.Lines();
  // This counts log messages, not text lines: the first message has a line break inside it.
  ASSERT_EQ(lines.size(), 2u) << log.All();
  EXPECT_EQ(lines[0].rfind("ERROR: error processing shortcode shortcodes/fails.html \n ERR: "
                           "template: shortcodes/fails.html:1:",
                           0),
            0u)
      << lines[0];
  // The printed data holds a memory address, which differs from run to run, so only the text
  // before it and the end are compared.
  EXPECT_EQ(lines[1].rfind("WARN: &{map[x:1]  0x", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" true}"), std::string::npos) << lines[1];
}

TEST_F(ShortcodesTest, ExtractionErrorsAreLoggedAndTheTextKept) {
  LogCapture log;
  // Extraction stops at the first error, so the valid plain tag after it stays as text too.
  EXPECT_EQ(Render("a {{< nosuch >}} b {{< plain >}}"), "a {{< nosuch >}} b {{< plain >}}");
  EXPECT_EQ(log.All(), "ERROR: Unable to locate template for shortcode 'nosuch' in page p\n");

  // The counts below must cover the second render only.
  log.Clear();
  // The nested record of a tag in error has no name, and no template.
  EXPECT_EQ(Render("{{< inner >}}x{{< .bad >}}"), "<inner>x</inner>{{< .bad >}}");
  // The broken tag is reported twice: once by the extraction, and once when the outer shortcode is
  // rendered and its nameless nested record finds no template.
  EXPECT_EQ(log.Count("ERROR: p:1: unrecognized character in shortcode action: U+002E '.'"), 1)
      << log.All();
  EXPECT_EQ(log.Count("ERROR: Unable to locate template for shortcode '' in page p"), 1)
      << log.All();
}

TEST_F(ShortcodesTest, ProcessShortcodes) {
  // Content without tags must come through byte for byte and leave an empty map.
  page_->setRawContent("no shortcodes");
  page_->ProcessShortcodes(registry_);
  EXPECT_EQ(page_->rawContent(), "no shortcodes");
  EXPECT_TRUE(page_->contentShortCodes().empty());

  page_->setRawContent("a {{< plain x >}}\n\n{{< plain >}}\n");
  page_->ProcessShortcodes(registry_);
  EXPECT_EQ(page_->rawContent(), "a " + P(1) + "\n\n" + P(2) + "\n");
  const std::map<std::string, std::string> want = {{P(1), "[plain x]"}, {P(2), "[plain]"}};
  EXPECT_EQ(page_->contentShortCodes(), want);

  // Through the page's record, as templates call it.
  page_->setRawContent("{{< plain y >}}");
  // Templates reach the registry through a record, so it is wrapped in one here. The template's
  // own output does not matter; the effect is read from the page, where numbering from 1 again has
  // put the new output under the first placeholder.
  auto rec = MakeRef<TemplateRecord>();
  rec->tmpl = registry_;
  Map data(types::MapStringAny());
  data.Set("p", PageValue(page_));
  data.Set("t", RecordPtr(rec));
  testing::RunTemplate("{{ .p.ProcessShortcodes .t }}", Value(data));
  EXPECT_EQ(page_->contentShortCodes().at(P(1)), "[plain y]");
}

TEST_F(ShortcodesTest, SummaryPlaceholdersAreReplaced) {
  page_->setRawContent("{{< plain x >}}\n<!--more-->\nrest");
  // The shortcodes must be processed before setSummary, which takes the text before the divider
  // and fills its placeholders from the map stored in the page. The placeholder is a paragraph of
  // its own, so its <p> tags go with it.
  page_->ProcessShortcodes(registry_);
  page_->setSummary();
  EXPECT_EQ(page_->Summary().AsString(), "[plain x]\n");
  EXPECT_TRUE(page_->Truncated());

  LogCapture log;
  const std::string broken = "a {@{@DEDUZEVOVUZOD-1 b\n<!--more-->\nmore text here";
  page_->setRawContent(broken);
  // The map must not be empty, because the substitution leaves text alone when it has nothing to
  // substitute and would then never notice the broken placeholder.
  page_->setContentShortCodes({{P(1), "x"}});
  page_->setSummary();
  // After the failure the summary still holds the converted text with the broken placeholder in
  // it. FATAL is only the level of the message: the call returns.
  EXPECT_EQ(page_->Summary().AsString(), "<p>a {@{@DEDUZEVOVUZOD-1 b</p>\n");
  EXPECT_EQ(log.All(),
            "FATAL: Failed to replace short code tokens in Summary for p:\nillegal state in "
            "content; shortcode token missing end delim\n");
}

TEST(ReplaceShortcodeTokensTest, Substitution) {
  // The third value is itself a placeholder, to show that the substitution runs once over the
  // source and not over what it inserts.
  const std::map<std::string, std::string> m = {
      {P(1), "ONE"}, {P(2), "<div>two</div>"}, {P(3), P(1)}};
  struct Case {
    const char* name;
    std::string source;
    std::string want;
  };
  // Paragraph tags are removed only if they touch the placeholder on both sides; with " b" before
  // the closing tag they stay. A placeholder missing from the map disappears without an error,
  // while a missing end delimiter fails the whole call, even after a good placeholder.
  const Case cases[] = {
      {"in a sentence", "a " + P(1) + " b", "a ONE b"},
      {"own paragraph", "<p>" + P(2) + "</p>\n<p>x</p>", "<div>two</div>\n<p>x</p>"},
      {"paragraph open on one side only", "<p>" + P(1) + " b</p>", "<p>ONE b</p>"},
      {"at the very start and end", P(1) + P(2), "ONE<div>two</div>"},
      {"not in the map", "a" + P(9) + "b", "ab"},
      {"output holding a placeholder is not searched again", "<p>" + P(3) + "</p>", P(1)},
      {"other prefixes stay", "{@{@OTHER-1@}@}", "{@{@OTHER-1@}@}"},
      {"missing end delim", "a " + P(1) + " {@{@DEDUZEVOVUZOD-2 b",
       "ERR illegal state in content; shortcode token missing end delim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [out, err] = replaceShortcodeTokens(c.source, kShortcodePlaceholderPrefix, m);
    EXPECT_EQ(err ? "ERR " + err.message() : out, c.want);
  }
  // An empty map leaves even a broken placeholder alone.
  auto [same, err] = replaceShortcodeTokens("{@{@DEDUZEVOVUZOD-1", kShortcodePlaceholderPrefix, {});
  EXPECT_FALSE(err);
  EXPECT_EQ(same, "{@{@DEDUZEVOVUZOD-1");
}

// Pages converting at once share the registry, the .Inner cache and the
// pages' scratchpads (run under the thread sanitizer to see races).
TEST_F(ShortcodesTest, PagesConvertConcurrently) {
  // The name is new to the process, so its .Inner answer is first worked out while the threads
  // run, which puts the filling of the cache under test and not just its reading.
  registry_->AddTemplate("shortcodes/concurrent.html",
                         "{{ .Inner }}{{ .Page.Title }}{{ range .Page.Site.Pages }}.{{ end }}");
  std::vector<Ref<Page>> pages;
  // The pages must all exist before the first thread starts: NewPage appends to the site's list,
  // and the template walks that list in every thread.
  for (int i = 0; i < 8; ++i) pages.push_back(NewPage("c/p" + std::to_string(i) + ".md"));
  std::vector<std::thread> threads;
  for (const auto& p : pages) {
    // Each thread holds its own reference and is the only one to convert its page, so raw content
    // and output have one writer. The registry, the cache and the site are what the threads share.
    threads.emplace_back([this, p] {
      for (int i = 0; i < 20; ++i) {
        p->setRawContent("{{% concurrent %}}x{{% /concurrent %}}{{< scratch >}}");
        p->ProcessShortcodes(registry_);
      }
    });
  }
  // The results may be read only after the join, as the threads write them without a lock in this
  // test.
  for (auto& t : threads) t.join();
  for (const auto& p : pages) {
    // "x" is the inner text without its paragraph and "P" the title. The dots after them, one per
    // page of the site, are cut off so that the check does not depend on the number of pages.
    EXPECT_EQ(p->contentShortCodes().at(P(1)).substr(0, 2), "xP");
    // Each of the 20 rounds adds 1, and setting the raw content again does not clear the
    // scratchpad. Any other number would mean a lost update or a scratchpad shared between pages.
    EXPECT_EQ(p->contentShortCodes().at(P(2)), "20");
  }
}

}  // namespace
}  // namespace vorn::vornlib
