#include "interpreter/dir_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "interpreter/directory_lister.h"
#include "interpreter/exit_status.h"
#include "interpreter/listing_format.h"
#include "platform/directory_lookup.h"
#include "platform/drives.h"
#include "platform/listing_layout.h"
#include "platform/short_names.h"
#include "platform/text.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

constexpr int kSubdirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One directory on the path from the walk's start down to the directory
// being walked.
struct Frame {
  std::string name;  // in its parent; empty for the start
  dev_t dev = 0;     // the directory as first opened, to know it again
  ino_t ino = 0;
  int fd = -1;                  // -1 while given up to keep the bound
  size_t header_len = 0;        // its header path is the walk's header cut to this length
  SubdirList subdirs;           // its subdirectories still to walk
};

// The most directory descriptors the walk may hold under the process's
// descriptor limit, leaving room for the standard streams, the listing and
// whatever else the process holds.
size_t DescriptorBound(size_t wanted) {
  size_t bound = std::max<size_t>(2, wanted);
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    size_t room = rl.rlim_cur > 12 ? static_cast<size_t>(rl.rlim_cur - 12) : 0;
    bound = std::min(bound, std::max<size_t>(2, room));
  }
  return bound;
}

// Walks a tree depth first on an explicit stack of frames. Descriptors are
// held for the start and for a few more levels, spread so that a level whose
// descriptor was given up is near an open ancestor; such a level is opened
// again, name by name from that ancestor, when its next subdirectory is due,
// and must then be the very directory it was.
class TreeWalk {
 public:
  TreeWalk(Lister& lister, ErrorLog& log, const DirOptions& options, const FileWriter& out)
      : lister_(lister),
        log_(log),
        options_(options),
        out_(out),
        bound_(DescriptorBound(options.max_open_dirs)) {}

  ~TreeWalk() {
    while (!frames_.empty()) Pop();
  }

  // Lists the start directory `fd` (taken over) with status `self` and
  // header path `header`, then its tree. Stops early when the listing can
  // no longer be written.
  void Run(int fd, const struct stat& self, std::string header, bool at_root) {
    at_root_ = at_root;
    header_ = std::move(header);
    Frame start;
    start.dev = self.st_dev;
    start.ino = self.st_ino;
    start.fd = fd;
    start.header_len = header_.size();
    frames_.push_back(std::move(start));
    open_.push_back(0);
    ListTop(self);
    while (!frames_.empty() && out_.status().ok()) {
      const Frame& top = frames_.back();
      if (top.subdirs.done())
        Pop();
      else if (EnsureOpen(frames_.size() - 1))
        Descend();
    }
  }

 private:
  // Reads and lists the top frame's directory, whose status is `self`.
  void ListTop(const struct stat& self) {
    Frame& top = frames_.back();
    Status read = lister_.Read(top.fd, header_);
    if (read.ok()) {
      lister_.List(top.fd, self, at_root_ && frames_.size() == 1, header_,
                   options_.recursive ? &top.subdirs : nullptr);
    } else {
      log_.Fail(kExitFailed, "Cannot read " + read.message());
    }
    if (options_.after_directory) options_.after_directory(header_);
  }

