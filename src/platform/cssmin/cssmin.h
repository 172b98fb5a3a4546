// cssmin: a small CSS minifier.
//
// Minify removes comments, collapses runs of white space to one blank and
// drops the blanks that CSS does not need: around "{", "}", ";", "," and
// ">", and around the ":" that separates a property from its value inside a
// block (a ":" in a selector such as "a :hover" keeps its blanks, because
// there they mean something). The ";" that ends the last declaration of a
// block is dropped, with any empty ones after it. Strings ('...' and "...",
// with their escapes), url(...) arguments and escaped characters are copied
// byte for byte, and so is everything from an unterminated string, url(...)
// or comment to the end of the input: text the scanner does not understand
// is left alone rather than rewritten.
//
// The minifier holds no state; Minify is safe from any number of threads
// and never fails.
#pragma once

#include <string>
#include <string_view>

namespace vorn::cssmin {

std::string Minify(std::string_view css);

}  // namespace vorn::cssmin
