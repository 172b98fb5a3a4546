/*
 * Checks the hub from its exact message texts up to browsers that leave or stall. The hub is one
 * process-wide object that cannot be stopped again, so the tests share it and the first one must
 * run before anything calls Initialize. Endpoints drives it over real sockets through a running
 * server, while fakeSocket is passed straight to Handler and can hold back its writes. A refresh
 * reaches the browsers registered at that moment, so a test that counts on one first makes sure of
 * the registration.
 */
#include "livereload/livereload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "webserver/testing_client.h"

namespace vorn::livereload {
namespace {

using webserver::testing::Fetch;
using webserver::testing::RunningServer;
using webserver::testing::WsClient;

// Has no blank after the colons, because the hub looks for kHandshake as a plain substring and
// parses no JSON.
const std::string kHello =
    "{\"command\":\"hello\",\"protocols\":[\"http://livereload.com/protocols/official-7\"]}";

// Declared first: gtest runs the tests of a file in order, and this one
// needs the hub not started yet.
TEST(Hub, RefreshesReturnAtOnceWhileTheHubIsNotRunning) {
  ASSERT_FALSE(Running());
  // Without the running check this would block for good: handing over an event waits for the loop,
  // and no loop exists yet.
  RefreshPath("/a.css");
  ForceRefresh();
  SUCCEED();
}

TEST(Messages, AreTheProtocolsTexts) {
  EXPECT_EQ(HelloReply(),
            "{\n\t\t\t\t\"command\": \"hello\",\n\t\t\t\t\"protocols\": [ "
            "\"http://livereload.com/protocols/official-7\" ],\n\t\t\t\t\"serverName\": "
            "\"Vorn\"\n\t\t\t}");
  struct Case {
    const char* name;
    std::string path;
    std::string message;
  };
  const std::string tail = "\",\"originalPath\":\"\",\"liveCSS\":true,\"liveImg\":true}";
  const Case cases[] = {
      {"plain", "/css/site.css", "{\"command\":\"reload\",\"path\":\"/css/site.css" + tail},
      {"quote and backslash", "a\"b\\c", "{\"command\":\"reload\",\"path\":\"a\\\"b\\\\c" + tail},
      {"control bytes", std::string("a\nb\x01", 4),
       "{\"command\":\"reload\",\"path\":\"a\\nb\\u0001" + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReloadMessage(c.path), c.message);
  }
}

// Gives each test a server of its own on top of the shared hub; Initialize does nothing after its
// first call. The router is declared before the server that is given a pointer to it, so it is
// destroyed later.
class Endpoints : public ::testing::Test {
 protected:
  Endpoints() {
    Initialize();
    router_.Handle("/livereload.js", ServeJS);
    router_.HandleWebSocket("/livereload", Handler);
    running_ = std::make_unique<RunningServer>(&router_);
  }
  int port() const { return running_->Port(); }
  webserver::Router router_;
  std::unique_ptr<RunningServer> running_;
};

TEST_F(Endpoints, ServesTheClientScript) {
  for (int i = 0; i < 2; ++i) {
    auto r = Fetch(port(), "GET", "/livereload.js?mindelay=10");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("content-type"), "application/javascript");
    EXPECT_EQ(r.body, ClientScript());
  }
  // The script spells the identifier out itself instead of using kProtocol7, so this check keeps
  // the two in step.
  EXPECT_NE(ClientScript().find(kProtocol7), std::string_view::npos);
  // A plain request for the WebSocket endpoint is refused.
  EXPECT_EQ(Fetch(port(), "GET", "/livereload").status, 400);
}

TEST_F(Endpoints, HandshakeAndReloads) {
  WsClient a, b;
  ASSERT_EQ(a.Open(port(), "/livereload"), "");
  ASSERT_EQ(b.Open(port(), "/livereload"), "");
  // Blanks inside the handshake make it no handshake; two handshakes get
  // two replies.
  a.Send("{\"command\": \"hello\"}");
  a.Send(kHello);
  a.Send(kHello);
  // Three messages went out but two replies are read; a reply to the spaced one would turn up
  // below, where the css message is expected.
  EXPECT_EQ(a.Read(), HelloReply());
  EXPECT_EQ(a.Read(), HelloReply());
  b.Send(kHello);
  // Handler registers a connection before it starts reading, so this reply proves that b is in the
  // hub's set before the refresh.
  EXPECT_EQ(b.Read(), HelloReply());

  RefreshPath("css\\site.css");
  const std::string css = ReloadMessage("css/site.css");
  EXPECT_EQ(a.Read(), css);
  EXPECT_EQ(b.Read(), css);
  ForceRefresh();
  EXPECT_EQ(a.Read(), ReloadMessage("/x.js"));
  EXPECT_EQ(b.Read(), ReloadMessage("/x.js"));
}

TEST_F(Endpoints, OriginMustNameTheRequestsHost) {
  struct Case {
    const char* name;
    std::string origin;
    bool accepted;
  };
  const std::string self = "http://127.0.0.1:" + std::to_string(port());
  const Case cases[] = {
      {"no origin", "", true},
      {"same host", self, true},
      {"other host", "http://evil.example", false},
      {"other port", "http://127.0.0.1:1", false},
      {"null", "null", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WsClient ws;
    const std::string err = ws.Open(port(), "/livereload", c.origin);
    EXPECT_EQ(err.empty(), c.accepted) << err;
    if (!c.accepted) {
      // Open reports an error text only, so the refused handshake is repeated as a plain request
      // to see its status.
      auto r = Fetch(port(), "GET", "/livereload",
                     {{"Upgrade", "websocket"},
                      {"Connection", "Upgrade"},
                      {"Sec-WebSocket-Version", "13"},
                      {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                      {"Origin", c.origin}});
      EXPECT_EQ(r.status, 403);
    }
  }
}

TEST_F(Endpoints, ABrowserThatLeavesMidMessageChangesNothing) {
  {
    WsClient gone;
    ASSERT_EQ(gone.Open(port(), "/livereload"), "");
    // The start of a masked text frame of 100 bytes, then nothing.
    const unsigned char part[] = {0x81, 0xE4, 1, 2, 3, 4, 'x'};
    boost::asio::write(gone.Socket(), boost::asio::buffer(part, sizeof part));
  }
  ForceRefresh();
  WsClient next;
  ASSERT_EQ(next.Open(port(), "/livereload"), "");
  next.Send(kHello);
  EXPECT_EQ(next.Read(), HelloReply());
}

// A browser in memory: records what is written, can be made to stall.
class fakeSocket : public webserver::WebSocket {
 public:
  explicit fakeSocket(bool stall) : stall_(stall) {}
  // Blocks until Close, like a browser that sends nothing, which keeps Handler in its reader.
  Result<std::string> ReadMessage() override {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return closed_; });
    return {"", Error("closed")};
  }
  Error WriteText(std::string_view msg) override {
    std::unique_lock<std::mutex> lock(mu_);
    // Close ends a stalled write as well; the hub relies on that to free the writer of a dropped
    // browser.
    if (stall_) cv_.wait(lock, [&] { return released_ || closed_; });
    if (closed_) return Error("closed");
    written_.emplace_back(msg);
    cv_.notify_all();
    return Error();
  }
  void Close() override {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    ++closes_;
    cv_.notify_all();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu_);
    released_ = true;
    cv_.notify_all();
  }
  bool WaitWritten(size_t n) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return written_.size() >= n; });
  }
  bool WaitClosed() {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_; });
  }
  size_t written() {
    std::lock_guard<std::mutex> lock(mu_);
    return written_.size();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool stall_;
  bool released_ = false;
  bool closed_ = false;
  int closes_ = 0;
  std::vector<std::string> written_;
};

