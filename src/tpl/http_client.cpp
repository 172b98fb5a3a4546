// One HTTP GET over libcurl.
//
// The library is opened on the first remote fetch rather than linked: it
// brings some thirty libraries of its own (TLS, Kerberos, LDAP, SSH) whose
// loading would otherwise add about ten milliseconds to every start of the
// program, for a function few sites call.
#include "tpl/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/url/url.h"

namespace vorn::tpl {

namespace {

// Redirects are followed, but not forever.
constexpr long kMaxRedirects = 10;
// A server that accepts no connection, or stops sending, does not hold a
// render task for ever: connecting may take 30 seconds, and a transfer that
// delivers less than one byte a second for a minute is given up.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedSeconds = 60;

// The library's run-time name (its soname).
constexpr const char* kLibrary = "libcurl.so.4";

// The functions this client calls, from the opened library.
struct Curl {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
};

template <class F>
bool Bind(void* lib, const char* name, F* fn) {
  *fn = reinterpret_cast<F>(::dlsym(lib, name));
  return *fn != nullptr;
}

// The library, opened and set up once; its error when it cannot be.
Result<const Curl*> Library() {
  static Curl curl;
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = ::dlerror();
      failure = std::string("cannot load ") + kLibrary + (why ? std::string(": ") + why : "");
      return;
    }
    if (!Bind(lib, "curl_global_init", &curl.global_init) ||
        !Bind(lib, "curl_easy_init", &curl.easy_init) ||
        !Bind(lib, "curl_easy_cleanup", &curl.easy_cleanup) ||
        !Bind(lib, "curl_easy_setopt", &curl.easy_setopt) ||
        !Bind(lib, "curl_easy_perform", &curl.easy_perform) ||
        !Bind(lib, "curl_easy_strerror", &curl.easy_strerror) ||
        !Bind(lib, "curl_easy_getinfo", &curl.easy_getinfo)) {
      failure = std::string(kLibrary) + " lacks a function this program calls";
      return;
    }
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      failure = std::string("cannot set up ") + kLibrary;
    }
  });
  if (!failure.empty()) return {nullptr, Error(failure)};
  return {&curl, Error()};
}

size_t AppendBody(char* data, size_t size, size_t nmemb, void* user) {
  static_cast<std::string*>(user)->append(data, size * nmemb);
  return size * nmemb;
}

}  // namespace

Result<std::string> HttpGet(std::string_view address) {
  std::string addr(address);
  auto [u, perr] = url::Parse(addr);
  if (perr) return {"", perr};
  if (u.scheme != "http" && u.scheme != "https") {
    return {"", Error("Get " + addr + ": unsupported protocol scheme \"" + u.scheme + "\"")};
  }
  auto [lib, lib_err] = Library();
  if (lib_err) return {"", Error("Get " + addr + ": " + lib_err.message())};
  auto cleanup = [lib](CURL* c) { lib->easy_cleanup(c); };
  std::unique_ptr<CURL, decltype(cleanup)> curl(lib->easy_init(), cleanup);
  if (!curl) return {"", Error("Get " + addr + ": cannot start an HTTP transfer")};
  std::string body;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  lib->easy_setopt(c, CURLOPT_URL, addr.c_str());
  lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  lib->easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  lib->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
  lib->easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  lib->easy_setopt(c, CURLOPT_USERAGENT, "Vorn");
  lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
  lib->easy_setopt(c, CURLOPT_WRITEDATA, &body);
  lib->easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = lib->easy_perform(c);
  if (rc != CURLE_OK) {
    std::string why = errbuf[0] ? errbuf : lib->easy_strerror(rc);
    return {"", Error("Get " + addr + ": " + why)};
  }
  long status = 0;
  lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return {"", Error("Get " + addr + ": server answered with status " + std::to_string(status))};
  }
  return {std::move(body), Error()};
}

}  // namespace vorn::tpl
