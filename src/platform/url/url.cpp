/*
 * Splits URL text into its parts and prints the parts back. Parse peels off the fragment, scheme
 * and query before it reads the authority and path, storing most parts decoded but the query and
 * opaque text as written. URL::String escapes the decoded parts again, with Mode telling Escape
 * which characters a part may hold bare. Where default escaping would not reproduce the path as
 * written, Parse also keeps raw_path, which EscapedPath checks before use. SplitHostPort and
 * JoinHostPort handle plain "host:port" text apart from any URL.
 */
#include "platform/url/url.h"

namespace vorn::url {

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked c with IsHex, since anything outside the first two ranges falls
// into the upper-case formula.
int HexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Bytes from 0x80 up match no case and are escaped in each mode, so "é" becomes "%C3%A9". The host
// list keeps colons and brackets bare, which lets "[::1]:80" print unchanged.
bool ShouldEscape(unsigned char c, Mode mode) {
  if (IsAlnum(c)) return false;
  if (mode == Mode::kHost) {
    switch (c) {
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
      case ',': case ';': case '=': case ':': case '[': case ']': case '-': case '_':
      case '.': case '~':
        return false;
      default:
        return true;
    }
  }
  switch (c) {
    case '-': case '_': case '.': case '~':
      return false;
    case '$': case '&': case '+': case ',': case '/': case ':': case ';': case '=':
    case '?': case '@':
      switch (mode) {
        case Mode::kPath:
          // A bare "?" would start the query when the text is parsed again.
          return c == '?';
        case Mode::kUserInfo:
          // These characters would end the user info or split the name from the password.
          return c == '@' || c == '/' || c == '?' || c == ':';
        case Mode::kQueryComponent:
          return true;
        case Mode::kFragment:
          return false;
        default:
          return true;
      }
    default:
      return true;
  }
}

// More lenient than Escape: it also admits characters such as "!" and "[" that Escape would encode
// in a path. A "%" passes without a look at its digits, which Unescape checks.
bool ValidEncodedPath(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
      case ',': case ';': case '=': case ':': case '@': case '[': case ']': case '%':
        continue;
      default:
        if (ShouldEscape(c, Mode::kPath)) return false;
    }
  }
  return true;
}

Error ParseError(std::string_view text, const std::string& message) {
  return Error("parse " + std::string(text) + ": " + message);
}

// The scheme of text, or empty; err for a leading ":".
Result<std::pair<std::string, std::string_view>> SplitScheme(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      // A scheme must begin with a letter, so "1a:b" has none and is returned whole.
      if (i == 0) return {{"", text}, Error()};
      continue;
    }
    if (c == ':') {
      if (i == 0) return {{"", text}, Error("missing protocol scheme")};
      std::string scheme(text.substr(0, i));
      for (char& ch : scheme) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      }
      return {{scheme, text.substr(i + 1)}, Error()};
    }
    // Any other character ends the search: in "/a:b" the slash comes first, so the later colon
    // marks no scheme.
    return {{"", text}, Error()};
  }
  return {{"", text}, Error()};
}

Result<std::string> ParseHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    size_t close = host.rfind(']');
    if (close == std::string_view::npos) return {"", Error("missing ']' in host")};
    std::string_view port = host.substr(close + 1);
    if (!port.empty()) {
      bool valid = port[0] == ':';
      // A lone ":" passes as an empty port, because the loop then has nothing to test.
      for (size_t i = 1; valid && i < port.size(); ++i) valid = port[i] >= '0' && port[i] <= '9';
      if (!valid) return {"", Error("invalid port \"" + std::string(port) + "\" after host")};
    }
    // A zone ("%25en0") inside the brackets is decoded to "%en0".
    std::string_view inner = host.substr(0, close + 1);
    size_t zone = inner.find("%25");
    std::string out;
    if (zone != std::string_view::npos) {
      // Escape encodes the bare "%" again in host mode, so "[fe80::1%25en0]" survives a round
      // trip.
      out = std::string(inner.substr(0, zone)) + "%" + std::string(inner.substr(zone + 3));
    } else {
      if (inner.find('%') != std::string_view::npos) {
        return {"", Error("percent-encoded characters in host")};
      }
      out = std::string(inner);
    }
    return {out + std::string(port), Error()};
  }
  if (host.find('%') != std::string_view::npos) {
    return {"", Error("percent-encoded characters in host")};
  }
  return {std::string(host), Error()};
}

}  // namespace

