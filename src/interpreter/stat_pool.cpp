#include "interpreter/stat_pool.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace tabulon {
namespace {

// How long an idle helper keeps looking for the next batch before it
// sleeps: directories come in quick succession during a walk, but a longer
// spin takes a core from the program, which writes the reports meanwhile.
constexpr int kSpins = 200;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

unsigned StatPool::DefaultThreads() {
  cpu_set_t set;
  unsigned cores = std::thread::hardware_concurrency();
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
  return std::clamp(cores, 1u, 4u);
}

StatPool::StatPool(unsigned threads, size_t min_shared) : min_shared_(std::max<size_t>(min_shared, 2)) {
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers_.emplace_back([this] { HelperLoop(); });
    } catch (const std::system_error&) {
      break;  // fewer helpers; the caller's thread does the rest
    }
  }
}

StatPool::~StatPool() {
  stopping_.store(true);
  generation_.fetch_add(1);
  generation_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void StatPool::DoChunk(size_t chunk) {
  const size_t begin = chunk * chunk_size_;
  const size_t end = std::min(count_, begin + chunk_size_);
  for (size_t i = begin; i < end; ++i) batch_->Do(i);
  done_[chunk].store(1, std::memory_order_release);
  done_[chunk].notify_one();
}

void StatPool::Work() {
  for (;;) {
    const size_t chunk = next_chunk_.fetch_add(1, std::memory_order_acq_rel);
    if (chunk >= chunks_) return;
    DoChunk(chunk);
  }
}

void StatPool::HelperLoop() {
  int seen = 0;
  for (;;) {
    int now = generation_.load();
    for (int spin = 0; now == seen && spin < kSpins; ++spin) {
      Pause();
      now = generation_.load();
    }
    while (now == seen) {
      generation_.wait(seen);
      now = generation_.load();
    }
    seen = now;
    if (stopping_.load()) return;
    // Join the batch only while it is open; Run closes it, then waits for
    // every helper that joined (all of these are sequentially consistent,
    // so a helper either is counted or sees the batch closed).
    busy_.fetch_add(1);
    if (open_.load() && generation_.load() == seen) Work();
    if (busy_.fetch_sub(1) == 1) busy_.notify_all();
  }
}

bool StatPool::Open(Batch& batch, size_t count) {
  batch_ = &batch;
  count_ = count;
  shared_ = !helpers_.empty() && count >= min_shared_;
  if (!shared_) return false;
  const size_t parts = (helpers_.size() + 1) * 4;
  chunk_size_ = std::clamp<size_t>(count / parts, 1, 64);
  chunks_ = (count + chunk_size_ - 1) / chunk_size_;
  if (done_capacity_ < chunks_) {
    done_capacity_ = std::max(chunks_, done_capacity_ * 2);
    done_ = std::make_unique<std::atomic<int>[]>(done_capacity_);
  }
  for (size_t c = 0; c < chunks_; ++c) done_[c].store(0, std::memory_order_relaxed);
  next_chunk_.store(0, std::memory_order_relaxed);
  open_.store(true);
  generation_.fetch_add(1);
  generation_.notify_all();
  return true;
}

void StatPool::Close() {
  if (shared_) {
    open_.store(false);
    for (int b = busy_.load(); b != 0; b = busy_.load()) busy_.wait(b);
  }
  shared_ = false;
  batch_ = nullptr;
}

void StatPool::Run(Batch& batch, size_t count, bool alone) {
  if (count == 0) return;
  if (alone || !Open(batch, count)) {
    for (size_t i = 0; i < count; ++i) batch.Do(i);
    batch.Ready(0, count);
    batch_ = nullptr;
    return;
  }
  // Hand finished chunks over in order; do chunks while the next one to
  // hand over is still in a helper's hands.
  size_t reported = 0;
  while (reported < chunks_) {
    if (done_[reported].load(std::memory_order_acquire) == 0) {
      const size_t chunk = next_chunk_.fetch_add(1, std::memory_order_acq_rel);
      if (chunk < chunks_) {
        DoChunk(chunk);
        continue;
      }
      done_[reported].wait(0, std::memory_order_acquire);
      continue;
    }
    size_t end = reported + 1;
    while (end < chunks_ && done_[end].load(std::memory_order_acquire) != 0) ++end;
    batch.Ready(reported * chunk_size_, std::min(count, end * chunk_size_));
    reported = end;
  }
  Close();
}

void StatPool::Start(Batch& batch, size_t count) {
  if (count == 0 || !Open(batch, count)) batch_ = nullptr;
}

size_t StatPool::Stop() {
  if (batch_ == nullptr) return 0;
  const size_t started = std::min(next_chunk_.exchange(chunks_), chunks_);
  for (size_t c = 0; c < started; ++c) done_[c].wait(0, std::memory_order_acquire);
  Close();
  return std::min(count_, started * chunk_size_);
}

}  // namespace tabulon
