// The memory of one render of a small document: cmark-gfm allocates every
// node, text and buffer of a document through a cmark_mem; ours takes them
// from large blocks that are all released together when the document is
// done, so no node is freed one by one. cmark_mem's functions take no
// context, so the arena in use is the calling thread's current one (a render
// runs on one thread). Large documents do not use it (see kArenaMaxInput).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/markdown/internal.h"

namespace vorn::markdown::internal {
namespace {

constexpr size_t kAlign = 16;
constexpr size_t kHeader = 16;  // holds the block's size; keeps the alignment
constexpr size_t kFirstBlock = 32 * 1024;
constexpr size_t kMaxBlock = 1024 * 1024;

thread_local Arena* current = nullptr;

// Blocks of finished documents, kept for the next document on the thread
// so that each render does not map fresh memory.
constexpr size_t kCacheBytes = 4 * 1024 * 1024;

struct BlockCache {
  struct Entry {
    char* memory;
    size_t size;
  };
  std::vector<Entry> entries;
  size_t bytes = 0;
  ~BlockCache() {
    for (const Entry& e : entries) std::free(e.memory);
  }
  // A cached block of at least size bytes, or nullptr.
  char* Take(size_t size, size_t& got) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].size < size) continue;
      char* memory = entries[i].memory;
      got = entries[i].size;
      bytes -= got;
      entries[i] = entries.back();
      entries.pop_back();
      return memory;
    }
    return nullptr;
  }
  void Give(char* memory, size_t size) {
    if (bytes + size > kCacheBytes) {
      std::free(memory);
      return;
    }
    entries.push_back({memory, size});
    bytes += size;
  }
};

thread_local BlockCache cache;

size_t RoundUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

void* ArenaCalloc(size_t count, size_t size) {
  if (size && count > SIZE_MAX / size) std::abort();  // as cmark does on failure
  return current->Allocate(count * size);
}

void* ArenaRealloc(void* p, size_t size) { return current->Reallocate(p, size); }

void ArenaFree(void*) {}

cmark_mem arena_mem = {ArenaCalloc, ArenaRealloc, ArenaFree};

}  // namespace

Arena::~Arena() {
  for (const Block& block : blocks_) cache.Give(block.memory, block.size);
}

void* Arena::Allocate(size_t size) {
  size_t need = kHeader + RoundUp(size ? size : 1);
  if (need > left_) {
    next_block_ = next_block_ ? std::min(next_block_ * 2, kMaxBlock) : kFirstBlock;
    size_t block = need > next_block_ ? need : next_block_;
    char* memory = cache.Take(block, block);
    if (!memory) memory = static_cast<char*>(std::malloc(block));
    if (!memory) std::abort();  // cmark aborts on a failed allocation too
    blocks_.push_back({memory, block});
    cursor_ = memory;
    left_ = block;
  }
  char* at = cursor_;
  cursor_ += need;
  left_ -= need;
  std::memcpy(at, &size, sizeof size);
  std::memset(at + kHeader, 0, size);
  last_ = at + kHeader;
  return last_;
}

void* Arena::Reallocate(void* p, size_t size) {
  if (!p) return Allocate(size);
  char* block = static_cast<char*>(p);
  size_t old = 0;
  std::memcpy(&old, block - kHeader, sizeof old);
  if (size <= old) return p;
  // The latest block grows in place when its big block has room.
  size_t have = RoundUp(old ? old : 1);
  size_t grow = RoundUp(size) > have ? RoundUp(size) - have : 0;
  if (block == last_ && grow <= left_) {
    cursor_ += grow;
    left_ -= grow;
    std::memset(block + old, 0, size - old);
    std::memcpy(block - kHeader, &size, sizeof size);
    return p;
  }
  void* moved = Allocate(size);
  std::memcpy(moved, p, old);
  return moved;
}

ArenaScope::ArenaScope(Arena& arena) : previous_(current) { current = &arena; }
ArenaScope::~ArenaScope() { current = previous_; }

cmark_mem* CurrentMem() { return current ? &arena_mem : cmark_get_default_mem_allocator(); }

cmark_node* NewNode(cmark_node_type type) { return cmark_node_new_with_mem(type, CurrentMem()); }

}  // namespace vorn::markdown::internal
