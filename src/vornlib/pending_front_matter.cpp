// Placeholder definitions until page_front_matter.cpp lands.
#include <cstdlib>

#include "vornlib/page.h"

namespace vorn::vornlib {
// std::abort is declared noreturn, which is why functions with a return type need no return
// statement here. No Result or Error is made before the process ends.
Result<vorn::Ref<Page>> NewPage(std::string_view) { std::abort(); }
// A const at namespace scope has internal linkage unless an earlier declaration says extern, so
// other files can link to this one only through such a declaration.
const Error ErrHasDraftAndPublished("both draft and published parameters were found in page's frontmatter");
Value Page::GetParam(std::string) const { std::abort(); }
Value Page::getParam(std::string_view, bool) const { std::abort(); }
bool Page::IsFuture() const { std::abort(); }
bool Page::ShouldBuild() const { std::abort(); }
Result<int64_t> Page::ReadFrom(helpers::Reader&) { std::abort(); }
void Page::SetSourceContent(std::string) { std::abort(); }
Error Page::SetSourceMetaData(const Value&, char32_t) { std::abort(); }
Error Page::SaveSource() { std::abort(); }
Error Page::SaveSourceAs(std::string_view) { std::abort(); }
Error Page::SafeSaveSourceAs(std::string_view) { std::abort(); }
Error Page::applyFrontMatter(const Map&) { std::abort(); }
}  // namespace vorn::vornlib
