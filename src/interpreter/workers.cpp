/*
 * Runs jobs on a pool of threads, and lets a job split a loop of calls among them, with one mutex
 * over the queues and counts. Hand queues a job, Loop takes and runs it, and TakeFinished gives it
 * back to the owner; with no thread started, Hand runs the job on the calling thread instead.
 * ForEach offers pieces of its loop as a group, which workers take before any queued job.
 */
#include "interpreter/workers.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tabulon {

Workers::~Workers() {
  {
    // Set under the lock, so that a worker between its check of stopping_ and its wait cannot miss
    // the wake. Jobs still queued are neither run nor deleted, so Walk::Drain takes them out
    // first.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Workers::Grow(unsigned count) {
  while (threads_.size() < count && !grow_refused_) {
    const unsigned worker = static_cast<unsigned>(threads_.size());
    try {
      threads_.emplace_back([this, worker] { Loop(worker); });
    } catch (const std::system_error&) {
      grow_refused_ = true;  // fewer workers; the others do the rest
      return;
    }
    started_.store(static_cast<unsigned>(threads_.size()), std::memory_order_relaxed);
  }
}

void Workers::Hand(Job* job, bool jump) {
  if (threads_.empty()) return RunHere(job, 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++unfinished_;
    if (jump)
      jobs_.push_front(job);
    else
      jobs_.push_back(job);
    if (waking_ > 0 || !WakeOne()) return;  // see Loop
  }
  work_.notify_one();
}

void Workers::RunHere(Job* job, unsigned worker) {
  job->Run(worker);
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.push_back(job);
}

// Needs the lock. Books a wake for one idle worker, and after true the caller must notify work_.
// With idle_ 3 and waking_ 2, one more can be woken; with both 3, none.
bool Workers::WakeOne() {
  if (idle_ <= waking_) return false;
  ++waking_;
  return true;
}

std::vector<Workers::Job*> Workers::TakeFinished(bool batch) {
  std::unique_lock<std::mutex> lock(mutex_);
  owner_batch_ = batch;
  finished_cv_.wait(lock, [&] { return OwnerMayGoOn(); });
  std::vector<Job*> done;
  done.swap(finished_);
  return done;
}

// In a batch the owner sleeps on until few jobs are left: with 4 threads, until at most 8 are
// unfinished.
bool Workers::OwnerMayGoOn() const {
  return !finished_.empty() && (!owner_batch_ || unfinished_ <= 2 * threads());
}

std::vector<Workers::Job*> Workers::TakeQueued() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Job*> queued(jobs_.begin(), jobs_.end());
  // Jobs already running stay counted and still come back through finished_.
  unfinished_ -= jobs_.size();
  jobs_.clear();
  return queued;
}

void Workers::Loop(unsigned worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (groups_.empty() && jobs_.empty()) {
      ++idle_;
      work_.wait(lock);
      --idle_;
      // A wait may also end with no wake booked, so the count is kept from going below zero.
      if (waking_ > 0) --waking_;
      continue;
    }
    // Whoever hands work out wakes one worker at most; each worker that
    // takes some wakes the next while more is left.
    Group* group = groups_.empty() ? nullptr : groups_.front();
    const size_t piece = group ? NextPiece(group) : 0;
    Job* job = group ? nullptr : jobs_.front();
    if (job) jobs_.pop_front();
    if ((!jobs_.empty() || !groups_.empty()) && WakeOne()) work_.notify_one();
    if (group) {
      pieces_shared_.fetch_add(1, std::memory_order_relaxed);
      RunPiece(lock, group, piece);
      continue;
    }
    lock.unlock();
    RunJob(job, worker);
    lock.lock();
    finished_.push_back(job);
    --unfinished_;
    if (OwnerMayGoOn()) finished_cv_.notify_one();
  }
}

void Workers::RunJob(Job* job, unsigned worker) {
  struct rusage before, after;
  const bool counted = getrusage(RUSAGE_THREAD, &before) == 0;
  job->Run(worker);
  jobs_run_.fetch_add(1, std::memory_order_relaxed);
  // Blocks read in from a disk show that the job had to wait; one served from the cache leaves the
  // count as it was.
  if (counted && getrusage(RUSAGE_THREAD, &after) == 0 && after.ru_inblock > before.ru_inblock)
    jobs_waited_.fetch_add(1, std::memory_order_relaxed);
}

size_t Workers::NextPiece(Group* group) {
  const size_t piece = group->next++;
  // Only groups with pieces left to take stay listed, though the last pieces may still be running.
  if (group->next == group->pieces) groups_.erase(std::find(groups_.begin(), groups_.end(), group));
  return piece;
}

// Takes the lock held and returns with it held; only the calls run without it.
void Workers::RunPiece(std::unique_lock<std::mutex>& lock, Group* group, size_t piece) {
  lock.unlock();
  const size_t begin = group->begin + piece * group->piece_size;
  const size_t end = std::min(group->end, begin + group->piece_size);
  for (size_t i = begin; i < end; ++i) (*group->look)(i);
  lock.lock();
  // Notified before the lock is let go: once left is 0 and the lock is free, ForEach may return
  // and the group is gone.
  if (--group->left == 0) group->done.notify_one();
}

// Returns once every call is made: true when the rest was offered as a group, false when this
// thread made them all.
bool Workers::ForEach(size_t count, const std::function<void(size_t)>& look, bool at_once) {
  // Calls that have taken this long are slow enough to be worth sharing.
  constexpr auto kShareAfter = std::chrono::milliseconds(1);
  // With no thread started, this is the owner's thread, which may start them.
  const bool may_start = threads() == 0;
  const unsigned helpers = may_start ? allowed_ : threads();
  const auto start = std::chrono::steady_clock::now();
  size_t first = 0;
  for (; first < count; ++first) {
    if (helpers >= 2 && count - first >= 2 &&
        (share_at_once_ || at_once ? first > 0
                                   : std::chrono::steady_clock::now() - start >= kShareAfter))
      break;
    look(first);
  }
  if (first == count) return false;
  if (may_start) Start();
  // No thread could be started, so the rest is done here.
  if (threads() == 0) {
    for (; first < count; ++first) look(first);
    return false;
  }
  Group group;
  group.look = &look;
  group.begin = first;
  group.end = count;
  // With 99 calls left and 4 threads, pieces of 6 make 17, the last of 3.
  group.piece_size =
      std::clamp<size_t>((count - first) / (4 * static_cast<size_t>(threads())), 1, 64);
  group.pieces = (count - first + group.piece_size - 1) / group.piece_size;
  group.left = group.pieces;
  std::unique_lock<std::mutex> lock(mutex_);
  groups_.push_back(&group);
  if (group.pieces > 1 && WakeOne()) work_.notify_one();  // see Loop
  // This worker takes pieces too, its own first; then waits for the rest.
  while (group.next < group.pieces) RunPiece(lock, &group, NextPiece(&group));
  group.done.wait(lock, [&] { return group.left == 0; });
  return true;
}

}  // namespace tabulon
