#include "interpreter/dir_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "interpreter/directory_lister.h"
#include "interpreter/exit_status.h"
#include "interpreter/listing_format.h"
#include "interpreter/walk.h"
#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/short_names.h"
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
// only for itself. An entry that is not there goes by its name in capitals.
Result<std::string> HeaderName(const std::string& dir, std::string_view part,
                               std::string_view given) {
  if (!given.empty() && !EqualNoCase(given, part)) return UpperAscii(given);
  Result<std::string> own = ShortNameIn(dir, part);
  if (own.ok() || own.status().error() != ENOENT) return own;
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

// Resolves the directory part `dir_dos` of a dir command on the drive of
// `letter` and opens it. On failure says why on `log` and returns false.
bool OpenStart(const DriveMap& drives, char letter, const std::string& dir_dos, ErrorLog& log,
               Start* start) {
  Result<std::string> root = drives.Root(letter);
  if (!root.ok()) {
    log.Fail(kExitFailed, "Invalid drive specification - " + root.message());
    return false;
  }
  Result<std::string> host = drives.ToHost(dir_dos);
  Result<std::string> header =
      host.ok() ? StartHeader(letter, root.value(), host.value(), dir_dos) : host.status();
  if (!header.ok()) {
    log.Fail(kExitFailed, "Path not found - " + dir_dos);
    return false;
  }
  start->header = header.value();
  start->fd = open(host.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (start->fd >= 0 && fstat(start->fd, &start->st) == 0) return true;
  if (errno == EACCES || errno == EPERM)
    log.Fail(kExitFailed, std::string(kAccessDenied) + start->header);
  else
    log.Fail(kExitFailed, ErrnoMessage("Path not found - " + dir_dos));
  if (start->fd >= 0) close(start->fd);
  return false;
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
