// Console lines of the command layer.
//
// These stand in for the level loggers and the FEEDBACK printer, which the
// logging package provides; once it lands, these functions are replaced by
// calls to it (same streams, same line forms).
#include <iostream>

#include "commands/commands.h"
#include "platform/exit/exit.h"
#include "platform/time/time.h"

namespace vorn::commands {

namespace {

void LogLine(std::string_view prefix, std::string_view message) {
  std::cout << prefix << vorn::Time::Now().Local().Format("2006/01/02") << " " << message << "\n";
}

}  // namespace

void LogError(std::string_view message) { LogLine("ERROR: ", message); }

void Feedback(std::string_view message) { std::cout << message << "\n"; }

void Fatal(std::string_view message) {
  LogLine("FATAL: ", message);
  vorn::Exit(1);
}

void NotAvailable(tresk::Command* cmd) {
  LogError("command \"" + cmd->CommandPath() + "\" is not available yet");
  vorn::Exit(-1);
}

}  // namespace vorn::commands
