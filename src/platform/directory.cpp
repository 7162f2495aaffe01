#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/short_names.h"
#include "platform/stat_no_atime.h"

namespace tabulon {

namespace {

// The most bytes of names made room for ahead of reading.
constexpr size_t kMaxReserve = size_t{64} << 20;
// The least room one entry takes in a directory on disk.
constexpr size_t kMinEntryBytes = 12;

ReadEntriesFunction g_read_entries = [](int fd, void* buffer, size_t size) -> ssize_t {
  return getdents64(fd, buffer, size);
};

// Calls add(name, d_type) for each entry of the open directory `dirfd`
// except "." and "..", reading from its start on `dirfd` itself (no second
// descriptor); stops with a failure when `add` returns false.
template <class Add>
Status ReadEach(int dirfd, const std::string& shown_path, Add add) {
  if (lseek(dirfd, 0, SEEK_SET) != 0) return Status::Errno(shown_path);
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = g_read_entries(dirfd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Status::Errno(shown_path);
    if (got == 0) return Status::Ok();
    for (ssize_t at = 0; at < got;) {
      const struct dirent64* d = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += d->d_reclen;
      const char* n = d->d_name;
      if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
      if (!add(n, d->d_type)) return Status::Fail(shown_path + ": too many names in one directory");
    }
  }
}

}  // namespace

void SetReadEntriesForTesting(ReadEntriesFunction read) {
  g_read_entries = read ? read : [](int fd, void* buffer, size_t size) -> ssize_t {
    return getdents64(fd, buffer, size);
  };
}

Status ReadNamesFd(int dirfd, const std::string& shown_path, NameTable* names,
                   std::vector<unsigned char>* types) {
  names->Clear();
  if (types) types->clear();
  // A directory's size on disk bounds the bytes of its names on the usual
  // file systems (each entry takes its name and more); room made from it
  // saves copying a large table while it grows.
  struct stat st;
  if (FstatNoAtime(dirfd, &st) != 0) return Status::Errno(shown_path);
  if (st.st_size > 0) {
    const size_t bytes = std::min<size_t>(static_cast<size_t>(st.st_size), kMaxReserve);
    names->Reserve(bytes, bytes / kMinEntryBytes);
    if (types) types->reserve(bytes / kMinEntryBytes);
  }
  return ReadEach(dirfd, shown_path, [&](const char* name, unsigned char type) {
    if (!names->Add(name)) return false;
    if (types) types->push_back(type);
    return true;
  });
}

Status VisitNamesFd(int dirfd, const std::string& shown_path,
                    const std::function<bool(std::string_view name, unsigned char type)>& visit) {
  bool stopped = false;
  Status s = ReadEach(dirfd, shown_path, [&](const char* name, unsigned char type) {
    stopped = !visit(name, type);
    return !stopped;
  });
  return stopped ? Status::Ok() : s;
}

Result<std::vector<DirectoryEntry>> ReadDirectoryFd(int dirfd, const std::string& shown_path,
                                                    bool short_names) {
  // Names are read into one block first, so that the entries are made once
  // at their final size.
  NameTable names;
  std::vector<unsigned char> types;
  Status s = ReadNamesFd(dirfd, shown_path, &names, &types);
  if (!s.ok()) return s;
  std::vector<ShortName> shorts;
  if (short_names) {
    shorts.resize(names.size());
    ShortNames(names, shorts.data());
  }
  std::vector<DirectoryEntry> entries(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    entries[i].name.assign(names[i]);
    if (short_names) entries[i].short_name.assign(shorts[i].view());
    entries[i].type = types[i];
  }
  return entries;
}

Result<std::vector<DirectoryEntry>> ReadDirectory(const std::string& dir, bool short_names) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Errno(dir);
  Result<std::vector<DirectoryEntry>> r = ReadDirectoryFd(fd, dir, short_names);
  close(fd);
  return r;
}

void SortEntries(std::vector<DirectoryEntry>* entries) {
  std::sort(entries->begin(), entries->end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return LessNoCase(a.name, b.name); });
}

}  // namespace tabulon
