// The spawn attributes every child of this package starts with.
#pragma once

#include <signal.h>
#include <spawn.h>

namespace vorn::process {

// Initialises attr so that the child starts with no signal blocked and
// SIGPIPE at its default action, whatever the calling thread blocks or
// ignores: a child that inherited an ignored SIGPIPE would not end when its
// reader goes away. The caller destroys attr.
inline void InitSpawnAttr(posix_spawnattr_t* attr) {
  posix_spawnattr_init(attr);
  sigset_t none, pipe_only;
  sigemptyset(&none);
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  posix_spawnattr_setsigmask(attr, &none);
  posix_spawnattr_setsigdefault(attr, &pipe_only);
  posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace vorn::process
