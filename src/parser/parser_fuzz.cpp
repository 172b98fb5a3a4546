// Fuzz target: splits arbitrary bytes as a content file and reads its front
// matter, then writes the front matter back in each of the three formats and
// reads it again. Written back in its own format, what was read reads back
// equal; written in any format, what the writer wrote reads back, and reading
// and writing it once more changes nothing. Also feeds the bytes to the three
// readers directly, as data files and configs reach them.
// fuzz-seeds: src/parser/*_test.cpp src/platform/codec/*_test.cpp src/ombri/*_test.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "helpers/reader.h"
#include "parser/parser.h"

namespace {

using namespace vorn;

// Deep equality with NaN equal to itself (a written NaN reads back as NaN).
bool Same(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.IsAbsent()) return true;
  Kind k = a.kind();
  if (IsFloatKind(k)) {
    double x = a.AsFloat();
    double y = b.AsFloat();
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  if (k == Kind::kList || k == Kind::kArray) {
    if (a.IsNil() != b.IsNil() || a.Len() != b.Len()) return false;
    for (size_t i = 0; i < a.Len(); ++i) {
      if (!Same(a.AsList()[i], b.AsList()[i])) return false;
    }
    return true;
  }
  if (k == Kind::kMap) {
    if (a.IsNil() != b.IsNil() || a.Len() != b.Len()) return false;
    Map bm = b.AsMap();
    for (const auto& [key, e] : a.AsMap()) {
      const Value* other = bm.Find(key);
      if (other == nullptr || !Same(e, *other)) return false;
    }
    return true;
  }
  return DeepEqual(a, b);
}

[[noreturn]] void Fail(const char* what, std::string_view text, std::string_view detail) {
  std::fprintf(stderr, "%s\n--- text:\n%.*s\n--- detail:\n%.*s\n", what,
               static_cast<int>(text.size()), text.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The metadata of a content file, or absent with *ok false when it has no
// front matter or the front matter does not read.
Value Read(std::string_view text, bool* ok) {
  helpers::StringReader r{std::string(text)};
  auto [page, err] = parser::ReadFrom(r);
  *ok = false;
  if (err || !page) return Value();
  auto [meta, merr] = page->Metadata();
  if (merr || page->FrontMatter().empty()) return Value();
  *ok = true;
  return meta;
}

// Whether a text of v (keys included) satisfies holds. A TOML front matter
// cannot hold a line that is "+++" alone (it would close the front matter);
// such front matter is left out of the TOML round trip.
template <class F>
bool AnyText(const Value& v, F&& holds) {
  if (v.kind() == Kind::kString) return holds(v.AsString());
  if (v.kind() == Kind::kList || v.kind() == Kind::kArray) {
    for (const Value& e : v.AsList()) {
      if (AnyText(e, holds)) return true;
    }
  } else if (v.kind() == Kind::kMap) {
    for (const auto& [k, e] : v.AsMap()) {
      if (AnyText(k, holds) || AnyText(e, holds)) return true;
    }
  }
  return false;
}

bool HasPlusMarkerLine(const Value& v) {
  return AnyText(v, [](const std::string& s) {
    for (size_t at = s.find("+++"); at != std::string::npos; at = s.find("+++", at + 1)) {
      bool starts = at == 0 || s[at - 1] == '\n' || s[at - 1] == ' ' || s[at - 1] == '\t';
      bool ends = at + 3 == s.size() || s[at + 3] == '\n' || s[at + 3] == '\r' ||
                  s[at + 3] == ' ' || s[at + 3] == '\t';
      if (starts && ends) return true;
    }
    return false;
  });
}

char LeadOf(std::string_view text) {
  for (char c : text) {
    if (c == '+' || c == '-' || c == '{') return c;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return 0;
  }
  return 0;
}

void RoundTrip(std::string_view input) {
  bool ok = false;
  Value meta = Read(input, &ok);
  if (!ok || meta.kind() != Kind::kMap) return;
  char own = LeadOf(input);
  for (char mark : {'+', '-', '{'}) {
    if (mark == '+' && HasPlusMarkerLine(meta)) continue;
    auto [text, err] = parser::InterfaceToFrontMatter(meta, static_cast<char32_t>(mark));
    if (err) continue;  // a value the format cannot hold
    bool again_ok = false;
    Value again = Read(text + "body", &again_ok);
    if (!again_ok) Fail("written front matter does not read back", input, text);
    if (mark == own && !Same(meta, again)) Fail("front matter reads back different", input, text);
    auto [text2, err2] = parser::InterfaceToFrontMatter(again, static_cast<char32_t>(mark));
    if (err2) Fail("front matter read back does not write", input, err2.message());
    bool third_ok = false;
    Value third = Read(text2 + "body", &third_ok);
    if (!third_ok || !Same(again, third)) Fail("second round trip changes the front matter", text, text2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip(text);
  parser::HandleTOMLMetaData(text);
  parser::HandleYAMLMetaData(text);
  parser::HandleJSONMetaData(text);
  return 0;
}
