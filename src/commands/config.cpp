// The config command: prints every setting.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void printConfig(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* config() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "config";
    cmd.Short = "Print the site configuration";
    cmd.Long = "Print the site configuration, both default and custom settings.";
    cmd.Run = printConfig;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
