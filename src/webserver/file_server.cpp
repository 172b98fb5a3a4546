/*
 * Turns a function that opens paths into a Handler answering with files, folder listings,
 * redirects or 304. FileServer checks the method and roots the path, then hands serveFile two
 * forms of it: the request path, whose ending decides the redirects, and the cleaned name, which
 * is opened. A folder is swapped for its index page where there is one, and a file is read whole
 * into the response body. Failures to open, stat or read a file pass through errorFor, which picks
 * the status. Nothing is kept between requests except the constant type table.
 */
#include "webserver/file_server.h"

#include <strings.h>
#include <time.h>

#include <array>
#include <cctype>
#include <map>

#include "platform/path/path.h"
#include "platform/url/url.h"

namespace vorn::webserver {

namespace {

// The leading "/" keeps a name such as "/myindex.html" from matching, and lets the constant be
// appended to a folder name stripped of its slashes.
constexpr std::string_view kIndexPage = "/index.html";

bool hasSuffix(std::string_view s, std::string_view suffix) {
  // The size test has to come first: with a longer suffix the unsigned subtraction would wrap and
  // substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, hence the cast for bytes above 0x7f.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A redirect relative to the request's own path, so that it holds under any
// prefix the router cut off; the query is kept.
void localRedirect(Response& w, const Request& r, std::string location) {
  if (!r.raw_query.empty()) location += "?" + r.raw_query;
  Redirect(w, std::move(location), 301);
}

void errorFor(Response& w, const Error& err) {
  // An invalid name, or a path that runs through a file as if it were a folder, looks to the
  // client like a missing page. The error's own text is not sent in any branch.
  if (err.IsNotExist() || err.Is(ErrorCode::kInvalid) || err.Is(ErrorCode::kNotDir)) {
    NotFound(w);
  } else if (err.Is(ErrorCode::kPermission)) {
    HTTPError(w, "403 Forbidden", 403);
  } else {
    HTTPError(w, "500 Internal Server Error", 500);
  }
}

std::string htmlEscape(std::string_view s) {
  std::string out;
  // Each input character is replaced once, so the "&" of an entity just written is not escaped
  // again.
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// True when the request's If-Modified-Since says the client's copy is
// current (whole seconds; a missing or unreadable header never is).
bool notModified(const Request& r, const pelago::FileInfo& info) {
  if (r.method != "GET" && r.method != "HEAD") return false;
  const std::string ims = r.Header("If-Modified-Since");
  // HTTP dates carry no fractions. A file changed at 12:00:00.9 is announced as 12:00:00, and the
  // same cut here makes the echoed date compare as equal.
  const int64_t mod = info.ModTime().Unix();
  if (ims.empty() || info.ModTime().IsZero() || mod <= 0) return false;
  int64_t since = 0;
  if (!ParseHTTPDate(ims, &since)) return false;
  return mod <= since;
}

void setLastModified(Response& w, const pelago::FileInfo& info) {
  if (info.ModTime().IsZero() || info.ModTime().Unix() <= 0) return;
  w.Set("Last-Modified", FormatHTTPDate(info.ModTime().Unix()));
}

Result<std::string> readAll(pelago::File& f) {
  std::string out;
  std::array<char, 32 * 1024> buf;
  for (;;) {
    auto [n, err] = f.Read(std::span<char>(buf.data(), buf.size()));
    // Bytes are kept before the error is looked at, since a read may deliver its last data
    // together with the end of file.
    out.append(buf.data(), n);
    if (err) {
      if (err.Is(ErrorCode::kEof)) break;
      return {"", err};
    }
    // A read that gives neither bytes nor an error also ends the loop, which could otherwise spin
    // forever.
    if (n == 0) break;
  }
  return {out, Error()};
}

// Text when the first bytes hold no NUL and no other control byte but
// white space; anything else is sent as bytes.
std::string sniff(std::string_view data) {
  // substr stops at the end of shorter data. An empty file therefore counts as text, as do bytes
  // from 0x80 up, so UTF-8 passes.
  const std::string_view head = data.substr(0, 512);
  for (unsigned char c : head) {
    if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')) {
      return "application/octet-stream";
    }
  }
  return "text/plain; charset=utf-8";
}

void dirList(Response& w, const Request& r, pelago::File& dir, const pelago::FileInfo& info) {
  if (notModified(r, info)) {
    w.status = 304;
    return;
  }
  setLastModified(w, info);
  auto [entries, err] = dir.Readdir(-1);
  if (err) {
    HTTPError(w, "Error reading directory", 500);
    return;
  }
  std::string body = "<pre>\n";
  for (const auto& e : entries) {
    std::string name = e.Name();
    // The slash lets a link to a folder go straight there without the redirect in serveFile.
    if (e.IsDir()) name += "/";
    // The href is escaped twice, first as a URL path and then for the HTML attribute; the visible
    // name needs only the HTML step.
    body += "<a href=\"" + htmlEscape(url::Escape(name, url::Mode::kPath)) + "\">" +
            htmlEscape(name) + "</a>\n";
  }
  body += "</pre>\n";
  w.Set("Content-Type", "text/html; charset=utf-8");
  w.body = std::move(body);
}

void serveFile(Response& w, const Request& r, const OpenFunc& open, const std::string& name) {
  // ".../index.html" is always asked for by its folder.
  if (hasSuffix(r.path, kIndexPage)) {
    localRedirect(w, r, "./");
    return;
  }
  auto [f, err] = open(name);
  if (err) return errorFor(w, err);
  auto [info, serr] = f->Stat();
  if (serr) return errorFor(w, serr);

  const std::string& url = r.path;
  if (info.IsDir()) {
    if (url.empty() || url.back() != '/') {
      // A relative target replaces the last path segment: "/a/docs" is sent to "docs/", which
      // resolves to "/a/docs/". Doing this before the index lookup makes relative links in the
      // index page resolve inside the folder.
      localRedirect(w, r, path::Base(url) + "/");
      return;
    }
  } else if (!url.empty() && url.back() == '/') {
    // The trailing slash makes the file look like a folder, so one step up is needed: "/a/b.css/"
    // with "../b.css" resolves to "/a/b.css".
    localRedirect(w, r, "../" + path::Base(url));
    return;
  }

  if (info.IsDir()) {
    // "/docs" becomes "/docs/index.html", and "/" is emptied first so that it becomes
    // "/index.html" with a single slash.
    std::string index = name;
    while (!index.empty() && index.back() == '/') index.pop_back();
    index += kIndexPage;
    auto [ff, ferr] = open(index);
    // An index that cannot be opened, or is itself a folder, is no error: f and info stay as they
    // are and the listing follows. Otherwise both are replaced together, so type, date and content
    // come from the same file.
    if (!ferr) {
      auto [finfo, fserr] = ff->Stat();
      if (!fserr && !finfo.IsDir()) {
        f = std::move(ff);
        info = finfo;
      }
    }
  }
  if (info.IsDir()) {
    dirList(w, r, *f, info);
    return;
  }

  // Tested before the read, so an unchanged file costs no loading.
  if (notModified(r, info)) {
    setLastModified(w, info);
    w.status = 304;
    return;
  }
  auto [data, rerr] = readAll(*f);
  if (rerr) return errorFor(w, rerr);
  std::string type = TypeByExtension(info.Name());
  if (type.empty()) type = sniff(data);
  w.Set("Content-Type", type);
  setLastModified(w, info);
  w.status = 200;
  w.body = std::move(data);
}

}  // namespace

std::string TypeByExtension(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> kTypes = {
      {".avif", "image/avif"},
      {".css", "text/css; charset=utf-8"},
      {".eot", "application/vnd.ms-fontobject"},
      {".gif", "image/gif"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".ico", "image/x-icon"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".otf", "font/otf"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".rss", "application/rss+xml"},
      {".svg", "image/svg+xml"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".webmanifest", "application/manifest+json"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".xml", "text/xml; charset=utf-8"},
  };
  // "A.PNG" is looked up as ".png". A name without an extension finds no entry and gives "", which
  // makes serveFile look at the content instead.
  const std::string ext = lower(path::Ext(name));
  auto it = kTypes.find(ext);
  return it == kTypes.end() ? "" : it->second;
}

std::string FormatHTTPDate(int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[64];
  // strftime takes day and month names from the LC_TIME locale, so the English names HTTP wants
  // depend on the C locale. Zero gives "Thu, 01 Jan 1970 00:00:00 GMT".
  const size_t n = strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return std::string(buf, n);
}

bool ParseHTTPDate(std::string_view text, int64_t* unix_seconds) {
  // RFC 1123, RFC 850 and the C library's asctime form, always in GMT.
  static const char* const kForms[] = {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT",
                                       "%a %b %e %H:%M:%S %Y"};
  const std::string s(text);
  for (const char* form : kForms) {
    // Each form starts from a zeroed tm, because a failed strptime may have filled some fields
    // already.
    struct tm tm {};
    const char* end = strptime(s.c_str(), form, &tm);
    // The form has to use up the whole text; a valid date with anything after it is refused, and
    // *unix_seconds is then left untouched.
    if (end != nullptr && *end == '\0') {
      *unix_seconds = static_cast<int64_t>(timegm(&tm));
      return true;
    }
  }
  return false;
}

Handler FileServer(OpenFunc open) {
  return [open = std::move(open)](const Request& r, Response& w) {
    if (r.method != "GET" && r.method != "HEAD") {
      w.Set("Allow", "GET, HEAD");
      HTTPError(w, "405 method not allowed", 405);
      return;
    }
    // StripPrefix can leave a path without its leading slash, such as "css/a.css" or "". The
    // request is const, so a copy is rooted.
    if (r.path.empty() || r.path[0] != '/') {
      Request rooted = r;
      rooted.path.insert(0, "/");
      serveFile(w, rooted, open, path::Clean(rooted.path));
      return;
    }
    serveFile(w, r, open, path::Clean(r.path));
  };
}

}  // namespace vorn::webserver
