// webserver: the development server's HTTP listener, its router and its
// file server.
//
// One Server listens on one address and answers HTTP and WebSocket
// requests on that same listener. Every accepted connection is answered on
// a thread of its own; a request is handed to the Router, which finds the
// handler registered for its path (a pattern ending in "/" matches the
// whole tree below it, the longest pattern wins). A request that asks for a
// WebSocket upgrade goes to the WebSocket handler of its path, after the
// origin check: an Origin header whose host differs from the request's Host
// is refused with 403; a request without Origin is accepted.
//
// Handlers and the WebSocket interface are called from the connection
// threads, so what they share must be safe for concurrent use. Router's
// registrations may be made at any time; lookups take a lock.
//
// Nothing here throws across the package boundary: network errors come
// back as Error values, and a connection that fails is dropped.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace vorn::webserver {

struct Request {
  std::string method;     // "GET", "HEAD", ...
  std::string target;     // as the client sent it
  std::string path;       // the decoded path of target, after any prefix cut
  std::string raw_query;  // without "?"
  // Header names in lower case.
  std::map<std::string, std::string> headers;

  // The header's value, or "" (name in any letter case).
  std::string Header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Replaces the header of that name (letter case ignored).
  void Set(std::string_view name, std::string value);
  // The header's value, or "".
  std::string Get(std::string_view name) const;
};

using Handler = std::function<void(const Request&, Response&)>;

// One upgraded WebSocket connection. ReadMessage and WriteText may be
// called at the same time from two threads (one reader, one writer); Close
// from any thread, any number of times. After Close, blocked and later
// reads and writes fail.
class WebSocket {
 public:
  virtual ~WebSocket() = default;
  // The next whole message, or an error once the peer left, the connection
  // broke or Close was called.
  virtual Result<std::string> ReadMessage() = 0;
  // Writes msg as one text message.
  virtual Error WriteText(std::string_view msg) = 0;
  virtual void Close() = 0;
};

using WebSocketHandler = std::function<void(std::shared_ptr<WebSocket>)>;

// Writes the plain-text error answer: "<text>\n" with the status.
void HTTPError(Response& w, std::string_view text, int status);
// A 404 with "404 page not found".
void NotFound(Response& w);
// A redirect to location (kept as given, relative or absolute).
void Redirect(Response& w, std::string location, int status);

// A handler that cuts prefix from the front of the request path and hands
// the rest to h; a path that does not begin with prefix gets a 404.
Handler StripPrefix(std::string prefix, Handler h);

class Router {
 public:
  // pattern: "/x" matches that path only, "/x/" the path and everything
  // below it. A later registration of the same pattern replaces the first.
  void Handle(std::string pattern, Handler h);
  void HandleWebSocket(std::string path, WebSocketHandler h);

  // Answers r into w: a path that is not clean ("//", ".", "..") is
  // redirected to its clean form; "/x" is redirected to "/x/" when only the
  // tree "/x/" is registered; a path without handler gets a 404.
  void ServeHTTP(const Request& r, Response& w) const;
  // The WebSocket handler of path, or an empty function.
  WebSocketHandler WebSocketFor(std::string_view path) const;
  bool HasWebSocket(std::string_view path) const;

 private:
  Handler find(std::string_view path, std::string* redirect) const;

  mutable std::mutex mu_;
  std::map<std::string, Handler, std::less<>> handlers_;
  std::map<std::string, WebSocketHandler, std::less<>> sockets_;
};

// The process-wide router the development server serves through.
Router& DefaultRouter();

// "host:port", an IPv6 literal in brackets.
std::string JoinHostPort(std::string_view host, int port);

// Opens a TCP listener on host and port and closes it again: whether the
// port can be listened on now.
Error ProbePort(std::string_view host, int port);

class Server {
 public:
  explicit Server(const Router* router);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens on host and port (0 lets the system choose).
  Error Listen(std::string_view host, int port);
  // The port listened on, after Listen.
  int Port() const;
  // Accepts and answers connections until Stop or a failed accept; the
  // error of that accept, or none after Stop.
  Error Serve();
  // Ends Serve; connections already being answered run on.
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn::webserver
