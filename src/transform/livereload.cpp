// The link that loads the live-reload client into every page.
#include <string_view>

#include "transform/transform.h"

namespace vorn::transform {
namespace {

// Writes content with every tag replaced by the script, in runs of the
// text between them.
void replaceAll(contentTransformer& ct, std::string_view content, std::string_view tag,
                size_t first) {
  size_t start = 0;
  for (size_t at = first; at != std::string_view::npos; at = content.find(tag, start)) {
    ct.Write(content.substr(start, at - start));
    ct.Write(kLiveReloadScript);
    start = at + tag.size();
  }
  ct.Write(content.substr(start));
}

}  // namespace

void LiveReloadInject(contentTransformer& ct) {
  std::string_view content = ct.Content();
  constexpr std::string_view kLower = "</body>";
  constexpr std::string_view kUpper = "</BODY>";
  // The upper-case tag counts only when the page has no lower-case one.
  if (size_t at = content.find(kLower); at != std::string_view::npos) {
    replaceAll(ct, content, kLower, at);
  } else {
    replaceAll(ct, content, kUpper, content.find(kUpper));
  }
}

}  // namespace vorn::transform
