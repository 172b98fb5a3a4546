// The command layer's two error functions.
#include "commands/config_startup.h"
#include "notewarden/notewarden.h"
#include "platform/exit/exit.h"

namespace vorn::commands {

// Reports and lets the caller go on. Given messages are logged first and the error after them, at
// error level; an error without messages is logged alone, at critical level.
void CheckErr(const Error& err, const std::vector<std::string>& messages) {
  if (!err) return;
  if (messages.empty()) {
    notewarden::CRITICAL.Println(err);
    return;
  }
  for (const std::string& m : messages) notewarden::ERROR.Println(m);
  notewarden::ERROR.Println(err);
}

// When messages are given, the error's own text is not logged, so a caller that wants it shown
// prints it first, as build() does for a failed static copy.
void StopOnErr(const Error& err, const std::vector<std::string>& messages) {
  if (!err) return;
  if (messages.empty()) {
    if (!err.message().empty()) notewarden::CRITICAL.Println(err);
  } else {
    for (const std::string& m : messages) {
      if (!m.empty()) notewarden::CRITICAL.Println(m);
    }
  }
  vorn::Exit(-1);
}

}  // namespace vorn::commands
