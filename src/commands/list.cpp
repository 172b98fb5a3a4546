// The list command and its sub-commands: drafts and future content.
#include <cstdio>
#include <functional>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "ombri/ombri.h"
#include "platform/format/format.h"
#include "platform/path/path.h"
#include "vornlib/site.h"

namespace vorn::commands {

namespace {

// Reads the site with the setting turned on and prints the source path,
// relative to the content folder, of every page that shows, in the site's
// page order. A processing error is printed and the pages read are still
// listed.
void listPages(std::string_view setting, const std::function<bool(const vornlib::Page&)>& shows) {
  InitializeConfig();
  ombri::Set(setting, Value::Bool(true));
  vornlib::Site site;
  if (Error err = site.Process()) {
    std::fputs(Sprintln("Error Processing Source Content", err).c_str(), stdout);
  }
  for (size_t i = 0; i < site.Pages.size(); ++i) {
    const vornlib::Page* page = site.Pages[i];
    if (!page || !page->Source.File || !shows(*page)) continue;
    const std::string line =
        path::Join(page->Source.File->Dir(), page->Source.File->LogicalName()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
}

void listDrafts(tresk::Command*, const tresk::Args&) {
  listPages("BuildDrafts", [](const vornlib::Page& p) { return p.Draft; });
}

void listFuture(tresk::Command*, const tresk::Args&) {
  listPages("BuildFuture", [](const vornlib::Page& p) { return p.IsFuture(); });
}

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