std::string Escape(std::string_view s, Mode mode) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  // The unsigned type keeps c >> 4 within 0..15; a negative char would index outside kHex. For
  // 0xC3 the digits are 12 and 3, giving "%C3".
  for (unsigned char c : s) {
    if (c == ' ' && mode == Mode::kQueryComponent) {
      out.push_back('+');
    } else if (ShouldEscape(c, mode)) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

Result<std::string> Unescape(std::string_view s, Mode mode) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      // Both digits must lie inside s, so "%4" at the end is an error; substr stops at the end and
      // the message shows just what is there.
      if (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2])) {
        std::string_view bad = s.substr(i, 3);
        return {"", Error("invalid URL escape \"" + std::string(bad) + "\"")};
      }
      // "%7e" gives 7 * 16 + 14 = 126, which is "~". The output is not scanned again, so "%2541"
      // decodes to "%41".
      out.push_back(static_cast<char>(HexVal(s[i + 1]) * 16 + HexVal(s[i + 2])));
      i += 2;
    } else if (c == '+' && mode == Mode::kQueryComponent) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return {out, Error()};
}

// raw_path counts only while it still decodes to path. After a change to path alone, the stale
// spelling is ignored and the path is escaped anew.
std::string URL::EscapedPath() const {
  if (!raw_path.empty() && ValidEncodedPath(raw_path)) {
    auto [decoded, err] = Unescape(raw_path, Mode::kPath);
    if (!err && decoded == path) return raw_path;
  }
  // Escape would turn the star into "%2A".
  if (path == "*") return "*";
  return Escape(path, Mode::kPath);
}

std::string URL::String() const {
  std::string out;
  if (!scheme.empty()) {
    out += scheme;
    out += ':';
  }
  if (!opaque.empty()) {
    out += opaque;
  } else {
    if (!scheme.empty() || !host.empty() || user) {
      out += "//";
      if (user) {
        out += Escape(user->username, Mode::kUserInfo);
        // The flag tells an empty password, "user:@host", from none at all, "user@host".
        if (user->password_set) {
          out += ':';
          out += Escape(user->password, Mode::kUserInfo);
        }
        out += '@';
      }
      if (!host.empty()) out += Escape(host, Mode::kHost);
    }
    std::string p = EscapedPath();
    // Without this slash a relative path would run into the host name.
    if (!p.empty() && p[0] != '/' && !host.empty()) out += '/';
    out += p;
  }
  if (!raw_query.empty()) {
    out += '?';
    out += raw_query;
  }
  if (!fragment.empty()) {
    out += '#';
    out += Escape(fragment, Mode::kFragment);
  }
  return out;
}

