#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tabulon {

// A thread that does its owner's work one piece at a time, in the order the
// pieces are handed over, while the owner makes the next. A piece's data
// lives with the owner: between Hand() and the next WaitIdle() it is the
// thread's, and otherwise the owner's (WaitIdle orders what the thread did
// before what the owner does next). Only the owner calls these.
class HandOffThread {
 public:
  // `work` does the piece handed over last; it runs on the thread.
  explicit HandOffThread(std::function<void()> work) : work_(std::move(work)) {}
  // Stop().
  ~HandOffThread() { Stop(); }
  HandOffThread(const HandOffThread&) = delete;
  HandOffThread& operator=(const HandOffThread&) = delete;

  // Starts the thread unless it runs; false when the system will not start
  // one.
  bool Start();
  bool running() const { return thread_.joinable(); }
  // Waits until the piece handed over last is done; at once without a thread.
  void WaitIdle();
  // Has the thread do the piece now made; call it running and idle (after
  // WaitIdle).
  void Hand();
  // Waits for the last piece and ends the thread; it may be started again.
  void Stop();

 private:
  void Loop();

  const std::function<void()> work_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;  // under mutex_: a piece is handed over and not yet done
  bool stopping_ = false;
};

}  // namespace tabulon
