// The gen command: groups the three generators.
#include "commands/commands.h"

namespace vorn::commands {

tresk::Command* genCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "gen";
    cmd.Short = "A collection of several useful generators.";
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
