// Channel<T>: a closable queue that hands values from producer threads to
// consumer threads, in the order they were sent.
//
// With capacity 0 (the default) the channel is a rendezvous: Send returns
// only once a receiver has taken the value. With capacity N, Send returns as
// soon as the value is in the buffer and waits only while N values are
// buffered.
//
// Close is the senders' "no more values": later Sends fail, receivers still
// get every value sent before, then an empty optional. Cancel is the
// receivers' "stop": values not yet taken are dropped, every blocked and
// later Send returns false, and every Receive returns empty. Both may be
// called more than once and from any thread. All members are thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace vorn {

template <class T>
class Channel {
 public:
  explicit Channel(size_t capacity = 0) : capacity_(capacity) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // Sends v. True once it is taken (unbuffered) or buffered; false, with v
  // dropped, when the channel is closed or cancelled first.
  bool Send(T v) {
    std::unique_lock<std::mutex> lock(mu_);
    if (capacity_ > 0) {
      can_send_.wait(lock, [&] { return closed_ || cancelled_ || items_.size() < capacity_; });
      if (closed_ || cancelled_) return false;
      items_.push_back(std::move(v));
      ++sent_;
      can_receive_.notify_one();
      return true;
    }
    if (closed_ || cancelled_) return false;
    // Unbuffered: queue the value under a ticket and wait until a receiver
    // has taken it. Values are taken in ticket order.
    const uint64_t ticket = sent_++;
    items_.push_back(std::move(v));
    can_receive_.notify_one();
    can_send_.wait(lock, [&] { return taken_ > ticket || cancelled_; });
    return taken_ > ticket;
  }

  // The next value; empty once the channel is closed and drained, or
  // cancelled. Blocks while the channel is open and holds nothing.
  std::optional<T> Receive() {
    std::unique_lock<std::mutex> lock(mu_);
    can_receive_.wait(lock, [&] { return !items_.empty() || closed_ || cancelled_; });
    if (cancelled_ || items_.empty()) return std::nullopt;
    std::optional<T> v(std::move(items_.front()));
    items_.pop_front();
    ++taken_;
    if (capacity_ == 0) {
      can_send_.notify_all();  // each sender waits for its own ticket
    } else {
      can_send_.notify_one();
    }
    return v;
  }

  // No more values will be sent.
  void Close() {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    can_receive_.notify_all();
    can_send_.notify_all();
  }

  // The receivers stop: pending values are dropped and senders released.
  void Cancel() {
    std::deque<T> dropped;
    {
      std::lock_guard<std::mutex> lock(mu_);
      cancelled_ = true;
      dropped.swap(items_);
      can_receive_.notify_all();
      can_send_.notify_all();
    }
    // dropped is destroyed here, outside the lock.
  }

  bool closed() const {
    std::lock_guard<std::mutex> lock(mu_);
    return closed_;
  }
  bool cancelled() const {
    std::lock_guard<std::mutex> lock(mu_);
    return cancelled_;
  }

 private:
  const size_t capacity_;
  mutable std::mutex mu_;
  std::condition_variable can_receive_;  // a value, Close or Cancel
  std::condition_variable can_send_;     // room, a value taken, Close or Cancel
  std::deque<T> items_;
  uint64_t sent_ = 0;   // values ever queued
  uint64_t taken_ = 0;  // values ever taken by receivers
  bool closed_ = false;
  bool cancelled_ = false;
};

}  // namespace vorn
