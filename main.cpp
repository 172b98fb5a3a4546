// The vorn program: runs the command the arguments name.
//
// Worker tasks size themselves from the processor count when a build
// starts, so nothing is set here before the command tree runs.
#include "commands/commands.h"

int main() {
  vorn::commands::Execute();
  return 0;
}
