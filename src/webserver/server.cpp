// The listener: Beast and Asio under the package's own request, response
// and WebSocket types.
//
// HTTP requests are read and answered with blocking calls on each
// connection's own thread. An upgraded WebSocket switches to Asio's
// asynchronous calls on the connection's strand, run by one process-wide
// I/O thread, because Beast allows one read and one write in flight at a
// time only that way; ReadMessage and WriteText wait for their call to
// complete, so the reader and the writer of a connection may block on their
// own threads at the same time.
// Asio 1.74 uses std::exchange without including <utility> itself.
#include <utility>
// (kept apart so that it stays first)
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <future>
#include <thread>
#include <utility>

#include "platform/url/url.h"
#include "webserver/webserver.h"

namespace vorn::webserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

// Beast's string_view can be a type apart from std::string_view, so the two are joined by pointer
// and length. Nothing is copied: the result is valid only as long as the request or field it
// points into.
std::string_view sv(beast::string_view s) { return std::string_view(s.data(), s.size()); }

// The I/O context of every asynchronous call; its thread runs until the
// process ends.
net::io_context& ioContext() {
  // The members are built before the constructor body starts the thread, so run() finds both the
  // context and the guard ready. The guard counts as outstanding work: without it run() would
  // return as soon as no call was pending, and later posts would wait forever.
  struct Loop {
    net::io_context ioc{1};
    net::executor_work_guard<net::io_context::executor_type> guard{ioc.get_executor()};
    Loop() {
      std::thread([this] {
        for (;;) {
          try {
            ioc.run();
            return;
          } catch (...) {
            // A handler that throws must not end the loop of every socket.
          }
        }
      }).detach();
    }
  };
  // Built once, on first use, and never deleted: the detached thread goes on using the context
  // while the process exits, so a destructor would pull it away underneath.
  static Loop* loop = new Loop();
  return loop->ioc;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

Error netError(std::string_view op, std::string_view addr, const beast::error_code& ec) {
  // System errors take their wording from ErrnoText, the same source Listen uses for a failed
  // bind; errors of other categories, such as Asio's own, keep their library text.
  std::string text = ec.category() == boost::system::system_category()
                         ? Error::ErrnoText(ec.value())
                         : ec.message();
  std::string msg = std::string(op) + " tcp " + std::string(addr) + ": " + text;
  return Error(msg);
}

Result<net::ip::address> resolveHost(std::string_view host) {
  beast::error_code ec;
  if (host.empty()) return {net::ip::address_v4::any(), Error()};
  auto addr = net::ip::make_address(std::string(host), ec);
  if (!ec) return {addr, Error()};
  tcp::resolver resolver(ioContext());
  // This lookup blocks the caller. Only the first address found is used, and its family later
  // decides which protocol Listen opens.
  auto results = resolver.resolve(std::string(host), "", ec);
  if (ec || results.empty()) {
    return {net::ip::address(), Error("lookup " + std::string(host) + ": no such host")};
  }
  return {results.begin()->endpoint().address(), Error()};
}

// Reads, writes and the closing of the socket are posted to the socket's strand while the caller
// waits on a promise. There is only one I/O thread, so calling ReadMessage or WriteText from one
// of its handlers would wait for itself forever. Each posted lambda holds a shared_ptr to the
// object, which therefore must be owned by one.
class BeastWebSocket : public WebSocket, public std::enable_shared_from_this<BeastWebSocket> {
 public:
  explicit BeastWebSocket(tcp::socket sock) : ws_(std::move(sock)) {
    // A message above 65536 bytes makes the read fail, which ReadMessage reports as kClosed.
    ws_.read_message_max(64 * 1024);
    ws_.write_buffer_bytes(1024);
  }

  websocket::stream<tcp::socket>& stream() { return ws_; }

  Result<std::string> ReadMessage() override {
    static const Error closed("websocket: connection closed", ErrorCode::kClosed);
    if (closed_.load()) return {"", closed};
    std::promise<Result<std::string>> done;
    auto self = shared_from_this();
    // The promise lives on the caller's stack and is captured by reference; that works because the
    // caller does not leave before a value arrives. Every path through the lambda and its
    // completion must therefore set it, and only once.
    net::post(ws_.get_executor(), [self, &done] {
      // Close may run between the check of closed_ above and this point, so the state is checked
      // again on the strand, where it can no longer change underneath.
      if (self->socket_closed_) {
        done.set_value({"", closed});
        return;
      }
      // The buffer is a member reused by each read; without the clear, the previous message would
      // stand in front of the new one. This is also why only one reader is allowed.
      self->rbuf_.clear();
      self->ws_.async_read(self->rbuf_, [self, &done](beast::error_code ec, size_t) {
        if (ec) {
          done.set_value({"", Error("websocket: read: " + ec.message(), ErrorCode::kClosed)});
        } else {
          done.set_value({beast::buffers_to_string(self->rbuf_.data()), Error()});
        }
      });
    });
    return done.get_future().get();
  }

  Error WriteText(std::string_view msg) override {
    static const Error closed("websocket: connection closed", ErrorCode::kClosed);
    if (closed_.load()) return closed;
    std::promise<Error> done;
    auto self = shared_from_this();
    // The completion handler shares ownership of this copy, because async_write needs the bytes to
    // stay in place until it completes.
    auto data = std::make_shared<std::string>(msg);
    net::post(ws_.get_executor(), [self, data, &done] {
      if (self->socket_closed_) {
        done.set_value(closed);
        return;
      }
      self->ws_.text(true);
      self->ws_.async_write(net::buffer(*data), [data, &done](beast::error_code ec, size_t) {
        done.set_value(ec ? Error("websocket: write: " + ec.message(), ErrorCode::kClosed)
                          : Error());
      });
    });
    return done.get_future().get();
  }

  void Close() override {
    // Set before posting, so calls made from now on fail at once on their own thread without
    // reaching the strand.
    closed_.store(true);
    auto self = shared_from_this();
    net::post(ws_.get_executor(), [self] {
      if (self->socket_closed_) return;
      self->socket_closed_ = true;
      beast::error_code ec;
      // Closing the socket makes a pending async_read or async_write complete with an error, which
      // wakes the thread blocked in ReadMessage or WriteText. No WebSocket close frame is sent.
      // Errors are ignored, as the peer may already have gone.
      self->ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
      self->ws_.next_layer().close(ec);
    });
  }

 private:
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer rbuf_;
  std::atomic<bool> closed_{false};
  bool socket_closed_ = false;  // on the strand only
};

Request toRequest(const http::request<http::string_body>& req) {
  Request r;
  r.method = std::string(sv(req.method_string()));
  r.target = std::string(sv(req.target()));
  const std::string_view target = sv(req.target());
  // The query is split off before decoding, so an escaped question mark stays in the path:
  // "/a%3Fb?x=1" gives path "/a?b" and raw_query "x=1". Without a "?" find returns npos and substr
  // takes the whole target.
  const size_t q = target.find('?');
  const std::string_view raw_path = target.substr(0, q);
  if (q != std::string_view::npos) r.raw_query = std::string(target.substr(q + 1));
  auto [decoded, err] = url::Unescape(raw_path, url::Mode::kPath);
  // A path with a broken escape is passed on undecoded instead of failing the request.
  r.path = err ? std::string(raw_path) : decoded;
  for (const auto& field : req) {
    // A field sent more than once keeps its last value only.
    r.headers[lower(sv(field.name_string()))] = std::string(sv(field.value()));
  }
  return r;
}

void writeResponse(tcp::socket& sock, const http::request<http::string_body>& req, Response& w,
                   bool keep_alive, beast::error_code& ec) {
  // These statuses never carry a body. They get no Content-Length here either, whereas an answer
  // to HEAD states the length the body would have had.
  const bool no_body = w.status == 304 || w.status == 204 || (w.status >= 100 && w.status < 200);
  if (req.method() == http::verb::head || no_body) {
    http::response<http::empty_body> res;
    res.version(req.version());
    res.result(static_cast<unsigned>(w.status));
    for (const auto& [k, v] : w.headers) res.set(k, v);
    if (!no_body) res.content_length(w.body.size());
    res.keep_alive(keep_alive);
    http::response_serializer<http::empty_body> sr(res);
    sr.split(true);
    // Only the header goes out; split tells the serializer to stop there, before the body.
    http::write_header(sock, sr, ec);
    return;
  }
  http::response<http::string_body> res;
  res.version(req.version());
  res.result(static_cast<unsigned>(w.status));
  for (const auto& [k, v] : w.headers) res.set(k, v);
  // The body is moved out, so w must not be read after this call.
  res.body() = std::move(w.body);
  res.keep_alive(keep_alive);
  // Derives Content-Length from the body, so it has to come after the body is set.
  res.prepare_payload();
  http::write(sock, res, ec);
}

void plainAnswer(tcp::socket& sock, const http::request<http::string_body>& req, int status,
                 std::string_view text) {
  Response w;
  HTTPError(w, text, status);
  beast::error_code ec;
  writeResponse(sock, req, w, false, ec);
}

// Whether the Origin header, when there is one, names the request's host.
bool sameOrigin(const http::request<http::string_body>& req) {
  auto it = req.find(http::field::origin);
  if (it == req.end()) return true;
  auto [u, err] = url::Parse(std::string(sv(it->value())));
  // An Origin that does not parse counts as foreign and is refused.
  if (err) return false;
  return lower(u.host) == lower(sv(req[http::field::host]));
}

void upgrade(const Router* router, tcp::socket sock, http::request<http::string_body>& req) {
  const Request r = toRequest(req);
  // Both refusals come before the socket is moved and the handshake accepted, as only until then
  // can a plain HTTP status be sent. An unknown path is answered 404 whatever its Origin.
  WebSocketHandler h = router->WebSocketFor(r.path);
  if (!h) {
    plainAnswer(sock, req, 404, "404 page not found");
    return;
  }
  if (!sameOrigin(req)) {
    plainAnswer(sock, req, 403, "websocket: request origin not allowed");
    return;
  }
  auto ws = std::make_shared<BeastWebSocket>(std::move(sock));
  beast::error_code ec;
  ws->stream().accept(req, ec);  // answers a bad handshake itself
  if (ec) return;
  // The handler owns this thread for the life of the socket: when it returns, the connection is
  // closed, even if it kept a copy of the pointer.
  h(ws);
  ws->Close();
}

void serveConnection(const Router* router, tcp::socket sock) {
  try {
    // The buffer outlives each round of the loop because a read may take in the start of the next
    // request; a parser, in contrast, serves one message only.
    beast::flat_buffer buf;
    for (;;) {
      http::request_parser<http::string_body> parser;
      parser.header_limit(64 * 1024);
      parser.body_limit(1024 * 1024);
      beast::error_code ec;
      http::read(sock, buf, parser, ec);
      if (ec) {
        // A 400 is tried only when bytes arrived that do not make up a header. A client that
        // closed an idle kept-alive connection gets no answer.
        if (ec != http::error::end_of_stream && ec != net::error::eof &&
            ec != net::error::connection_reset && parser.is_header_done() == false &&
            buf.size() > 0) {
          http::request<http::string_body> bad;
          plainAnswer(sock, bad, 400, "400 Bad Request");
        }
        break;
      }
      http::request<http::string_body> req = parser.release();
      if (websocket::is_upgrade(req)) {
        // The socket now belongs to the upgrade, so the loop must not touch it again.
        upgrade(router, std::move(sock), req);
        return;
      }
      const Request r = toRequest(req);
      Response w;
      // A plain request to a WebSocket path gets a 400 and does not fall through to a broader
      // pattern such as "/".
      if (router->HasWebSocket(r.path)) {
        HTTPError(w, "Bad Request", 400);
      } else {
        router->ServeHTTP(r, w);
      }
      const bool keep_alive = req.keep_alive();
      writeResponse(sock, req, w, keep_alive, ec);
      if (ec || !keep_alive) break;
    }
    beast::error_code ec;
    sock.shutdown(tcp::socket::shutdown_send, ec);
  } catch (...) {
    // A failed connection is dropped; the server goes on.
  }
}

}  // namespace

