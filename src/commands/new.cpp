// The new command: new content from archetypes; new site and new theme are
// its sub-commands.
#include <utility>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "create/create.h"
#include "helpers/path.h"
#include "notewarden/notewarden.h"
#include "ombri/ombri.h"

namespace vorn::commands {

std::string configFormat = "toml";
std::string contentType;

namespace {

// The path as typed, and its section: empty when the path has no "/"
// after its first character, else the path's first folder (a leading
// "content" folder skipped).
std::pair<std::string, std::string> newContentPathSection(const std::string& path) {
  if (path.find('/', 1) == std::string::npos) return {path, ""};
  return {path, helpers::GuessSection(path)};
}

void NewContent(tresk::Command* cmd, const tresk::Args& args) {
  InitializeConfig();
  if (cmd->Flags()->Changed("format")) ombri::Set("MetaDataFormat", Value::String(configFormat));
  if (args.empty() || args[0].empty()) {
    cmd->Usage();
    notewarden::FATAL.Fatalln("path needs to be provided");
  }
  auto [createpath, section] = newContentPathSection(args[0]);
  const std::string kind = contentType.empty() ? section : contentType;
  if (Error err = create::NewContent(kind, createpath)) notewarden::ERROR.Println(err);
}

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
