// The benchmark command: builds the site repeatedly under a profile.
#include "commands/commands.h"

namespace vorn::commands {

std::string cpuProfilefile;
std::string memProfilefile;
int64_t benchmarkTimes = 13;

namespace {

void bench(tresk::Command* cmd, const tresk::Args&) { NotAvailable(cmd); }

}  // namespace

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
