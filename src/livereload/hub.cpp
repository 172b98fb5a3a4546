#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "livereload/livereload.h"
#include "platform/conc/channel.h"

namespace vorn::livereload {

namespace {

// A browser's send queue: bounded, closed by the hub's loop only.
class sendQueue {
 public:
  // Queues msg unless the queue is full or closed.
  bool TryPush(std::string msg) {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_ || items_.size() >= kSendQueueSize) return false;
    items_.push_back(std::move(msg));
    can_pop_.notify_one();
    return true;
  }
  // Queues msg, waiting while the queue is full; false once it is closed.
  bool Push(std::string msg) {
    std::unique_lock<std::mutex> lock(mu_);
    can_push_.wait(lock, [&] { return closed_ || items_.size() < kSendQueueSize; });
    if (closed_) return false;
    items_.push_back(std::move(msg));
    can_pop_.notify_one();
    return true;
  }
  // The next message; empty once the queue is closed. A closed queue drops
  // what it still held: its browser is gone or too slow.
  std::optional<std::string> Pop() {
    std::unique_lock<std::mutex> lock(mu_);
    can_pop_.wait(lock, [&] { return closed_ || !items_.empty(); });
    if (closed_) return std::nullopt;
    std::string msg = std::move(items_.front());
    items_.pop_front();
    can_push_.notify_one();
    return msg;
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    items_.clear();
    can_pop_.notify_all();
    can_push_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable can_pop_;
  std::condition_variable can_push_;
  std::deque<std::string> items_;
  bool closed_ = false;
};

struct connection {
  explicit connection(std::shared_ptr<webserver::WebSocket> socket) : ws(std::move(socket)) {}

  // Answers each handshake until a read fails, then closes the socket.
  void reader() {
    for (;;) {
      auto [msg, err] = ws->ReadMessage();
      if (err) break;
      if (msg.find(kHandshake) != std::string::npos) send.Push(HelloReply());
    }
    ws->Close();
  }

  // Writes what the queue gives until it is closed or a write fails, then
  // closes the socket.
  void writer() {
    while (auto msg = send.Pop()) {
      if (ws->WriteText(*msg)) break;
    }
    ws->Close();
  }

  std::shared_ptr<webserver::WebSocket> ws;
  sendQueue send;
};

using connectionPtr = std::shared_ptr<connection>;

struct event {
  enum class Kind { kRegister, kUnregister, kBroadcast };
  Kind kind;
  connectionPtr conn;
  std::string msg;
};

class hub {
 public:
  void Start() {
    std::call_once(once_, [this] {
      std::thread([this] { run(); }).detach();
      running_.store(true);
    });
  }
  bool running() const { return running_.load(); }
  // Hands ev to the loop; returns once the loop has taken it.
  void Send(event ev) { events_.Send(std::move(ev)); }

 private:
  void run() {
    std::set<connectionPtr> connections;
    while (auto ev = events_.Receive()) {
      switch (ev->kind) {
        case event::Kind::kRegister:
          connections.insert(ev->conn);
          break;
        case event::Kind::kUnregister:
          if (connections.erase(ev->conn) > 0) ev->conn->send.Close();
          break;
        case event::Kind::kBroadcast:
          for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->send.TryPush(ev->msg)) {
              ++it;
            } else {
              // Too far behind. Its writer may sit in a write that the
              // browser never reads: closing the socket ends that write
              // too, so the writer cannot hang.
              (*it)->send.Close();
              (*it)->ws->Close();
              it = connections.erase(it);
            }
          }
          break;
      }
    }
  }

  Channel<event> events_;  // a hand-over: Send waits until the loop takes it
  std::once_flag once_;
  std::atomic<bool> running_{false};
};

hub& wsHub() {
  static hub* h = new hub();
  return *h;
}

void writeJSONString(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

}  // namespace

std::string HelloReply() {
  return "{\n\t\t\t\t\"command\": \"hello\",\n\t\t\t\t\"protocols\": [ \"" +
         std::string(kProtocol7) + "\" ],\n\t\t\t\t\"serverName\": \"Vorn\"\n\t\t\t}";
}

std::string ReloadMessage(std::string_view path) {
  std::string msg = "{\"command\":\"reload\",\"path\":\"";
  writeJSONString(msg, path);
  msg += "\",\"originalPath\":\"\",\"liveCSS\":true,\"liveImg\":true}";
  return msg;
}

void Initialize() { wsHub().Start(); }

bool Running() { return wsHub().running(); }

void RefreshPath(std::string_view path) {
  if (!wsHub().running()) return;
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  wsHub().Send({event::Kind::kBroadcast, nullptr, ReloadMessage(p)});
}

void ForceRefresh() { RefreshPath("/x.js"); }

void Handler(std::shared_ptr<webserver::WebSocket> ws) {
  auto conn = std::make_shared<connection>(std::move(ws));
  hub& h = wsHub();
  if (!h.running()) {
    conn->ws->Close();
    return;
  }
  h.Send({event::Kind::kRegister, conn, {}});
  std::thread([conn] { conn->writer(); }).detach();
  conn->reader();
  h.Send({event::Kind::kUnregister, conn, {}});
}

void ServeJS(const webserver::Request&, webserver::Response& w) {
  w.status = 200;
  w.Set("Content-Type", "application/javascript");
  w.body = std::string(ClientScript());
}

}  // namespace vorn::livereload
