#include "interpreter/dir_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "interpreter/exit_status.h"
#include "interpreter/listing_format.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "platform/text_file.h"

namespace tabulon {
namespace {

constexpr int kSubdirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The header-style path of entry `name` of the directory whose header path
// is `dir` ("C:\" at a root, "C:\TREE" below it).
std::string EntryPath(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.back() != '\\') path.push_back('\\');
  path.append(name);
  return path;
}

// The messages of one `dir` run, each one line on the error stream with
// control characters shown as "?", and the exit status its failures add up
// to.
class ErrorLog {
 public:
  explicit ErrorLog(std::ostream& err) : err_(err) {}

  // A failure: kExitUnreadable or kExitFailed.
  void Fail(int status, std::string_view line) {
    Say(line);
    status_ = CombineExit(status_, status);
  }
  // A message that is an answer, not a failure ("File not found").
  void Say(std::string_view line) { err_ << PrintableName(line) << "\n"; }
  // Reports entry `name` of directory `dir` that could not be looked at,
  // with the error `error`; an entry that has gone since its directory was
  // read (ENOENT) is no failure, it is simply not there to list.
  void EntryUnreadable(const std::string& dir, std::string_view name, int error) {
    if (error != ENOENT) Fail(kExitFailed, ErrnoMessage("Cannot read " + EntryPath(dir, name), error));
  }
  int status() const { return status_; }

 private:
  std::ostream& err_;
  int status_ = kExitDone;
};

// A subdirectory still to be walked.
struct Subdir {
  std::string name;        // in its parent, as the file system has it
  std::string short_name;  // its part of the header path
};

// Writes the rows of one directory at a time, and the lines around them.
class Lister {
 public:
  Lister(std::string_view pattern, FileWriter& out, ErrorLog& log, std::string volume)
      : pattern_(pattern), out_(out), log_(log), volume_(std::move(volume)) {}

  // Lists the matching ones of `entries`, read from the open directory `fd`
  // whose own status is `self` and whose header path is `header`; "." and
  // ".." first unless it is a drive's root. When `subdirs` is given, its
  // subdirectories (symbolic links excepted) are added to it in listing
  // order.
  void List(std::vector<DirectoryEntry>& entries, int fd, const struct stat& self, bool at_root,
            const std::string& header, std::vector<Subdir>* subdirs) {
    SortEntries(&entries);
    Totals totals;
    if (!at_root) ListDots(fd, self, header, &totals);
    for (DirectoryEntry& e : entries) {
      bool is_subdir = e.type == DT_DIR;
      if (e.type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
          log_.EntryUnreadable(header, e.name, errno);
          continue;
        }
        is_subdir = S_ISDIR(st.st_mode);
      }
      if (Matches(e) && !ListEntry(fd, e, header, &totals)) continue;
      if (subdirs && is_subdir) subdirs->push_back({std::move(e.name), std::move(e.short_name)});
    }
    if (totals.rows > 0) {
      total_files_ += totals.files;
      total_bytes_ += totals.bytes;
      out_.WriteLine(SummaryLine(totals.files, totals.bytes));
    }
  }

  // The lines after the last directory: "File not found" when nothing
  // matched, else with `recursive` the totals of the whole run.
  void Finish(bool recursive) {
    if (!matched_any_) {
      out_.WriteLine("File not found");
      log_.Say("File not found");
      return;
    }
    if (recursive) {
      out_.WriteLine("");
      out_.WriteLine("     Total Files Listed:");
      out_.WriteLine(SummaryLine(total_files_, total_bytes_));
    }
  }

 private:
  struct Totals {
    uint64_t rows = 0, files = 0, bytes = 0;
  };

  bool Matches(const DirectoryEntry& e) const {
    return WildcardMatch(pattern_, e.name) || WildcardMatch(pattern_, e.short_name);
  }

  void ListDots(int fd, const struct stat& self, const std::string& header, Totals* totals) {
    if (WildcardMatch(pattern_, ".")) WriteRow(".", ".", self, true, header, totals);
    if (!WildcardMatch(pattern_, "..")) return;
    struct stat parent;
    if (fstatat(fd, "..", &parent, 0) != 0) {
      log_.Fail(kExitFailed, ErrnoMessage("Cannot read " + EntryPath(header, "..")));
      return;
    }
    WriteRow("..", "..", parent, true, header, totals);
  }

