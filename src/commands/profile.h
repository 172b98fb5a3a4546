// Profile files of the benchmark command: CPU profiles and heap profiles in
// the profiler library's own formats (its pprof tool reads both).
//
// A profile file is opened without following a symbolic link at its last
// component, must be a plain file owned by the expected user, and is
// emptied only once those checks passed, so a link or another user's file
// planted at the name is never written through. Runs on the main thread.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/error/error.h"

namespace vorn::commands {

// Opens (creating it with mode 0644) the file for writing a profile and
// empties it; the open descriptor. Refused, with nothing written: a
// symbolic link, anything but a plain file, a file whose owner is not
// owner.
Result<int> openProfileFile(const std::string& path, uid_t owner);

// Starts the CPU profiler writing into the open file; stopped and its
// profile completed by StopCPUProfile.
Error StartCPUProfile(int fd);
void StopCPUProfile();

// Starts recording the heap; WriteHeapProfile writes the heap profile of
// what is in use into the open file and stops the recording.
Error StartHeapProfile();
Error WriteHeapProfile(int fd);

}  // namespace vorn::commands
