#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace tabulon {

// The fully resolved form of a host path (realpath), or nullopt when it
// cannot be resolved; errno then says why.
std::optional<std::string> RealPath(const std::string& path);

// The directory that host path `path` names an entry of: "/" for an entry
// of the root, "." for a bare name.
std::string HostDirectoryOf(const std::string& path);

// True when `text` starts like a DOS path: a letter, a colon and a backslash.
bool IsDosPath(std::string_view text);

// The DOS view of the host file system. A prefix directory holds
// dosdevices/, one symbolic link per drive ("c:", "z:", ...) that points at
// the drive's root. A DriveMap only reads the prefix; it never changes it.
class DriveMap {
 public:
  explicit DriveMap(std::string prefix);

  // $TABULON_PREFIX, or ~/.tabulon when that is unset or empty.
  static std::string DefaultPrefix();

  const std::string& prefix() const { return prefix_; }

  // The drive letters of dosdevices/, lower-case, in alphabetical order.
  std::vector<char> Letters() const;

  // The fully resolved host path of the drive's root, or a failure when
  // the drive does not exist or its root cannot be opened as a directory.
  Result<std::string> Root(char letter) const;

  // The host directory a drive's link points at, as written in the link
  // ("/", "../drive_c"); empty when the drive does not exist.
  std::string Target(char letter) const;

  // Resolves a DOS path ("c:\Program Files\x.txt", "C:\PROGRA~1\X.TXT") to a
  // host path. Each component is found in its directory by its exact name,
  // else by a name equal without regard to the case of A-Z (the first in byte
  // order), else by its short name. "." and ".." work as
  // usual and never climb above the drive's root. A missing last component
  // is kept as given; a missing directory on the way is a failure ("path not
  // found", error() ENOENT), a directory on the way that cannot be read when
  // a component must be looked for in it is one with that reason ("cannot
  // read c:\home\ann: Permission denied", error() EACCES), and so is a host
  // path of PATH_MAX bytes or more ("path too long", with error()
  // ENAMETOOLONG).
  Result<std::string> ToHost(std::string_view dos_path) const;

  // The DOS path of a host path: the drive whose fully resolved root is the
  // longest prefix of the resolved path, a lower-case letter, long names kept
  // (but see DosTail).
  Result<std::string> ToDos(const std::string& host_path) const;

 private:
  std::string prefix_;
};

// The components of a DOS path after its drive ("c:"), with "." left out
// and ".." taking back the one before, the way DriveMap::ToHost reads them.
// The views point into `dos_path`.
std::vector<std::string_view> DosComponents(std::string_view dos_path);

// The components of the fully resolved host path `real` below the drive
// root `root` (also fully resolved, and a prefix of `real`) as the tail of a
// DOS path ("\\Program Files\\x", or "" at the root): long names, except that
// a name holding a backslash, which would read back as two components, goes
// by its short name.
std::string DosTail(const std::string& root, const std::string& real);

// Finds the entry of host directory `dir` that the DOS path component
// `component` names, by the rules of DriveMap::ToHost: the exact name first,
// by looking it up alone, before the directory is read (so a directory that
// can be searched but not read still yields its entries by their exact
// names). Returns its name as the file system has it, or nullopt when no
// entry matches, `dir` cannot be read (*error, when given, then holds the
// errno; otherwise 0), or `component` is empty.
std::optional<std::string> FindComponent(const std::string& dir, std::string_view component,
                                         int* error = nullptr);

}  // namespace tabulon
