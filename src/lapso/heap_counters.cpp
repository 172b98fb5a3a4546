// Counting the program's own C++ allocations for the step report.
//
// This file replaces the global operator new and operator delete, in every
// form the language lets a program replace, for each program that links
// lapso (the linker takes this file in as soon as the program uses operator
// new, which every C++ program does). The replacements allocate with malloc
// and posix_memalign and free with free, exactly as the standard library's
// own do, so memory may pass freely between them and C code, and the
// sanitizers see plain malloc and free. Each allocation adds one to an
// allocation count and its requested size to a byte count.
//
// What is counted: calls of operator new (new expressions, the standard
// containers and strings, every C++ library that allocates with new). What
// is not: memory that C libraries take with malloc directly, and the memory
// freed again (the counts only grow).
//
// Cost: two relaxed atomic additions on a counter shard of the calling
// thread; a thread picks its shard once, so threads rarely share a cache
// line and the counters stay cheap in the parallel build.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "lapso/lapso.h"

namespace vorn::lapso {

namespace {

// More shards than the build ever runs threads at once: threads take them
// in turn, so threads alive together rarely share one.
constexpr unsigned kShards = 256;

struct alignas(64) Shard {
  std::atomic<uint64_t> allocs{0};
  std::atomic<uint64_t> bytes{0};
};

// Constant-initialised: usable by allocations made before main.
constinit Shard shards[kShards];
constinit std::atomic<unsigned> next_shard{0};
// 0 until the thread first allocates, then its shard index plus one. A
// plain zero-initialised variable: reading it never allocates.
constinit thread_local unsigned my_shard = 0;

inline void Count(std::size_t n) {
  unsigned s = my_shard;
  if (s == 0) [[unlikely]] {
    s = next_shard.fetch_add(1, std::memory_order_relaxed) % kShards + 1;
    my_shard = s;
  }
  Shard& shard = shards[s - 1];
  shard.allocs.fetch_add(1, std::memory_order_relaxed);
  shard.bytes.fetch_add(n, std::memory_order_relaxed);
}

void* Allocate(std::size_t n) {
  if (n == 0) n = 1;
  for (;;) {
    if (void* p = std::malloc(n)) {
      Count(n);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateAligned(std::size_t n, std::align_val_t al) {
  std::size_t align = static_cast<std::size_t>(al);
  if (align < sizeof(void*)) align = sizeof(void*);
  if (n == 0) n = 1;
  for (;;) {
    void* p = nullptr;
    if (posix_memalign(&p, align, n) == 0) {
      Count(n);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateNoThrow(std::size_t n) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}

void* AllocateAlignedNoThrow(std::size_t n, std::align_val_t al) noexcept {
  try {
    return AllocateAligned(n, al);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void ReadMemStats(MemStats* m) {
  uint64_t allocs = 0;
  uint64_t bytes = 0;
  for (const Shard& s : shards) {
    allocs += s.allocs.load(std::memory_order_relaxed);
    bytes += s.bytes.load(std::memory_order_relaxed);
  }
  m->Mallocs = allocs;
  m->TotalAlloc = bytes;
}

}  // namespace vorn::lapso

using vorn::lapso::Allocate;
using vorn::lapso::AllocateAligned;
using vorn::lapso::AllocateAlignedNoThrow;
using vorn::lapso::AllocateNoThrow;

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n); }
void* operator new(std::size_t n, std::align_val_t al) { return AllocateAligned(n, al); }
void* operator new[](std::size_t n, std::align_val_t al) { return AllocateAligned(n, al); }
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateAlignedNoThrow(n, al);
}
void* operator new[](std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateAlignedNoThrow(n, al);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
