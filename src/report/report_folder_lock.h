#pragma once

#include <functional>
#include <string>

#include "platform/status.h"

namespace tabulon {

// Holds an exclusive lock on a report directory (flock on the directory
// itself) while it lives, so that two copies of the program, whatever
// their prefixes, never write and replace the same pair of reports at once:
// the pair's temporary names and its replacement steps are fixed names in
// that directory. A file system that cannot lock a directory is no
// failure: nothing is then held, and the copies are kept apart only by
// the scratch lock of a shared prefix.
class ReportFolderLock {
 public:
  ReportFolderLock() = default;
  ~ReportFolderLock();
  ReportFolderLock(const ReportFolderLock&) = delete;
  ReportFolderLock& operator=(const ReportFolderLock&) = delete;

  // Takes the lock on host directory `host_dir`. While another process
  // holds it, waits, calling `idle` (may be empty) between tries. Fails
  // when the directory cannot be opened.
  Status Acquire(const std::string& host_dir, const std::function<void()>& idle);
  // Takes the lock only when it is free at once; while another process
  // holds it, a failure with error() EWOULDBLOCK.
  Status TryAcquire(const std::string& host_dir);

 private:
  int fd_ = -1;
};

}  // namespace tabulon
