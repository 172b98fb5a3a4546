// Shortcodes in page content: the placeholders they are replaced by while a
// page converts, and the substitution of their rendered output.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error/error.h"
#include "vornlib/page.h"

namespace vorn::tpl {
class Template;
}

namespace vorn::vornlib {

// The prefix of every placeholder ("{@{@DEDUZEVOVUZOD-1@}@}").
inline constexpr std::string_view kShortcodePlaceholderPrefix = "DEDUZEVOVUZOD";

// The content with each shortcode replaced by a numbered placeholder, the
// map from placeholder to the shortcode's rendered text, and the
// extraction error (already written at ERROR).
struct ExtractedShortcodes {
  std::string content;
  std::map<std::string, std::string> rendered;
  Error err;
};
ExtractedShortcodes extractAndRenderShortcodes(std::string_view stringToParse, const Page& p,
                                               const std::shared_ptr<tpl::Template>& t);

// source with every placeholder replaced by its rendered text (a
// placeholder standing alone between "<p>" and "</p>" replaces those tags
// too); "illegal state in content; shortcode token missing end delim" for
// a placeholder that is not closed. With an empty map, source unchanged.
Result<std::string> replaceShortcodeTokens(std::string_view source, std::string_view prefix,
                                           const std::map<std::string, std::string>& replacements);

}  // namespace vorn::vornlib
