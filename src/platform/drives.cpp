/*
 * Translates between DOS paths and host paths by way of the entries named letter and colon in the
 * prefix's dosdevices directory. Going to the host, a path starts at its drive's resolved root and
 * gains one component at a time, each matched against the directory reached so far. Going back,
 * the host path is resolved, the drive with the longest root holding it is chosen, and the rest is
 * spelled with backslashes. The drive entries are examined anew on each call, so a changed link
 * takes effect at once.
 */
#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/directory_lookup.h"
#include "platform/prefix.h"
#include "platform/short_names.h"
#include "platform/text.h"

namespace tabulon {
namespace {

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

std::optional<std::string> RealPath(const std::string& path) {
  // With a null buffer realpath allocates the result by malloc, hence free as the deleter. On
  // failure there is nothing to free, and errno is left for callers such as Root to report.
  std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::string HostDirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsDosPath(std::string_view text) {
  return text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

DriveMap::DriveMap(std::string prefix) : prefix_(std::move(prefix)) {}

std::string DriveMap::DefaultPrefix() {
  const char* env = getenv("TABULON_PREFIX");
  if (env && *env) return env;
  return Join(HomeDir(), ".tabulon");
}

std::vector<char> DriveMap::Letters() const {
  std::vector<char> letters;
  std::string devices = Join(prefix_, "dosdevices");
  DIR* dir = opendir(devices.c_str());
  if (!dir) return letters;
  while (struct dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name.size() == 2 && name[1] == ':') {
      // Entries "C:" and "c:" count as one drive, so the letter is folded before the search for
      // duplicates.
      const char c = LowerAsciiChar(name[0]);
      if (IsAsciiLetter(c) && std::find(letters.begin(), letters.end(), c) == letters.end())
        letters.push_back(c);
    }
  }
  closedir(dir);
  std::sort(letters.begin(), letters.end());
  return letters;
}

std::string DriveMap::Target(char letter) const {
  std::string link = Join(prefix_, "dosdevices") + "/" + LowerAsciiChar(letter) + ":";
  char buf[PATH_MAX];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  // readlink also fails on an entry that is no link, such as a real directory; the entry's own
  // path is then the target. An absent one gives "".
  if (n < 0) return Exists(link) ? link : std::string();
  return std::string(buf, static_cast<size_t>(n));
}

Result<std::string> DriveMap::Root(char letter) const {
  const char l = LowerAsciiChar(letter);
  if (!IsAsciiLetter(l)) return Status::Fail(std::string("no drive ") + letter + ":");
  std::string link = Join(prefix_, "dosdevices") + "/" + l + ":";
  if (!Exists(link)) return Status::Fail(std::string("drive ") + l + ": does not exist");
  // Opening follows the link and proves that the root is a directory that can be read, so a drive
  // that fails either test is reported here with its errno.
  int fd = open(link.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because building the message string may change errno.
    const int err = errno;
    return Status::Errno(std::string("drive ") + l + ":", err);
  }
  close(fd);
  std::optional<std::string> real = RealPath(link);
  if (!real) {
    const int err = errno;
    return Status::Errno(std::string("drive ") + l + ":", err);
  }
  return *std::move(real);
}

std::optional<std::string> FindComponent(const std::string& dir, std::string_view component,
                                         int* error) {
  if (error) *error = 0;
  if (component.empty()) return std::nullopt;
  std::string comp(component);
  // An exact name is settled by one lstat without reading the directory. A component holding "/"
  // skips this, since the joined path would reach into a subdirectory.
  if (comp.find('/') == std::string::npos && Exists(Join(dir, comp))) return comp;
  std::string found = LookUpComponent(dir, comp, error);
  if (found.empty()) return std::nullopt;
  return found;
}

// Works on the text alone, before links are followed: "c:\a\..\b\.\c" gives "b" and "c", and a
// ".." at the root is dropped. The views point into dos_path, which must outlive them.
std::vector<std::string_view> DosComponents(std::string_view dos_path) {
  std::vector<std::string_view> parts;
  std::string_view rest = dos_path.size() < 2 ? std::string_view() : dos_path.substr(2);
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = rest.find('\\', pos);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  return parts;
}

// The last component may be missing and is then appended as written, so a file about to be created
// gets a path; a missing component before it is a failure.
Result<std::string> DriveMap::ToHost(std::string_view dos_path) const {
  if (dos_path.size() < 2 || dos_path[1] != ':')
    return Status::Fail("not a DOS path: " + std::string(dos_path));
  Result<std::string> root = Root(dos_path[0]);
  if (!root.ok()) return root.status();
  const std::vector<std::string_view> parts = DosComponents(dos_path);
  std::string host = root.value();
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    // The host would take "/" as a separator and a NUL as the end of the path, so neither can be
    // part of a name.
    if (parts[i].find('/') != std::string::npos || parts[i].find('\0') != std::string::npos) {
      if (last) return Status::Fail("invalid file name: " + std::string(dos_path));
      return Status::Fail("path not found: " + std::string(dos_path));
    }
    int unreadable = 0;
    std::optional<std::string> found = FindComponent(host, parts[i], &unreadable);
    if (!found && !last && unreadable != 0 && unreadable != ENOENT && unreadable != ENOTDIR) {
      std::string dir = std::string(dos_path.substr(0, 2)) + "\\";
      // Rebuilds the DOS path of the directory that failed from the components before i: with i =
      // 2 in "c:\a\b\c" it is "c:\a\b".
      for (size_t k = 0; k < i; ++k) dir += std::string(parts[k]) + (k + 1 < i ? "\\" : "");
      return Status::Errno("cannot read " + dir, unreadable);
    }
    if (!found && !last) return Status::Fail("path not found", std::string(dos_path), ENOENT);
    host = Join(host, found ? *found : std::string(parts[i]));
    if (host.size() >= PATH_MAX)
      return Status::Fail("path too long",
                          std::string(dos_path) + " (a host path holds at most " +
                              std::to_string(PATH_MAX - 1) + " bytes)",
                          ENAMETOOLONG);
  }
  return host;
}

Result<std::string> DriveMap::ToDos(const std::string& host_path) const {
  std::optional<std::string> resolved = RealPath(host_path);
  if (!resolved) {
    // A path not there yet goes by its directory.
    size_t slash = host_path.rfind('/');
    if (slash == std::string::npos) return Status::Errno(host_path);
    std::optional<std::string> parent = RealPath(slash == 0 ? "/" : host_path.substr(0, slash));
    if (!parent) return Status::Errno(host_path);
    // Just the last name may be missing; the directory holding it must resolve, and the name is
    // added unresolved.
    resolved = Join(*parent, host_path.substr(slash + 1));
  }
  const std::string& real = *resolved;
  char best = 0;
  size_t best_len = 0;
  for (char letter : Letters()) {
    std::optional<std::string> resolved_root =
        RealPath(Join(prefix_, "dosdevices") + "/" + letter + ":");
    if (!resolved_root) continue;
    const std::string& root = *resolved_root;
    // The byte after the root must be a slash, or "/home/ann2" would pass as lying inside
    // "/home/ann".
    bool inside = real == root || root == "/" ||
                  (real.compare(0, root.size(), root) == 0 && real[root.size()] == '/');
    if (inside && (best == 0 || root.size() > best_len)) {
      best = letter;
      // Root "/" counts as length 0, so a deeper root wins: for /home/ann/docs, "/home/ann" with 9
      // beats "/". It also makes the substr below empty, which DosTail takes as the root "/".
      best_len = root == "/" ? 0 : root.size();
    }
  }
  if (best == 0) return Status::Fail("no drive holds " + host_path);
  std::string dos = std::string(1, best) + ":" + DosTail(real.substr(0, best_len), real);
  // DosTail returns nothing when the path is itself a root other than "/", leaving just "h:".
  if (dos.size() == 2) dos += "\\";
  return dos;
}

// Expects `real` to lie at or below `root` and does not check it. For "/home" and "/home/a/b" it
// starts at offset 5 and gives "\a\b".
std::string DosTail(const std::string& root, const std::string& real) {
  std::string base = root == "/" ? "" : root;
  std::string tail, dir = base.empty() ? "/" : base;
  size_t pos = base.size();
  while (pos < real.size()) {
    size_t start = pos + 1;
    size_t end = real.find('/', start);
    if (end == std::string::npos) end = real.size();
    std::string name = real.substr(start, end - start);
    std::string shown = name;
    // A backslash inside a host name would read as a separator in the DOS path, so the short name
    // stands in; if that lookup fails, the long name stays.
    if (name.find('\\') != std::string::npos) {
      Result<std::string> short_name = ShortNameIn(dir, name);
      if (short_name.ok()) shown = short_name.value();
    }
    tail += "\\" + shown;
    // Grows by the host name, not the shown one, because ShortNameIn needs a real host directory
    // for the next component.
    dir += (dir == "/" ? "" : "/") + name;
    pos = end;
  }
  return tail;
}

}  // namespace tabulon
