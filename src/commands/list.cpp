// The list command and its sub-commands: drafts and future content.
#include "commands/commands.h"

namespace vorn::commands {

namespace {

void listDrafts(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }
void listFuture(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

tresk::Command* listDraftsCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "drafts";
    cmd.Short = "List all drafts";
    cmd.Long = "List all of the drafts in your content directory.";
    cmd.Run = listDrafts;
    return true;
  }();
  (void)filled;
  return &cmd;
}

tresk::Command* listFutureCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "future";
    cmd.Short = "List all posts dated in the future";
    cmd.Long =
        "List all of the posts in your content directory which will be\n"
        "posted in the future.";
    cmd.Run = listFuture;
    return true;
  }();
  (void)filled;
  return &cmd;
}

tresk::Command* listCmd() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "list";
    cmd.Short = "Listing out various types of content";
    cmd.Long =
        "Listing out various types of content.\n"
        "\n"
        "List requires a subcommand, e.g. `vorn list drafts`.";
    cmd.AddCommand(listDraftsCmd());
    cmd.AddCommand(listFutureCmd());
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
