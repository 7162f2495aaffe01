#include "exec/scratch_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "platform/drives.h"

namespace tabulon {
namespace {

// The process's one lock descriptor and how many holders share it.
int g_lock_fd = -1;
int g_depth = 0;

}  // namespace

ScratchLock::~ScratchLock() {
  if (!held_) return;
  if (--g_depth == 0) {
    close(g_lock_fd);
    g_lock_fd = -1;
  }
}

Status ScratchLock::Acquire(ExecContext& exec) {
  if (held_) return Status::Ok();
  if (g_depth > 0) {
    ++g_depth;
    held_ = true;
    return Status::Ok();
  }
  const std::string path = exec.drives.prefix() + "/" + kScratchLockName;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Status::Errno("cannot open the lock file " + path);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      Status s = Status::Errno("cannot lock " + path);
      close(fd);
      return s;
    }
    exec.runner.Idle();
    struct timespec pause = {0, 20000000};
    nanosleep(&pause, nullptr);
  }
  g_lock_fd = fd;
  g_depth = 1;
  held_ = true;
  return Status::Ok();
}

}  // namespace tabulon
