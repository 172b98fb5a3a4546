/*
 * Finds a free TCP port, maps file extensions to markup kinds, and supplies small list, text,
 * flag-name and version helpers. The port search opens a short-lived listener, first for IPv6 and
 * then for IPv4 if the system lacks the former, and reads the chosen address back before closing
 * it. The other functions work on their arguments or on the version constants and keep no state.
 */
#include "helpers/general.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_set>

#include "platform/format/strconv.h"
#include "platform/unicode/unicode.h"

namespace vorn::helpers {

namespace {

constexpr float kVersion = 0.15f;
constexpr const char* kVersionSuffix = "";

// Binds a TCP listener of the family to port 0 on every interface and
// reads back the address the system chose.
Result<TCPAddr> ListenAnyPort(int family) {
  // SOCK_CLOEXEC keeps the descriptor from leaking into a program started by another thread while
  // the listener is open.
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {TCPAddr(), Error::FromErrno(errno, "listen tcp", ":0")};
  // Zeroing the storage leaves the port field at 0 in both branches, which is what asks the system
  // to choose one.
  struct sockaddr_storage addr = {};
  socklen_t len = 0;
  if (family == AF_INET6) {
    int off = 0;  // dual stack: the port is free for IPv4 as well
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    auto* a6 = reinterpret_cast<struct sockaddr_in6*>(&addr);
    a6->sin6_family = AF_INET6;
    a6->sin6_addr = in6addr_any;
    len = sizeof(*a6);
  } else {
    auto* a4 = reinterpret_cast<struct sockaddr_in*>(&addr);
    a4->sin_family = AF_INET;
    a4->sin_addr.s_addr = htonl(INADDR_ANY);
    len = sizeof(*a4);
  }
  if (::bind(fd, reinterpret_cast<struct sockaddr*>(&addr), len) != 0 || ::listen(fd, 1) != 0) {
    // The error is built before the socket is closed, since close may overwrite errno.
    Error err = Error::FromErrno(errno, "listen tcp", ":0");
    ::close(fd);
    return {TCPAddr(), err};
  }
  struct sockaddr_storage bound = {};
  socklen_t bound_len = sizeof bound;
  int rc = ::getsockname(fd, reinterpret_cast<struct sockaddr*>(&bound), &bound_len);
  // Saved for the same reason: the socket is closed on success and failure alike before rc is
  // examined.
  int saved = errno;
  ::close(fd);
  if (rc != 0) return {TCPAddr(), Error::FromErrno(saved, "getsockname")};
  TCPAddr result;
  char text[INET6_ADDRSTRLEN] = {};
  if (bound.ss_family == AF_INET6) {
    auto* a6 = reinterpret_cast<struct sockaddr_in6*>(&bound);
    ::inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
    // The port is stored in network byte order and must be converted before it is used as a
    // number.
    result.port = ntohs(a6->sin6_port);
  } else if (bound.ss_family == AF_INET) {
    auto* a4 = reinterpret_cast<struct sockaddr_in*>(&bound);
    ::inet_ntop(AF_INET, &a4->sin_addr, text, sizeof text);
    result.port = ntohs(a4->sin_port);
  } else {
    return {TCPAddr(),
            Error("Unable to obtain a valid tcp port. family " + std::to_string(bound.ss_family))};
  }
  result.ip = text;
  return {result, Error()};
}

}  // namespace

// ---- Free port --------------------------------------------------------------

std::string TCPAddr::String() const {
  // An IPv6 address contains colons itself, so brackets set it apart from the port: "::" with
  // 43211 gives "[::]:43211".
  if (ip.find(':') != std::string::npos) return "[" + ip + "]:" + std::to_string(port);
  return ip + ":" + std::to_string(port);
}

Result<TCPAddr> FindAvailablePort() {
  auto [addr, err] = ListenAnyPort(AF_INET6);
  // Only these two errors lead to the IPv4 attempt; others, such as running out of descriptors, go
  // back to the caller as they are.
  if (err && (err.sys_errno() == EAFNOSUPPORT || err.sys_errno() == EADDRNOTAVAIL)) {
    return ListenAnyPort(AF_INET);  // a system without IPv6
  }
  return {addr, err};
}

// ---- Markup kinds -----------------------------------------------------------

std::string GuessType(std::string_view ext) {
  // A leading dot is not removed, so "MD" gives "markdown" but ".md" gives "unknown".
  std::string lower = unicode::ToLower(ext);
  if (lower == "md" || lower == "markdown" || lower == "mdown") return "markdown";
  if (lower == "asciidoc" || lower == "adoc" || lower == "ad") return "asciidoc";
  if (lower == "rst") return "rst";
  if (lower == "tessel") return "tessel";
  if (lower == "html" || lower == "htm") return "html";
  return "unknown";
}

// ---- Texts and lists --------------------------------------------------------

bool InStringArray(const std::vector<std::string>& arr, std::string_view el) {
  for (const std::string& s : arr) {
    if (s == el) return true;
  }
  return false;
}

std::string FirstUpper(std::string_view s) {
  if (s.empty()) return "";
  unicode::Decoded d = unicode::DecodeRune(s);
  std::string out = unicode::EncodeRune(unicode::ToUpper(d.rune));
  // The rest starts after the decoded width, not after one byte, so a two-byte first letter is
  // replaced whole.
  out.append(s.substr(static_cast<size_t>(d.width)));
  return out;
}

std::vector<std::string> UniqueStrings(const std::vector<std::string>& s) {
  std::vector<std::string> unique;
  // The views point into the caller's list, which stays unchanged during the loop. Views into
  // unique could dangle when that vector grows and moves its strings.
  std::unordered_set<std::string_view> seen;
  for (const std::string& v : s) {
    if (seen.insert(v).second) unique.push_back(v);
  }
  return unique;
}

std::vector<std::string> SliceToLower(const std::vector<std::string>& s) {
  std::vector<std::string> lower;
  lower.reserve(s.size());
  for (const std::string& v : s) lower.push_back(unicode::ToLower(v));
  return lower;
}

// ---- Flags and version ------------------------------------------------------

morsk::NormalizedName NormalizeVornFlags(morsk::FlagSet*, std::string_view name) {
  // The comparison is exact, so "baseurl" passes through unchanged.
  if (name == "baseUrl") return "baseURL";
  if (name == "uglyUrls") return "uglyURLs";
  return morsk::NormalizedName(name);
}

std::string vornVersion(float version, std::string_view suffix) {
  // The 32 tells the formatter that the value is a float, and two significant digits hide its
  // binary rounding, so 0.15f prints as "0.15". A third digit in the version would be rounded
  // away. The suffix is appended as given, without a separator.
  return FormatFloat(version, 'g', 2, 32) + std::string(suffix);
}

std::string vornVersionNoSuffix(float version) { return FormatFloat(version, 'g', 2, 32); }

std::string VornVersion() { return vornVersion(kVersion, kVersionSuffix); }

std::string VornReleaseVersion() { return vornVersionNoSuffix(kVersion); }

}  // namespace vorn::helpers
