#pragma once

#include <sys/stat.h>

namespace tabulon {

// fstatat(dirfd, path, st, flags), asking the file system for every field
// of a stat but the access time: type, mode, links, owner, size, blocks,
// modification and change times, device and inode (st_atim is left 0).
// Returns 0, or -1 with errno set. Reading a directory makes its access
// time stale on a network file system (FUSE, NFS), so a plain stat of a
// directory already read costs one more round trip to the server, one per
// caller when several ask at once; this one is answered from the cache.
int StatNoAtime(int dirfd, const char* path, int flags, struct stat* st);

// The same for the open descriptor `fd`, as fstat.
int FstatNoAtime(int fd, struct stat* st);

}  // namespace tabulon
