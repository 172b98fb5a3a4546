/*
 * Trims white space by whole code points at both ends, and tests by a regular expression whether a
 * path ends like a file name.
 */
#include "helpers/internal.h"

#include <re2/re2.h>

#include "platform/unicode/unicode.h"

namespace vorn::helpers {

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty()) {
    unicode::Decoded d = unicode::DecodeRune(s);
    if (!unicode::IsSpace(d.rune)) break;
    s.remove_prefix(static_cast<size_t>(d.width));
  }
  while (!s.empty()) {
    unicode::Decoded d = unicode::DecodeLastRune(s);
    if (!unicode::IsSpace(d.rune)) break;
    s.remove_suffix(static_cast<size_t>(d.width));
  }
  return s;
}

bool IsFilePath(std::string_view p) {
  // Built once, at the first call, and deliberately not freed.
  static const RE2* const is_file_re = new RE2(R"(.*\..{1,6}$)");
  return RE2::PartialMatch(p, *is_file_re);
}

}  // namespace vorn::helpers
