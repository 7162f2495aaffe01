#include "platform/dos_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "platform/drives.h"

namespace tabulon {

Result<std::string> Canonical(const DriveMap& drives, char letter, const std::string& host) {
  Result<std::string> root = drives.Root(letter);
  if (!root.ok()) return root.status();
  const std::optional<std::string> resolved = RealPath(host);
  if (!resolved) return Status::Errno(host);
  const std::string& real = *resolved;
  if (real == root.value()) return std::string(1, letter) + ":\\";
  // With root "/" the base is empty, so the prefix tested is "/" and not "//". The slash keeps
  // "/home2" out of root "/home".
  const std::string base = root.value() == "/" ? "" : root.value();
  if (real.compare(0, base.size() + 1, base + "/") != 0) return drives.ToDos(real);
  return std::string(1, letter) + ":" + DosTail(root.value(), real);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WorkingDirectoryDos(const DriveMap& drives) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return "c:\\";
  Result<std::string> dos = drives.ToDos(buf);
  if (!dos.ok()) return "c:\\";
  std::string path = dos.value();
  // A bare root such as "c:\" has three characters and keeps its backslash.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace tabulon
