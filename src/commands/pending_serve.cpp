#include <cstdlib>

// Placeholder definitions until the server lands.
#include "commands/commands.h"

namespace vorn::commands {
void serve(int) { std::abort(); }
}  // namespace vorn::commands
