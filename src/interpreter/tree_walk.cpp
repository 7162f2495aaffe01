#include "interpreter/tree_walk.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "interpreter/exit_status.h"
#include "platform/listing_layout.h"
#include "platform/status.h"

namespace tabulon {
namespace {

constexpr int kSubdirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

size_t DescriptorBound(size_t wanted) {
  size_t bound = std::max<size_t>(2, wanted);
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    size_t room = rl.rlim_cur > 12 ? static_cast<size_t>(rl.rlim_cur - 12) : 0;
    bound = std::min(bound, std::max<size_t>(2, room));
  }
  return bound;
}

TreeWalk::TreeWalk(Lister& lister, ErrorLog& log, bool recursive, size_t bound, WalkHooks* hooks)
    : lister_(lister),
      log_(&log),
      recursive_(recursive),
      bound_(std::max<size_t>(2, bound)),
      hooks_(hooks) {}

TreeWalk::~TreeWalk() {
  while (!frames_.empty()) Pop();
}

void TreeWalk::Run(int fd, const struct stat& self, std::string header, bool at_root) {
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
  while (!frames_.empty() && lister_.writable()) {
    if (hooks_ && !hooks_->Between(*this)) break;
    Frame& top = frames_.back();
    if (top.cut_due) {
      top.cut_due = false;
      hooks_->Cut(*this, frames_.size() - 1);
    } else if (top.subdirs.done())
      Pop();
    else if (EnsureOpen(frames_.size() - 1))
      Descend();
  }
  while (!frames_.empty()) Pop();
}

void TreeWalk::RunSplit(SplitTree split) {
  struct stat st;
  if (split.fd < 0) {
    OpenFailed(split.header, split.error);
  } else if (fstat(split.fd, &st) != 0) {
    log_->Fail(kExitFailed, ErrnoMessage("Cannot read " + split.header));
    close(split.fd);
  } else {
    Run(split.fd, st, std::move(split.header), false);
  }
}

bool TreeWalk::Split(SplitTree* split) {
  // What the deepest level has still to walk comes next anyway: giving it
  // away would only hand the walk over.
  for (size_t level = 0; level + 1 < frames_.size(); ++level) {
    Frame& f = frames_[level];
    if (f.subdirs.done()) continue;
    if (f.fd < 0) return false;
    const size_t k = f.subdirs.next;
    const std::string name(f.subdirs.names[k]);
    const int fd = openat(f.fd, name.c_str(), kSubdirFlags);
    const int error = fd < 0 ? errno : 0;
    if (error == EMFILE || error == ENFILE) return false;
    split->header = header_.substr(0, f.header_len);
    if (!(at_root_ && level == 0)) split->header.push_back('\\');
    split->header.append(f.subdirs.short_names[k].view());
    split->fd = fd;
    split->error = error;
    split->level = level;
    ++f.subdirs.next;
    f.cut_due = true;
    return true;
  }
  return false;
}

void TreeWalk::ListTop(const struct stat& self) {
  Frame& top = frames_.back();
  Status read = lister_.Read(top.fd, header_);
  if (read.ok()) {
    lister_.List(top.fd, self, at_root_ && frames_.size() == 1, header_,
                 recursive_ ? &top.subdirs : nullptr);
  } else if (read.error() == EACCES || read.error() == EPERM) {
    log_->DirectoryDenied(header_);  // it opens, but its entries cannot be read
  } else {
    log_->Fail(kExitFailed, "Cannot read " + read.message());
  }
  if (hooks_) hooks_->AfterDirectory(header_);
}

void TreeWalk::OpenFailed(const std::string& header, int error) {
  if (error == EACCES || error == EPERM)
    log_->Fail(kExitUnreadable, std::string(kAccessDenied) + header);
  else
    log_->Fail(kExitFailed, ErrnoMessage("Cannot open " + header, error));
}

// Opens the top frame's next subdirectory, lists it and makes it the top.
void TreeWalk::Descend() {
  const size_t parent = frames_.size() - 1;
  Frame& top = frames_[parent];
  const size_t k = top.subdirs.next++;
  std::string name(top.subdirs.names[k]);
  header_.resize(top.header_len);
  if (!(at_root_ && parent == 0)) header_.push_back('\\');
  header_.append(top.subdirs.short_names[k].view());
  if (top.subdirs.done()) top.subdirs.Release();
  int fd = OpenSubdir(parent, name);
  if (fd < 0) {
    OpenFailed(header_, errno);
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    log_->Fail(kExitFailed, ErrnoMessage("Cannot read " + header_));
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

void TreeWalk::Pop() {
  Frame& top = frames_.back();
  if (top.cut_due && hooks_) {
    top.cut_due = false;
    hooks_->Cut(*this, frames_.size() - 1);
  }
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
bool TreeWalk::EnsureOpen(size_t level) {
  if (frames_[level].fd >= 0) return true;
  for (size_t i = open_.back() + 1; i <= level; ++i) {
    Frame& f = frames_[i];
    int fd = OpenSubdir(i - 1, f.name);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
      log_->Fail(kExitFailed,
                ErrnoMessage("Cannot open " + header_.substr(0, f.header_len) + " again"));
    } else if (st.st_dev != f.dev || st.st_ino != f.ino) {
      log_->Fail(kExitFailed,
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
int TreeWalk::OpenSubdir(size_t parent, const std::string& name) {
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
bool TreeWalk::MakeRoom() {
  if (open_.size() <= 2) return false;
  bound_ = open_.size() - 1;
  return GiveUpOne();
}

// Records that the deepest frame `level` holds its descriptor, and gives
// up others while more than the bound are held.
void TreeWalk::Retain(size_t level) {
  open_.push_back(level);
  while (open_.size() > bound_ && GiveUpOne()) {
  }
}

// Closes the descriptor of one held level other than the start and the
// deepest: the one whose neighbours are closest together, so that the
// held levels stay spread along the path. False when there is none.
bool TreeWalk::GiveUpOne() {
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

}  // namespace tabulon
