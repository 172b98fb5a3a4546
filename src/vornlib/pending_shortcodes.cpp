// Placeholder definitions until shortcodes.cpp lands: content passes
// through unchanged.
#include "vornlib/shortcodes.h"

namespace vorn::vornlib {
ExtractedShortcodes extractAndRenderShortcodes(std::string_view s, const Page&, const std::shared_ptr<tpl::Template>&) { return {std::string(s), {}, Error()}; }
Result<std::string> replaceShortcodeTokens(std::string_view source, std::string_view, const std::map<std::string, std::string>&) { return {std::string(source), Error()}; }
void Page::ProcessShortcodes(const std::shared_ptr<tpl::Template>&) {}
}  // namespace vorn::vornlib
