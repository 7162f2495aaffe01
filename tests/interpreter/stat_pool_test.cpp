// The pool that shares a directory's stat calls: every item done once, and
// handed over in order only once it is done, whatever the thread count.
#include "interpreter/stat_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tabulon {
namespace {

class CheckingBatch : public StatPool::Batch {
 public:
  explicit CheckingBatch(size_t count) : done_(std::make_unique<std::atomic<int>[]>(count)) {}
  void Do(size_t item) override { done_[item].fetch_add(1, std::memory_order_release); }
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

 private:
  std::unique_ptr<std::atomic<int>[]> done_;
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

}  // namespace
}  // namespace tabulon