  // Opens the top frame's next subdirectory, lists it and makes it the top.
  void Descend() {
    const size_t parent = frames_.size() - 1;
    Frame& top = frames_[parent];
    const size_t k = top.subdirs.next++;
    std::string name(top.subdirs.names[k]);
    header_.resize(top.header_len);
    if (!(at_root_ && parent == 0)) header_.push_back('\\');
    header_.append(top.subdirs.short_names[k].view());
    if (top.subdirs.done()) top.subdirs.Release();
    int fd = OpenSubdir(parent, name);
    struct stat st;
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM)
        log_.Fail(kExitUnreadable, std::string(kAccessDenied) + header_);
      else
        log_.Fail(kExitFailed, ErrnoMessage("Cannot open " + header_));
      return;
    }
    if (fstat(fd, &st) != 0) {
      log_.Fail(kExitFailed, ErrnoMessage("Cannot read " + header_));
      close(fd);
      return;
    }
    Frame child;
    child.name = std::move(name);
    child.dev = st.st_dev;
    child.ino = st.st_ino;
    child.fd = fd;
    child.header_len = header_.size();
    frames_.push_back(std::move(child));
    Retain(frames_.size() - 1);
    ListTop(st);
  }

  void Pop() {
    Frame& top = frames_.back();
    if (top.fd >= 0) {
      close(top.fd);
      open_.pop_back();
    }
    frames_.pop_back();
  }

  // Makes sure the top frame `level` has its descriptor, opening it again
  // from the nearest open ancestor. When a directory on the way cannot be
  // opened or is not the one walked before, says so and gives up the frames
  // from there down; false then.
  bool EnsureOpen(size_t level) {
    if (frames_[level].fd >= 0) return true;
    for (size_t i = open_.back() + 1; i <= level; ++i) {
      Frame& f = frames_[i];
      int fd = OpenSubdir(i - 1, f.name);
      struct stat st;
      if (fd < 0 || fstat(fd, &st) != 0) {
        log_.Fail(kExitFailed,
                  ErrnoMessage("Cannot open " + header_.substr(0, f.header_len) + " again"));
      } else if (st.st_dev != f.dev || st.st_ino != f.ino) {
        log_.Fail(kExitFailed,
                  "Directory changed during the listing - " + header_.substr(0, f.header_len));
      } else {
        f.fd = fd;
        Retain(i);
        continue;
      }
      if (fd >= 0) close(fd);
      while (frames_.size() > i) Pop();
      return false;
    }
    return true;
  }

  // Opens subdirectory `name` of the open frame `parent`; sets errno and
  // returns -1 on failure. When the process runs out of descriptors, holds
  // fewer from then on and tries again.
  int OpenSubdir(size_t parent, const std::string& name) {
    for (;;) {
      int fd = openat(frames_[parent].fd, name.c_str(), kSubdirFlags);
      if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
      int error = errno;
      if (!MakeRoom()) {
        errno = error;
        return -1;
      }
    }
  }

  // Holds one descriptor fewer, from now on; false when none can be spared.
  bool MakeRoom() {
    if (open_.size() <= 2) return false;
    bound_ = open_.size() - 1;
    return GiveUpOne();
  }

  // Records that the deepest frame `level` holds its descriptor, and gives
  // up others while more than the bound are held.
  void Retain(size_t level) {
    open_.push_back(level);
    while (open_.size() > bound_ && GiveUpOne()) {
    }
  }

  // Closes the descriptor of one held level other than the start and the
  // deepest: the one whose neighbours are closest together, so that the
  // held levels stay spread along the path. False when there is none.
  bool GiveUpOne() {
    if (open_.size() <= 2) return false;
    size_t best = 1;
    for (size_t i = 2; i + 1 < open_.size(); ++i)
      if (open_[i + 1] - open_[i - 1] < open_[best + 1] - open_[best - 1]) best = i;
    Frame& f = frames_[open_[best]];
    close(f.fd);
    f.fd = -1;
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(best));
    return true;
  }

  Lister& lister_;
  ErrorLog& log_;
  const DirOptions& options_;
  const FileWriter& out_;
  size_t bound_;
  bool at_root_ = false;
  std::string header_;         // the header path of the latest directory entered
  std::vector<Frame> frames_;  // frames_[0] is the start
  std::vector<size_t> open_;   // the levels that hold their descriptor, ascending
};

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
  bool at_root = start.header.size() == 3;
  Lister lister(name_pattern, options.recursive, out, log,
                std::string(" Volume in drive ") + letter + " has no label");
  {
    TreeWalk walk(lister, log, options, out);
    walk.Run(start.fd, start.st, start.header, at_root);
  }
  lister.Finish();
  return log.status();
}

}  // namespace tabulon
