#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

  // Tells that folder `dos_dir` of the listing holds the folder
  // `short_name` whose long name is `long_name`, as its row says. Resolve
  // then takes a component by that name without reading the folder, once
  // the long name is found to be a folder there; so on a file server the
  // listing's folders are not read a second time. Names are kept for the
  // folders on the path of the last one told, as a depth-first listing
  // needs them, and up to a bound.
  void Learn(const std::string& dos_dir, const std::string& short_name,
             const std::string& long_name);

 private:
  struct Folder {
    std::string component;  // as the DOS path gave it
    std::string host;
    std::shared_ptr<DirectoryLookup> names;  // its names, once a lookup needs them
  };
  // The folders' names told by Learn, for one listed folder (its DOS path
  // without a trailing backslash).
  struct Told {
    std::string dos_dir;
    std::unordered_map<std::string, std::string> long_names;  // by short name
  };
  // The entry of `folder` that `component` names, or "". `told` is the
  // long name the listing gave for it, if any.
  std::string Find(Folder& folder, const std::string& component, const std::string* told);
  // The long name told for `component` of the folder `dos_dir`, or null.
  const std::string* ToldName(std::string_view dos_dir, const std::string& component) const;

  const DriveMap& drives_;
  char letter_ = 0;
  std::vector<Folder> chain_;  // [0] is the drive's root
  std::vector<Told> told_;     // each folder the one before holds
  size_t told_names_ = 0;
};

// "file://" and the host path, every byte but letters, digits, "-", ".",
// "_", "~" and "/" percent-encoded.
std::string FileUrl(const std::string& host_path);

}  // namespace tabulon
