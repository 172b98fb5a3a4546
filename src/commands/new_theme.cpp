// The new theme command: a theme skeleton.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void NewTheme(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* newThemeCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "theme [name]";
    cmd.Short = "Create a new theme";
    cmd.Long =
        "Create a new theme (skeleton) called [name] in the current directory.\n"
        "New theme is a skeleton. Please add content to the touched files. Add your\n"
        "name to the copyright line in the license and adjust the theme.toml file\n"
        "as you see fit.";
    cmd.Run = NewTheme;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
