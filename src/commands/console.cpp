// The stand-in handler of commands whose work comes later.
#include "commands/commands.h"
#include "notewarden/notewarden.h"
#include "platform/exit/exit.h"

namespace vorn::commands {

void NotAvailable(tresk::Command* cmd) {
  notewarden::ERROR.Println("command \"" + cmd->CommandPath() + "\" is not available yet");
  vorn::Exit(-1);
}

}  // namespace vorn::commands
