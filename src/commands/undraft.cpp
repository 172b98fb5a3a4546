// The undraft command: publishes a draft.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void Undraft(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* undraftCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "undraft path/to/content";
    cmd.Short = "Undraft changes the content's draft status from 'True' to 'False'";
    cmd.Long =
        "Undraft changes the content's draft status from 'True' to 'False'\n"
        "and updates the date to the current date and time.\n"
        "If the content's draft status is 'False', nothing is done.";
    cmd.Run = Undraft;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
