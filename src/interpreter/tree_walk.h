#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "interpreter/directory_lister.h"

namespace tabulon {

class TreeWalk;

// The most directory descriptors a walk may hold, at most `wanted` (at
// least 2), under the process's descriptor limit, leaving room for the
// standard streams, the listing and whatever else the process holds.
size_t DescriptorBound(size_t wanted);

// What a walk asks of whoever runs it, between one directory and the next.
class WalkHooks {
 public:
  virtual ~WalkHooks() = default;
  // Called before each step of `walk`, on its thread; false stops it.
  virtual bool Between(TreeWalk& walk) = 0;
  // Called with its header path after each directory has been read and
  // listed (or found unreadable).
  virtual void AfterDirectory(const std::string& header) = 0;
  // Called when `walk` is back at level `level` (0 is the start) of the
  // directories it walks, past the subtrees it gave away there
  // (TreeWalk::Split), before it lists anything further.
  virtual void Cut(TreeWalk& walk, size_t level) = 0;
};

// A subtree given away by a walk: the subdirectory, already opened, that
// the walk would have walked next at its level.
struct SplitTree {
  std::string header;  // its header path
  int fd = -1;         // owned by the holder; -1 when it could not be opened
  int error = 0;       // why not, when fd is -1
  size_t level = 0;    // the level of the walk it was given away at
};

// Walks a tree depth first on an explicit stack of frames, listing each
// directory through a Lister. Descriptors are held for the start and for a
// few more levels, spread so that a level whose descriptor was given up is
// near an open ancestor; such a level is opened again, name by name from
// that ancestor, when its next subdirectory is due, and must then be the
// very directory it was.
class TreeWalk {
 public:
  // Holds at most `bound` descriptors (at least 2) besides the start's;
  // `hooks` (not owned) may be null.
  TreeWalk(Lister& lister, ErrorLog& log, bool recursive, size_t bound, WalkHooks* hooks);
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // Lists the start directory `fd` (taken over) with status `self` and
  // header path `header`, then its tree. Stops early when the listing can
  // no longer be written or the hooks say so.
  void Run(int fd, const struct stat& self, std::string header, bool at_root);
  // Lists a subtree that another walk gave away (taking over split.fd) as
  // that walk would have, the failure to open it included.
  void RunSplit(SplitTree split);
  // Gives away the next subdirectory to walk at the shallowest level that
  // has one, above the deepest level: opens it into *split, or records why
  // it cannot be opened. The walk skips it, and calls the hooks' Cut when it
  // is back at that level.
  // False, with nothing given away, when there is none, that level's
  // descriptor is given up, or no descriptor is to be had for it.
  bool Split(SplitTree* split);
  // Tells failures on `log` from now on.
  void SetLog(ErrorLog& log) { log_ = &log; }

 private:
  // One directory on the path from the walk's start down to the directory
  // being walked.
  struct Frame {
    std::string name;       // in its parent; empty for the start
    dev_t dev = 0;          // the directory as first opened, to know it again
    ino_t ino = 0;
    int fd = -1;            // -1 while given up to keep the bound
    size_t header_len = 0;  // its header path is the walk's header cut to this length
    SubdirList subdirs;     // its subdirectories still to walk
    bool cut_due = false;   // subdirectories were given away since it was last the top
  };

  void ListTop(const struct stat& self);
  void Descend();
  void Pop();
  bool EnsureOpen(size_t level);
  int OpenSubdir(size_t parent, const std::string& name);
  bool MakeRoom();
  void Retain(size_t level);
  bool GiveUpOne();
  // Says that the directory with header path `header` could not be opened,
  // for errno `error`.
  void OpenFailed(const std::string& header, int error);

  Lister& lister_;
  ErrorLog* log_;
  bool recursive_;
  size_t bound_;
  WalkHooks* hooks_;
  bool at_root_ = false;
  std::string header_;        // the header path of the latest directory entered
  std::vector<Frame> frames_;  // frames_[0] is the start
  std::vector<size_t> open_;   // the levels that hold their descriptor, ascending
};

}  // namespace tabulon
