#include "platform/template/stack.h"

#include <pthread.h>

#include <cstdint>

namespace vorn::tmpl {

namespace {

constexpr uintptr_t kReserve = 256 * 1024;  // for the functions called below

// The lowest address of this thread's stack, read once per thread; 0 when
// it cannot be known.
uintptr_t StackLow() {
  thread_local uintptr_t low = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t{0};
    void* addr = nullptr;
    size_t size = 0;
    int err = pthread_attr_getstack(&attr, &addr, &size);
    pthread_attr_destroy(&attr);
    return err == 0 ? reinterpret_cast<uintptr_t>(addr) : uintptr_t{0};
  }();
  return low;
}

}  // namespace

bool StackNearlyExhausted() {
  uintptr_t low = StackLow();
  if (low == 0) return false;
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  return here < low + kReserve;
}

}  // namespace vorn::tmpl
