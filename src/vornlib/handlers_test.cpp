/*
 * Checks which handler an extension gets, how a result's error reads, and what reading and
 * converting do to pages, style sheets and plain files. The fixture swaps the shared destination
 * file system for one in memory and puts the old one back afterwards. Its helpers send one file or
 * page through a MetaHandle and take the result from a channel, so a typical test reads first and
 * then converts what came back: a page changes in place, a file is looked up under /public. The
 * last two tests leave that path, for an unbuffered channel and for Page::Convert called directly.
 */
#include "vornlib/handlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "helpers/general.h"
#include "ombri/ombri.h"
#include "pelago/mem_map_fs.h"
#include "target/target.h"
#include "tpl/tpl.h"
#include "vornfs/vornfs.h"
#include "vornlib/site.h"
#include "vornlib/testing.h"

namespace vorn::vornlib {
namespace {

using testing::LogCapture;

source::FilePtr contentFile(const std::string& path, const std::string& contents) {
  return source::NewFileWithContents(path, std::make_shared<helpers::StringReader>(contents));
}

// Has contents but fails at the first read, which keeps this case apart from a file made by
// NewFile, which has no contents at all.
class FailingReader final : public helpers::Reader {
 public:
  Result<size_t> Read(std::span<char>) override { return {0, Error("read failed")}; }
};

// Fails without touching the reader, so "disk full" can come from the target alone and not from
// the source.
class FailingOutput final : public target::Output {
 public:
  Error Publish(std::string_view, helpers::Reader&) override { return Error("disk full"); }
  Result<std::string> Translate(std::string_view p) override { return {std::string(p), Error()}; }
};

// A site that publishes into an in-memory "/public".
class Handlers : public ::testing::Test {
 protected:
  void SetUp() override {
    ombri::Set("DefaultExtension", Value::String("html"));
    ombri::Set("scrivane", Value(Map(types::MapStringAny())));
    ombri::Set("FootnoteAnchorPrefix", Value::String(""));
    ombri::Set("FootnoteReturnLinkContents", Value::String(""));
    ombri::Set("PygmentsCodeFences", Value::Bool(false));
    // Must be taken before SetDestinationFS below replaces it; TearDown restores it, or later
    // tests would go on writing into this test's memory.
    saved_ = vornfs::DestinationFS();
    mem_ = std::make_shared<pelago::MemMapFs>();
    vornfs::SetDestinationFS(mem_);
    site_.Info = testing::NewTestSite();
    site_.Tmpl = tpl::T();
    site_.Targets.File = std::make_unique<target::Filesystem>("/public");
  }
  void TearDown() override { vornfs::SetDestinationFS(saved_); }

  // A failed open gives the error text in angle brackets instead of failing the test, so a missing
  // file can be compared like contents: "<open /public/css/b.css: file does not exist>".
  std::string published(const std::string& path) {
    auto [f, err] = mem_->Open("/public/" + path);
    if (err) return "<" + err.message() + ">";
    helpers::ReaderRef<pelago::File> r(*f);
    return helpers::ReaderToString(&r);
  }

  // One step through a MetaHandle, its result taken from the channel.
  HandledResult read(const source::FilePtr& f) {
    // The one slot lets Read leave its result and return before anyone receives. Without it the
    // send would wait for a receiver that this same thread becomes only later.
    ResultChannel results(1);
    NewMetaHandler(f->Extension()).Read(f, site_, results);
    return *results.Receive();
  }
  HandledResult convert(const source::FilePtr& f) {
    ResultChannel results(1);
    NewMetaHandler(f->Extension()).Convert(f, site_, results);
    return *results.Receive();
  }
  // The pipeline's choice: the front-matter markup, else the extension.
  HandledResult convert(const Ref<Page>& p) {
    ResultChannel results(1);
    // For post/i.md with "markup: html" this looks up "html", not "md". An unlisted markup such as
    // "foo" ends at the "*" handler.
    NewMetaHandler(!p->Markup.empty() ? p->Markup : p->Source.File->Extension())
        .Convert(p, site_, results);
    return *results.Receive();
  }
  // Read and, for a page, converted; the page or null.
  Ref<Page> readAndConvert(const std::string& path, const std::string& contents) {
    // The result of converting carries no page, so the page from the read step is returned;
    // conversion has filled it in place. Null means the file was read as something other than a
    // page.
    HandledResult r = read(contentFile(path, contents));
    EXPECT_FALSE(r.err) << r.Error();
    if (!r.page) return nullptr;
    HandledResult c = convert(r.page);
    EXPECT_FALSE(c.err) << c.Error();
    return r.page;
  }

