#include "report/report_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tabulon {

ReportFolderLock::~ReportFolderLock() {
  if (fd_ >= 0) close(fd_);
}

Status ReportFolderLock::Acquire(const std::string& host_dir, const std::function<void()>& idle) {
  for (;;) {
    Status s = TryAcquire(host_dir);
    if (s.ok() || s.error() != EWOULDBLOCK) return s;
    if (idle) idle();
    struct timespec pause = {0, 20000000};
    nanosleep(&pause, nullptr);
  }
}

Status ReportFolderLock::TryAcquire(const std::string& host_dir) {
  if (fd_ >= 0) return Status::Ok();
  const int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Errno("cannot open the directory", errno);
  int r;
  while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r == 0) {
    fd_ = fd;
    return Status::Ok();
  }
  const int err = errno;
  close(fd);
  if (err == EWOULDBLOCK)
    return Status::Fail("the reports are being written by another copy of the program",
                        strerror(err), EWOULDBLOCK);
  // A network file system may lock no directories (its locks are byte
  // ranges, which want a file open for writing).
  if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == EBADF) return Status::Ok();
  return Status::Errno("cannot lock the directory", err);
}

}  // namespace tabulon
