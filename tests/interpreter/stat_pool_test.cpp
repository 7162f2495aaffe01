// The pool that shares a directory's stat calls: every item done once, and
// handed over in order only once it is done, whatever the thread count.
#include "interpreter/stat_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <vector>

namespace tabulon {
namespace {

class CheckingBatch : public StatPool::Batch {
 public:
  explicit CheckingBatch(size_t count, bool slow = false)
      : done_(std::make_unique<std::atomic<int>[]>(count)), slow_(slow) {}
  void Do(size_t item) override {
    if (slow_ && item % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    done_[item].fetch_add(1, std::memory_order_release);
    any_done_.store(true);
  }
  void Ready(size_t begin, size_t end) override {
    // Ranges come in order, back to back, and hold finished items only.
    if (begin != next_ || end <= begin) ordered_ = false;
    for (size_t i = begin; i < end; ++i)
      if (done_[i].load(std::memory_order_acquire) != 1) finished_ = false;
    next_ = end;
  }
  size_t next_ = 0;
  bool ordered_ = true;
  bool finished_ = true;
  std::atomic<bool> any_done_{false};
  int times(size_t item) const { return done_[item].load(std::memory_order_acquire); }

 private:
  std::unique_ptr<std::atomic<int>[]> done_;
  bool slow_;
};

TEST(StatPool, EveryItemOnceAndInOrderForAnyCountAndThreads) {
  for (unsigned threads : {0u, 1u, 2u, 4u}) {
    StatPool pool(threads);
    EXPECT_LE(pool.helpers(), threads > 0 ? threads - 1 : 0);
    // One pool runs batch after batch, as a walk does.
    for (size_t count : {0, 1, 7, 8, 9, 63, 64, 65, 1000, 100000}) {
      CheckingBatch batch(count);
      pool.Run(batch, count);
      EXPECT_EQ(batch.next_, count) << threads << " threads, " << count << " items";
      EXPECT_TRUE(batch.ordered_) << threads << " threads, " << count << " items";
      EXPECT_TRUE(batch.finished_) << threads << " threads, " << count << " items";
    }
  }
}

TEST(StatPool, ManySmallBatchesInQuickSuccession) {
  StatPool pool(4);
  for (int round = 0; round < 2000; ++round) {
    const size_t count = 8 + round % 50;
    CheckingBatch batch(count);
    pool.Run(batch, count);
    ASSERT_EQ(batch.next_, count);
    ASSERT_TRUE(batch.ordered_ && batch.finished_) << "round " << round;
  }
}

TEST(StatPool, AStartedBatchRunsWhileTheCallerWorksAndStopsCleanly) {
  for (unsigned threads : {1u, 2u, 4u}) {
    StatPool pool(threads);
    for (size_t count : {0, 5, 1000, 4000}) {
      for (bool wait : {false, true}) {
        CheckingBatch batch(count, /*slow=*/true);
        pool.Start(batch, count);
        if (wait && pool.helpers() > 0 && count >= 8) {
          // The helpers start without the caller.
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (!batch.any_done_.load() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
          EXPECT_TRUE(batch.any_done_.load()) << threads << " threads, " << count << " items";
        }
        const size_t done = pool.Stop();
        // Exactly the items before the mark are done, once each; no helper
        // touches the rest, even a while later.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_LE(done, count);
        for (size_t i = 0; i < count; ++i)
          ASSERT_EQ(batch.times(i), i < done ? 1 : 0)
              << "item " << i << " of " << count << ", " << done << " done, " << threads
              << " threads";
        EXPECT_EQ(batch.next_, 0u) << "Ready is not called";
        // The pool runs ordered batches as before afterwards.
        CheckingBatch after(100);
        pool.Run(after, 100);
        EXPECT_TRUE(after.ordered_ && after.finished_ && after.next_ == 100);
      }
    }
  }
}

}  // namespace
}  // namespace tabulon