std::string JoinHostPort(std::string_view host, int port) {
  return url::JoinHostPort(host, std::to_string(port));
}

struct Server::Impl {
  // Not owned. Connection threads are detached and use it after Stop too, so the router must
  // outlive them.
  const Router* router;
  tcp::acceptor acceptor{net::make_strand(ioContext())};
  std::promise<Error> done;
  std::atomic<bool> stopped{false};
  std::atomic<bool> finished{false};
  int port = 0;

  void finish(Error err) {
    // The exchange lets only the first result through; a second set_value on the promise would
    // throw.
    if (!finished.exchange(true)) done.set_value(std::move(err));
  }

  void accept() {
    // Each connection gets a strand of its own, so its WebSocket calls are kept in order apart
    // from the acceptor's.
    auto sock = std::make_shared<tcp::socket>(net::make_strand(ioContext()));
    acceptor.async_accept(*sock, [this, sock](beast::error_code ec) {
      if (ec) {
        // Stop during the 50 ms wait cancels no accept; the next async_accept then fails on the
        // closed acceptor with another code. Testing stopped as well makes that a normal end.
        if (stopped.load() || ec == net::error::operation_aborted) {
          finish(Error());
          return;
        }
        if (ec == net::error::no_descriptors || ec == net::error::connection_aborted) {
          // Out of file descriptors or a client that left at once: wait a
          // moment and go on accepting.
          auto timer = std::make_shared<net::steady_timer>(acceptor.get_executor(),
                                                           std::chrono::milliseconds(50));
          // The handler holds the timer, since destroying a timer cancels its wait.
          timer->async_wait([this, timer](beast::error_code) { accept(); });
          return;
        }
        finish(netError("accept", JoinHostPort("", port), ec));
        return;
      }
      std::thread(serveConnection, router, std::move(*sock)).detach();
      accept();
    });
  }
};