  Site site_;
  std::shared_ptr<pelago::Fs> saved_;
  std::shared_ptr<pelago::MemMapFs> mem_;
};

// Identifies a handler by its joined extension list: "htm" gives "html htm". A null handler gives
// "none".
std::string handlerOf(std::string_view ext) {
  const Handler* h = FindHandler(ext);
  if (h == nullptr) return "none";
  std::string out;
  for (const std::string& e : h->Extensions()) out += (out.empty() ? "" : " ") + e;
  return out;
}

// Lookup takes whole extensions in exact case: "MD" and the prefix "m" find nothing, nor does the
// empty extension. NewMetaHandler turns these misses into "*", while FindHandler keeps them
// visible as null.
TEST(HandlerTable, FindHandlerMatchesExactly) {
  struct Case {
    const char* ext;
    const char* want;       // FindHandler
    const char* want_meta;  // NewMetaHandler
  };
  const Case cases[] = {
      {"md", "mdown markdown md", "mdown markdown md"},
      {"markdown", "mdown markdown md", "mdown markdown md"},
      {"mdown", "mdown markdown md", "mdown markdown md"},
      {"htm", "html htm", "html htm"},
      {"html", "html htm", "html htm"},
      {"adoc", "asciidoc adoc ad", "asciidoc adoc ad"},
      {"rest", "rest rst", "rest rst"},
      {"rst", "rest rst", "rest rst"},
      {"tessel", "tessel", "tessel"},
      {"css", "css", "css"},
      {"*", "*", "*"},
      {"MD", "none", "*"},
      {"png", "none", "*"},
      {"", "none", "*"},
      {"foo", "none", "*"},
      {"m", "none", "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    EXPECT_EQ(handlerOf(c.ext), c.want);
    MetaHandle m = NewMetaHandler(c.ext);
    // The extension stays as asked for even when the handler is the fall-back: "png" remains
    // "png", not "*".
    EXPECT_EQ(m.ext, c.ext);
    std::string got;
    for (const std::string& e : m.handler()->Extensions()) got += (got.empty() ? "" : " ") + e;
    EXPECT_EQ(got, c.want_meta);
  }
}

TEST(HandledResultText, NamesThePageElseTheFile) {
  auto page = MakeRef<Page>();
  page->Source.File = source::NewFile("post/y.md");
  struct Case {
    const char* name;
    HandledResult r;
    const char* want;
  };
  // The braces fill HandledResult in member order: page, file, error. The second case sets both
  // page and file to show that y.md wins over z.md; the last has a file but no error and must give
  // an empty text.
  const Case cases[] = {
      {"file", {nullptr, source::NewFile("post/x.md"), Error("boom")}, "Error:boom for x.md"},
      {"page wins", {page, source::NewFile("post/z.md"), Error("boom")}, "Error:boom for y.md"},
      {"neither", {nullptr, nullptr, Error("boom")}, "boom"},
      {"no error", {nullptr, source::NewFile("post/x.md"), Error()}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.Error(), c.want);
    EXPECT_EQ(c.r.String(), c.want);
  }
}

TEST_F(Handlers, ContentFolder) {
  struct Case {
    const char* path;
    std::string contents;
    bool page;
    std::string want;  // a page's Content, or the published bytes of a file
  };
  // The explicit length carries the string past its two zero bytes; built from the bare literal it
  // would stop after 8 bytes and the copy test would miss them.
  const std::string png("\x89PNG\r\n\x1a\n\0\0 bytes  kept", 21);
  // The markup in the front matter overrides the extension: i.md keeps its asterisks as HTML. With
  // "foo", j.md is still read as a page by its extension, but its conversion falls to "*" and
  // leaves the content empty without an error. Upper.MD misses the markdown handler and is copied
  // as it stands.
  const Case cases[] = {
      {"post/a.md", "A *md*", true, "<p>A <em>md</em></p>\n"},
      {"post/b.markdown", "B *md*", true, "<p>B <em>md</em></p>\n"},
      {"post/c.mdown", "C *md*", true, "<p>C <em>md</em></p>\n"},
      {"post/d.htm", "---\ntitle: d\n---\n<p>D *not md*</p>\n", true, "<p>D *not md*</p>\n"},
      {"post/e.rest", "E *md*", true, "<p>E <em>md</em></p>\n"},
      {"post/h.tessel", "H *md*", true, "<p>H <em>md</em></p>\n"},
      {"post/i.md", "---\nmarkup: html\n---\nI *not md*", true, "I *not md*"},
      {"post/j.md", "---\nmarkup: foo\n---\nJ *lost*", true, ""},
      {"style/site.css", "a {\n  color : red ;\n}\n/* c */\n", false, "a{color:red}"},
      {"img/logo.png", png, false, png},
      {"post/Upper.MD", "# Upper\n", false, "# Upper\n"},
      {"README", "no  extension\n", false, "no  extension\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    source::FilePtr f = contentFile(c.path, c.contents);
    HandledResult r = read(f);
    ASSERT_FALSE(r.err) << r.Error();
    EXPECT_EQ(r.file.get(), f.get());
    if (!c.page) {
      EXPECT_FALSE(r.page);
      // Reading a plain file or style sheet yields no page, so the file itself goes through the
      // second step, which writes it.
      HandledResult w = convert(f);
      EXPECT_FALSE(w.err) << w.Error();
      EXPECT_FALSE(w.page);
      EXPECT_EQ(published(c.path), c.want);
      continue;
    }
    ASSERT_TRUE(r.page);
    EXPECT_EQ(r.page->Source.File->Path(), c.path);
    EXPECT_EQ(r.page->Site.get(), site_.Info.get());
    EXPECT_EQ(r.page->Tmpl, site_.Tmpl);
    HandledResult conv = convert(r.page);
    EXPECT_FALSE(conv.err) << conv.Error();
    EXPECT_FALSE(conv.page);
    EXPECT_EQ(r.page->Content().AsString(), c.want);
    // The summary and the counts come after every conversion.
    EXPECT_EQ(r.page->FuzzyWordCount(), 100);
  }
  // Pages are not written by the handlers.
  EXPECT_EQ(published("post/a.md"), "<open /public/post/a.md: file does not exist>");
}

// Stops after the read step: the front matter must become the title and the rest the raw content.
// Converting these markups is not covered here.
TEST_F(Handlers, OtherMarkupsAreReadAsPages) {
  for (const char* path : {"post/f.rst", "post/g.adoc", "post/k.asciidoc", "post/l.ad"}) {
    SCOPED_TRACE(path);
    HandledResult r = read(contentFile(path, "---\ntitle: t\n---\nbody"));
    ASSERT_FALSE(r.err) << r.Error();
    ASSERT_TRUE(r.page);
    EXPECT_EQ(r.page->Title, "t");
    EXPECT_EQ(r.page->rawContent(), "body");
  }
}

TEST_F(Handlers, SummaryDividers) {
  Ref<Page> md =
      readAndConvert("post/two.md", "Intro\n\n<!--more-->\n\nMiddle\n\n<!--more-->\n\nEnd");
  ASSERT_TRUE(md);
  // Both dividers vanish from the content, but the first one alone ends the summary. The count of
  // 3 is Intro, Middle and End, so dividers are not words.
  EXPECT_EQ(md->Content().AsString(), "<p>Intro</p>\n<p>Middle</p>\n<p>End</p>\n");
  EXPECT_EQ(md->Summary().AsString(), "<p>Intro</p>\n");
  EXPECT_TRUE(md->Truncated());
  EXPECT_EQ(md->WordCount(), 3);

  Ref<Page> html = readAndConvert("post/keep.html",
                                  "---\ntitle: k\n---\n<p>Intro</p>\n<!--more-->\n<p>Rest</p>\n");
  ASSERT_TRUE(html);
  // HTML content passes through unchanged, divider included, unlike the markdown page above.
  EXPECT_EQ(html->Content().AsString(), "<p>Intro</p>\n<!--more-->\n<p>Rest</p>\n");
}

TEST_F(Handlers, TableOfContentsIsCutOff) {
  Ref<Page> p = readAndConvert("post/toc.md", "# One\n\ntext\n\n## Two\n");
  ASSERT_TRUE(p);
  const std::string content = p->Content().AsString();
  const std::string toc = p->TableOfContents().AsString();
  EXPECT_EQ(content.find("TableOfContents"), std::string::npos) << content;
  EXPECT_NE(content.find("<p>text</p>"), std::string::npos) << content;
  // rfind with position 0 tests for a prefix: the table must begin with its nav element, not
  // merely contain it.
  EXPECT_EQ(toc.rfind("<nav id=\"TableOfContents\">", 0), 0u) << toc;
  EXPECT_NE(toc.find("Two"), std::string::npos) << toc;
}

TEST_F(Handlers, ReadErrorsCarryTheFile) {
  struct Case {
    const char* name;
    source::FilePtr file;
    const char* want_prefix;
  };
  // The first case pins just "Error:", leaving the decoder's wording open; the other two spell out
  // the whole text.
  const Case cases[] = {
      {"front matter that does not decode", contentFile("post/bad.md", "+++\ntitle = \n+++\nx"),
       "Error:"},
      {"contents that cannot be read",
       source::NewFileWithContents("post/gone.md", std::make_shared<FailingReader>()),
       "Error:read failed for gone.md"},
      {"no contents", source::NewFile("post/none.md"), "Error:no contents to read for none.md"},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandledResult r = read(c.file);
    EXPECT_TRUE(r.err);
    EXPECT_FALSE(r.page);
    EXPECT_EQ(r.file.get(), c.file.get());
    EXPECT_EQ(r.Error().rfind(c.want_prefix, 0), 0u) << r.Error();
    // Compares the tail of the text with the file's logical name. The text must be at least as
    // long as the name, else the subtraction wraps round and substr throws.
    EXPECT_EQ(r.Error().substr(r.Error().size() - std::string(c.file->LogicalName()).size()),
              c.file->LogicalName());
  }
}

// A plain file or style sheet that is not written is that file's error.
TEST_F(Handlers, WriteFailuresAreTheFilesError) {
  struct Case {
    const char* name;
    source::FilePtr file;
    bool failing_target;
    const char* want;
  };
  const Case cases[] = {
      {"copy, target fails", contentFile("img/a.png", "png"), true, "disk full"},
      {"css, target fails", contentFile("css/a.css", "a { }"), true, "disk full"},
      {"copy, source unreadable",
       source::NewFileWithContents("img/b.png", std::make_shared<FailingReader>()), false,
       "read failed"},
      {"css, source unreadable",
       source::NewFileWithContents("css/b.css", std::make_shared<FailingReader>()), false,
       "read failed"},
      {"copy, no contents", source::NewFile("img/c.png"), false,
       "no contents to read for img/c.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The site is shared by all cases, so the target is set anew each time; otherwise a failing
    // one would carry over into the next case.
    if (c.failing_target) {
      site_.Targets.File = std::make_unique<FailingOutput>();
    } else {
      site_.Targets.File = std::make_unique<target::Filesystem>("/public");
    }
    HandledResult r = convert(c.file);
    ASSERT_TRUE(r.err);
    // Compares the bare message, without the "Error:" and " for " that Error() adds. The path in
    // "no contents to read for img/c.png" is thus part of the message itself.
    EXPECT_EQ(r.err.message(), c.want);
    EXPECT_EQ(r.file.get(), c.file.get());
    EXPECT_FALSE(r.page);
  }
  // Nothing half-made was published for the unreadable style sheet.
  EXPECT_EQ(published("css/b.css"), "<open /public/css/b.css: file does not exist>");
}

// The pipeline's channels are unbuffered: the page's result is taken by
// another task while the converting task goes on to the summary.
TEST_F(Handlers, ConvertOverAnUnbufferedChannel) {
  HandledResult r = read(contentFile("post/u.md", "one two three"));
  ASSERT_TRUE(r.page);
  ResultChannel results;
  std::vector<HandledResult> got;
  // Has to run before the first Convert, whose send waits for a receiver. The loop ends once the
  // channel is closed and Receive gives nothing.
  std::thread collector([&] {
    while (auto v = results.Receive()) got.push_back(*v);
  });
  NewMetaHandler("md").Convert(r.page, site_, results);
  NewMetaHandler("css").Convert(contentFile("u.css", "b { }"), site_, results);
  // Closing before the join is what lets the collector finish. got is read after the join and so
  // needs no lock; its order is that of the two Convert calls.
  results.Close();
  collector.join();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[0].err);
  EXPECT_FALSE(got[1].err);
  EXPECT_EQ(r.page->WordCount(), 3);
  EXPECT_EQ(published("u.css"), "b{}");
}

// Page::Convert has no "*" to fall back on: markup "foo" or extension "MD" leaves the content
// empty, yet no error is reported. A markup set on the page still goes before the extension, so
// a.md with "html" keeps "one *two*".
TEST_F(Handlers, PageConvertOutsideTheBuild) {
  struct Case {
    const char* path;
    const char* markup;
    const char* want_content;
  };
  const Case cases[] = {
      {"post/a.md", "", "<p>one <em>two</em></p>\n"},
      {"post/a.md", "html", "one *two*"},
      {"post/a.html", "", "one *two*"},
      // No handler and no fall-back: the content stays as it was.
      {"post/a.md", "foo", ""},
      {"post/a.MD", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.markup);
    auto [p, err] = NewPage(c.path);
    ASSERT_FALSE(err);
    p->Markup = c.markup;
    p->setRawContent("one *two*");
    EXPECT_FALSE(p->Convert());
    EXPECT_EQ(p->Content().AsString(), c.want_content);
    // The summary and counts are made from the raw content or the content.
    EXPECT_EQ(p->FuzzyWordCount(), 100);
  }
}

}  // namespace
}  // namespace vorn::vornlib
