// The three program-wide file-system handles through which the rest of
// Vorn reaches files.
//
//   SourceFs()      where the site folder is read and written (config,
//                   archetypes, new content, page saving, the data cache);
//   DestinationFS() where everything for the publish folder is written;
//   OsFs()          always the operating system.
//
// All three start as the operating system's file system. The development
// server swaps DestinationFS for an in-memory one before its first build;
// tests may swap SourceFs and DestinationFS the same way. Reading and
// swapping are safe from any thread (the handles are guarded by a lock); a
// caller that holds the returned pointer keeps that file system alive.
// Nothing here fails.
#pragma once

#include <memory>

#include "pelago/fs.h"

namespace vorn::vornfs {

std::shared_ptr<pelago::Fs> SourceFs();
std::shared_ptr<pelago::Fs> DestinationFS();
std::shared_ptr<pelago::Fs> OsFs();

// A null fs is ignored.
void SetSourceFs(std::shared_ptr<pelago::Fs> fs);
void SetDestinationFS(std::shared_ptr<pelago::Fs> fs);

}  // namespace vorn::vornfs
