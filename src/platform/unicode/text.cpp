// Whole-text operations: case mapping and splitting at white space.
#include "platform/unicode/unicode.h"

namespace vorn::unicode {

namespace {

template <class Map>
std::string MapText(std::string_view s, Map&& map) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      // The narrowing cast requires map to keep ASCII within ASCII, as the three case mappings do.
      out.push_back(static_cast<char>(map(b)));
      ++i;
      continue;
    }
    Decoded d = DecodeRune(s.substr(i));
    // ASCII was handled above, so width 1 means an invalid byte here; a genuine U+FFFD has width 3
    // and goes through map.
    if (d.width == 1) {
      out.push_back(s[i]);  // not a character: kept as it is
    } else {
      AppendRune(out, map(d.rune));
    }
    i += static_cast<size_t>(d.width);
  }
  return out;
}

}  // namespace

std::string ToUpper(std::string_view s) {
  // The lambda picks the char32_t overload, since an overloaded name cannot be deduced as a
  // template argument.
  return MapText(s, [](char32_t r) { return ToUpper(r); });
}

std::string ToLower(std::string_view s) {
  return MapText(s, [](char32_t r) { return ToLower(r); });
}

std::string ToTitle(std::string_view s) {
  return MapText(s, [](char32_t r) { return ToTitle(r); });
}

// The views point into the storage behind s and must not outlive it; Fields copies them into owned
// strings.
std::vector<std::string_view> FieldViews(std::string_view s) {
  std::vector<std::string_view> out;
  ForEachField(s, [&](std::string_view w) { out.push_back(w); });
  return out;
}

std::vector<std::string> Fields(std::string_view s) {
  std::vector<std::string_view> views = FieldViews(s);
  return std::vector<std::string>(views.begin(), views.end());
}

}  // namespace vorn::unicode
