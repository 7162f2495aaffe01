#pragma once

#include <functional>

#include "platform/status.h"

namespace tabulon {

// Takes an exclusive lock (flock) on the open file or directory `fd` when
// no other open file holds one: 0, else the error (EWOULDBLOCK while
// another holds it).
int TryLockExclusive(int fd);

// Calls `attempt` until it returns anything but a failure with error()
// EWOULDBLOCK, calling `idle` (may be empty) and pausing 20 ms between
// tries, so that windows waiting for another copy of the program keep
// painting; returns what the last attempt returned.
Status RetryWhileLocked(const std::function<Status()>& attempt,
                        const std::function<void()>& idle);

}  // namespace tabulon
