/*
 * Checks the Buffer's writes, reads, truncation and swap, then the round trip through GetBuffer
 * and PutBuffer. The single-threaded pool test relies on the calling thread's own idle list, which
 * hands back the buffer given last, so it can compare pointers. The threaded test has eight tasks
 * take, fill and return buffers, and a mismatch is counted in the task's own slot for the main
 * thread to read after the join.
 */
#include "bufferpool/bufferpool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vorn::bufferpool {
namespace {

TEST(Buffer, WriteReadAndReset) {
  Buffer b;
  b.WriteString("hello ");
  b.Write("world");
  b.WriteByte('!');
  EXPECT_EQ(b.String(), "hello world!");
  char chunk[5];
  auto [n, err] = b.Read(chunk);
  ASSERT_FALSE(err);
  EXPECT_EQ(std::string(chunk, n), "hello");
  EXPECT_EQ(b.Bytes(), " world!");
  EXPECT_EQ(b.Len(), 7u);
  // Truncate counts from the first unread byte, so " world!" cut to 3 leaves " wo".
  b.Truncate(3);
  EXPECT_EQ(b.Bytes(), " wo");

  // Three bytes remain for a five-byte chunk: the short read carries no error, and end of input is
  // reported only by the next read. An empty destination gives 0 bytes without that error, even on
  // a drained buffer.
  auto [n2, err2] = b.Read(chunk);
  EXPECT_EQ(n2, 3u);
  EXPECT_FALSE(err2);
  auto [n3, err3] = b.Read(chunk);
  EXPECT_EQ(n3, 0u);
  EXPECT_TRUE(err3.Is(ErrorCode::kEof));
  auto [n4, err4] = b.Read(std::span<char>());
  EXPECT_EQ(n4, 0u);
  EXPECT_FALSE(err4);

  b.Write(std::string(1000, 'x'));
  size_t cap = b.Cap();
  b.Reset();
  EXPECT_EQ(b.Len(), 0u);
  EXPECT_EQ(b.Cap(), cap);
}

TEST(Buffer, SwapHandsTheUnreadBytesOverAndBack) {
  Buffer b;
  b.Write("<?xml?>\nbody");
  char skip[8];
  ASSERT_EQ(b.Read(skip).first, 8u);  // "<?xml?>\n" read already
  std::string text = "ignored";
  text.clear();
  b.Swap(text);
  EXPECT_EQ(text, "body");  // only what was not read yet
  EXPECT_EQ(b.Len(), 0u);
  text += " and more";
  b.Swap(text);
  EXPECT_EQ(b.Bytes(), "body and more");
  EXPECT_EQ(text, "");
}

TEST(BufferPool, ReturnedBufferComesBackEmptyWithItsCapacity) {
  auto b = GetBuffer();
  ASSERT_NE(b, nullptr);
  b->WriteString(std::string(4096, 'a'));
  Buffer* raw = b.get();
  PutBuffer(std::move(b));
  auto again = GetBuffer();
  EXPECT_EQ(again->Len(), 0u);
  EXPECT_EQ(again->Bytes(), "");
  EXPECT_EQ(again.get(), raw);  // the pool hands back what it holds
  EXPECT_GE(again->Cap(), 4096u);
  PutBuffer(std::move(again));
  PutBuffer(nullptr);  // ignored
}

TEST(BufferPool, ManyTasksTakeAndReturn) {
  std::vector<std::thread> tasks;
  // One slot per task lets the threads count without a lock; the vector is sized up front and does
  // not move while they run.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    tasks.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        auto b = GetBuffer();
        if (b->Len() != 0) ++failures[t];
        std::string mine = std::to_string(t) + ":" + std::to_string(i);
        b->WriteString(mine);
        if (b->String() != mine) ++failures[t];
        PutBuffer(std::move(b));
      }
    });
  }
  for (auto& th : tasks) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "task " << t;
}

}  // namespace
}  // namespace vorn::bufferpool