  // Lists one matching entry; false when it could not be looked at. A
  // symbolic link shows what it points to, or a file of size 0 when it
  // points at nothing that can be reached.
  bool ListEntry(int fd, const DirectoryEntry& e, const std::string& header, Totals* totals) {
    struct stat st;
    if (fstatat(fd, e.name.c_str(), &st, 0) != 0 &&
        fstatat(fd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      log_.EntryUnreadable(header, e.name, errno);
      return false;
    }
    if (S_ISLNK(st.st_mode)) st.st_size = 0;
    WriteRow(e.short_name, e.name, st, S_ISDIR(st.st_mode), header, totals);
    return true;
  }

  void WriteRow(std::string_view short_name, std::string_view long_name, const struct stat& st,
                bool is_dir, const std::string& header, Totals* totals) {
    if (totals->rows++ == 0) WriteHeader(header);
    ListedEntry e;
    e.short_name = short_name;
    e.long_name = long_name;
    e.is_dir = is_dir;
    e.size = is_dir || !S_ISREG(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    e.mtime = st.st_mtime;
    row_.clear();
    AppendListingRow(e, &row_);
    out_.WriteLine(row_);
    if (!is_dir) {
      ++totals->files;
      totals->bytes += e.size;
    }
  }

  // The lines before a directory's first row; the volume lines come first,
  // once, before the first header of the run.
  void WriteHeader(const std::string& header) {
    if (!matched_any_) {
      out_.WriteLine(volume_);
      out_.WriteLine(" Volume Serial Number is 1A2B-3C4D");
    }
    matched_any_ = true;
    out_.WriteLine("");
    row_.assign(" Directory of ");
    row_.append(header);
    out_.WriteLine(row_);
    out_.WriteLine("");
  }

  static std::string SummaryLine(uint64_t files, uint64_t bytes) {
    std::string count = std::to_string(files);
    std::string size = GroupDigits(bytes);
    std::string line = std::string(count.size() < 10 ? 10 - count.size() : 0, ' ') + count +
                       " file(s) " + std::string(size.size() < 14 ? 14 - size.size() : 0, ' ') +
                       size + " bytes";
    if (line.size() > 44) line = count + " file(s) " + std::to_string(bytes) + " bytes";
    if (line.size() > 44) line = count + " file(s)";
    return line;
  }

  std::string_view pattern_;
  FileWriter& out_;
  ErrorLog& log_;
  std::string volume_;
  std::string row_;
  bool matched_any_ = false;
  uint64_t total_files_ = 0, total_bytes_ = 0;
};

// One directory on the path from the walk's start down to the directory
// being walked.
struct Frame {
  std::string name;  // in its parent; empty for the start
  dev_t dev = 0;     // the directory as first opened, to know it again
  ino_t ino = 0;
  int fd = -1;                  // -1 while given up to keep the bound
  size_t header_len = 0;        // its header path is the walk's header cut to this length
  std::vector<Subdir> subdirs;  // its subdirectories, in listing order
  size_t next = 0;              // the first of them not yet walked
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
      if (top.next == top.subdirs.size())
        Pop();
      else if (EnsureOpen(frames_.size() - 1))
        Descend();
    }
  }

 private:
  // Reads and lists the top frame's directory, whose status is `self`.
  void ListTop(const struct stat& self) {
    Frame& top = frames_.back();
    // Reading takes one more descriptor for a moment.
    Result<std::vector<DirectoryEntry>> read = ReadDirectoryFd(top.fd, header_);
    while (!read.ok() && OutOfDescriptors() && MakeRoom()) read = ReadDirectoryFd(top.fd, header_);
    if (read.ok()) {
      lister_.List(read.value(), top.fd, self, at_root_ && frames_.size() == 1, header_,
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
    Subdir sub = std::move(top.subdirs[top.next++]);
    if (top.next == top.subdirs.size()) {
      top.subdirs = {};
      top.next = 0;
    }
    header_.resize(top.header_len);
    if (!(at_root_ && parent == 0)) header_.push_back('\\');
    header_.append(sub.short_name);
    int fd = OpenSubdir(parent, sub.name);
    struct stat st;
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM)
        log_.Fail(kExitUnreadable, "Access denied - " + header_);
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
    child.name = std::move(sub.name);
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

  // True when the process cannot open one more descriptor.
  bool OutOfDescriptors() const {
    int probe = fcntl(frames_.back().fd, F_DUPFD_CLOEXEC, 0);
    if (probe >= 0) {
      close(probe);
      return false;
    }
    return errno == EMFILE || errno == ENFILE;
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

// The header path of host directory `host` on the drive whose root is
// `root`: each component by its short name. Reads each directory on the way
// from the root.
Result<std::string> StartHeader(char letter, const std::string& root, const std::string& host) {
  std::string header = std::string(1, letter) + ":\\";
  std::string rel = host.substr(root.size());
  std::string walked = root;
  size_t pos = 0;
  while (pos < rel.size()) {
    size_t end = rel.find('/', pos);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    Result<std::vector<DirectoryEntry>> entries = ReadDirectory(walked);
    if (!entries.ok()) return entries.status();
    std::string short_name = UpperAscii(part);
    for (const DirectoryEntry& e : entries.value())
      if (e.name == part) short_name = e.short_name;
    if (header.back() != '\\') header.push_back('\\');
    header += short_name;
    walked += "/" + part;
  }
  return header;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Low(pattern[p]) == Low(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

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

  char letter = UpperAscii(std::string(1, pattern[0]))[0];
  Result<std::string> root = drives.Root(letter);
  if (!root.ok()) {
    log.Fail(kExitFailed, "Invalid drive specification - " + root.message());
    return log.status();
  }
  Result<std::string> host = drives.ToHost(dir_dos);
  Result<std::string> header =
      host.ok() ? StartHeader(letter, root.value(), host.value()) : host.status();
  if (!header.ok()) {
    log.Fail(kExitFailed, "Path not found - " + dir_dos);
    return log.status();
  }
  int fd = open(host.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (errno == EACCES || errno == EPERM)
      log.Fail(kExitFailed, "Access denied - " + header.value());
    else
      log.Fail(kExitFailed, ErrnoMessage("Path not found - " + dir_dos));
    if (fd >= 0) close(fd);
    return log.status();
  }
  bool at_root = header.value().size() == 3;
  Lister lister(name_pattern, out, log,
                std::string(" Volume in drive ") + letter + " has no label");
  {
    TreeWalk walk(lister, log, options, out);
    walk.Run(fd, st, header.value(), at_root);
  }
  lister.Finish(options.recursive);
  return log.status();
}

}  // namespace tabulon
