/*
 * Drives Channel from real threads and checks what each side gets back. Most tests run one side on
 * a thread that holds the channel by reference, act on it from the main thread, and join before
 * the channel goes out of scope. A blocked call that is never released therefore shows up as a
 * hang, not as a failed check. Where Close or Cancel races with a call, the asserted result is one
 * that holds in either order.
 */
#include "platform/conc/channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/conc/wait_group.h"

namespace vorn {
namespace {

TEST(Channel, UnbufferedSendWaitsForReceiver) {
  Channel<int> ch;
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    EXPECT_TRUE(ch.Send(42));
    sent = true;
  });
  // However long we wait, the value has no taker yet, so Send cannot return.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(sent.load());
  EXPECT_EQ(ch.Receive(), 42);
  // Receive can return before the sender has stored true, so sent is certain only after the join.
  sender.join();
  EXPECT_TRUE(sent.load());
}

TEST(Channel, BufferedSendsDoNotWaitUntilFull) {
  Channel<int> ch(2);
  EXPECT_TRUE(ch.Send(1));  // no receiver exists: these must not block
  EXPECT_TRUE(ch.Send(2));
  ch.Close();
  // The buffer still holds two values here, so it is closed_ in the wait condition that lets this
  // Send return false instead of blocking.
  EXPECT_FALSE(ch.Send(3));
  EXPECT_EQ(ch.Receive(), 1);
  EXPECT_EQ(ch.Receive(), 2);
  EXPECT_EQ(ch.Receive(), std::nullopt);
  EXPECT_EQ(ch.Receive(), std::nullopt);
}

TEST(Channel, CloseWithNothingSentEndsReceivers) {
  Channel<int> ch;
  std::vector<std::thread> receivers;
  std::atomic<int> ended{0};
  for (int i = 0; i < 4; ++i) {
    receivers.emplace_back([&] {
      EXPECT_EQ(ch.Receive(), std::nullopt);
      ++ended;
    });
  }
  ch.Close();
  ch.Close();  // a second close is harmless
  for (auto& t : receivers) t.join();
  EXPECT_EQ(ended.load(), 4);
  EXPECT_TRUE(ch.closed());
  EXPECT_FALSE(ch.Send(1));
}

TEST(Channel, UnbufferedSendSucceedsExactlyWhenItsValueIsReceived) {
  // Close may land before or after the sender queues its value. Either the
  // value reaches the receiver and Send reports success, or neither.
  for (int round = 0; round < 200; ++round) {
    Channel<int> ch;
    bool ok = false;
    std::thread sender([&] { ok = ch.Send(7); });
    ch.Close();
    // If the value was queued before Close, the sender keeps waiting until it is taken, and this
    // Receive releases it. If Close came first, nothing was queued and both sides fail.
    std::optional<int> got = ch.Receive();
    sender.join();
    ASSERT_EQ(ok, got.has_value()) << "round " << round;
    if (got) {
      EXPECT_EQ(*got, 7);
    }
  }
}

TEST(Channel, ManyProducersManyConsumersDeliverEachValueOnce) {
  for (size_t capacity : {0u, 1u, 16u}) {
    SCOPED_TRACE(capacity);
    Channel<int> ch(capacity);
    constexpr int kProducers = 6, kPerProducer = 500, kConsumers = 5;
    std::vector<std::atomic<int>> seen(kProducers * kPerProducer);
    WaitGroup producers;
    std::vector<std::thread> threads;
    producers.Add(kProducers);
    for (int p = 0; p < kProducers; ++p) {
      threads.emplace_back([&, p] {
        // Each producer has its own range: producer 2 with i = 3 sends 1003, so the values 0 to
        // 2999 occur once each.
        for (int i = 0; i < kPerProducer; ++i) EXPECT_TRUE(ch.Send(p * kPerProducer + i));
        producers.Done();
      });
    }
    for (int c = 0; c < kConsumers; ++c) {
      threads.emplace_back([&] {
        while (auto v = ch.Receive()) ++seen[static_cast<size_t>(*v)];
      });
    }
    // Closing before the producers are done would make a Send fail. Joining before Close would
    // hang, since the consumers end only when the channel is closed.
    producers.Wait();
    ch.Close();
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << "value " << i;
  }
}

TEST(Channel, KeepsOrderFromOneSender) {
  Channel<int> ch(3);
  std::thread sender([&] {
    for (int i = 0; i < 100; ++i) ch.Send(i);
    ch.Close();
  });
  int want = 0;
  while (auto v = ch.Receive()) EXPECT_EQ(*v, want++);
  sender.join();
  EXPECT_EQ(want, 100);
}

TEST(Channel, CancelReleasesBlockedSenders) {
  for (size_t capacity : {0u, 2u}) {
    SCOPED_TRACE(capacity);
    Channel<int> ch(capacity);
    // Fill the buffer so every sender below has to wait.
    for (size_t i = 0; i < capacity; ++i) ASSERT_TRUE(ch.Send(-1));
    std::atomic<int> failed{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 5; ++i) {
      senders.emplace_back([&, i] {
        if (!ch.Send(i)) ++failed;
      });
    }
    // Senders that reach Send only after this fail as well, so the count is 5 however the threads
    // are scheduled.
    ch.Cancel();
    for (auto& t : senders) t.join();
    EXPECT_EQ(failed.load(), 5);
    EXPECT_FALSE(ch.Send(9));
    EXPECT_EQ(ch.Receive(), std::nullopt);  // buffered values were dropped
    EXPECT_TRUE(ch.cancelled());
  }
}

TEST(Channel, CancelEndsWaitingReceivers) {
  Channel<int> ch;
  std::thread receiver([&] { EXPECT_EQ(ch.Receive(), std::nullopt); });
  ch.Cancel();
  receiver.join();
}

TEST(Channel, CarriesMoveOnlyValues) {
  Channel<std::unique_ptr<int>> ch(1);
  EXPECT_TRUE(ch.Send(std::make_unique<int>(5)));
  std::optional<std::unique_ptr<int>> v = ch.Receive();
  ASSERT_TRUE(v && *v);
  EXPECT_EQ(**v, 5);
  ch.Send(std::make_unique<int>(6));
  ch.Cancel();  // the pending value is destroyed, not leaked
}

}  // namespace
}  // namespace vorn
