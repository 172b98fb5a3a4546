/*
 * Picks the handler for a request path and holds the helpers that handlers use to fill a Response.
 * ServeHTTP first redirects a path that is not in canonical form, then asks find for an exact
 * pattern, a redirect to the folder form or the longest matching folder pattern, and answers 404
 * when none fits. Both tables are guarded by mu_, which is released before a handler runs.
 */
#include <strings.h>

#include <cctype>

#include "platform/path/path.h"
#include "platform/url/url.h"
#include "webserver/webserver.h"

namespace vorn::webserver {

namespace {

bool equalFold(std::string_view a, std::string_view b) {
  // The sizes are compared first because strncasecmp reads a.size() bytes from both views.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The canonical form of a request path: rooted, cleaned, keeping a
// trailing "/".
std::string cleanPath(std::string_view p) {
  if (p.empty()) return "/";
  std::string rooted(p);
  if (rooted[0] != '/') rooted.insert(0, "/");
  std::string np = path::Clean(rooted);
  // Clean drops a trailing slash, so it is put back: "/a/../b/" becomes "/b/". The root already
  // ends in one.
  if (rooted.back() == '/' && np != "/") np += "/";
  return np;
}

}  // namespace

std::string Request::Header(std::string_view name) const {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The lookup is by lower-case name, so whoever fills headers must store the keys in lower case.
  auto it = headers.find(key);
  return it == headers.end() ? "" : it->second;
}

void Response::Set(std::string_view name, std::string value) {
  for (auto& [k, v] : headers) {
    if (equalFold(k, name)) {
      // Replacing in place keeps one entry per name, with its first spelling and position.
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::move(value));
}

std::string Response::Get(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (equalFold(k, name)) return v;
  }
  return "";
}

void HTTPError(Response& w, std::string_view text, int status) {
  w.status = status;
  w.Set("Content-Type", "text/plain; charset=utf-8");
  w.Set("X-Content-Type-Options", "nosniff");
  w.body = std::string(text) + "\n";
}

void NotFound(Response& w) { HTTPError(w, "404 page not found", 404); }

void Redirect(Response& w, std::string location, int status) {
  w.status = status;
  w.Set("Location", std::move(location));
  w.body.clear();
}

Handler StripPrefix(std::string prefix, Handler h) {
  return [prefix = std::move(prefix), h = std::move(h)](const Request& r, Response& w) {
    if (r.path.compare(0, prefix.size(), prefix) != 0) {
      NotFound(w);
      return;
    }
    Request cut = r;
    // Cutting "/docs/" from "/docs/a.css" leaves "a.css" without a leading slash; the inner
    // handler has to accept that.
    cut.path = r.path.substr(prefix.size());
    h(cut, w);
  };
}

void Router::Handle(std::string pattern, Handler h) {
  std::lock_guard<std::mutex> lock(mu_);
  // Registering a pattern again replaces its earlier handler.
  handlers_[std::move(pattern)] = std::move(h);
}

void Router::HandleWebSocket(std::string path, WebSocketHandler h) {
  std::lock_guard<std::mutex> lock(mu_);
  sockets_[std::move(path)] = std::move(h);
}

WebSocketHandler Router::WebSocketFor(std::string_view path) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = sockets_.find(path);
  // The handler is returned as a copy, so the caller can use it without the lock; an unknown path
  // gives an empty one.
  return it == sockets_.end() ? WebSocketHandler() : it->second;
}

bool Router::HasWebSocket(std::string_view path) const {
  std::lock_guard<std::mutex> lock(mu_);
  return sockets_.find(path) != sockets_.end();
}

Handler Router::find(std::string_view p, std::string* redirect) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto it = handlers_.find(p); it != handlers_.end()) return it->second;
  // This comes before the prefix search: with "/" and "/docs/" registered, "/docs" is redirected
  // to "/docs/" and does not fall to "/".
  if (p.empty() || p.back() != '/') {
    const std::string tree = std::string(p) + "/";
    if (handlers_.find(tree) != handlers_.end()) {
      *redirect = tree;
      return Handler();
    }
  }
  const Handler* best = nullptr;
  size_t best_len = 0;
  for (const auto& [pattern, h] : handlers_) {
    if (pattern.empty() || pattern.back() != '/') continue;
    // Only patterns ending in "/" cover what lies below them. For "/docs/x", "/docs/" (6
    // characters) beats "/" (1).
    if (p.substr(0, pattern.size()) == pattern && pattern.size() >= best_len) {
      best = &h;
      best_len = pattern.size();
    }
  }
  return best ? *best : Handler();
}

void Router::ServeHTTP(const Request& r, Response& w) const {
  const std::string clean = cleanPath(r.path);
  if (clean != r.path) {
    Redirect(w,
             url::Escape(clean, url::Mode::kPath) + (r.raw_query.empty() ? "" : "?" + r.raw_query),
             301);
    return;
  }
  std::string redirect;
  // find has let go of the lock by the time h is called, so a handler may itself register patterns
  // without a deadlock.
  Handler h = find(r.path, &redirect);
  if (!redirect.empty()) {
    Redirect(
        w, url::Escape(redirect, url::Mode::kPath) + (r.raw_query.empty() ? "" : "?" + r.raw_query),
        301);
    return;
  }
  if (!h) {
    NotFound(w);
    return;
  }
  h(r, w);
}

Router& DefaultRouter() {
  // The router is made on first use and not destroyed, so it stays usable while other statics are
  // torn down at exit.
  static Router* router = new Router();
  return *router;
}

}  // namespace vorn::webserver
