/*
 * Has inotify queue the opens and reads of one file and drains that queue on request.
 */
#include "support/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace tabulon::testing {

OpenWatch::OpenWatch(const std::string& path) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

OpenWatch::~OpenWatch() {
  if (fd_ >= 0) close(fd_);
}

bool OpenWatch::Opened() {
  if (fd_ < 0) return true;
  alignas(struct inotify_event) char buffer[4096];
  while (read(fd_, buffer, sizeof buffer) > 0) opened_ = true;
  // Reading empties the queue, so the flag keeps an earlier sighting for later calls.
  return opened_;
}

}  // namespace tabulon::testing
