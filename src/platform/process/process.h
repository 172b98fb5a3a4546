// Running outside programs: finding a program on the search path and
// running it with arguments, standard input and captured output.
//
// A program is always started directly (posix_spawn), never through a
// shell, so arguments reach it exactly as given. Standard input is fed and
// standard output and standard error are read at the same time, so any
// amount of data passes without the two processes waiting on each other.
// The child gets the default action for SIGPIPE and an empty signal mask;
// the caller's process never receives SIGPIPE from a child that stops
// reading its input early (the rest of the input is dropped).
//
// Errors: LookPath and Run return an Error when the program cannot be
// found or started (or its output cannot be read); a program that runs and
// then fails is not an error: its exit status is in the Outcome. Messages
// name the program as it was given, for example
//   exec: "pygmentize": executable file not found in $PATH
// Safe from any thread; several programs may run at once. The environment
// is read while another thread changes it only at the caller's risk.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace vorn::process {

// The cause of "executable file not found in $PATH" errors; test with
// err.Is(ErrNotFound()).
const Error& ErrNotFound();

// The path of an executable regular file for name. A name holding "/" is
// checked as it is; any other name is searched in the folders of $PATH in
// order. Relative folders in $PATH (including empty entries) are skipped,
// so a program is never picked up from the working folder by accident.
Result<std::string> LookPath(std::string_view name);

struct Command {
  std::string program;            // a name searched on $PATH, or a path
  std::vector<std::string> args;  // the arguments after the program name
  std::string stdin_data;         // fed to standard input, then closed
  // Variables set for the program on top of the inherited environment
  // (replacing inherited ones of the same name).
  std::vector<std::pair<std::string, std::string>> env;
  std::string dir;  // the working folder of the program; empty: inherited
};

struct Outcome {
  int exit_status = -1;   // the status the program exited with; -1 if killed
  bool signaled = false;  // ended by a signal
  int signal = 0;         // that signal
  std::string out;        // everything written to standard output
  std::string err;        // everything written to standard error
  bool success() const { return !signaled && exit_status == 0; }
};

Result<Outcome> Run(const Command& command);
Result<Outcome> Run(std::string_view program, std::vector<std::string> args,
                    std::string stdin_data = {});

// Runs a program that talks to the user: it shares the caller's standard
// input, output and error (an editor, for one), and is waited for. The
// Outcome's out and err stay empty. Found and started as Run does.
Result<Outcome> RunAttached(std::string_view program, std::vector<std::string> args);

}  // namespace vorn::process
