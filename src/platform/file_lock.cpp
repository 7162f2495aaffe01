/*
 * Asks for a lock without blocking, and repeats a whole attempt for as long as it reports the lock
 * held.
 */
#include "platform/file_lock.h"

#include <sys/file.h>
#include <time.h>

#include <cerrno>

namespace tabulon {

int TryLockExclusive(int fd) {
  int r;
  while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  return r == 0 ? 0 : errno;
}

Status RetryWhileLocked(const std::function<Status()>& attempt,
                        const std::function<void()>& idle) {
  for (;;) {
    Status s = attempt();
    // Success and every other error end the loop.
    if (s.ok() || s.error() != EWOULDBLOCK) return s;
    if (idle) idle();
    struct timespec pause = {0, 20000000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace tabulon
