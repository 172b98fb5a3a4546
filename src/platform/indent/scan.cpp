// Small readers shared by the parser: actions, names, errors.
#include <cstdio>
#include <string>

#include "platform/indent/internal.h"

namespace vorn::indent::internal {

// Returns the index just past the "}}" that closes the action opened at pos, or npos when it never
// closes. The two bytes at pos are taken to be "{{" without a check. "{{ .X }}" at pos 0 gives 8.
size_t ActionEnd(std::string_view s, size_t pos) {
  size_t i = pos + 2;
  // A comment, possibly after a trim marker: {{/* ... */}}, {{- /* ... */ -}}.
  size_t c = i;
  if (c + 1 < s.size() && s[c] == '-' && (s[c + 1] == ' ' || s[c + 1] == '\t')) {
    c += 2;
    while (c < s.size() && (s[c] == ' ' || s[c] == '\t')) ++c;
  }
  if (s.substr(c, 2) == "/*") {
    size_t close = s.find("*/", c + 2);
    if (close == std::string_view::npos) return std::string_view::npos;
    size_t j = close + 2;
    if (s.substr(j, 2) == " -") j += 2;
    if (s.substr(j, 2) != "}}") return std::string_view::npos;
    return j + 2;
  }
  while (i < s.size()) {
    char ch = s[i];
    // Literals are skipped whole, so a "}}" inside a string does not close the action.
    if (ch == '"' || ch == '\'') {
      ++i;
      while (i < s.size() && s[i] != ch) i += (s[i] == '\\') ? 2 : 1;
      // Stepping over a backslash pair can carry i past the end, hence >= and not ==.
      if (i >= s.size()) return std::string_view::npos;
      ++i;
    } else if (ch == '`') {
      size_t close = s.find('`', i + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close + 1;
    } else if (ch == '}' && i + 1 < s.size() && s[i + 1] == '}') {
      return i + 2;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // Where char is signed, UTF-8 bytes would be negative and pass for control characters without
    // this cast.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

Error LineError(std::string_view path, int line, std::string_view message) {
  std::string text(path.empty() ? std::string_view("(unnamed)") : path);
  text += ':';
  text += std::to_string(line);
  text += ": ";
  text += message;
  return Error(std::move(text), ErrorCode::kInvalid);
}

}  // namespace vorn::indent::internal
