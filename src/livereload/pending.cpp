// Placeholder definitions until the hub lands: no hub runs, so nothing is
// sent.
#include "livereload/livereload.h"

namespace vorn::livereload {
void Initialize() {}
void RefreshPath(std::string_view) {}
void ForceRefresh() {}
}  // namespace vorn::livereload
