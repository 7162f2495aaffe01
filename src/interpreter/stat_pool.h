#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace tabulon {

// A few threads that share the system calls of one directory at a time
// (the stat of each entry) with the thread that lists it, so that the
// kernel's work runs on more than one core while rows are still written in
// their fixed order by the calling thread alone.
class StatPool {
 public:
  // The work of one batch: Do(i) for an item, called on any of the pool's
  // threads or the caller's, once per item; Ready(begin, end) on the
  // caller's thread, for consecutive ranges from 0 up, once every item of
  // the range is done.
  class Batch {
   public:
    virtual ~Batch() = default;
    virtual void Do(size_t item) = 0;
    virtual void Ready(size_t begin, size_t end) = 0;
  };

  // Starts `threads` - 1 helper threads (none for 0 or 1; fewer when the
  // system will not start more). Batches of fewer than `min_shared` items
  // run on the caller's thread alone.
  explicit StatPool(unsigned threads, size_t min_shared = 8);
  ~StatPool();
  StatPool(const StatPool&) = delete;
  StatPool& operator=(const StatPool&) = delete;

  // The threads for this process: the cores it may run on, at most four.
  static unsigned DefaultThreads();

  // Runs `batch` over items 0 .. count-1 and returns once all of them have
  // been handed to Ready and no helper touches `batch` any more. Small
  // batches, and any batch with `alone`, run on the caller's thread alone:
  // every item is done before the first is handed to Ready.
  void Run(Batch& batch, size_t count, bool alone = false);

  // Starts `batch` over items 0 .. count-1 on the helpers and returns at
  // once, so that the caller can do other work meanwhile; Stop ends it.
  // The helpers take the items in order, a chunk at a time; they take none
  // when there are fewer than `min_shared` items. Ready is never called.
  // Nothing else may run on the pool until Stop.
  void Start(Batch& batch, size_t count);

  // Ends the started batch: no helper starts another item of it. Waits for
  // the items already started and returns how many there are, n: items 0 ..
  // n-1 are done, once each, and no other item was touched; the rest are
  // the caller's. Once it returns no helper touches the batch any more.
  size_t Stop();

  size_t helpers() const { return helpers_.size(); }

 private:
  void HelperLoop();
  // Does chunks of the current batch while any are left.
  void Work();
  void DoChunk(size_t chunk);
  // Opens `batch` to the helpers; false when it is to run on the caller's
  // thread alone.
  bool Open(Batch& batch, size_t count);
  // Closes the current batch and waits until no helper is inside it.
  void Close();

  std::vector<std::thread> helpers_;
  size_t min_shared_;
  // One more for each batch, and for the end; helpers wait on it.
  std::atomic<int> generation_{0};
  std::atomic<bool> open_{false};    // the current batch takes helpers
  std::atomic<bool> stopping_{false};
  std::atomic<int> busy_{0};         // helpers inside the current batch

  // The current batch, set while no helper is inside one.
  Batch* batch_ = nullptr;
  size_t count_ = 0;
  bool shared_ = false;  // the current batch was opened to the helpers
  size_t chunk_size_ = 1;
  size_t chunks_ = 0;
  std::atomic<size_t> next_chunk_{0};
  std::unique_ptr<std::atomic<int>[]> done_;  // per chunk: 1 once done
  size_t done_capacity_ = 0;
};

}  // namespace tabulon