// gtest groups tests by suite, so this one runs right after the first Hub test and has to start
// the hub itself.
TEST(Hub, ABrowserThatFallsBehindIsDroppedAndTheOthersServed) {
  Initialize();
  auto slow = std::make_shared<fakeSocket>(true);
  auto fast = std::make_shared<fakeSocket>(false);
  std::thread slow_handler([slow] { Handler(slow); });
  std::thread fast_handler([fast] { Handler(fast); });
  // Registered once the first refresh reaches the fast one.
  while (fast->written() == 0) {
    ForceRefresh();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const size_t before = fast->written();
  // 266 messages: a stalled writer holds one and 256 wait in the queue, so the 258th finds it full
  // and the hub drops the browser.
  const size_t n = kSendQueueSize + 10;
  for (size_t i = 0; i < n; ++i) RefreshPath("/p" + std::to_string(i) + ".css");
  EXPECT_TRUE(slow->WaitClosed());
  EXPECT_TRUE(fast->WaitWritten(before + n));
  slow->Release();
  // Handler sends kUnregister before it returns, but the drop has already erased the connection,
  // so the loop finds nothing to close.
  slow_handler.join();  // its departure after the drop does nothing more
  ForceRefresh();
  EXPECT_TRUE(fast->WaitWritten(before + n + 1));
  fast->Close();
  fast_handler.join();
  ForceRefresh();  // nobody left: the loop takes it all the same
}

}  // namespace
}  // namespace vorn::livereload
