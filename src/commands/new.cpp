// The new command: new content from archetypes; new site and new theme are
// its sub-commands.
#include "commands/commands.h"

namespace vorn::commands {

std::string configFormat = "toml";
std::string contentType;

namespace {

void NewContent(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* newCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "new [path]";
    cmd.Short = "Create new content for your site";
    cmd.Long =
        "Create a new content file and automatically set the date and title.\n"
        "It will guess which kind of file to create based on the path provided.\n"
        "\n"
        "You can also specify the kind with `-k KIND`.\n"
        "\n"
        "If archetypes are provided in your theme or site, they will be used.";
    cmd.Run = NewContent;
    morsk::FlagSet* f = cmd.Flags();
    f->StringVarP(&configFormat, "format", "f", "toml", "frontmatter format");
    f->StringVarP(&contentType, "kind", "k", "", "Content type to create");
    cmd.AddCommand(newSiteCmd());
    cmd.AddCommand(newThemeCmd());
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
