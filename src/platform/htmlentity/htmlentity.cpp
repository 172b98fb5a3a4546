/*
 * Replaces the character references in a string with UTF-8 text. UnescapeHTML copies plain
 * stretches and hands the text from an '&' on to DecodeReference, which works out numeric
 * references itself and looks names up through FindEntity. DecodeReference appends to the caller's
 * output string and returns the bytes it used; on 0 it has appended nothing, and the caller writes
 * the '&' as it stands.
 */
#include "platform/htmlentity/htmlentity.h"

#include <algorithm>
#include <cstring>

#include "platform/htmlentity/entities.h"
#include "platform/unicode/unicode.h"

namespace vorn {

namespace {

using htmlentity_internal::Entity;
using htmlentity_internal::kEntities;
using htmlentity_internal::kEntityCount;
using htmlentity_internal::kLongestEntityName;

// Binary search for an exact match, so kEntities must be sorted by name in byte order; null when
// the name is not in the table.
const char* FindEntity(std::string_view name) {
  const Entity* begin = kEntities;
  const Entity* end = kEntities + kEntityCount;
  const Entity* it = std::lower_bound(begin, end, name, [](const Entity& e, std::string_view n) {
    return std::string_view(e.name) < n;
  });
  if (it != end && std::string_view(it->name) == name) return it->value;
  return nullptr;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What a numeric reference in 0x80-0x9F stands for (windows-1252); 0 where
// that code has no character and stays itself.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// 0x80 becomes 0x20AC by the table, while 0x81 has a 0 there and stays U+0081.
char32_t NumericCharacter(uint64_t n) {
  if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return unicode::kRuneError;
  if (n >= 0x80 && n <= 0x9F && kWindows1252[n - 0x80] != 0) return kWindows1252[n - 0x80];
  return static_cast<char32_t>(n);
}

// Decodes the reference at s[0] == '&' into out; the bytes it used, or 0
// when it is no reference.
size_t DecodeReference(std::string_view s, std::string& out) {
  if (s.size() < 2) return 0;
  if (s[1] == '#') {
    size_t i = 2;
    bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    size_t digits_start = i;
    uint64_t n = 0;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d = -1;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      }
      if (d < 0) break;
      // Once n is past 0x10FFFF it stops growing, so a long run of digits cannot overflow it and
      // NumericCharacter still sees it as out of range.
      if (n <= 0x10FFFF) n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    }
    if (i == digits_start) return 0;
    if (i < s.size() && s[i] == ';') ++i;
    unicode::AppendRune(out, NumericCharacter(n));
    return i;
  }
  // run counts the '&' too, so the name is run - 1 bytes; the cap bounds the lookups of the
  // fallback loop below.
  size_t run = 1;
  while (run < s.size() && run - 1 < kLongestEntityName && IsAlnum(s[run])) ++run;
  std::string_view name = s.substr(1, run - 1);
  if (name.empty()) return 0;
  if (run < s.size() && s[run] == ';') {
    if (const char* v = FindEntity(s.substr(1, run))) {
      out += v;
      return run + 1;
    }
  }
  // Tries ever shorter prefixes: "&notit;" fails as "notit;", "notit" and "noti", then matches
  // "not" and uses 4 bytes, leaving "it;" as text.
  for (size_t len = name.size(); len > 0; --len) {
    if (const char* v = FindEntity(name.substr(0, len))) {
      out += v;
      return len + 1;
    }
  }
  return 0;
}

}  // namespace

std::string UnescapeHTML(std::string_view s) {
  size_t amp = s.find('&');
  if (amp == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, amp));
  out.reserve(s.size());
  size_t i = amp;
  while (i < s.size()) {
    if (s[i] != '&') {
      size_t next = s.find('&', i);
      if (next == std::string_view::npos) next = s.size();
      out.append(s.substr(i, next - i));
      i = next;
      continue;
    }
    // Decoded text is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
    size_t used = DecodeReference(s.substr(i), out);
    if (used == 0) {
      out.push_back('&');
      ++i;
    } else {
      i += used;
    }
  }
  return out;
}

}  // namespace vorn
