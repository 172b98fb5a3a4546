// Permalink patterns: a section's URL shape with ":"-tokens (":year",
// ":title", ...) expanded for each page.
//
// The token table is built once and only read; Expand only reads the page
// (the slug token trims a copy), so any number of tasks may expand at once.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "vornlib/page.h"

namespace vorn::vornlib {

// vornlib.PathPattern (a text) and vornlib.PermalinkOverrides (section ->
// PathPattern).
const Type* PathPatternType();
const Type* PermalinkOverridesType();

// "permalink ill-formed" and "permalink attribute not recognised".
extern const Error errPermalinkIllFormed;
extern const Error errPermalinkAttributeUnknown;

// The pattern expanded for the page, or the error
// "error expanding %q section %q: %s".
Result<std::string> Expand(std::string_view pattern, const Page& page);
// Whether the pattern is well formed and every token is known.
bool validate(std::string_view pattern);

}  // namespace vorn::vornlib
