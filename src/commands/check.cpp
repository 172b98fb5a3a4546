// The check command: prints the build plan.
#include "commands/commands.h"
#include "commands/config_startup.h"
#include "vornlib/site.h"

namespace vorn::commands {

namespace {

// Reads and converts the site without rendering and prints the build plan.
void checkContent(tresk::Command*, const tresk::Args&) {
  InitializeConfig();
  vornlib::Site site;
  site.Analyze();
}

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
