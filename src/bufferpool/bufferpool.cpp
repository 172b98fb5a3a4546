#include "bufferpool/bufferpool.h"

#include <mutex>
#include <vector>

namespace vorn::bufferpool {

namespace {

// Idle buffers kept at most; more than the build's tasks ever hold at once.
constexpr size_t kMaxIdle = 64;
// A buffer that grew beyond this is let go rather than kept idle.
constexpr size_t kMaxKeptCapacity = 16 << 20;

struct Pool {
  std::mutex mu;
  std::vector<std::unique_ptr<Buffer>> idle;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: usable during exit
  return *pool;
}

// A few idle buffers of the calling thread, taken and given back without
// the shared pool's lock: a page's render takes several at once. When the
// thread ends they go to the shared pool, so that their grown capacity
// serves the threads of the next phase.
constexpr size_t kMaxIdlePerThread = 4;

struct ThreadCache {
  std::vector<std::unique_ptr<Buffer>> idle;
  ~ThreadCache() {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mu);
    for (auto& b : idle) {
      if (pool.idle.size() >= kMaxIdle) break;
      pool.idle.push_back(std::move(b));
    }
  }
};

std::vector<std::unique_ptr<Buffer>>& ThreadIdle() {
  thread_local ThreadCache cache;
  return cache.idle;
}

}  // namespace

std::unique_ptr<Buffer> GetBuffer() {
  if (auto& own = ThreadIdle(); !own.empty()) {
    std::unique_ptr<Buffer> b = std::move(own.back());
    own.pop_back();
    return b;
  }
  Pool& pool = ThePool();
  {
    std::lock_guard lock(pool.mu);
    if (!pool.idle.empty()) {
      std::unique_ptr<Buffer> b = std::move(pool.idle.back());
      pool.idle.pop_back();
      return b;
    }
  }
  return std::make_unique<Buffer>();
}

void PutBuffer(std::unique_ptr<Buffer> buffer) {
  if (!buffer) return;
  buffer->Reset();
  if (buffer->Cap() > kMaxKeptCapacity) return;
  if (auto& own = ThreadIdle(); own.size() < kMaxIdlePerThread) {
    own.push_back(std::move(buffer));
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mu);
  if (pool.idle.size() < kMaxIdle) pool.idle.push_back(std::move(buffer));
}

}  // namespace vorn::bufferpool