Result<URL> Parse(std::string_view text) {
  URL u;
  std::string_view rest = text;
  // The fragment goes first so that a "?", ":" or "/" inside it is not taken for a delimiter.
  size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    auto [frag, err] = Unescape(rest.substr(hash + 1), Mode::kFragment);
    if (err) return {URL(), ParseError(text, err.message())};
    u.fragment = frag;
    rest = rest.substr(0, hash);
  }
  if (rest == "*") {
    u.path = "*";
    return {u, Error()};
  }
  auto [split, scheme_err] = SplitScheme(rest);
  if (scheme_err) return {URL(), ParseError(text, scheme_err.message())};
  u.scheme = split.first;
  rest = split.second;

  size_t q = rest.find('?');
  if (q != std::string_view::npos) {
    u.raw_query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  // With a scheme but no slash, as in "mailto:a", the rest is kept undecoded and no host or path
  // is set.
  if (!rest.empty() && rest[0] != '/' && !u.scheme.empty()) {
    u.opaque = std::string(rest);
    return {u, Error()};
  }
  bool authority = rest.size() >= 2 && rest[0] == '/' && rest[1] == '/' &&
                   (!u.scheme.empty() || !(rest.size() >= 3 && rest[2] == '/'));
  if (authority) {
    std::string_view auth = rest.substr(2);
    size_t slash = auth.find('/');
    if (slash != std::string_view::npos) {
      rest = auth.substr(slash);
      auth = auth.substr(0, slash);
    } else {
      rest = {};
    }
    // The last "@" ends the user info, so earlier ones belong to it; the first colon inside it
    // then ends the name, and a password may hold more colons.
    size_t at = auth.rfind('@');
    if (at != std::string_view::npos) {
      std::string_view info = auth.substr(0, at);
      UserInfo ui;
      size_t colon = info.find(':');
      auto [name, err1] = Unescape(info.substr(0, colon), Mode::kUserInfo);
      if (err1) return {URL(), ParseError(text, err1.message())};
      ui.username = name;
      if (colon != std::string_view::npos) {
        auto [pass, err2] = Unescape(info.substr(colon + 1), Mode::kUserInfo);
        if (err2) return {URL(), ParseError(text, err2.message())};
        ui.password = pass;
        ui.password_set = true;
      }
      u.user = ui;
      auth = auth.substr(at + 1);
    }
    auto [host, host_err] = ParseHost(auth);
    if (host_err) return {URL(), ParseError(text, host_err.message())};
    u.host = host;
  }
  auto [path, path_err] = Unescape(rest, Mode::kPath);
  if (path_err) return {URL(), ParseError(text, path_err.message())};
  u.path = path;
  std::string raw(rest);
  // "/a%2Fb" decodes to "/a/b", which would print without the escape, so the written form is kept.
  // "/a b" also differs from its escaped form but fails the check, leaving raw_path empty.
  if (raw != Escape(u.path, Mode::kPath) && ValidEncodedPath(raw)) u.raw_path = raw;
  return {u, Error()};
}

// Brackets are stripped from the host: "[::1]:80" gives "::1" and "80". The port text is not
// examined, so "host:" yields an empty port.
Result<std::pair<std::string, std::string>> SplitHostPort(std::string_view hostport) {
  std::string addr(hostport);
  auto fail = [&](const char* why) {
    return Result<std::pair<std::string, std::string>>{{}, Error(std::string(why) + " " + addr)};
  };
  size_t last = hostport.rfind(':');
  if (last == std::string_view::npos) return fail("missing port in address");
  std::string_view host;
  size_t j = 0, k = 0;
  if (hostport[0] == '[') {
    size_t end = hostport.find(']');
    if (end == std::string_view::npos) return fail("missing ']' in address");
    if (end + 1 == hostport.size()) return fail("missing port in address");
    // The last colon must directly follow the bracket. "[::1]:80:90" has a later one and is
    // refused.
    if (end + 1 != last) {
      if (hostport[end + 1] == ':') return fail("too many colons in address");
      return fail("missing port in address");
    }
    host = hostport.substr(1, end - 1);
    j = 1;
    k = end + 1;
  } else {
    host = hostport.substr(0, last);
    if (host.find(':') != std::string_view::npos) return fail("too many colons in address");
    if (host.find('%') != std::string_view::npos) return fail("missing brackets in address");
  }
  // j and k start the searches past a bracket pair already accepted, so just stray brackets are
  // found.
  if (hostport.find('[', j) != std::string_view::npos) return fail("unexpected '[' in address");
  if (hostport.find(']', k) != std::string_view::npos) return fail("unexpected ']' in address");
  return {{std::string(host), std::string(hostport.substr(last + 1))}, Error()};
}

// The host must come without brackets, as SplitHostPort returns it: "::1" and "80" give
// "[::1]:80", while "[::1]" would be wrapped twice.
std::string JoinHostPort(std::string_view host, std::string_view port) {
  if (host.find(':') != std::string_view::npos) {
    return "[" + std::string(host) + "]:" + std::string(port);
  }
  return std::string(host) + ":" + std::string(port);
}

}  // namespace vorn::url
