#pragma once

namespace tabulon {

// Whether open `fd` lies on a file system across a network, or in user
// space without a disk of its own (sshfs, not ntfs-3g on a USB disk, whose
// device number is the disk's).
bool IsNetworkFileSystem(int fd);

}  // namespace tabulon
