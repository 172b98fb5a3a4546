/*
 * Checks Page's body-derived values with GoogleTest, on pages made in memory without a site build.
 * Most tests follow one path: pageAt makes a page, setRawContent or storeContent supplies its
 * body, a step such as setSummary or analyzePage runs, and the getters are compared with literal
 * results. Order matters, because the plain text and the renderer options are made once, so
 * whatever feeds them has to be in place before the first call that fixes them. The renderer
 * settings and the template registry live outside the page, so the fixture sets the former before
 * each test and the layout test resets the latter.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "helpers/content_renderer.h"
#include "ombri/ombri.h"
#include "platform/unicode/unicode.h"
#include "tpl/log_capture_testing.h"
#include "tpl/tpl.h"
#include "vornlib/page.h"

namespace vorn::vornlib {
namespace {

using tpl::testing::LogCapture;

// The extension in path decides the markup kind while Markup is empty, and the base name without
// extension is what log messages show, so "post/a.md" is logged as "a". Title is there for the
// layout templates to print. No body is set, so Content() gives empty plain text until
// storeContent runs.
vorn::Ref<Page> pageAt(const std::string& path) {
  auto p = MakeRef<Page>();
  p->Source.File = source::NewFile(path);
  p->Title = "A";
  return p;
}

// Copies the words into plain strings so that gtest can compare and print them. The list's element
// type is lost on the way and has to be checked separately.
std::vector<std::string> texts(const List& words) {
  std::vector<std::string> out;
  for (const Value& w : words) out.push_back(w.AsString());
  return out;
}

// Puts n - 1 single spaces between n words and none at the end, so a "." appended by the caller
// joins the last word and ends a sentence there instead of adding a word.
std::string repeatWords(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " w" : "w");
  return out;
}

class PageContent : public ::testing::Test {
 protected:
  void SetUp() override {
    ombri::Set("DefaultExtension", Value::String("html"));
    // An empty section wipes what SiteScrivaneSectionUnderPageParameter stores under the same key;
    // otherwise its angledQuotes would reach tests that run after it.
    ombri::Set("scrivane", Value(Map(types::MapStringAny())));
    ombri::Set("FootnoteAnchorPrefix", Value::String(""));
    ombri::Set("FootnoteReturnLinkContents", Value::String(""));
    ombri::Set("PygmentsCodeFences", Value::Bool(false));
  }
};

TEST_F(PageContent, MarkupKind) {
  struct Case {
    const char* path;
    const char* markup;
    const char* want;
  };
  // A markup name that GuessType does not know falls back to the file extension, so "no-such-kind"
  // on a .md page still gives markdown. "unknown" comes out only when the extension fails as well.
  const Case cases[] = {
      {"post/a.md", "", "markdown"},
      {"post/a.md", "rst", "rst"},
      {"post/a.md", "no-such-kind", "markdown"},
      {"post/a.html", "", "html"},
      {"post/a.txt", "", "unknown"},
      {"post/a.txt", "tessel", "tessel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.markup);
    auto p = pageAt(c.path);
    p->Markup = c.markup;
    EXPECT_EQ(p->guessMarkupType(), c.want);
  }
}

TEST_F(PageContent, SummaryAtTheDivider) {
  struct Case {
    const char* name;
    const char* raw;
    bool truncated;
  };
  // Only the part between the first divider and the next one, or the end, decides truncation.
  // Under 20 bytes it is trimmed of spaces, \n and \r and must leave something; a tab is not
  // trimmed, so it counts. From 20 bytes on nothing is trimmed, so a long run of newlines counts
  // too. With a second divider the part is just "\n", and the long text behind it is not looked
  // at.
  const Case cases[] = {
      {"only a newline after the divider", "Intro\n<!--more-->\n", false},
      {"blanks and line ends after the divider", "Intro\n<!--more-->\r\n  \n", false},
      {"nothing after the divider", "Intro\n<!--more-->", false},
      {"long tail", "Intro\n<!--more-->\nMore text that is long enough", true},
      {"short non-blank tail", "Intro\n<!--more-->x", true},
      {"tab-only tail counts as content", "Intro\n<!--more-->\t", true},
      {"long blank tail is content", "Intro\n<!--more-->\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n",
       true},
      {"second divider ends the tail",
       "Intro\n<!--more-->\n<!--more-->More text that is long enough", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = pageAt("post/a.md");
    p->setRawContent(c.raw);
    p->setSummary();
    EXPECT_EQ(p->Truncated(), c.truncated);
    // The same summary is expected for every tail, as only the text before the first divider is
    // rendered. No content is stored here: with a divider the summary comes from the raw body
    // alone.
    EXPECT_EQ(p->Summary().AsString(), "<p>Intro</p>\n");
    EXPECT_EQ(p->Summary().type(), types::HTML());
  }
}

// The .html extension makes the page's markup kind "html", yet the summary part still goes through
// renderBytes, which turns *Intro* into an em element.
TEST_F(PageContent, HtmlPageSummaryRendersAsMarkdown) {
  auto p = pageAt("post/a.html");
  p->setRawContent("*Intro*\n<!--more-->\nrest");
  p->setSummary();
  EXPECT_EQ(p->Summary().AsString(), "<p><em>Intro</em></p>\n");
}

TEST_F(PageContent, AutomaticSummaryFromPlainWords) {
  auto p = pageAt("post/a.md");
  p->setRawContent("One two.");
  p->storeContent("<p>One <em>two</em>.</p>\n");
  p->setSummary();
  EXPECT_EQ(p->Summary().AsString(), "One two.");
  EXPECT_FALSE(p->Truncated());

  // The 80th word carries the full stop and nothing follows it, so the word scan runs out of input
  // and the summary is the whole text.
  auto longer = pageAt("post/b.md");
  longer->storeContent("<p>" + repeatWords(80) + ".</p>");
  longer->setSummary();
  EXPECT_EQ(longer->Summary().AsString(), repeatWords(80) + ".");  // up to the sentence's end
  EXPECT_FALSE(longer->Truncated());
  // "Tail." is the one extra word the scan takes after the sentence's end. It is not part of the
  // summary, but its presence is what makes the result truncated.
  auto again = pageAt("post/c.md");
  again->storeContent("<p>" + repeatWords(80) + ". Tail.</p>");
  again->setSummary();
  EXPECT_EQ(again->Summary().AsString(), repeatWords(80) + ".");
  EXPECT_TRUE(again->Truncated());

  auto cjk = pageAt("post/d.md");
  cjk->isCJKLanguage = true;
  // Without spaces the 80 characters form a single word, so the cut can only come from counting
  // characters, not words.
  std::string many;
  for (int i = 0; i < 80; ++i) many += "字";
  cjk->storeContent("<p>" + many + "</p>");
  cjk->setSummary();
  EXPECT_TRUE(cjk->Truncated());
}

TEST_F(PageContent, Counts) {
  struct Case {
    const char* name;
    std::string html;
    bool cjk;
    int64_t words, fuzzy, minutes;
  };
  // Fuzzy counts go to the next hundred strictly above: 0 gives 100 and 100 gives (100 + 100) /
  // 100 * 100 = 200. Minutes round up in steps of 213 words: (213 + 212) / 213 = 1 and (214 + 212)
  // / 213 = 2, while 0 words stay at 0. In the CJK case "Hello" counts once and the four
  // characters once each, which makes 5. The no-break space literal is split before "d" because d
  // is a hex digit and would be read into the \xA0 escape.
  const Case cases[] = {
      {"no words", "", false, 0, 100, 0},
      {"one word", "<p>w</p>", false, 1, 100, 1},
      {"100 words", "<p>" + repeatWords(100) + "</p>", false, 100, 200, 1},
      {"150 words", "<p>" + repeatWords(150) + "</p>", false, 150, 200, 1},
      {"213 words", "<p>" + repeatWords(213) + "</p>", false, 213, 300, 1},
      {"214 words", "<p>" + repeatWords(214) + "</p>", false, 214, 300, 2},
      {"words split at any white space",
       "<p>a\tb\nc\xC2\xA0"
       "d</p>",
       false, 4, 100, 1},
      {"cjk word counts characters", "<p>Hello 世界你好</p>", true, 5, 100, 1},
      {"cjk no words", "", true, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = pageAt("post/a.md");
    p->isCJKLanguage = c.cjk;
    p->storeContent(c.html);
    p->analyzePage();
    EXPECT_EQ(p->WordCount(), c.words);
    EXPECT_EQ(p->FuzzyWordCount(), c.fuzzy);
    EXPECT_EQ(p->ReadingTime(), c.minutes);
  }
}

// The build's one step for the summary and the counts gives what the two
// steps give, and leaves the plain text and its words as they would be.
TEST_F(PageContent, SummaryAndCountsInOneStep) {
  struct Case {
    const char* name;
    std::string raw, html;
    bool cjk;
  };
  // Where raw is "x" it merely lacks a divider, which selects the automatic summary; the words
  // come from html. The divider case takes the other branch of summarizeAndCount, which calls the
  // two steps in turn.
  const Case cases[] = {
      {"short", "One two.", "<p>One <em>two</em>.</p>\n", false},
      {"long", "x", "<p>" + repeatWords(80) + ". Tail.</p>", false},
      {"divider", "*Intro*\n<!--more-->\nrest", "<p><em>Intro</em></p>\n<p>rest</p>\n", false},
      {"cjk", "x", "<p>Hello 世界你好 " + repeatWords(90) + "</p>", true},
      {"empty", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto two = pageAt("post/a.md");
    auto one = pageAt("post/b.md");
    // The braced list holds copies of the two references, so the calls still reach the pages that
    // two and one refer to.
    for (auto& p : {two, one}) {
      p->isCJKLanguage = c.cjk;
      p->setRawContent(c.raw);
      p->storeContent(c.html);
    }
    two->setSummary();
    two->analyzePage();
    one->summarizeAndCount();
    EXPECT_EQ(one->Summary().AsString(), two->Summary().AsString());
    EXPECT_EQ(one->Truncated(), two->Truncated());
    EXPECT_EQ(one->WordCount(), two->WordCount());
    EXPECT_EQ(one->FuzzyWordCount(), two->FuzzyWordCount());
    EXPECT_EQ(one->ReadingTime(), two->ReadingTime());
    // The summary and count steps do not fill the kept plain text, so these calls make it for the
    // first time on both pages.
    EXPECT_EQ(one->Plain(), two->Plain());
    EXPECT_EQ(texts(one->PlainWords()), texts(two->PlainWords()));
    // Outside CJK the count is the number of words.
    if (!c.cjk) {
      EXPECT_EQ(static_cast<int64_t>(one->PlainWords().size()), one->WordCount());
    }
  }
}

// The summary reads only the words it can reach; around the limit it is
// what the word-list helpers make from all the words.
TEST_F(PageContent, SummaryAroundTheLimit) {
  std::string cjk70, cjk71;
  for (int i = 0; i < 70; ++i) cjk70 += "字";
  cjk71 = cjk70 + "字";
  struct Case {
    const char* name;
    std::string plain;
    bool cjk;
  };
  // A sentence end stops the scan only on a word past the limit, so one on the limit word itself
  // is passed over and reading goes on. Without any sentence end, all 150 words are read. The
  // mixed CJK case crosses the limit inside a long word, after 60 words of one character.
  const Case cases[] = {
      {"70 words", repeatWords(70), false},
      {"71 words", repeatWords(71), false},
      {"sentence ends at 71, nothing after", repeatWords(71) + ".", false},
      {"sentence ends at 71, one after", repeatWords(71) + ". x", false},
      {"sentence ends at 70", repeatWords(70) + ". x y", false},
      {"late sentence end", repeatWords(150) + "! x", false},
      {"no sentence end", repeatWords(150), false},
      {"quote ends", repeatWords(75) + ".\" next", false},
      {"cjk 70", cjk70, true},
      {"cjk 71", cjk71, true},
      {"cjk words 70", repeatWords(70), true},
      {"cjk words 71", repeatWords(71), true},
      {"cjk mixed", repeatWords(60) + " " + cjk70 + " tail", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = pageAt("post/a.md");
    p->isCJKLanguage = c.cjk;
    p->storeContent("<p>" + c.plain + "</p>");
    p->setSummary();
    // The expected value is built from the complete word list, so a scan that stopped a word too
    // early would show up as a different text or truncated flag.
    const std::vector<std::string> all = unicode::Fields(c.plain);
    const auto want = c.cjk ? helpers::TruncateWordsByRune(all, helpers::SummaryLength)
                            : helpers::TruncateWordsToWholeSentence(all, helpers::SummaryLength);
    EXPECT_EQ(p->Summary().AsString(), want.first);
    EXPECT_EQ(p->Truncated(), want.second);
  }
}

// The CJK divisor is 501: (502 + 500) / 501 = 2, whereas 501 words would still give 1. The words
// are single-byte, so each counts once even with the CJK flag set.
TEST_F(PageContent, CjkReadingTimeAt501) {
  auto p = pageAt("post/a.md");
  p->isCJKLanguage = true;
  p->storeContent("<p>" + repeatWords(502) + "</p>");
  p->analyzePage();
  EXPECT_EQ(p->WordCount(), 502);
  EXPECT_EQ(p->ReadingTime(), 2);
}

TEST_F(PageContent, PlainIsNotFixedBeforeConversion) {
  auto p = pageAt("post/a.md");
  // These early calls must not run the once guards; if they did, the empty values would be kept
  // and the checks after storeContent would fail.
  EXPECT_EQ(p->Plain(), "");
  EXPECT_TRUE(p->PlainWords().empty());

  p->storeContent("<p>Hello <b>big</b>\tworld</p>");
  // The end of the paragraph becomes a newline and the tab survives in the plain text, while the
  // word list splits at both.
  EXPECT_EQ(p->Plain(), "Hello big\tworld\n");
  EXPECT_EQ(texts(p->PlainWords()), (std::vector<std::string>{"Hello", "big", "world"}));
  EXPECT_EQ(p->PlainWords().type(), types::ListOfString());

  // Once converted, the plain text is made once: later content changes do
  // not reach it.
  p->storeContent("<p>Other</p>");
  EXPECT_EQ(p->Plain(), "Hello big\tworld\n");
  EXPECT_EQ(texts(p->PlainWords()), (std::vector<std::string>{"Hello", "big", "world"}));
}

// Asking for the words first makes PlainWords build the kept plain text from inside its own guard.
// The two values need separate guards for that nested call, and Plain then returns the text
// already made.
TEST_F(PageContent, PlainWordsFirstAfterConversion) {
  auto p = pageAt("post/a.md");
  p->storeContent("<p>one two</p>");
  EXPECT_EQ(texts(p->PlainWords()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(p->Plain(), "one two\n");
}

// Many render tasks asking at once all get the one value made.
TEST_F(PageContent, OnceValuesSharedAcrossTasks) {
  auto p = pageAt("post/a.md");
  p->storeContent("<p>one two three</p>");
  // Sized before the tasks start, so each task writes only its own element and nothing is
  // reallocated under the others.
  std::vector<std::string> plains(8);
  std::vector<helpers::Scrivane*> configs(8);
  std::vector<std::thread> tasks;
  for (size_t i = 0; i < plains.size(); ++i) {
    tasks.emplace_back([&, i] {
      plains[i] = p->Plain();
      // The bare pointer outlives the temporary reference because the page keeps its own reference
      // to the options. Equal addresses then show that a single record was made.
      configs[i] = p->getRenderingConfig().get();
    });
  }
  for (std::thread& t : tasks) t.join();
  for (size_t i = 0; i < plains.size(); ++i) {
    EXPECT_EQ(plains[i], "one two three\n");
    EXPECT_EQ(configs[i], configs[0]);
  }
}

TEST_F(PageContent, ScrivaneParameterChangesOnlyItsPage) {
  // Option names match in any letter case, and an unknown name is skipped without a log entry,
  // which the empty log below confirms.
  Map options(types::MapStringAny());
  options.Set("PLAINidAnchors", Value::Bool(true));
  options.Set("unknownKey", Value::String("ignored"));
  auto own = pageAt("post/a.md");
  own->Params.Set("scrivane", Value(options));
  auto other = pageAt("post/b.md");

  // Capture has to start before the first getRenderingConfig call, since decoding, and any message
  // from it, happens only then.
  LogCapture log;
  auto own_config = own->getRenderingConfig();
  auto other_config = other->getRenderingConfig();
  EXPECT_TRUE(own_config->PlainIDAnchors);
  EXPECT_FALSE(other_config->PlainIDAnchors);
  // The rest comes from the site's options.
  EXPECT_TRUE(own_config->Smartypants);
  EXPECT_TRUE(own_config->Fractions);
  EXPECT_EQ(log.Lines().size(), 0u) << log.All();
  // Made once: the same record every time.
  EXPECT_EQ(own->getRenderingConfig().get(), own_config.get());
}

// Three layers meet in one record: angledQuotes comes from the site section, fractions from the
// page, and Smartypants keeps its default because neither names it. The site section must be set
// before the first getRenderingConfig call, which fixes the result.
TEST_F(PageContent, SiteScrivaneSectionUnderPageParameter) {
  Map site(types::MapStringAny());
  site.Set("angledQuotes", Value::Bool(true));
  ombri::Set("scrivane", Value(site));
  Map options(types::MapStringAny());
  options.Set("fractions", Value::Bool(false));
  auto p = pageAt("post/a.md");
  p->Params.Set("scrivane", Value(options));
  auto config = p->getRenderingConfig();
  EXPECT_TRUE(config->AngledQuotes);
  EXPECT_FALSE(config->Fractions);
  EXPECT_TRUE(config->Smartypants);
}

TEST_F(PageContent, ScrivaneParameterOfWrongKindLogsAndKeepsWhatDecoded) {
  // One bad option does not stop the decoding: the string for angledQuotes is reported and leaves
  // the field false, while plainIDAnchors is still applied. The FATAL message is only logged, and
  // the caller gets its options back.
  Map options(types::MapStringAny());
  options.Set("angledQuotes", Value::String("yes"));
  options.Set("plainIDAnchors", Value::Bool(true));
  auto p = pageAt("post/a.md");
  p->Params.Set("scrivane", Value(options));

  LogCapture log;
  auto config = p->getRenderingConfig();
  EXPECT_TRUE(config->PlainIDAnchors);
  EXPECT_FALSE(config->AngledQuotes);
  ASSERT_EQ(log.Lines().size(), 1u) << log.All();
  EXPECT_EQ(log.Lines()[0],
            "FATAL: Failed to get rendering config for a:\n"
            "AngledQuotes: a bool is needed, the value is of type string");

  // A value that is no map at all is reported the same way.
  auto q = pageAt("post/b.md");
  // Here the conversion to a map fails before any option is decoded, so the record stays as
  // NewScrivane made it.
  q->Params.Set("scrivane", Value::String("on"));
  log.Clear();
  q->getRenderingConfig();
  EXPECT_EQ(log.Count("FATAL: Failed to get rendering config for b:"), 1) << log.All();
}

TEST_F(PageContent, RenderBodyWithPageOptions) {
  auto p = pageAt("post/a.md");
  EXPECT_EQ(p->renderBytes("Some *text*"), "<p>Some <em>text</em></p>\n");
  std::string with_toc = p->renderContent("# Head\n\ntext");
  EXPECT_EQ(with_toc.rfind("<nav>", 0), 0u) << with_toc;  // the table of contents first
  EXPECT_NE(with_toc.find("<p>text</p>"), std::string::npos) << with_toc;
}

TEST_F(PageContent, RenderThroughLayouts) {
  auto registry = tpl::InitializeT();
  // AddTemplate returns an error value, so a false result means that the template was accepted.
  ASSERT_FALSE(registry->AddTemplate("post/summary.html", "summary of {{ .Title }}"));
  ASSERT_FALSE(registry->AddTemplate("post/wide.html", "wide {{ .Title }}"));
  ASSERT_FALSE(registry->AddTemplate("theme/_default/single.html", "theme single {{ .Title }}"));

  auto p = pageAt("post/a.md");
  p->Layout = "wide";
  // The page's own Layout is "wide", so getting the summary template shows that the argument wins.
  // The empty argument list further down falls back to "wide".
  const Value summary[] = {Value::String("summary")};
  Value out = p->Render(summary);
  EXPECT_EQ(out.AsString(), "summary of A");  // the front-matter layout is not consulted
  EXPECT_EQ(out.type(), types::HTML());
  EXPECT_EQ(p->Render({}).AsString(), "wide A");

  auto plain = pageAt("post/b.md");
  EXPECT_EQ(plain->Render({}).AsString(), "theme single A");  // the last candidate

  LogCapture log;
  // When no candidate template exists, Render gives an empty value and logs an error.
  const Value missing[] = {Value::String("nothing")};
  EXPECT_EQ(plain->Render(missing).AsString(), "");
  EXPECT_GE(log.Count("ERROR"), 1) << log.All();
  // Starts the registry afresh so that the templates added here do not stay for later tests.
  tpl::InitializeT();
}

TEST_F(PageContent, BodyStartLine) {
  auto p = pageAt("post/a.md");
  EXPECT_EQ(p->lineNumRawContentStart(), 1);
  p->frontmatter = "---\ntitle: a\n---\n";
  EXPECT_EQ(p->lineNumRawContentStart(), 4);
}

}  // namespace
}  // namespace vorn::vornlib
