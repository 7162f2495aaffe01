#include "interpreter/workers.h"

#include <algorithm>
#include <system_error>

namespace tabulon {

Workers::~Workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Workers::Grow(unsigned count) {
  while (threads_.size() < count) {
    const unsigned worker = static_cast<unsigned>(threads_.size());
    try {
      threads_.emplace_back([this, worker] { Loop(worker); });
    } catch (const std::system_error&) {
      return;  // fewer workers; the others do the rest
    }
    started_.store(static_cast<unsigned>(threads_.size()), std::memory_order_relaxed);
  }
}

void Workers::Hand(Job* job, bool first) {
  if (threads_.empty()) {
    job->Run(0);
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back(job);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (first)
      jobs_.push_front(job);
    else
      jobs_.push_back(job);
  }
  work_.notify_one();
}

std::vector<Workers::Job*> Workers::TakeFinished() {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_cv_.wait(lock, [&] { return !finished_.empty(); });
  std::vector<Job*> done;
  done.swap(finished_);
  return done;
}

void Workers::Loop(unsigned worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Group* group = nullptr;
    size_t piece = 0;
    if (stopping_) return;
    if (TakePiece(&group, &piece)) {
      pieces_shared_.fetch_add(1, std::memory_order_relaxed);
      RunPiece(lock, group, piece);
    } else if (!jobs_.empty()) {
      Job* job = jobs_.front();
      jobs_.pop_front();
      lock.unlock();
      job->Run(worker);
      lock.lock();
      finished_.push_back(job);
      finished_cv_.notify_one();
    } else {
      work_.wait(lock);
    }
  }
}

bool Workers::TakePiece(Group** group, size_t* piece) {
  if (groups_.empty()) return false;
  Group* g = groups_.front();
  *group = g;
  *piece = g->next++;
  if (g->next == g->pieces) groups_.pop_front();
  return true;
}

void Workers::RunPiece(std::unique_lock<std::mutex>& lock, Group* group, size_t piece) {
  lock.unlock();
  const size_t end = std::min(group->count, (piece + 1) * group->piece);
  for (size_t i = piece * group->piece; i < end; ++i) (*group->look)(i);
  lock.lock();
  if (--group->left == 0) group->done.notify_one();
}

void Workers::ForEach(size_t count, const std::function<void(size_t)>& look) {
  const unsigned helpers = threads();
  if (helpers < 2 || count < std::max<size_t>(min_share_, 2)) {
    for (size_t i = 0; i < count; ++i) look(i);
    return;
  }
  Group group;
  group.look = &look;
  group.count = count;
  group.piece = std::clamp<size_t>(count / (4 * static_cast<size_t>(helpers)), 1, 64);
  group.pieces = (count + group.piece - 1) / group.piece;
  group.left = group.pieces;
  std::unique_lock<std::mutex> lock(mutex_);
  groups_.push_back(&group);
  work_.notify_all();
  // This worker takes pieces too, its own first; then waits for the rest.
  while (group.next < group.pieces) {
    const size_t piece = group.next++;
    if (group.next == group.pieces)
      groups_.erase(std::find(groups_.begin(), groups_.end(), &group));
    RunPiece(lock, &group, piece);
  }
  group.done.wait(lock, [&] { return group.left == 0; });
}

}  // namespace tabulon
