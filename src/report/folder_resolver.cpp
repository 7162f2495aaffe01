#include "report/folder_resolver.h"

#include <sys/stat.h>

#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "platform/text.h"
#include "report/renderings.h"

namespace tabulon {

std::string FolderResolver::Find(Folder& folder, const std::string& component) {
  struct stat st;
  const std::string exact = folder.host + (folder.host == "/" ? "" : "/") + component;
  if (component.find('/') == std::string::npos && lstat(exact.c_str(), &st) == 0) return component;
  if (!folder.names) {
    // The names the program read last (those of the inventory's own
    // folder's parent, when its path was pinned) are used as they are; any
    // other folder is read here, leaving those kept.
    folder.names = KeptLookup(folder.host);
    if (!folder.names) {
      auto own = std::make_shared<DirectoryLookup>();
      if (!own->Read(folder.host).ok()) return std::string();
      folder.names = std::move(own);
    }
  }
  const size_t i = folder.names->Find(component);
  return i == DirectoryLookup::kNone ? std::string() : std::string(folder.names->names()[i]);
}

Result<std::string> FolderResolver::Resolve(const std::string& dos_dir) {
  if (dos_dir.size() < 2 || dos_dir[1] != ':') return Status::Fail("not a DOS path: " + dos_dir);
  const char letter = LowerAsciiChar(dos_dir[0]);
  if (letter != letter_ || chain_.empty()) {
    Result<std::string> root = drives_.Root(letter);
    if (!root.ok()) return root.status();
    chain_.clear();
    chain_.emplace_back();
    chain_.back().host = root.value();
    letter_ = letter;
  }
  std::vector<std::string> parts;
  size_t pos = 2;
  while (pos < dos_dir.size()) {
    size_t end = dos_dir.find('\\', pos);
    if (end == std::string::npos) end = dos_dir.size();
    if (end > pos) parts.push_back(dos_dir.substr(pos, end - pos));
    pos = end + 1;
  }
  size_t keep = 1;
  while (keep < chain_.size() && keep - 1 < parts.size() && chain_[keep].component == parts[keep - 1])
    ++keep;
  chain_.resize(keep);
  for (size_t i = keep - 1; i < parts.size(); ++i) {
    std::string name = Find(chain_.back(), parts[i]);
    if (name.empty() || parts[i] == "." || parts[i] == "..") {
      chain_.resize(1);
      return Status::Fail("path not found: " + dos_dir);
    }
    Folder child;
    child.component = parts[i];
    child.host = chain_.back().host + (chain_.back().host == "/" ? "" : "/") + name;
    chain_.push_back(std::move(child));
  }
  return chain_.back().host;
}

std::string FileUrl(const std::string& host_path) { return "file://" + LinkEscape(host_path); }

}  // namespace tabulon
