// The config command: prints every setting.
#include <cstdio>

#include "commands/commands.h"
#include "commands/config_startup.h"

namespace vorn::commands {

namespace {

void printConfig(tresk::Command*, const tresk::Args&) {
  // The start-up has to come first, because SettingsText only reads the registry that this call
  // fills.
  InitializeConfig();
  const std::string text = SettingsText();
  // Written by length and not as a format, so percent signs in a setting come out unchanged.
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

tresk::Command* config() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "config";
    cmd.Short = "Print the site configuration";
    cmd.Long = "Print the site configuration, both default and custom settings.";
    cmd.Run = printConfig;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
