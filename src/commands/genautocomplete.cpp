// gen autocomplete: writes the bash completion script of the whole tree.
#include "commands/commands.h"
#include "notewarden/notewarden.h"

namespace vorn::commands {

// Both defaults appear again where the flags are registered below; keep each pair alike.
std::string autocompleteTarget = "/etc/bash_completion.d/vorn.sh";
std::string autocompleteType = "bash";

namespace {

// The type is checked before anything is written, and either failure ends the process, so the
// closing message appears only after the file was written. The script is generated from Root()
// because cmd is just this sub-command.
void genAutocomplete(tresk::Command* cmd, const tresk::Args&) {
  if (autocompleteType != "bash") notewarden::FATAL.Fatalln("Only Bash is supported for now");
  if (Error err = cmd->Root()->GenBashCompletionFile(autocompleteTarget)) {
    notewarden::FATAL.Fatalln("Failed to generate shell completion file:", err);
  }
  notewarden::FEEDBACK.Println("Bash completion file for Vorn saved to", autocompleteTarget);
}

}  // namespace

tresk::Command* genautocompleteCmd() {
  static tresk::Command cmd;
  // The initializer of a function's static runs once, so the flags are registered a single time
  // however often this is called, and callers share one command that lives until the program ends.
  static const bool filled = [] {
    cmd.Use = "autocomplete";
    cmd.Short = "Generate shell autocompletion script for Vorn";
    cmd.Long =
        "Generates a shell autocompletion script for Vorn.\n"
        "\n"
        "NOTE: The current version supports Bash only.\n"
        "      It should work on every Unix-like system with Bash installed.\n"
        "\n"
        "By default, the file is written directly to /etc/bash_completion.d\n"
        "for convenience, so the command may need superuser rights, e.g.:\n"
        "\n"
        "\tsudo vorn gen autocomplete\n"
        "\n"
        "Add `--completionfile=/path/to/file` to give the file another path and name.\n"
        "\n"
        "Log out and in again, or source the file directly, to load it, e.g.:\n"
        "\n"
        "\t. /etc/bash_completion.d/vorn.sh";
    cmd.Run = genAutocomplete;
    morsk::FlagSet* p = cmd.PersistentFlags();
    // The flag writes straight into the variable that genAutocomplete reads, so the variable has
    // to outlive the command.
    p->StringVar(&autocompleteTarget, "completionfile", "/etc/bash_completion.d/vorn.sh",
                 "Autocompletion file");
    p->StringVar(&autocompleteType, "type", "bash",
                 "Autocompletion type (currently only bash supported)");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
