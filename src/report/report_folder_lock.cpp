#include "report/report_folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_lock.h"

namespace tabulon {

ReportFolderLock::~ReportFolderLock() {
  if (fd_ >= 0) close(fd_);
}

Status ReportFolderLock::Acquire(const std::string& host_dir, const std::function<void()>& idle) {
  return RetryWhileLocked([&] { return TryAcquire(host_dir); }, idle);
}

Status ReportFolderLock::TryAcquire(const std::string& host_dir) {
  if (fd_ >= 0) return Status::Ok();
  const int fd = open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Errno("cannot open the directory", errno);
  const int err = TryLockExclusive(fd);
  if (err == 0) {
    fd_ = fd;
    return Status::Ok();
  }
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
