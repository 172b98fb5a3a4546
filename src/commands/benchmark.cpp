// The benchmark command: builds the site repeatedly under a profile.
#include <unistd.h>

#include "commands/commands.h"
#include "commands/config_startup.h"
#include "commands/profile.h"
#include "notewarden/notewarden.h"

namespace vorn::commands {

std::string cpuProfilefile;
std::string memProfilefile;
// A count of 0 or less builds nothing, as buildTimes tests the count before its first build.
int64_t benchmarkTimes = 13;

namespace {

void buildTimes() {
  // Each build prints its own summary; a failed one does not end the series.
  for (int64_t i = 0; i < benchmarkTimes; ++i) (void)buildSite(false);
}

// Records one kind of profile per run. A memory profile path takes precedence and returns before
// the CPU part, so with both flags set no CPU profile is written.
void bench(tresk::Command*, const tresk::Args&) {
  InitializeConfig();

  if (!memProfilefile.empty()) {
    // The file is opened before the builds, so a path that cannot be opened ends the process
    // before time is spent on them.
    auto [fd, err] = openProfileFile(memProfilefile, ::geteuid());
    StopOnErr(err);
    StopOnErr(StartHeapProfile());
    buildTimes();
    // A failed write is only logged, so the descriptor is still closed and the command returns
    // normally.
    if (Error write_err = WriteHeapProfile(fd)) {
      notewarden::ERROR.Printf("Unable to write the heap profile %s: %s", memProfilefile,
                               write_err);
    }
    ::close(fd);
    return;
  }

  // The fallback path is filled in here and not as the flag's default, so the help shows no
  // default path.
  if (cpuProfilefile.empty()) cpuProfilefile = "/tmp/vorn-cpuprofile";
  // The file stays open until the process ends.
  auto [fd, err] = openProfileFile(cpuProfilefile, ::geteuid());
  StopOnErr(err);
  StopOnErr(StartCPUProfile(fd));
  buildTimes();
  StopCPUProfile();
}

}  // namespace

// The record and the initialiser are function-local statics: the first call fills the record and
// defines its flags, and later calls return the same pointer without defining them again.
tresk::Command* benchmark() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "benchmark";
    cmd.Short = "Benchmark vorn by building a site a number of times.";
    cmd.Long =
        "Vorn can build a site many times over and analyze the running process\n"
        "creating a benchmark.";
    cmd.Run = bench;
    morsk::FlagSet* f = cmd.Flags();
    f->StringVar(&cpuProfilefile, "cpuprofile", "", "path/filename for the CPU profile file");
    f->StringVar(&memProfilefile, "memprofile", "", "path/filename for the memory profile file");
    f->IntVarP(&benchmarkTimes, "count", "n", 13, "number of times to build the site");
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
