#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace tabulon {

class DirectoryLookup;
class DriveMap;

// Resolves the folder paths of one listing's headers ("C:\INVENT~1\WEBPAG~1")
// to host folders, by the rules of DriveMap::ToHost. Made for the order in
// which a listing names its folders (depth first): it keeps the chain of
// folders of the last path, and reads each folder's names at most once while
// that folder stays on the chain (a name found as it stands reads nothing,
// and a folder whose names the program holds from pinning its own paths is
// not read again). Memory grows with the depth and the size of the folders
// on the chain, not with the tree.
class FolderResolver {
 public:
  explicit FolderResolver(const DriveMap& drives) : drives_(drives) {}

  // The host folder that `dos_dir` names; a failure when a component names
  // nothing.
  Result<std::string> Resolve(const std::string& dos_dir);

 private:
  struct Folder {
    std::string component;  // as the DOS path gave it
    std::string host;
    std::shared_ptr<DirectoryLookup> names;  // its names, once a lookup needs them
  };
  // The entry of `folder` that `component` names, or "".
  std::string Find(Folder& folder, const std::string& component);

  const DriveMap& drives_;
  char letter_ = 0;
  std::vector<Folder> chain_;  // [0] is the drive's root
};

// "file://" and the host path, every byte but letters, digits, "-", ".",
// "_", "~" and "/" percent-encoded.
std::string FileUrl(const std::string& host_path);

}  // namespace tabulon
