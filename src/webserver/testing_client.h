// A small HTTP and WebSocket client over Beast for the tests of the server
// and of the live-reload hub: each call opens its own connection to the
// loopback address.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "webserver/webserver.h"

namespace vorn::webserver::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

inline Reply Fetch(int port, const std::string& method, const std::string& target,
                   const std::map<std::string, std::string>& headers = {}) {
  net::io_context ioc;
  tcp::socket sock(ioc);
  sock.connect(
      tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [k, v] : headers) req.set(k, v);
  http::write(sock, req);
  beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  parser.skip(method == "HEAD");
  parser.body_limit(64 * 1024 * 1024);
  http::read(sock, buf, parser);
  Reply out;
  out.status = static_cast<int>(parser.get().result_int());
  for (const auto& f : parser.get()) {
    std::string name(f.name_string().data(), f.name_string().size());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[name] = std::string(f.value().data(), f.value().size());
  }
  out.body = parser.get().body();
  return out;
}

// A server on 127.0.0.1 and a port the system chose, serving on a thread
// of its own until the fixture ends.
class RunningServer {
 public:
  explicit RunningServer(const Router* router) : server_(router) {
    Error err = server_.Listen("127.0.0.1", 0);
    if (err) throw std::runtime_error(err.message());
    thread_ = std::thread([this] { server_.Serve(); });
  }
  ~RunningServer() {
    server_.Stop();
    thread_.join();
  }
  int Port() const { return server_.Port(); }

 private:
  Server server_;
  std::thread thread_;
};

// A WebSocket client; Open fails with the HTTP status of a refused upgrade.
class WsClient {
 public:
  WsClient() : ws_(ioc_) {}
  // Empty on success, else the error's text.
  std::string Open(int port, const std::string& path, const std::string& origin = "",
                   int* status = nullptr) {
    beast::error_code ec;
    ws_.next_layer().connect(
        tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)), ec);
    if (ec) return ec.message();
    if (!origin.empty()) {
      ws_.set_option(websocket::stream_base::decorator(
          [origin](websocket::request_type& req) { req.set(http::field::origin, origin); }));
    }
    websocket::response_type res;
    ws_.handshake(res, "127.0.0.1:" + std::to_string(port), path, ec);
    if (status) *status = static_cast<int>(res.result_int());
    return ec ? ec.message() : "";
  }
  void Send(const std::string& text) {
    ws_.text(true);
    ws_.write(net::buffer(text));
  }
  std::string Read() {
    beast::flat_buffer buf;
    ws_.read(buf);
    return beast::buffers_to_string(buf.data());
  }
  tcp::socket& Socket() { return ws_.next_layer(); }

 private:
  net::io_context ioc_;
  websocket::stream<tcp::socket> ws_;
};

}  // namespace vorn::webserver::testing
