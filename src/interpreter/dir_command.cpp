#include "interpreter/dir_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "interpreter/directory_lister.h"
#include "interpreter/error_log.h"
#include "interpreter/exit_status.h"
#include "interpreter/listing_format.h"
#include "interpreter/walk.h"
#include "platform/directory_identity.h"
#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/short_names.h"
#include "platform/stat_no_atime.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

// The components of host path `host` below the drive root `root` (a
// prefix of it); the views point into `host`.
std::vector<std::string_view> HostComponents(const std::string& root, const std::string& host) {
  std::vector<std::string_view> found;
  std::string_view rel = std::string_view(host).substr(root.size());
  for (size_t pos = 0; pos < rel.size();) {
    size_t end = rel.find('/', pos);
    if (end == std::string_view::npos) end = rel.size();
    if (end > pos) found.push_back(rel.substr(pos, end - pos));
    pos = end + 1;
  }
  return found;
}

// The name in a header of entry `part` of host directory `dir`, which the
// DOS path gave as `given` ("" when not known): a numbered short name given
// for it (neither its long name nor that in other capitals) is kept, in
// capitals; otherwise its short name is worked out in its directory, and
// only for itself. An entry that is not there goes by its name in capitals;
// one in a directory that cannot be read, by its exact name.
Result<std::string> HeaderName(const std::string& dir, std::string_view part,
                               std::string_view given) {
  if (!given.empty() && !EqualNoCase(given, part)) return UpperAscii(given);
  Result<std::string> own = ShortNameIn(dir, part);
  const int err = own.status().error();
  // A directory that can be searched but not read has no short names to
  // give: the exact name, as the path reached it, names the entry alone.
  if (!own.ok() && (err == EACCES || err == EPERM)) return std::string(part);
  if (own.ok() || err != ENOENT) return own;
  return UpperAscii(part);
}

// The header path of host directory `host` on the drive whose root is
// `root`, resolved from the DOS path `dos`: each component by its short
// name (HeaderName).
Result<std::string> StartHeader(char letter, const std::string& root, const std::string& host,
                                std::string_view dos) {
  std::string header = std::string(1, letter) + ":\\";
  std::vector<std::string_view> given = DosComponents(dos);
  const std::vector<std::string_view> found = HostComponents(root, host);
  if (given.size() != found.size()) given.clear();
  std::string walked = root;
  for (size_t k = 0; k < found.size(); ++k) {
    Result<std::string> name = HeaderName(walked, found[k], given.empty() ? "" : given[k]);
    if (!name.ok()) return name.status();
    if (header.back() != '\\') header.push_back('\\');
    header += name.value();
    if (walked.back() != '/') walked.push_back('/');
    walked.append(found[k]);
  }
  return header;
}

// The directory a walk starts from.
struct Start {
  std::string header;  // its header path
  int fd = -1;         // open; the walk takes it over
  struct stat st = {};
};

// The directory that the program checked and wants listed
// (kExpectDirVariable), when it says so; *malformed is set when the variable
// holds something else.
std::optional<DirectoryIdentity> ExpectedStart(bool* malformed) {
  *malformed = false;
  const char* text = getenv(kExpectDirVariable);
  if (!text) return std::nullopt;
  std::optional<DirectoryIdentity> id = ParseIdentity(text);
  *malformed = !id;
  return id;
}

// A DOS directory path as messages show it: without its trailing backslash,
// except at a root.
std::string ShownDirectory(const std::string& dir_dos) {
  if (dir_dos.size() > 3 && dir_dos.back() == '\\') return dir_dos.substr(0, dir_dos.size() - 1);
  return dir_dos;
}

// Whether host directory `dir` can be read: a name missing from one that
// cannot may be there under other capitals or its short name.
bool CanRead(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno != EACCES && errno != EPERM;
  close(fd);
  return true;
}

// Resolves the directory part `dir_dos` of a dir command on the drive of
// `letter` and opens it. When the program named the directory it expects
// (ExpectedStart), another entry found under that path (the tree changed
// since the program looked) is a failure, and so is none. On failure says
// why on `log` and returns false.
bool OpenStart(const DriveMap& drives, char letter, const std::string& dir_dos, ErrorLog& log,
               Start* start) {
  bool malformed = false;
  const std::optional<DirectoryIdentity> expected = ExpectedStart(&malformed);
  if (malformed) {
    log.Fail(kExitFailed,
             std::string("Invalid ") + kExpectDirVariable + " - " + getenv(kExpectDirVariable));
    return false;
  }
  const std::string changed = std::string(kDirectoryChanged) + ShownDirectory(dir_dos);
  Result<std::string> root = drives.Root(letter);
  if (!root.ok()) {
    log.Fail(kExitFailed, "Invalid drive specification - " + root.message());
    return false;
  }
  Result<std::string> host = drives.ToHost(dir_dos);
  const int why = host.status().error();
  if (!host.ok()) {
    if (why == EACCES || why == EPERM)
      log.Fail(kExitFailed, std::string(kAccessDenied) + ShownDirectory(dir_dos));
    else
      log.Fail(kExitFailed, expected ? changed : "Path not found - " + dir_dos);
    return false;
  }
  Result<std::string> header = StartHeader(letter, root.value(), host.value(), dir_dos);
  const std::string shown = header.ok() ? header.value() : ShownDirectory(dir_dos);
  start->fd = open(host.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (start->fd < 0 || FstatNoAtime(start->fd, &start->st) != 0) {
    const int err = errno;
    if (start->fd >= 0) close(start->fd);
    start->fd = -1;
    if (err == EACCES || err == EPERM || (err == ENOENT && !CanRead(HostDirectoryOf(host.value()))))
      log.Fail(kExitFailed, std::string(kAccessDenied) + shown);
    else if (expected && (err == ENOENT || err == ENOTDIR))
      log.Fail(kExitFailed, changed);
    else
      log.Fail(kExitFailed, ErrnoMessage("Path not found - " + dir_dos, err));
    return false;
  }
  if (expected && !expected->Is(start->st)) {
    close(start->fd);
    start->fd = -1;
    log.Fail(kExitFailed, changed);
    return false;
  }
  if (!header.ok()) {
    close(start->fd);
    start->fd = -1;
    const int err = header.status().error();
    log.Fail(kExitFailed, err == EACCES || err == EPERM ? std::string(kAccessDenied) + shown
                                                        : "Path not found - " + dir_dos);
    return false;
  }
  start->header = header.value();
  return true;
}

}  // namespace

int RunDir(const DriveMap& drives, std::string_view pattern, const DirOptions& options,
           FileWriter& out, std::ostream& err) {
  ErrorLog log(err);
  size_t slash = pattern.rfind('\\');
  if (!IsDosPath(pattern) || slash == std::string_view::npos) {
    log.Fail(kExitFailed, "Invalid path - " + std::string(pattern));
    return log.status();
  }
  std::string dir_dos(pattern.substr(0, slash + 1));
  std::string name_pattern(pattern.substr(slash + 1));
  if (name_pattern.empty()) name_pattern = "*.*";

  const char letter = UpperAsciiChar(pattern[0]);
  Start start;
  if (!OpenStart(drives, letter, dir_dos, log, &start)) return log.status();
  const bool at_root = start.header.size() == 3;
  Walk walk(options, name_pattern, std::string(" Volume in drive ") + letter + " has no label", out,
            log, err);
  walk.Run(start.fd, start.st, start.header, at_root);
  return log.status();
}

}  // namespace tabulon
