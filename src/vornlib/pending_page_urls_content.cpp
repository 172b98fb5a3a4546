// Placeholder definitions until page_urls.cpp and page_content.cpp land.
#include <cstdlib>

#include "vornlib/page.h"

namespace vorn::vornlib {
// Permalink and permalink are two methods that differ in the case of one letter and in their
// result: this one gives text, the other a url::URL.
Result<std::string> Page::Permalink() const { std::abort(); }
Result<std::string> Page::RelPermalink() const { std::abort(); }
std::string Page::TargetPath() const { std::abort(); }
Result<url::URL> Page::permalink() const { std::abort(); }
std::vector<std::string> Page::layouts(std::span<const std::string>) const { std::abort(); }
// Inside Page's methods the member of the same name hides this free function, so a call from there
// must be qualified as vornlib::layouts, even though the parameter lists differ.
std::vector<std::string> layouts(std::string_view, std::string_view) { std::abort(); }
std::string Page::Plain() const { std::abort(); }
List Page::PlainWords() const { std::abort(); }
Value Page::Render(std::span<const Value>) const { std::abort(); }
vorn::Ref<helpers::Scrivane> Page::getRenderingConfig() const { std::abort(); }
std::string Page::guessMarkupType() const { std::abort(); }
std::string Page::renderBytes(std::string_view) const { std::abort(); }
std::string Page::renderContent(std::string_view) const { std::abort(); }
void Page::setSummary() { std::abort(); }
void Page::analyzePage() { std::abort(); }
int64_t Page::lineNumRawContentStart() const { std::abort(); }
}  // namespace vorn::vornlib
