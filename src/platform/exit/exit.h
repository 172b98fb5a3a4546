// Ending the process: the one way the program stops itself.
//
// Exit flushes what is waiting to be written (std::cout, std::clog, every
// stdio output stream, and the flush hooks that packages register, such as
// the log file) and then ends the process at once with _exit, so no static
// destructors or atexit handlers run while other threads still work. Exit
// is safe from any thread and from several threads at the same time: the
// first caller flushes and ends the process, later callers wait for that.
// A flush hook that itself calls Exit ends the process at once with the
// status it passes. Status -1 is seen as 255 by the shell (the status is
// taken modulo 256). Nothing here fails or throws; an exception from a hook
// is swallowed so the other hooks and the exit still happen.
#pragma once

#include <functional>

namespace vorn {

// Adds a hook that Exit calls after flushing standard output. Hooks run in
// the order they were registered. Safe from any thread.
void RegisterFlushHook(std::function<void()> hook);

[[noreturn]] void Exit(int status);

}  // namespace vorn
