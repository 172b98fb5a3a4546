/*
 * Checks the starting handles and swaps the destination while four threads keep reading it; the
 * handles outlive each test, so the originals are put back at the end.
 */
#include "vornfs/vornfs.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pelago/mem_map_fs.h"

namespace vorn::vornfs {
namespace {

TEST(Vornfs, HandlesStartOnTheOperatingSystem) {
  EXPECT_EQ(SourceFs()->Name(), "OsFs");
  EXPECT_EQ(DestinationFS()->Name(), "OsFs");
  EXPECT_EQ(OsFs()->Name(), "OsFs");
  // Pointers are compared here: repeated calls return the same object.
  EXPECT_EQ(OsFs(), OsFs());
}

TEST(Vornfs, DestinationCanBeSwappedWhileOthersRead) {
  auto original = DestinationFS();
  auto mem = std::make_shared<pelago::MemMapFs>();
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([] {
      for (int j = 0; j < 1000; ++j) {
        // The swap may fall anywhere among these reads; the local copy keeps whichever file system
        // it got alive through the call.
        auto fs = DestinationFS();
        if (fs == nullptr) std::abort();
        fs->Name();
      }
    });
  }
  SetDestinationFS(mem);
  for (auto& r : readers) r.join();
  EXPECT_EQ(DestinationFS(), mem);
  EXPECT_EQ(DestinationFS()->Name(), "MemMapFS");
  EXPECT_EQ(SourceFs()->Name(), "OsFs");
  SetDestinationFS(nullptr);  // ignored
  EXPECT_EQ(DestinationFS(), mem);
  SetDestinationFS(original);
  auto source = SourceFs();
  SetSourceFs(mem);
  EXPECT_EQ(SourceFs(), mem);
  SetSourceFs(source);
}

}  // namespace
}  // namespace vorn::vornfs
