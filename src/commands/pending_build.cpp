/*
 * Gives the build functions bodies to link against: the command handler reports through
 * NotAvailable, and the others abort the process when called.
 */
#include <cstdlib>

// Placeholder definitions until build.cpp lands.
#include "commands/commands.h"

namespace vorn::commands {
void buildCommand(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }
void build(bool) { std::abort(); }
Error copyStatic() { std::abort(); }
Error buildSite(bool) { std::abort(); }
void watchConfig() { std::abort(); }
std::vector<std::string> getDirList() { std::abort(); }
Error NewWatcher(int) { std::abort(); }
}  // namespace vorn::commands
