// Lexical operations on slash-separated paths: URL paths and Unix file
// paths alike. Nothing here touches the file system except Abs, which reads
// the current working folder. Safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace vorn::path {

// The shortest equivalent path: repeated slashes and "." elements dropped,
// ".." resolved lexically; "" becomes ".".
std::string Clean(std::string_view p);

// Non-empty elements joined with "/" and cleaned; all empty gives "".
std::string Join(const std::vector<std::string_view>& elems);
template <class... S>
std::string Join(const S&... elems) {
  return Join(std::vector<std::string_view>{std::string_view(elems)...});
}

// At the last "/": the folder part keeps the slash ("a/b" -> "a/", "b").
std::pair<std::string, std::string> Split(std::string_view p);

std::string Base(std::string_view p);
std::string Dir(std::string_view p);
// The suffix of the last element from its last ".", dot included.
std::string Ext(std::string_view p);
bool IsAbs(std::string_view p);

// The path of target relative to base (file-path rules).
Result<std::string> Rel(std::string_view base, std::string_view target);

// A rooted path cleaned, else joined to the current working folder.
Result<std::string> Abs(std::string_view p);

// The system form of a slash path and back; both are the identity on Unix,
// kept so callers say which form they mean.
inline std::string FromSlash(std::string_view p) { return std::string(p); }
inline std::string ToSlash(std::string_view p) { return std::string(p); }

inline constexpr char kSeparator = '/';

}  // namespace vorn::path
