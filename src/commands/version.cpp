// The version command: "Vorn Static Site Generator v0.15 BuildDate: ...".
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <iostream>

#include "commands/commands.h"
#include "helpers/general.h"
#include "platform/path/path.h"
#include "platform/time/time.h"

#ifndef VORN_BUILD_DATE
#define VORN_BUILD_DATE ""
#endif
#ifndef VORN_COMMIT_HASH
#define VORN_COMMIT_HASH ""
#endif

namespace vorn::commands {

std::string BuildDate = VORN_BUILD_DATE;
std::string CommitHash = VORN_COMMIT_HASH;

namespace {

// BuildDate from the modification time of the running executable, described
// without following a symbolic link.
void setBuildDate() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
  auto [dir, err] = path::Abs(path::Dir(exe));
  if (err) {
    std::cout << err.message() << "\n";
    return;
  }
  std::string file = path::Join(dir, path::Base(exe));
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) {
    std::cout << Error::FromErrno(errno, "lstat", file).message() << "\n";
    return;
  }
  BuildDate =
      vorn::Time::Unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec).Local().Format(layout::kRFC3339);
}

// A BuildDate set by the build ("2006-01-02T15:04:05-0700") as RFC 3339
// text; the zero time when it does not read.
void formatBuildDate() {
  auto [t, err] = Parse("2006-01-02T15:04:05-0700", BuildDate);
  BuildDate = (err ? vorn::Time() : t).Format(layout::kRFC3339);
}

void printVersion(tresk::Command*, const tresk::Args&) {
  if (!BuildDate.empty()) {
    formatBuildDate();
  } else {
    setBuildDate();
  }
  if (!CommitHash.empty()) {
    std::string hash = CommitHash;
    for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::cout << "Vorn Static Site Generator v" << helpers::VornVersion() << "-" << hash
              << " BuildDate: " << BuildDate << "\n";
  } else {
    std::cout << "Vorn Static Site Generator v" << helpers::VornVersion()
              << " BuildDate: " << BuildDate << "\n";
  }
}

}  // namespace

tresk::Command* version() {
  static tresk::Command cmd;
  static const bool filled = [] {
    cmd.Use = "version";
    cmd.Short = "Print the version number of Vorn";
    cmd.Long = "All software has versions. This is Vorn's.";
    cmd.Run = printVersion;
    return true;
  }();
  (void)filled;
  return &cmd;
}

}  // namespace vorn::commands
