// Mirrow: makes a destination tree match a source tree.
//
// A Syncer copies each file whose bytes differ (size first, then the bytes;
// modification times are never trusted), makes the folders that are
// missing, gives every destination entry the source's permission bits and,
// unless NoTimes, its modification time, and with Delete removes what the
// source lacks. Source and destination may lie in different file systems;
// an unchanged file is never rewritten, so syncing into an up-to-date
// publish folder writes nothing.
//
// Errors: the first failing file-system operation ends the walk and is
// returned; entries already synced stay as they are, and the attribute step
// of every folder being walked still runs on the way out (a failure there
// replaces the earlier one). A file over a non-empty folder at the top is
// refused with ErrFileOverDir. A Syncer holds only its settings; each Sync is
// one walk on the calling thread. Two walks onto one destination at once are
// not guarded against.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pelago/fs.h"
#include "platform/error/error.h"

namespace vorn::mirrow {

// "mirrow: trying to overwrite a non-empty directory with a file".
const Error& ErrFileOverDir();

class Syncer {
 public:
  bool Delete = false;   // remove destination entries the source lacks
  bool NoTimes = false;  // leave modification times alone
  std::shared_ptr<pelago::Fs> SrcFs;
  std::shared_ptr<pelago::Fs> DestFs;

  // Syncs the source entry, a file or a whole tree, onto dst: dst names the
  // destination entry itself, so a folder's contents merge into dst.
  Error Sync(std::string_view dst, std::string_view src);

  // For each source in order, Sync onto folder joined with the source's last
  // element; the first error stops it.
  Error SyncTo(std::string_view folder, const std::vector<std::string>& sources);

 private:
  // One entry, then its attribute step, whatever happened before.
  Error sync(const std::string& dst, const std::string& src);
  Error syncEntry(const std::string& dst, const std::string& src);
  Error copyFile(const std::string& dst, const std::string& src);
  Error syncstats(const std::string& dst, const std::string& src);
  // Whether the existing file dst already holds src's bytes; the infos are
  // the ones the caller has just read.
  Result<bool> equal(const std::string& dst, const std::string& src,
                     const pelago::FileInfo& dst_info, const pelago::FileInfo& src_info);
  // Whether a file is about to replace a non-empty folder.
  Result<bool> checkDir(const std::string& dst, const std::string& src);
};

}  // namespace vorn::mirrow
