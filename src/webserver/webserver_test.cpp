/*
 * Checks the file server, router and listener mainly from outside, by sending requests over real
 * loopback connections to a server on a port the system chose. The files come from an in-memory
 * tree with one fixed modification time, so bodies, redirects and dates can be compared exactly. A
 * router gets its handlers before the server starts and is declared before it, so that the server
 * stops first. Port errors and date parsing are checked by direct calls.
 */
#include "webserver/webserver.h"

#include <gtest/gtest.h>

#include "pelago/fs_testing.h"
#include "pelago/http_fs.h"
#include "pelago/mem_map_fs.h"
#include "platform/time/time.h"
#include "webserver/file_server.h"
#include "webserver/testing_client.h"

namespace vorn::webserver {
namespace {

using testing::Fetch;
using testing::Reply;
using testing::RunningServer;

constexpr int64_t kModTime = 1700000000;  // Tue, 14 Nov 2023 22:13:20 GMT

// Builds a fresh tree on each call. Only "/site" is served; "/secret.txt" lies beside it, so a
// request that reached it would show a path escaping the root.
std::shared_ptr<pelago::MemMapFs> siteTree() {
  auto fs = std::make_shared<pelago::MemMapFs>();
  const std::pair<const char*, const char*> files[] = {
      {"/site/index.html", "<p>home</p>"},
      {"/site/css/site.css", "body{}"},
      {"/site/js/app.js", "let a;"},
      {"/site/data.json", "{}"},
      {"/site/index.xml", "<rss/>"},
      {"/site/img/logo.svg", "<svg/>"},
      {"/site/img/a.png", "\x89PNG"},
      {"/site/img/b.JPG", "\xff\xd8"},
      {"/site/fonts/f.woff2", "wOF2"},
      {"/site/posts/first/index.html", "<p>first</p>"},
      {"/site/notes.unknown", "plain words"},
      {"/site/empty/.keep", ""},
      {"/secret.txt", "outside"},
  };
  for (const auto& [name, content] : files) {
    EXPECT_FALSE(pelago::testing::WriteFile(*fs, name, content));
    // The same second for every file gives the Last-Modified and If-Modified-Since checks a known
    // value.
    fs->Chtimes(name, Time::Unix(kModTime, 0), Time::Unix(kModTime, 0));
  }
  // Writing a file and removing it leaves its folder behind, which yields the empty folder the
  // listing test needs.
  fs->Remove("/site/empty/.keep");
  return fs;
}

Handler siteHandler() {
  auto dir = std::make_shared<pelago::httpDir>(pelago::HttpFs(siteTree()).Dir("/site"));
  // The lambda shares ownership of the directory, so the tree lives as long as the handler does.
  return FileServer([dir](std::string_view name) { return dir->Open(name); });
}

class FileServerTest : public ::testing::Test {
 protected:
  FileServerTest() {
    router_.Handle("/", siteHandler());
    running_ = std::make_unique<RunningServer>(&router_);
  }
  Reply get(const std::string& target, const std::map<std::string, std::string>& h = {}) {
    return Fetch(running_->Port(), "GET", target, h);
  }
  // Members are destroyed in reverse order: running_ stops accepting before router_ goes. Swapping
  // the two would leave the server with a dangling pointer.
  Router router_;
  std::unique_ptr<RunningServer> running_;
};

TEST_F(FileServerTest, AnswersWhatABrowserAsksFor) {
  struct Case {
    const char* name;
    const char* target;
    int status;
    const char* location;      // "" for none
    const char* content_type;  // "" to skip
    const char* body;          // nullptr to skip
  };
  // The relative locations resolve against the requested URL: "first/" from "/posts/first" gives
  // "/posts/first/", "./" from "/index.html" gives "/", and "../site.css" from "/css/site.css/"
  // gives "/css/site.css". The escaped dot-dot row decodes to "/../../secret.txt" and is cleaned
  // to "/secret.txt"; the row after it shows that this path, looked up below "/site", is a 404.
  const Case cases[] = {
      {"root index", "/", 200, "", "text/html; charset=utf-8", "<p>home</p>"},
      {"root index by name", "/index.html", 301, "./", "", nullptr},
      {"folder without slash", "/posts/first", 301, "first/", "", nullptr},
      {"folder without slash keeps query", "/posts/first?a=1", 301, "first/?a=1", "", nullptr},
      {"folder index", "/posts/first/", 200, "", "text/html; charset=utf-8", "<p>first</p>"},
      {"folder index by name", "/posts/first/index.html", 301, "./", "", nullptr},
      {"file with slash", "/css/site.css/", 301, "../site.css", "", nullptr},
      {"css", "/css/site.css", 200, "", "text/css; charset=utf-8", "body{}"},
      {"js", "/js/app.js", 200, "", "text/javascript; charset=utf-8", "let a;"},
      {"json", "/data.json", 200, "", "application/json", "{}"},
      {"xml", "/index.xml", 200, "", "text/xml; charset=utf-8", "<rss/>"},
      {"svg", "/img/logo.svg", 200, "", "image/svg+xml", nullptr},
      {"png", "/img/a.png", 200, "", "image/png", nullptr},
      {"upper-case extension", "/img/b.JPG", 200, "", "image/jpeg", nullptr},
      {"font", "/fonts/f.woff2", 200, "", "font/woff2", nullptr},
      {"unknown extension sniffed as text", "/notes.unknown", 200, "", "text/plain; charset=utf-8",
       "plain words"},
      {"escaped name", "/css/%73ite.css", 200, "", "text/css; charset=utf-8", "body{}"},
      {"missing", "/nothing.html", 404, "", "text/plain; charset=utf-8", "404 page not found\n"},
      {"missing folder", "/nothing/", 404, "", "", nullptr},
      {"below a file", "/css/site.css/x", 404, "", "", nullptr},
      {"dot-dot is cleaned first", "/../secret.txt", 301, "/secret.txt", "", nullptr},
      {"escaped dot-dot too", "/%2e%2e/%2e%2e/secret.txt", 301, "/secret.txt", "", nullptr},
      {"outside the tree", "/secret.txt", 404, "", "", nullptr},
      {"double slash", "//css//site.css", 301, "/css/site.css", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = get(c.target);
    EXPECT_EQ(r.status, c.status);
    // Compared in every row. Header returns "" for a missing field, so an empty location asserts
    // that no redirect was sent.
    EXPECT_EQ(r.Header("location"), c.location);
    if (*c.content_type) {
      EXPECT_EQ(r.Header("content-type"), c.content_type);
    }
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
    }
  }
}

TEST_F(FileServerTest, FolderWithoutIndexListsItsEntriesOnly) {
  // The development server hands in a view whose folders list nothing; the
  // plain view lists names, never more than the folder's own.
  Reply r = get("/img/");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("content-type"), "text/html; charset=utf-8");
  // The whole body is compared, so the order by name and the absence of a parent link or any other
  // entry are checked too.
  EXPECT_EQ(r.body,
            "<pre>\n<a href=\"a.png\">a.png</a>\n<a href=\"b.JPG\">b.JPG</a>\n"
            "<a href=\"logo.svg\">logo.svg</a>\n</pre>\n");
  EXPECT_EQ(get("/empty/").body, "<pre>\n</pre>\n");
}

TEST_F(FileServerTest, HeadAndOtherMethods) {
  Reply head = Fetch(running_->Port(), "HEAD", "/css/site.css");
  EXPECT_EQ(head.status, 200);
  // "body{}" is 6 bytes: HEAD announces the length GET would send, while the body stays empty.
  EXPECT_EQ(head.Header("content-length"), "6");
  EXPECT_EQ(head.Header("content-type"), "text/css; charset=utf-8");
  EXPECT_EQ(head.body, "");
  Reply post = Fetch(running_->Port(), "POST", "/css/site.css");
  EXPECT_EQ(post.status, 405);
  // A 405 has to name the methods that are allowed.
  EXPECT_EQ(post.Header("allow"), "GET, HEAD");
}

TEST_F(FileServerTest, ConditionalGet) {
  const std::string stamp = "Tue, 14 Nov 2023 22:13:20 GMT";
  struct Case {
    const char* name;
    std::string since;
    int status;
  };
  // The file counts as unchanged when its time is not after the header's, so the equal second
  // already gives 304. A date that cannot be read is ignored and the file is sent in full.
  const Case cases[] = {
      {"no header", "", 200},
      {"same second", stamp, 304},
      {"later", "Wed, 15 Nov 2023 00:00:00 GMT", 304},
      {"earlier", "Mon, 13 Nov 2023 00:00:00 GMT", 200},
      {"RFC 850 form", "Tuesday, 14-Nov-23 22:13:20 GMT", 304},
      {"unreadable", "yesterday", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> h;
    // The first case sends no header at all, which differs from sending an empty one.
    if (!c.since.empty()) h["If-Modified-Since"] = c.since;
    Reply r = get("/css/site.css", h);
    EXPECT_EQ(r.status, c.status);
    // Expected with a 304 as well as with a 200.
    EXPECT_EQ(r.Header("last-modified"), stamp);
    EXPECT_EQ(r.body, c.status == 200 ? "body{}" : "");
  }
}

TEST(Router, ServesUnderABasePathOnly) {
  Router router;
  // The prefix includes its final slash, so "/blog/css/site.css" reaches the file server as
  // "css/site.css" and "/blog/" as an empty path; both must still be found.
  router.Handle("/blog/", StripPrefix("/blog/", siteHandler()));
  router.Handle("/ping", [](const Request&, Response& w) { w.body = "pong"; });
  RunningServer running(&router);
  const int port = running.Port();
  EXPECT_EQ(Fetch(port, "GET", "/blog/").body, "<p>home</p>");
  EXPECT_EQ(Fetch(port, "GET", "/blog/css/site.css").body, "body{}");
  // Only the tree "/blog/" is registered, so the router itself sends the form without a slash
  // there.
  Reply base = Fetch(port, "GET", "/blog");
  EXPECT_EQ(base.status, 301);
  EXPECT_EQ(base.Header("location"), "/blog/");
  Reply folder = Fetch(port, "GET", "/blog/posts/first");
  EXPECT_EQ(folder.status, 301);
  // The file server sees only the path after the cut and does not know the base. Its relative
  // redirect still leads to "/blog/posts/first/", where an absolute "/posts/first/" would lose the
  // base.
  EXPECT_EQ(folder.Header("location"), "first/");
  EXPECT_EQ(Fetch(port, "GET", "/css/site.css").status, 404);
  EXPECT_EQ(Fetch(port, "GET", "/").status, 404);
  EXPECT_EQ(Fetch(port, "GET", "/ping").body, "pong");
  // "/ping" has no final slash and so matches that path alone, not what lies below it.
  EXPECT_EQ(Fetch(port, "GET", "/ping/").status, 404);
}

TEST(Server, ATakenPortIsAClearError) {
  Server first(&DefaultRouter());
  // Listening is enough to hold the port; this server never has to serve for the second bind to
  // fail.
  ASSERT_FALSE(first.Listen("127.0.0.1", 0));
  const int port = first.Port();
  Error err = ProbePort("127.0.0.1", port);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(),
            "listen tcp 127.0.0.1:" + std::to_string(port) + ": bind: address already in use");
  // The ".invalid" domain is reserved and does not resolve. A find result of 0 means the message
  // begins with this text, so the wording after "lookup" is left open.
  EXPECT_EQ(Server(&DefaultRouter())
                .Listen("no-such-host.invalid", 80)
                .message()
                .find("listen tcp no-such-host.invalid:80: lookup"),
            0u);
}

TEST(Server, KeepsServingAfterABrokenRequest) {
  Router router;
  router.Handle("/", [](const Request&, Response& w) { w.body = "ok"; });
  RunningServer running(&router);
  {
    testing::net::io_context ioc;
    testing::tcp::socket sock(ioc);
    sock.connect(
        {testing::net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(running.Port())});
    // The text stops inside a field name with no blank line after it, so the server is still
    // waiting for the rest of the header when the socket closes.
    const std::string half = "GET / HTTP/1.1\r\nHost: x\r\nContent-Le";
    testing::net::write(sock, testing::net::buffer(half));
  }  // the client leaves mid-request
  // A new connection must still be answered: the broken one may end its own thread but not the
  // accept loop.
  EXPECT_EQ(Fetch(running.Port(), "GET", "/").body, "ok");
}

TEST(HTTPDate, RoundTrip) {
  // 1700000000 seconds are 19675 whole days and 80000 seconds, and 80000 seconds are 22:13:20.
  EXPECT_EQ(FormatHTTPDate(kModTime), "Tue, 14 Nov 2023 22:13:20 GMT");
  int64_t t = 0;
  ASSERT_TRUE(ParseHTTPDate("Tue, 14 Nov 2023 22:13:20 GMT", &t));
  EXPECT_EQ(t, kModTime);
  // The asctime form, which has no zone and is read as GMT. The RFC 850 form is covered by the
  // conditional requests above.
  ASSERT_TRUE(ParseHTTPDate("Tue Nov 14 22:13:20 2023", &t));
  EXPECT_EQ(t, kModTime);
  // A valid date followed by more text is refused, so the parser has to use up the whole input.
  EXPECT_FALSE(ParseHTTPDate("Tue, 14 Nov 2023 22:13:20 GMT trailing", &t));
}

}  // namespace
}  // namespace vorn::webserver
