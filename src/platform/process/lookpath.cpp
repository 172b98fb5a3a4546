// Finding executables on the search path.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/process/process.h"

namespace vorn::process {

namespace {

std::string Quoted(std::string_view name) {
  std::string q = "\"";
  q.append(name);
  q += '"';
  return q;
}

// Empty when path names a regular file that this process may execute; else
// the errno that explains why not.
int CheckExecutable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EACCES;  // what execve says of a folder
  if (access(path.c_str(), X_OK) != 0) return errno;
  return 0;
}

}  // namespace

const Error& ErrNotFound() {
  static const Error err =
      Error::Sentinel("executable file not found in $PATH", ErrorCode::kNotExist);
  return err;
}

Result<std::string> LookPath(std::string_view name) {
  std::string name_str(name);
  if (name.find('/') != std::string_view::npos) {
    int e = CheckExecutable(name_str);
    if (e == 0) return {name_str, Error()};
    Error cause = Error::FromErrno(e);
    return {"", Error::Wrap("exec: " + Quoted(name) + ": " + cause.message(), cause)};
  }
  if (!name.empty()) {
    const char* path_env = std::getenv("PATH");
    std::string_view dirs = path_env ? path_env : "";
    while (true) {
      size_t colon = dirs.find(':');
      std::string_view dir = dirs.substr(0, colon);
      if (!dir.empty() && dir.front() == '/') {
        std::string candidate(dir);
        if (candidate.back() != '/') candidate += '/';
        candidate += name_str;
        if (CheckExecutable(candidate) == 0) return {candidate, Error()};
      }
      if (colon == std::string_view::npos) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  return {"", Error::Wrap("exec: " + Quoted(name) + ": " + ErrNotFound().message(), ErrNotFound())};
}

}  // namespace vorn::process
