// Canonical normalisation through utf8proc. utf8proc refuses a text that is
// not valid UTF-8 as a whole, so the text is cut at its invalid bytes: each
// valid run is normalised on its own and the bad bytes are copied between
// the runs unchanged.
#include <utf8proc.h>

#include <cstdlib>

#include "platform/unicode/unicode.h"

namespace vorn::unicode {

namespace {

// Appends the normalised form of a valid run; should utf8proc fail (only
// when memory runs out) the run is kept as it was, so nothing is lost.
void AppendNormalized(std::string& out, std::string_view run, utf8proc_option_t options) {
  if (run.empty()) return;
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(run.data()),
                                    static_cast<utf8proc_ssize_t>(run.size()), &mapped, options);
  if (n < 0) {
    out.append(run);
  } else {
    out.append(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
  }
  std::free(mapped);
}

std::string Normalize(std::string_view s, utf8proc_option_t options) {
  std::string out;
  out.reserve(s.size());
  size_t run_start = 0;
  size_t i = 0;
  bool ascii = true;  // an all-ASCII run is already in every normal form
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    Decoded d = DecodeRune(s.substr(i));
    if (d.width == 1) {
      std::string_view run = s.substr(run_start, i - run_start);
      if (ascii) {
        out.append(run);
      } else {
        AppendNormalized(out, run, options);
      }
      out.push_back(s[i]);
      run_start = i + 1;
      ascii = true;
    } else {
      ascii = false;
    }
    i += static_cast<size_t>(d.width);
  }
  std::string_view run = s.substr(run_start);
  if (ascii) {
    out.append(run);
  } else {
    AppendNormalized(out, run, options);
  }
  return out;
}

}  // namespace

std::string NFD(std::string_view s) {
  return Normalize(s, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
}

std::string NFC(std::string_view s) {
  return Normalize(s, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
}

std::string RemoveAccents(std::string_view s) {
  return NFC(RemoveIf(NFD(s), [](char32_t r) { return IsNonspacingMark(r); }));
}

}  // namespace vorn::unicode
