/*
 * Shares one exclusive file lock among the process's ScratchLock objects through a single
 * descriptor and a holder count. The first TryAcquire opens and locks the file; while it is held,
 * other objects only raise the count. Each holder's destructor lowers it, and the last closes the
 * descriptor, which drops the lock. Acquire repeats TryAcquire, with the runner's Idle between
 * tries.
 */
#include "exec/scratch_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "platform/drives.h"
#include "platform/file_lock.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

// The process's one lock descriptor and how many holders share it.
int g_lock_fd = -1;
int g_depth = 0;

// Opens the lock file, made when missing. A FIFO in its place is looked
// at, refused, and left.
Result<int> OpenLockFile(const std::string& path) {
  Result<int> fd = OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (!fd.ok())
    return Status::Fail("cannot open the lock file " + path, fd.status().reason(),
                        fd.status().error());
  return fd;
}

}  // namespace

ScratchLock::~ScratchLock() {
  if (!held_) return;
  if (--g_depth == 0) {
    close(g_lock_fd);
    g_lock_fd = -1;
  }
}

Status ScratchLock::Acquire(ExecContext& exec) {
  return RetryWhileLocked([&] { return TryAcquire(exec.drives); }, [&] { exec.runner.Idle(); });
}

Status ScratchLock::TryAcquire(const DriveMap& drives) {
  // A repeated call on one object must not count twice, since its destructor lowers the count
  // once.
  if (held_) return Status::Ok();
  // A second open would carry its own flock and conflict with the first even within this process.
  if (g_depth > 0) {
    ++g_depth;
    held_ = true;
    return Status::Ok();
  }
  Result<int> fd = OpenLockFile(drives.prefix() + "/" + kScratchLockName);
  if (!fd.ok()) return fd.status();
  if (const int err = TryLockExclusive(fd.value()); err != 0) {
    close(fd.value());
    if (err == EWOULDBLOCK)
      return Status::Fail("the scratch files are in use by another copy of the program",
                          strerror(err), EWOULDBLOCK);
    return Status::Errno("cannot lock " + drives.prefix() + "/" + kScratchLockName, err);
  }
  g_lock_fd = fd.value();
  g_depth = 1;
  held_ = true;
  return Status::Ok();
}

}  // namespace tabulon