Server::Server(const Router* router) : impl_(std::make_unique<Impl>()) { impl_->router = router; }

Server::~Server() {
  Stop();
  // Let the strand finish with the acceptor before it is destroyed.
  std::promise<void> flushed;
  net::post(impl_->acceptor.get_executor(), [&flushed] { flushed.set_value(); });
  flushed.get_future().wait();
}

Error Server::Listen(std::string_view host, int port) {
  const std::string addr_text = JoinHostPort(host, port);
  auto [addr, rerr] = resolveHost(host);
  if (rerr) return Error("listen tcp " + addr_text + ": " + rerr.message());
  beast::error_code ec;
  tcp::endpoint ep(addr, static_cast<unsigned short>(port));
  impl_->acceptor.open(ep.protocol(), ec);
  if (ec) return netError("listen", addr_text, ec);
  // Must precede bind. It lets a restarted server take its port while old connections linger in
  // TIME_WAIT.
  impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  impl_->acceptor.bind(ep, ec);
  if (ec) {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    return Error("listen tcp " + addr_text + ": bind: " + Error::ErrnoText(ec.value()));
  }
  impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return netError("listen", addr_text, ec);
  // With port 0 the system chooses during bind, so the real number is read back from the socket.
  impl_->port = impl_->acceptor.local_endpoint(ec).port();
  return Error();
}

int Server::Port() const { return impl_->port; }

Error Server::Serve() {
  // The acceptor is not open before a successful Listen or once Stop has closed it.
  if (!impl_->acceptor.is_open()) return Error("http: Server closed");
  // A promise gives out its future once, so Serve can be called only once per Server.
  auto fut = impl_->done.get_future();
  net::post(impl_->acceptor.get_executor(), [this] { impl_->accept(); });
  return fut.get();
}

void Server::Stop() {
  // Set before the close is posted, so the accept handler that the close wakes already sees it.
  impl_->stopped.store(true);
  Impl* impl = impl_.get();
  net::post(impl->acceptor.get_executor(), [impl] {
    beast::error_code ec;
    impl->acceptor.close(ec);
    if (!impl->finished.load()) {
      // Serve may not have started accepting; it then returns at once.
    }
  });
}

Error ProbePort(std::string_view host, int port) {
  // The probe never serves, so its router goes unused; leaving the function destroys the listener.
  // The answer holds for that moment only, as another process may take the port next.
  Server probe(&DefaultRouter());
  return probe.Listen(host, port);
}

}  // namespace vorn::webserver
