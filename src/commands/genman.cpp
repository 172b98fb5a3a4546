// gen man: one man page per command in the folder "man/".
#include "commands/commands.h"
#include "helpers/general.h"
#include "notewarden/notewarden.h"

namespace vorn::commands {

namespace {

// Generates the man pages by climbing from the invoked command to the root and handing the whole
// command tree to the generator; genmanCmd registers this as the command's Run handler.
void genMan(tresk::Command* cmd, const tresk::Args&) {
  tresk::Command* root = cmd->Root();
  root->DisableAutoGenTag = true;
  tresk::GenManHeader header;
  header.Section = "1";
  header.Manual = "Vorn Manual";
  header.Source = "Vorn " + helpers::VornVersion();
  notewarden::FEEDBACK.Println("Generating Vorn man pages in", "man/", "...");
  tresk::GenManTree(root, &header, "man/");
  notewarden::FEEDBACK.Println("Done.");
}

}  // namespace

tresk::Command* genmanCmd() {
  // Function-local statics make the setup run once, on the first call; later calls return the same
  // object, which the caller must not free.
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "man";
    cmd.Short = "Generate man pages for the Vorn CLI";
    cmd.Long =
        "This command automatically generates up-to-date man pages of Vorn's\n"
        "command-line interface.  By default, it creates the man page files\n"
        "in the \"man\" directory under the current directory.";
    cmd.Run = genMan;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
