/*
 * Checks how source paths turn into destinations and what then lands on disk. The plain tests call
 * the path translators with no filesystem behind them. The fixture tests swap the process-wide
 * destination filesystem for one in memory and capture the log, publish through the page, file and
 * alias publishers, and read the results back. A path or alias that leaves the publish folder is
 * expected to show up in the log, not as a publish error, so those tests look at the captured text
 * as well as at the returned value.
 */
#include "target/target.h"

#include <gtest/gtest.h>

#include <memory>

#include "helpers/general.h"
#include "notewarden/notewarden.h"
#include "pelago/mem_map_fs.h"
#include "vornfs/vornfs.h"

namespace vorn::target {
namespace {

struct Pair {
  const char* in;
  const char* want;
};

// A source extension such as .md or .rst is replaced by .html, while .xml is kept. The name moves
// into a folder of its own unless it is already "index", so "post/index.html" does not become
// "post/index/index.html". "404.html" stays a plain file at the root, but "docs/404.html" is
// treated like an ordinary page.
TEST(PagePubTest, TranslateRelative) {
  PagePub pretty;
  const Pair cases[] = {
      {"post/first.md", "post/first/index.html"},
      {"post/index.html", "post/index.html"},
      {"404.html", "404.html"},
      {"docs/404.html", "docs/404/index.html"},
      {"post/first", "post/first/index.html"},
      {"feed/atom.xml", "feed/atom/index.xml"},
      {"post/first.rst", "post/first/index.html"},
      {"/", "index.html"},
      {"/about.md", "/about/index.html"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(pretty.TranslateRelative(c.in).first, c.want);
  }
  PagePub ugly;
  ugly.UglyURLs = true;
  EXPECT_EQ(ugly.TranslateRelative("post/first.md").first, "post/first.html");
  EXPECT_EQ(ugly.TranslateRelative("post/first").first, "post/first.html");
  // DefaultExtension applies when the input has no extension: "post/first" ends in index.htm, yet
  // "post/first.md" still ends in index.html.
  PagePub htm;
  htm.DefaultExtension = ".htm";
  EXPECT_EQ(htm.TranslateRelative("post/first").first, "post/first/index.htm");
  EXPECT_EQ(htm.TranslateRelative("post/first.md").first, "post/first/index.html");
}

// What counts is where the joined and cleaned path ends, not whether it contains "..": "a/../b.md"
// stays inside and is accepted. "../public2/x" lands in "/site/public2", which begins with the
// text "/site/public" but is a sibling folder, so a bare string prefix test would wrongly let it
// through.
TEST(PagePubTest, TranslateStaysInsideThePublishFolder) {
  PagePub p;
  p.PublishDir = "/site/public";
  struct Case {
    const char* in;
    const char* want;  // the path, or the error
  } cases[] = {
      {"post/first.md", "/site/public/post/first/index.html"},
      {"/post/x.md", "/site/public/post/x/index.html"},
      {"a/../b.md", "/site/public/b/index.html"},
      {"../../etc/passwd.md",
       "Target path \"../../etc/passwd.md\" resolves to \"/etc/passwd/index.html\", outside "
       "the publish folder \"/site/public\""},
      {"post/../../../x.md",
       "Target path \"post/../../../x.md\" resolves to \"/x/index.html\", outside the "
       "publish folder \"/site/public\""},
      {"../public2/x",
       "Target path \"../public2/x\" resolves to "
       "\"/site/public2/x/index.html\", outside the publish folder "
       "\"/site/public\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto [dest, err] = p.Translate(c.in);
    EXPECT_EQ(err ? err.message() : dest, c.want);
  }
  // With PublishDir left unset the result stays relative, and climbing above the starting folder
  // is still an error.
  PagePub relative;
  EXPECT_EQ(relative.Translate("post/first.md").first, "post/first/index.html");
  EXPECT_TRUE(relative.Translate("../x.md").second);

  // Filesystem keeps the file name as given, with no index folder, but applies the same
  // containment rule.
  Filesystem files("/pub");
  EXPECT_EQ(files.Translate("css/a.css").first, "/pub/css/a.css");
  EXPECT_TRUE(files.Translate("../../a.css").second);
}

// A publish folder in memory, with the console captured.
class PublishTest : public ::testing::Test {
 protected:
  // The current filesystem has to be saved before it is replaced, or TearDown could not put it
  // back. The threshold drops to kInfo because the alias tests look for INFO lines.
  void SetUp() override {
    saved_ = vornfs::DestinationFS();
    mem_ = std::make_shared<pelago::MemMapFs>();
    vornfs::SetDestinationFS(mem_);
    out_ = std::make_shared<notewarden::BufferWriter>();
    notewarden::SetOutHandle(out_);
    notewarden::SetStdoutThreshold(notewarden::Level::kInfo);
  }
  // Undoes the process-wide settings so that later tests do not write into this fixture's memory
  // or log buffer.
  void TearDown() override {
    notewarden::SetStdoutThreshold(notewarden::Level::kError);
    notewarden::SetOutHandle(nullptr);
    vornfs::SetDestinationFS(saved_);
  }
  // Returns the file's content, or the open error in angle brackets, so a test can check that a
  // file is missing by searching for the error text.
  std::string Read(const std::string& name) {
    auto [f, err] = mem_->Open(name);
    if (err) return "<" + err.message() + ">";
    helpers::ReaderRef<pelago::File> r(*f);
    return helpers::ReaderToString(&r);
  }

  std::shared_ptr<pelago::Fs> saved_;
  std::shared_ptr<pelago::MemMapFs> mem_;
  // Shared with the logger, so tests can read and clear what was logged so far.
  std::shared_ptr<notewarden::BufferWriter> out_;
};

// Publish returns an error that tests true on failure, so ASSERT_FALSE here means success.
TEST_F(PublishTest, PagesAndFiles) {
  PagePub pages;
  pages.PublishDir = "/public";
  helpers::StringReader body("<p>first</p>");
  ASSERT_FALSE(pages.Publish("post/first.md", body));
  EXPECT_EQ(Read("/public/post/first/index.html"), "<p>first</p>");
  pages.UglyURLs = true;
  helpers::StringReader ugly("ugly");
  ASSERT_FALSE(pages.Publish("post/second.md", ugly));
  EXPECT_EQ(Read("/public/post/second.html"), "ugly");

  Filesystem files("/public");
  helpers::StringReader css("a{}");
  ASSERT_FALSE(files.Publish("css/site.css", css));
  EXPECT_EQ(Read("/public/css/site.css"), "a{}");

  // Escaping paths: reported, not written, and no error for the build.
  helpers::StringReader evil("evil");
  // UglyURLs is still on from above, so the rejected target is "/x.html" and not "/x/index.html".
  // The second ".." has nothing left to climb and stops at the root.
  EXPECT_FALSE(pages.Publish("../../x.md", evil));
  EXPECT_FALSE(files.Publish("../outside.css", evil));
  EXPECT_TRUE(Read("/x.html").find("does not exist") != std::string::npos);
  EXPECT_TRUE(Read("/outside.css").find("does not exist") != std::string::npos);
  std::string log = out_->str();
  EXPECT_NE(log.find("ERROR: "), std::string::npos);
  EXPECT_NE(log.find("Target path \"../../x.md\" resolves to \"/x.html\", outside the publish "
                     "folder \"/public\", skipping."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Target path \"../outside.css\""), std::string::npos) << log;
}

// An INFO line is expected when the cleaned alias differs from the text given: "old.html" is
// silent, while "/old.html" loses its slash and is logged. "/", "//" and "/../" are refused as the
// site root, but "a/.." is accepted and becomes the root index.html.
TEST_F(PublishTest, AliasTranslate) {
  HTMLRedirectAlias alias;
  alias.PublishDir = "/pub";
  struct Case {
    const char* in;
    const char* want;  // the path or the error
    bool info;         // an INFO line about the translation
  } cases[] = {
      {"/old/url/", "/pub/old/url/index.html", true},
      {"old.html", "/pub/old.html", false},
      {"/old.html", "/pub/old.html", true},
      {"/a/../x", "/pub/x/index.html", true},
      {"a/..", "/pub/index.html", true},
      {"", "Alias \"\" is an empty string", false},
      {"/", "Alias \"/\" resolves to website root directory", false},
      {"//", "Alias \"//\" resolves to website root directory", false},
      {"/../", "Alias \"/../\" resolves to website root directory", false},
      {"../x", "Alias \"../x\" traverses outside the website root directory", false},
      {"a/../../x", "Alias \"a/../../x\" traverses outside the website root directory", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // Without this, an INFO line from an earlier case would satisfy the check for a later one.
    out_->clear();
    auto [dest, err] = alias.Translate(c.in);
    EXPECT_EQ(err ? err.message() : dest, c.want);
    EXPECT_EQ(out_->str().find("INFO: ") != std::string::npos &&
                  out_->str().find("translated to") != std::string::npos,
              c.info)
        << out_->str();
  }
}

TEST_F(PublishTest, AliasWarnings) {
  HTMLRedirectAlias alias;
  alias.PublishDir = "/pub";
  // Counts occurrences, stepping one character past each match.
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Both "aux" and "CON" are reserved, yet one warning is expected, and it names "CON". The
  // warning leaves the destination unchanged.
  auto [dest, err] = alias.Translate("/aux/CON/");
  EXPECT_EQ(dest, "/pub/aux/CON/index.html");
  EXPECT_EQ(count(out_->str(), "reserved name"), 1u);
  EXPECT_NE(out_->str().find("WARN: "), std::string::npos);
  EXPECT_NE(out_->str().find("Alias \"/aux/CON/\" contains component with reserved name \"CON\" "
                             "on Windows"),
            std::string::npos);
  out_->clear();
  // Control characters are reported one by one: the tab and the newline give two warnings.
  alias.Translate("a\tb\nc");
  EXPECT_EQ(count(out_->str(), "ASCII control code"), 2u);
  out_->clear();
  // The component ".." ends in a period, so the check must see the alias as written; after
  // cleaning, ".." would be gone.
  alias.Translate("a/..");
  EXPECT_EQ(count(out_->str(), "trailing space or period"), 1u);
  out_->clear();
  alias.Translate("what?");
  EXPECT_EQ(count(out_->str(), "invalid characters on Windows"), 1u);
}

TEST_F(PublishTest, RedirectPage) {
  HTMLRedirectAlias alias;
  alias.PublishDir = "/pub";
  ASSERT_FALSE(alias.Publish("/old/", "http://host/new/"));
  EXPECT_EQ(Read("/pub/old/index.html"),
            "<!DOCTYPE html><html><head><link rel=\"canonical\" href=\"http://host/new/\"/>"
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />"
            "<meta http-equiv=\"refresh\" content=\"0;url=http://host/new/\" /></head></html>");
  // The permalink is escaped for each place it stands in.
  ASSERT_FALSE(alias.Publish("q.html", "http://host/a b?x=1&y=\"2\""));
  std::string page = Read("/pub/q.html");
  // Inside href the permalink is first encoded as a URL (space to %20, quote to %22) and then as
  // HTML (& to &amp;).
  EXPECT_NE(page.find("href=\"http://host/a%20b?x=1&amp;y=%222%22\""), std::string::npos) << page;
  // Inside the content attribute it is escaped as HTML alone, so the space stays and the quotes
  // become &#34;.
  EXPECT_NE(page.find("content=\"0;url=http://host/a b?x=1&amp;y=&#34;2&#34;\""), std::string::npos)
      << page;
  // For this scheme Publish still succeeds, but the href holds a fixed placeholder in place of the
  // link.
  ASSERT_FALSE(alias.Publish("js.html", "javascript:alert(1)"));
  EXPECT_NE(Read("/pub/js.html").find("href=\"#ZgotmplZ\""), std::string::npos);
  // An invalid alias is logged and skipped; the build goes on.
  EXPECT_FALSE(alias.Publish("../up", "http://host/"));
  EXPECT_NE(out_->str().find("ERROR: "), std::string::npos);
  EXPECT_NE(out_->str().find("Alias \"../up\" traverses outside the website root directory, "
                             "skipping."),
            std::string::npos)
      << out_->str();
}

// Templates are looked up by name. An unknown name must return an error and leave the output
// string empty.
TEST(AliasTemplatesTest, XHTMLVariantAndUnknownName) {
  const AliasTemplateSet& set = DefaultAliasTemplates();
  std::string page;
  ASSERT_FALSE(set.ExecuteTemplate(page, "alias-xhtml", AliasNode{"/new/"}));
  EXPECT_EQ(page,
            "<!DOCTYPE html><html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
            "<link rel=\"canonical\" href=\"/new/\"/>"
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />"
            "<meta http-equiv=\"refresh\" content=\"0;url=/new/\" /></head></html>");
  std::string none;
  EXPECT_TRUE(set.ExecuteTemplate(none, "nope", AliasNode{"/new/"}));
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace vorn::target
