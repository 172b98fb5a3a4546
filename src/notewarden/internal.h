// Shared between the routing and the FEEDBACK printer; not for other
// packages.
#pragma once

#include <memory>

#include "notewarden/writer.h"

namespace vorn::notewarden::internal {

// The console writer in force (standard output unless a test replaced it).
std::shared_ptr<Writer> OutHandle();

}  // namespace vorn::notewarden::internal
