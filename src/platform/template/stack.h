// How much of the calling thread's stack is left: the engine's recursive
// parts (parser, executor, escaper, JSON encoder) stop with an error well
// before the stack runs out, whatever the thread's stack size and frame
// sizes (sanitizer builds have far larger frames).
#pragma once

namespace vorn::tmpl {

// Whether fewer than 256 KiB of the thread's stack remain below the caller.
bool StackNearlyExhausted();

}  // namespace vorn::tmpl
