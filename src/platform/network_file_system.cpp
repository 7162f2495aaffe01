/*
 * Tells network mounts from local ones by looking up the file system's magic number in a fixed
 * list, with a second test for FUSE.
 */
#include "platform/network_file_system.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <iterator>

namespace tabulon {

bool IsNetworkFileSystem(int fd) {
  constexpr unsigned long kFuse = 0x65735546;
  constexpr unsigned long kTypes[] = {NFS_SUPER_MAGIC,       SMB_SUPER_MAGIC, 0xFF534D42 /* cifs */,
                                      0xFE534D42 /* smb2 */, kFuse,           V9FS_MAGIC,
                                      CEPH_SUPER_MAGIC,      AFS_SUPER_MAGIC, CODA_SUPER_MAGIC,
                                      NCP_SUPER_MAGIC};
  struct statfs fs;
  struct stat st;
  if (fstatfs(fd, &fs) != 0 || std::find(std::begin(kTypes), std::end(kTypes),
                                         static_cast<unsigned long>(fs.f_type)) == std::end(kTypes))
    return false;
  // FUSE serves both kinds, so the device decides: major 0 means no block device lies behind the
  // mount. A failed fstat counts as local.
  return static_cast<unsigned long>(fs.f_type) != kFuse ||
         (fstat(fd, &st) == 0 && major(st.st_dev) == 0);
}

}  // namespace tabulon
