/*
 * Rethrows a caught exception to word it by type, and builds multi-line texts.
 */
#include "vornlib/internal.h"

#include <exception>

namespace vorn::vornlib {

Error thrownError() {
  try {
    // Outside a catch block this ends the process.
    throw;
  } catch (const std::exception& e) {
    return Error(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    return Error("unexpected failure");
  }
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    // Leading empty texts add no line feed.
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

}  // namespace vorn::vornlib
