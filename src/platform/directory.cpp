#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/short_names.h"

namespace tabulon {

Result<std::vector<DirectoryEntry>> ReadDirectoryFd(int dirfd, const std::string& shown_path,
                                                    bool short_names) {
  int own = fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return Status::Fail(ErrnoMessage(shown_path));
  DIR* dir = fdopendir(own);
  if (!dir) {
    Status s = Status::Fail(ErrnoMessage(shown_path));
    close(own);
    return s;
  }
  rewinddir(dir);
  std::vector<DirectoryEntry> entries;
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    struct dirent* d = readdir(dir);
    if (!d) {
      if (errno != 0) {
        Status s = Status::Fail(ErrnoMessage(shown_path));
        closedir(dir);
        return s;
      }
      break;
    }
    std::string name(d->d_name);
    if (name == "." || name == "..") continue;
    DirectoryEntry e;
    e.name = name;
    e.type = d->d_type;
    entries.push_back(std::move(e));
    if (short_names) names.push_back(std::move(name));
  }
  closedir(dir);
  if (!short_names) return entries;
  std::vector<std::string> shorts = ShortNames(names);
  for (size_t i = 0; i < entries.size(); ++i) entries[i].short_name = std::move(shorts[i]);
  return entries;
}

Result<std::vector<DirectoryEntry>> ReadDirectory(const std::string& dir, bool short_names) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Fail(ErrnoMessage(dir));
  Result<std::vector<DirectoryEntry>> r = ReadDirectoryFd(fd, dir, short_names);
  close(fd);
  return r;
}

Result<std::string> ShortNameIn(const std::string& dir, const std::string& name) {
  Result<std::vector<DirectoryEntry>> entries = ReadDirectory(dir, false);
  if (!entries.ok()) return entries.status();
  std::vector<std::string> names;
  names.reserve(entries.value().size());
  size_t which = static_cast<size_t>(-1);
  for (DirectoryEntry& e : entries.value()) {
    if (e.name == name) which = names.size();
    names.push_back(std::move(e.name));
  }
  if (which == static_cast<size_t>(-1)) return Status::Fail(dir + " holds no entry " + name);
  return ShortNameOf(names, which);
}

void SortEntries(std::vector<DirectoryEntry>* entries) {
  std::sort(entries->begin(), entries->end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return LessNoCase(a.name, b.name); });
}

}  // namespace tabulon
