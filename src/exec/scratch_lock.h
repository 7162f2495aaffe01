#pragma once

#include "platform/status.h"

namespace tabulon {

class DriveMap;
struct ExecContext;

// The name of the lock file in the prefix directory.
inline constexpr const char* kScratchLockName = "tabulon.lock";

// Holds the exclusive lock on the prefix's scratch files (flock on
// prefix/tabulon.lock) while it lives, so that two copies of the program
// never mix their listings. Taking it again inside the same process nests:
// the lock goes when the outermost holder goes.
class ScratchLock {
 public:
  ScratchLock() = default;
  ~ScratchLock();
  ScratchLock(const ScratchLock&) = delete;
  ScratchLock& operator=(const ScratchLock&) = delete;

  // Takes the lock. While another process holds it, waits, calling the
  // runner's Idle() between tries so that the windows keep painting. Fails
  // when the lock file cannot be opened or locked.
  Status Acquire(ExecContext& exec);
  // Takes the lock only when it is free at once; while another process
  // holds it, a failure with error() EWOULDBLOCK.
  Status TryAcquire(const DriveMap& drives);

 private:
  bool held_ = false;
};

}  // namespace tabulon
