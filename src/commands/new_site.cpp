// The new site command: a site skeleton.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void NewSite(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* newSiteCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "site [path]";
    cmd.Short = "Create a new site (skeleton)";
    cmd.Long =
        "Create a new site in the provided directory.\n"
        "The new site will have the correct structure, but no content or theme yet.\n"
        "Use `vorn new [contentPath]` to create new content.";
    cmd.Run = NewSite;
    morsk::FlagSet* f = cmd.Flags();
    f->StringVarP(&configFormat, "format", "f", "toml", "config & frontmatter format");
    f->Bool("force", false, "Init inside non-empty directory");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
