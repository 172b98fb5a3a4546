// The import command and its sub-command for Jekyll sites.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void importFromJekyll(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* importJekyllCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "jekyll";
    cmd.Short = "vorn import from Jekyll";
    cmd.Long =
        "vorn import from Jekyll.\n"
        "\n"
        "Import from Jekyll requires two paths, e.g. `vorn import jekyll jekyll_root_path "
        "target_path`.";
    cmd.Run = importFromJekyll;
    return true;
  }();
  (void)filled;
  return &cmd;
}

tresk::Command* importCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "import";
    cmd.Short = "Import your site from others.";
    cmd.Long =
        "Import your site from other web site generators like Jekyll.\n"
        "\n"
        "Import requires a subcommand, e.g. `vorn import jekyll jekyll_root_path target_path`.";
    cmd.AddCommand(importJekyllCmd());
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
