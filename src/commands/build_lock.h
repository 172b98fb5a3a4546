// The program-wide build lock and the console line printer shared by the
// build, the change watcher and the config-file watch.
//
// One lock keeps builds from overlapping: the first build holds it, the
// change-event loop holds it while it handles one list of changes (re-sync
// and rebuild), and the config-file watch holds it from before its re-read
// of the config file until the rebuild of its callback has ended. Browser
// reloads are asked for after it is released.
#pragma once

#include <mutex>
#include <string_view>

namespace vorn::commands {

std::mutex& buildLock();

// The text and a line feed on standard output, flushed at once (a watching
// process's output is read while it runs).
void printLine(std::string_view text);

}  // namespace vorn::commands
