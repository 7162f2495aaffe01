/*
 * Polls a condition, asking it before looking at the clock, so that even a zero deadline gets one
 * try.
 */
#include "support/wait_for.h"

#include <thread>

namespace tabulon::testing {

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace tabulon::testing
