#include "report/folder_resolver.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "platform/stat_no_atime.h"
#include "platform/text.h"
#include "report/renderings.h"

namespace tabulon {

namespace {

// Folder names told, at most (a few megabytes); past it, folders are read
// instead, so that a folder of a million subfolders costs no more memory
// than before.
constexpr size_t kMostToldNames = 8192;

std::string_view WithoutTrailingBackslashes(std::string_view dos_dir) {
  while (!dos_dir.empty() && dos_dir.back() == '\\') dos_dir.remove_suffix(1);
  return dos_dir;
}

}  // namespace

void FolderResolver::Learn(const std::string& dos_dir, const std::string& short_name,
                           const std::string& long_name) {
  const std::string_view dir = WithoutTrailingBackslashes(dos_dir);
  // Drops the folders that are not this one or above it.
  while (!told_.empty() && told_.back().dos_dir != dir &&
         !(dir.starts_with(told_.back().dos_dir) && dir.size() > told_.back().dos_dir.size() &&
           dir[told_.back().dos_dir.size()] == '\\')) {
    told_names_ -= told_.back().long_names.size();
    told_.pop_back();
  }
  // A "?" may stand for a character the listing could not show.
  if (long_name.empty() || long_name.find('?') != std::string::npos ||
      long_name.find('/') != std::string::npos || told_names_ >= kMostToldNames)
    return;
  if (told_.empty() || told_.back().dos_dir != dir) told_.push_back({std::string(dir), {}});
  if (told_.back().long_names.emplace(short_name, long_name).second) ++told_names_;
}

const std::string* FolderResolver::ToldName(std::string_view dos_dir,
                                            const std::string& component) const {
  dos_dir = WithoutTrailingBackslashes(dos_dir);
  for (const Told& told : told_)
    if (told.dos_dir == dos_dir) {
      const auto it = told.long_names.find(component);
      return it == told.long_names.end() ? nullptr : &it->second;
    }
  return nullptr;
}

std::string FolderResolver::Find(Folder& folder, const std::string& component,
                                 const std::string* told) {
  struct stat st;
  const std::string in = folder.host + (folder.host == "/" ? "" : "/");
  if (told && StatNoAtime(AT_FDCWD, (in + *told).c_str(), AT_SYMLINK_NOFOLLOW, &st) == 0 &&
      S_ISDIR(st.st_mode))
    return *told;
  if (component.find('/') == std::string::npos &&
      StatNoAtime(AT_FDCWD, (in + component).c_str(), AT_SYMLINK_NOFOLLOW, &st) == 0)
    return component;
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
  std::vector<size_t> starts;  // of each part in dos_dir
  size_t pos = 2;
  while (pos < dos_dir.size()) {
    size_t end = dos_dir.find('\\', pos);
    if (end == std::string::npos) end = dos_dir.size();
    if (end > pos) {
      parts.push_back(dos_dir.substr(pos, end - pos));
      starts.push_back(pos);
    }
    pos = end + 1;
  }
  size_t keep = 1;
  while (keep < chain_.size() && keep - 1 < parts.size() && chain_[keep].component == parts[keep - 1])
    ++keep;
  chain_.resize(keep);
  for (size_t i = keep - 1; i < parts.size(); ++i) {
    std::string name = Find(chain_.back(), parts[i],
                            ToldName(std::string_view(dos_dir).substr(0, starts[i]), parts[i]));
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
