/*
 * Runs transformer chains over in-memory text and compares the bytes that come out. The rewriter
 * and live-reload tests are tables of input and expected output that go through runCases and
 * apply, so each case covers reading, the links and writing together. The Chain tests cover what
 * tables do not: link order, the prefix a link sees, a reader that delivers small pieces, and one
 * chain shared by several threads.
 */
#include "transform/transform.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "helpers/reader.h"

namespace vorn::transform {
namespace {

// Each call has its own reader, writer and output string, which the concurrent test relies on. The
// error check holds for every input, because Apply returns an empty Error on both of its paths.
std::string apply(const chain& c, std::string_view input, std::string_view path) {
  helpers::ViewReader reader(input);
  std::string out;
  helpers::StringWriter writer(&out);
  Error err = c.Apply(writer, reader, path);
  EXPECT_FALSE(err);
  return out;
}

// Ends in "/" because the prefix takes the place of the link's own leading slash: "/about/"
// becomes this text followed by "about/".
constexpr std::string_view kBase = "http://example.org/blog/";

// The texts are owned strings, since the srcset limit cases and the live-reload cases build theirs
// at run time.
struct Case {
  const char* name;
  std::string input;
  std::string want;
};

// The trace puts the case name into a failure message, and EXPECT_EQ lets the remaining cases run
// after a mismatch.
void runCases(const chain& c, std::string_view path, const std::vector<Case>& cases) {
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(apply(c, tc.input, path), tc.want);
  }
}

// For href and src only the opening quote, the slash and one more byte matter. In "root alone"
// that byte is the closing quote, so the link still counts; the case at the end of the content has
// no closing quote at all and is rewritten too. The code sample changes as well, because the scan
// does not know what is markup.
TEST(AbsURL, RewritesRootRelativeAttributes) {
  runCases(
      NewChain(AbsURL), kBase,
      {
          {"href double quotes", R"(<a href="/about/">A</a>)",
           R"(<a href="http://example.org/blog/about/">A</a>)"},
          {"src single quotes", R"(<img src='/x.png'>)",
           R"(<img src='http://example.org/blog/x.png'>)"},
          {"root alone", R"(<a href="/">home</a>)",
           R"(<a href="http://example.org/blog/">home</a>)"},
          {"two blanks before", R"(<a  href="/a">)", R"(<a  href="http://example.org/blog/a">)"},
          {"code sample", R"(<code>write src="/x.png" here</code>)",
           R"(<code>write src="http://example.org/blog/x.png" here</code>)"},
          {"two attributes", R"(<img src="/a.png" alt="" href='/b'>)",
           R"(<img src="http://example.org/blog/a.png" alt="" href='http://example.org/blog/b'>)"},
          {"two links in a row", R"(<a href="/a">1</a> <a href="/b">2</a><a href='/c'>)",
           R"(<a href="http://example.org/blog/a">1</a> <a href="http://example.org/blog/b">2</a>)"
           R"(<a href='http://example.org/blog/c'>)"},
          {"after a multi-byte character", "\xc3\xa9 href=\"/x\"",
           "\xc3\xa9 href=\"http://example.org/blog/x\""},
          {"at the end of the content", R"(<a href="/x)", R"(<a href="http://example.org/blog/x)"},
          {"empty content", "", ""},
      });
}

// Each input must come back byte for byte. Some fail at the prefix, which needs a plain blank
// before it and exact spelling, and some at the quote and slash. "Ends after the slash" gets
// through both and stops in linkFollows, which wants one more byte after the match.
TEST(AbsURL, LeavesOtherValuesAlone) {
  runCases(
      NewChain(AbsURL), kBase,
      {
          {"protocol-relative", R"(<a href="//cdn.example.org/x.js">)",
           R"(<a href="//cdn.example.org/x.js">)"},
          {"protocol-relative single", R"(<img src='//cdn/x.png'>)", R"(<img src='//cdn/x.png'>)"},
          {"full URL", R"(<a href="https://example.com/">)", R"(<a href="https://example.com/">)"},
          {"relative link", R"(<a href="about/">)", R"(<a href="about/">)"},
          {"fragment", R"(<a href="#top">)", R"(<a href="#top">)"},
          {"unquoted", R"(<a href=/about/>)", R"(<a href=/about/>)"},
          {"after a tab", "<a\thref=\"/about/\">", "<a\thref=\"/about/\">"},
          {"after a line break", "<a\nhref=\"/about/\">", "<a\nhref=\"/about/\">"},
          {"after a no-break space", "<a\xc2\xa0href=\"/x\">", "<a\xc2\xa0href=\"/x\">"},
          {"blank before =", R"(<a href ="/about/">)", R"(<a href ="/about/">)"},
          {"capitals", R"(<a HREF="/about/">)", R"(<a HREF="/about/">)"},
          {"longer attribute name", R"(<img data-src="/x.png" xsrc="/y">)",
           R"(<img data-src="/x.png" xsrc="/y">)"},
          {"ends after the slash", R"(<a href="/)", R"(<a href="/)"},
          {"ends after =", R"(<a href=)", R"(<a href=)"},
          {"entity quotes in HTML", R"(<a href=&#34;/x&#34;>)", R"(<a href=&#34;/x&#34;>)"},
      });
}

TEST(AbsURL, RelativePrefix) {
  runCases(NewChain(AbsURL), "../",
           {
               {"href", R"(<a href="/about/">)", R"(<a href="../about/">)"},
               {"src", R"(<img src='/x.png'>)", R"(<img src='../x.png'>)"},
               {"srcset", R"(<img srcset="/a.png 1x, /b.png 2x">)",
                R"(<img srcset="../a.png 1x, ../b.png 2x">)"},
           });
}

TEST(AbsURL, Srcset) {
  // The search starts one byte after the opening quote and covers 2000 + 1 bytes. With 2000 bytes
  // of value the closing quote sits at offset 2000, the last byte covered; one more "a" moves it
  // to 2001 and the value stays as it was. The src= behind that value is still rewritten, because
  // the scan carries on inside it.
  const std::string at_limit = "/" + std::string(1999, 'a');    // closing quote 2000 bytes on
  const std::string past_limit = "/" + std::string(2000, 'a');  // 2001 bytes on
  // Values are split at white space, not at commas, so "1x,/b.png" is one field that begins with
  // "1" and keeps its link. The first link decides for the whole value: when it is not
  // root-relative, the later "/b.png" is left alone too.
  runCases(
      NewChain(AbsURL), kBase,
      {
          {"list", R"(<img srcset="/a.png 1x, /b.png 2x">)",
           R"(<img srcset="http://example.org/blog/a.png 1x, http://example.org/blog/b.png 2x">)"},
          {"single quotes", R"(<img srcset='/a.png 1x, /b.png 2x'>)",
           R"(<img srcset='http://example.org/blog/a.png 1x, http://example.org/blog/b.png 2x'>)"},
          {"no blank after the comma", R"(<img srcset="/a.png 1x,/b.png 2x">)",
           R"(<img srcset="http://example.org/blog/a.png 1x,/b.png 2x">)"},
          {"runs of white space become one blank",
           "<img srcset=\"/a.png   1x,\n\t /b.png\xe3\x80\x80"
           "2x \">",
           "<img srcset=\"http://example.org/blog/a.png 1x, http://example.org/blog/b.png 2x\">"},
          {"other links kept",
           R"(<img srcset="/a.png 1x, //cdn/b.png 2x, https://x.org/c.png 3x, d.png 4x">)",
           R"(<img srcset="http://example.org/blog/a.png 1x, //cdn/b.png 2x, https://x.org/c.png 3x, d.png 4x">)"},
          {"first link protocol-relative", R"(<img srcset="//cdn/a.png 1x, /b.png 2x">)",
           R"(<img srcset="//cdn/a.png 1x, /b.png 2x">)"},
          {"first link not root-relative", R"(<img srcset="a.png 1x, /b.png 2x">)",
           R"(<img srcset="a.png 1x, /b.png 2x">)"},
          {"no closing quote", R"(<img srcset="/a.png 1x, /b.png 2x>)",
           R"(<img srcset="/a.png 1x, /b.png 2x>)"},
          {"scan goes on after the value", R"(<img srcset="/a.png 2x" src="/b.png">)",
           R"(<img srcset="http://example.org/blog/a.png 2x" src="http://example.org/blog/b.png">)"},
          {"closing quote at the limit", " srcset=\"" + at_limit + "\"",
           " srcset=\"http://example.org/blog/" + at_limit.substr(1) + "\""},
          {"closing quote past the limit", " srcset=\"" + past_limit + "\" src=\"/x\"",
           " srcset=\"" + past_limit + "\" src=\"http://example.org/blog/x\""},
      });
}

// The quotes here are five bytes long, and only the entity form opens or closes a value. A srcset
// that ends in a plain quote therefore counts as unclosed and is copied unchanged.
TEST(AbsURLInXML, EscapedQuotes) {
  runCases(NewChain(AbsURLInXML), kBase,
           {
               {"entity double quote", "&lt;a href=&#34;/about/&#34;&gt;",
                "&lt;a href=&#34;http://example.org/blog/about/&#34;&gt;"},
               {"entity single quote", "&lt;img src=&#39;/x.png&#39;&gt;",
                "&lt;img src=&#39;http://example.org/blog/x.png&#39;&gt;"},
               {"plain quotes inside escaped text", "&lt;a href=\"/about/\"&gt;",
                "&lt;a href=\"/about/\"&gt;"},
               {"protocol-relative", "&lt;a href=&#34;//cdn/x&#34;&gt;",
                "&lt;a href=&#34;//cdn/x&#34;&gt;"},
               {"srcset", "&lt;img srcset=&#34;/a.png 1x, /b.png 2x&#34; src=&#34;/c.png&#34;&gt;",
                "&lt;img srcset=&#34;http://example.org/blog/a.png 1x, "
                "http://example.org/blog/b.png 2x&#34; "
                "src=&#34;http://example.org/blog/c.png&#34;&gt;"},
               {"srcset without closing entity", "&lt;img srcset=&#34;/a.png 1x\"&gt;",
                "&lt;img srcset=&#34;/a.png 1x\"&gt;"},
           });
}

TEST(LiveReloadInject, BeforeTheBodyEndTag) {
  // The cases below build their expectations from the same constant, so they would pass with any
  // script text; the length check is what notices an edit to it.
  ASSERT_EQ(kLiveReloadScript.size(), 113u);
  const std::string s(kLiveReloadScript);
  // The script itself ends in "</body>". The search runs over the input and not the output, so
  // "twice" yields two scripts and no more.
  runCases(NewChain(LiveReloadInject), "",
           {
               {"lower case", "<html><body>x</body></html>", "<html><body>x" + s + "</html>"},
               {"twice", "a</body>b</body>c", "a" + s + "b" + s + "c"},
               {"upper case only", "<HTML><BODY>x</BODY></HTML>", "<HTML><BODY>x" + s + "</HTML>"},
               {"both: only the lower case", "a</BODY>b</body>", "a</BODY>b" + s},
               {"neither", "<p>no body end</p>", "<p>no body end</p>"},
               {"mixed case is neither", "x</Body>", "x</Body>"},
               {"empty", "", ""},
           });
}

TEST(Chain, NoLinksCopiesUnchanged) {
  std::string big;
  // The text is full of links and body tags that the real links would change, so a chain that ran
  // one of them would show. It comes to about 83 kB.
  for (int i = 0; i < 4000; ++i) big += " href=\"/p" + std::to_string(i) + "\"</body>";
  EXPECT_EQ(apply(NewChain(), big, kBase), big);
  EXPECT_EQ(apply(NewChain(std::vector<link>{}), "x", kBase), "x");
}

// Swapping the order changes the result, because the script contains a src= after a blank. With
// three rewriters "/x" grows to "/p/x", "/p/p/x" and "/p/p/p/x"; the third link writes into a
// buffer used before, so swap must have emptied it.
TEST(Chain, LinksRunInOrderOverTheLastOutput) {
  const std::string s(kLiveReloadScript);
  // The script added after the rewriter keeps its root-relative src.
  EXPECT_EQ(apply(NewChain(AbsURL, LiveReloadInject), R"( <a href="/a"></body>)", kBase),
            R"( <a href="http://example.org/blog/a">)" + s);
  // Before it, the rewriter sees the script's src too.
  EXPECT_EQ(apply(NewChain(LiveReloadInject, AbsURL), "</body>", kBase),
            "<script data-no-instant>document.write('<script "
            "src=\"http://example.org/blog/livereload.js?mindelay=10\"></' + "
            "'script>')</script></body>");
  // Each link reads only what the one before wrote.
  EXPECT_EQ(apply(NewChain(AbsURL, AbsURL, AbsURL), R"( src="/x")", "/p/"), R"( src="/p/p/p/x")");
  // A list built at run time takes the vector overload of NewChain.
  std::vector<link> links{AbsURL};
  links.push_back(LiveReloadInject);
  EXPECT_EQ(apply(NewChain(std::move(links)), R"( src="/x"</BODY>)", "../"), R"( src="../x")" + s);
}

TEST(Chain, LinkSeesThePrefix) {
  std::string seen;
  // The lambda keeps a reference to seen, which must outlive the chain; the prefix is copied into
  // it.
  chain c = NewChain([&seen](contentTransformer& ct) {
    seen = ct.Path();
    ct.Write(ct.Content());
    ct.Write("!");
  });
  EXPECT_EQ(apply(c, "abc", "../../"), "abc!");
  EXPECT_EQ(seen, "../../");
}

// Gives its text a few bytes at a time, then fails.
class TrickleReader final : public helpers::Reader {
 public:
  TrickleReader(std::string text, bool fail) : text_(std::move(text)), fail_(fail) {}
  // Hands out at most three bytes per call and reports the end in a separate call with no bytes.
  // It is no WriterTo, so readAll has to go through its chunk loop.
  Result<size_t> Read(std::span<char> buf) override {
    if (pos_ == text_.size()) {
      return {0, fail_ ? Error("disk on fire") : helpers::ErrEOF()};
    }
    size_t n = std::min({buf.size(), size_t{3}, text_.size() - pos_});
    text_.copy(buf.data(), n, pos_);
    pos_ += n;
    return {n, Error()};
  }

 private:
  std::string text_;
  size_t pos_ = 0;
  bool fail_;
};

TEST(Chain, ReadsTheWholeInputInPieces) {
  for (bool fail : {false, true}) {
    SCOPED_TRACE(fail ? "read error at the end" : "end of input");
    TrickleReader reader(R"(<a href="/about/">A</a></body>)", fail);
    std::string out;
    helpers::StringWriter writer(&out);
    // The pieces cut href=" in two, yet the link is found, since the whole input is gathered
    // before a link runs. A read error counts as the end of the input and is not reported.
    EXPECT_FALSE(NewChain(AbsURL).Apply(writer, reader, "/root/"));
    EXPECT_EQ(out, R"(<a href="/root/about/">A</a></body>)");
  }
}

TEST(Chain, SharedByConcurrentTasks) {
  const chain c = NewChain(AbsURL, LiveReloadInject);
  std::string page;
  for (int i = 0; i < 200; ++i) page += "<p><a href=\"/p" + std::to_string(i) + "/\">x</a></p>\n";
  const std::string want = apply(c, page + "</body>", kBase);
  std::vector<std::thread> tasks;
  // Sized before the threads start, so each one writes only its own element and the vector never
  // moves.
  std::vector<int> ok(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The task number is captured by value, because the loop variable changes while the thread
    // runs.
    tasks.emplace_back([&, t] {
      int good = 0;
      for (int i = 0; i < 50; ++i) good += apply(c, page + "</body>", kBase) == want;
      ok[t] = good;
    });
  }
  for (auto& t : tasks) t.join();
  for (int good : ok) EXPECT_EQ(good, 50);
}

}  // namespace
}  // namespace vorn::transform
