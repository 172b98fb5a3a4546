// FEEDBACK: messages for the user, on standard output and in the log.
#include "notewarden/internal.h"
#include "notewarden/notewarden.h"

namespace vorn::notewarden {

// The LOG line carries the position of the statement below that hands the
// operands to LOG: one position for every Println, another for every Printf.
void Feedback::PrintlnValues(std::span<const Value> args) const {
  internal::OutHandle()->Write(Sprintln(args));
  LOG.current()->PrintlnValues(args);
}

void Feedback::PrintfValues(std::string_view format, std::span<const Value> args) const {
  internal::OutHandle()->Write(Sprintf(format, args));
  LOG.current()->PrintfValues(format, args);
}

}  // namespace vorn::notewarden
