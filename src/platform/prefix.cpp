#include "platform/prefix.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace tabulon {
namespace {

// Makes one level only, so the parent must exist. An entry already at `path` counts as success,
// whatever its kind.
Status MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    // Saved first, since building the message may change errno.
    const int err = errno;
    return Status::Errno("cannot create " + path, err);
  }
  return Status::Ok();
}

// An existing `link` is success too and keeps its old target.
Status MakeLink(const std::string& target, const std::string& link) {
  if (symlink(target.c_str(), link.c_str()) != 0 && errno != EEXIST) {
    const int err = errno;
    return Status::Errno("cannot create " + link, err);
  }
  return Status::Ok();
}

}  // namespace

std::string HomeDir() {
  const char* home = getenv("HOME");
  if (home && *home) return home;
  struct passwd* pw = getpwuid(getuid());
  if (pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

namespace {

// The program directory, made when it is missing (also in a prefix made by
// an earlier version, which had none).
Status EnsureProgramDir(const std::string& prefix) {
  std::string path = prefix + "/" + kProgramDirHost;
  // The search starts past the prefix, so only directories below it are made: for "/p", first
  // "/p/drive_c", then "/p/drive_c/Program Files"; the return makes the last one.
  for (size_t pos = prefix.size() + 1; (pos = path.find('/', pos)) != std::string::npos; ++pos) {
    Status s = MakeDir(path.substr(0, pos));
    if (!s.ok()) return s;
  }
  return MakeDir(path);
}

// Whether directory `path` holds no entry at all; false when it cannot be
// read (*error then says why).
bool IsEmptyDirectory(const std::string& path, int* error) {
  *error = 0;
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    *error = errno;
    return false;
  }
  bool empty = true;
  // readdir returns null both at the end and on an error; only errno tells them apart.
  errno = 0;
  while (struct dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  if (empty && errno != 0) {
    *error = errno;
    empty = false;
  }
  closedir(dir);
  return empty;
}

}  // namespace

Status EnsurePrefix(const std::string& prefix, const PrefixTools& tools) {
  const std::string command_com = prefix + "/drive_c/command.com";
  struct stat st;
  int error = 0;
  // A missing or empty prefix skips this block. A plain file or unreadable directory enters it,
  // because IsEmptyDirectory returns false on errors.
  if (lstat(prefix.c_str(), &st) == 0 && !IsEmptyDirectory(prefix, &error)) {
    if (stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return Status::Fail("the prefix " + prefix + " is not a directory");
    if (error != 0) return Status::Errno("cannot read the prefix " + prefix, error);
    if (lstat((prefix + "/dosdevices").c_str(), &st) != 0)
      return Status::Fail("the prefix " + prefix +
                          " holds other files but no dosdevices/ directory: it is not a "
                          "Tabulon prefix (set TABULON_PREFIX to a new or empty directory)");
    struct stat target;
    // lstat sees the link itself and stat follows it, so only a dangling link passes; a real file
    // is left alone.
    if (lstat(command_com.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
        stat(command_com.c_str(), &target) != 0) {
      // The dead link must go first, or MakeLink would accept it as it is.
      if (unlink(command_com.c_str()) != 0) {
        const int err = errno;
        return Status::Errno("cannot replace " + command_com, err);
      }
      Status s = MakeLink(tools.interpreter, command_com);
      if (!s.ok()) return s;
    }
    return EnsureProgramDir(prefix);
  }
  // Parents come before their children, as MakeDir needs.
  for (const std::string& dir :
       {prefix, prefix + "/drive_c", prefix + "/drive_c/viewers", prefix + "/dosdevices"}) {
    Status s = MakeDir(dir);
    if (!s.ok()) return s;
  }
  const std::string devices = prefix + "/dosdevices/";
  // "../drive_c" is resolved from dosdevices/, so c: still works after the prefix is moved.
  for (auto [target, link] : {std::pair<std::string, std::string>{"../drive_c", devices + "c:"},
                              {"/", devices + "z:"},
                              {tools.home.empty() ? HomeDir() : tools.home, devices + "h:"},
                              {tools.interpreter, command_com}}) {
    Status s = MakeLink(target, link);
    if (!s.ok()) return s;
  }
  for (const char* name : kViewerNames) {
    Status s = MakeLink(tools.viewer, prefix + "/drive_c/viewers/" + name);
    if (!s.ok()) return s;
  }
  return EnsureProgramDir(prefix);
}

Status PreparePrefix(const std::string& prefix) {
  Result<std::string> dir = ExecutableDir();
  if (!dir.ok()) return dir.status();
  // `home` stays empty, which makes EnsurePrefix use HomeDir().
  PrefixTools tools;
  tools.interpreter = dir.value() + "/tabulon-interpreter";
  tools.viewer = dir.value() + "/tabulon-viewer";
  return EnsurePrefix(prefix, tools);
}

Result<std::string> ExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) {
    const int err = errno;
    return Status::Errno("cannot find the program's own file", err);
  }
  // readlink adds no NUL, so the length comes from `n`.
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return Status::Fail("odd program path " + path);
  // For a program directly in the root, the cut would leave an empty string.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace tabulon
