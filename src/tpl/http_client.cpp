// One HTTP GET over libcurl.
#include "tpl/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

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

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t nmemb, void* user) {
  static_cast<std::string*>(user)->append(data, size * nmemb);
  return size * nmemb;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

Result<std::string> HttpGet(std::string_view address) {
  std::string addr(address);
  auto [u, perr] = url::Parse(addr);
  if (perr) return {"", perr};
  if (u.scheme != "http" && u.scheme != "https") {
    return {"", Error("Get " + addr + ": unsupported protocol scheme \"" + u.scheme + "\"")};
  }
  GlobalInit();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return {"", Error("Get " + addr + ": cannot start an HTTP transfer")};
  std::string body;
  char errbuf[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, addr.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Vorn");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    std::string why = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    return {"", Error("Get " + addr + ": " + why)};
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    return {"", Error("Get " + addr + ": server answered with status " + std::to_string(status))};
  }
  return {std::move(body), Error()};
}

}  // namespace vorn::tpl
