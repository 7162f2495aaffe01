/*
 * Owner and thread pass work through one mutex, one condition variable and two flags: Hand sets
 * busy_, and Loop clears it once the work is done.
 */
#include "platform/hand_off_thread.h"

#include <system_error>

namespace tabulon {

bool HandOffThread::Start() {
  if (running()) return true;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void HandOffThread::WaitIdle() {
  if (!running()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void HandOffThread::Hand() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_ = true;
  }
  changed_.notify_all();
}

void HandOffThread::Stop() {
  if (!running()) return;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // With the thread joined no lock is needed; left set, it would make a restarted Loop return at
  // once.
  stopping_ = false;
}

void HandOffThread::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;
    // Unlocked while working, so the owner can still take the mutex.
    lock.unlock();
    work_();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace tabulon
