/*
 * Fills a struct stat through statx with the access time left out of the request, falling back to
 * fstatat where statx is refused.
 */
#include "platform/stat_no_atime.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>

namespace tabulon {

int StatNoAtime(int dirfd, const char* path, int flags, struct stat* st) {
  struct statx x;
  if (statx(dirfd, path, flags, STATX_BASIC_STATS & ~STATX_ATIME, &x) != 0) {
    // A sandbox that forbids statx answers ENOSYS or EPERM; fstatat tells
    // the real outcome.
    if (errno == ENOSYS || errno == EPERM) return fstatat(dirfd, path, st, flags);
    return -1;
  }
  // Clearing first gives zero to the fields not copied below, st_atim among them; a failed statx
  // returns before this, leaving *st untouched.
  std::memset(st, 0, sizeof *st);
  st->st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  st->st_ino = x.stx_ino;
  st->st_mode = x.stx_mode;
  st->st_nlink = x.stx_nlink;
  st->st_uid = x.stx_uid;
  st->st_gid = x.stx_gid;
  st->st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
  st->st_size = static_cast<off_t>(x.stx_size);
  st->st_blksize = x.stx_blksize;
  st->st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
  st->st_mtim = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
  st->st_ctim = {x.stx_ctime.tv_sec, x.stx_ctime.tv_nsec};
  return 0;
}

// With AT_EMPTY_PATH the empty path means `fd` itself, so no name is looked up.
int FstatNoAtime(int fd, struct stat* st) { return StatNoAtime(fd, "", AT_EMPTY_PATH, st); }

}  // namespace tabulon
