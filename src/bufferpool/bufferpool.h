// The program-wide pool of reusable byte buffers.
//
// Rendering, template execution and writing take a Buffer with GetBuffer and
// give it back with PutBuffer once the operation that took it is done, so a
// buffer's grown capacity serves the next taker instead of a fresh
// allocation. Both calls are safe from any number of threads at once; between
// the two, the buffer belongs to the one task that took it. Nothing here
// fails.
#pragma once

#include <memory>

#include "bufferpool/buffer.h"

namespace vorn::bufferpool {

// An empty buffer: one from the pool, else a new one.
std::unique_ptr<Buffer> GetBuffer();

// Empties the buffer and returns it to the pool. The pool keeps a bounded
// number of idle buffers and lets very large ones go; a null pointer is
// ignored.
void PutBuffer(std::unique_ptr<Buffer> buffer);

}  // namespace vorn::bufferpool
