// The check command: prints the build plan.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void checkContent(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* check() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "check";
    cmd.Short = "Check content in the source directory";
    cmd.Long =
        "Vorn will perform some basic analysis on the content provided\n"
        "and will give feedback.";
    cmd.Run = checkContent;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
