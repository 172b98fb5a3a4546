// The convert command and its three sub-commands: front matter to JSON,
// TOML or YAML.
#include "commands/commands.h"

namespace vorn::commands {

std::string outputDir;
bool unsafe = false;

namespace {

void convertContents(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

// A sub-command of convert for one format ("JSON", "TOML", "YAML").
void fillFormatCmd(tresk::Command* cmd, const std::string& format) {
  cmd->Use = "to" + format;
  cmd->Short = "Convert front matter to " + format;
  cmd->Long = "to" + format + " converts all front matter in the content directory\nto use " +
              format + " for the front matter.";
  cmd->Run = convertContents;
}

}  // namespace

tresk::Command* toJSONCmd() {
  static tresk::Command cmd;
  static const bool filled = (fillFormatCmd(&cmd, "JSON"), true);
  (void)filled;
  return &cmd;
}

tresk::Command* toTOMLCmd() {
  static tresk::Command cmd;
  static const bool filled = (fillFormatCmd(&cmd, "TOML"), true);
  (void)filled;
  return &cmd;
}

tresk::Command* toYAMLCmd() {
  static tresk::Command cmd;
  static const bool filled = (fillFormatCmd(&cmd, "YAML"), true);
  (void)filled;
  return &cmd;
}

tresk::Command* convertCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "convert";
    cmd.Short = "Convert your content to different formats";
    cmd.Long =
        "Convert your content (e.g. front matter) to different formats.\n"
        "\n"
        "See convert's subcommands toJSON, toTOML and toYAML for more information.";
    morsk::FlagSet* p = cmd.PersistentFlags();
    p->StringVarP(&outputDir, "output", "o", "", "filesystem path to write files to");
    p->BoolVar(&unsafe, "unsafe", false, "enable less safe operations, please backup first");
    cmd.AddCommand(toJSONCmd());
    cmd.AddCommand(toTOMLCmd());
    cmd.AddCommand(toYAMLCmd());
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
