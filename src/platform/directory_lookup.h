#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_table.h"
#include "platform/short_names.h"
#include "platform/status.h"

namespace tabulon {

// The names of one host directory, read once, for finding the entries that
// DOS path components name and for the short names of single entries. The
// first lookups each pass over the names; a directory asked more often is
// indexed (its names in case-folded order, its numbered short names sorted),
// so that a folder with many subfolders is not searched once per subfolder.
// Memory: the names, and once indexed about 24 bytes more per entry. Not for
// use by two threads at once.
class DirectoryLookup {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // Reads host directory `dir`, and its status (before the names, so that a
  // change while it is read shows in a later status); a failure when it
  // cannot be read.
  Status Read(const std::string& dir);

  const NameTable& names() const { return names_; }
  // The status the directory had when it was read.
  const struct stat& status() const { return status_; }

  // The entry that `component` names by the rules of DriveMap::ToHost: the
  // entry of exactly that name, else the first in byte order of those equal
  // to it without regard to the case of A-Z, else the entry whose numbered
  // short name it is (A-Z in any case); kNone when none.
  size_t Find(std::string_view component);

  // The entry named exactly `name`, or kNone.
  size_t IndexOf(std::string_view name) const;

  // The short name of entry `i` (an index into names()).
  std::string ShortNameOf(size_t i) const;

 private:
  void BuildIndex();
  size_t FindLinear(std::string_view component) const;
  size_t FindIndexed(std::string_view component) const;

  NameTable names_;
  struct stat status_ = {};
  unsigned finds_ = 0;
  bool indexed_ = false;
  std::vector<uint32_t> folded_;    // every entry, by LessNoCase
  std::vector<ShortName> shorts_;   // every entry's short name, once indexed
  std::vector<uint32_t> numbered_;  // the entries with a numbered short name, by it
};

// True when `a` and `b` are the status of the same directory with no change
// seen between them: device, inode, times of change and modification, size
// and link count.
bool SameDirectoryState(const struct stat& a, const struct stat& b);

// The names of host directory `dir` as a DirectoryLookup shared within the
// thread: the same object while the directory stays unchanged and no other
// directory has been asked for since. A failure when it cannot be read.
Result<std::shared_ptr<DirectoryLookup>> SharedLookup(const std::string& dir);

// The object SharedLookup holds for `dir` when it holds one (or ReadAhead
// has read it) and the directory is unchanged, without reading anything;
// else nullptr.
std::shared_ptr<DirectoryLookup> KeptLookup(const std::string& dir);

// Starts reading host directory `dir` on a helper thread, for a lookup in
// it on this thread soon after, so that the reading overlaps with other
// work (such as a program listing the same directory). The next
// SharedLookup, KeptLookup or LookUpComponent of `dir` on this thread takes
// those names, waiting for them if need be, when the directory is unchanged
// since. One directory at a time is read ahead; another one first waits for
// the one before and drops it. Does nothing when no thread can be started.
void ReadAhead(const std::string& dir);

// The name of the entry of host directory `dir` that `component` names
// (DirectoryLookup::Find), or "" when none does or the directory cannot be
// read; *error (when given) is then the errno of that failure, else 0. Uses the names SharedLookup
// keeps or ReadAhead read when they are those of `dir`; otherwise reads the directory keeping only
// the names that may decide the answer, and the second time in a row that it must read the same
// unchanged directory so, reads it whole and keeps its names as SharedLookup does, so that many
// lookups in one directory read it once. Remembers the last answers found, for as long as their
// directory stays unchanged, so that resolving the same path again reads nothing.
std::string LookUpComponent(const std::string& dir, std::string_view component,
                            int* error = nullptr);

// The short name of entry `name` of host directory `dir`. A plain 8.3 name
// is its own short name in capitals unless another entry has the same name
// in other capitals; in a large directory that is found out by looking for
// each such spelling, without reading the directory, and so it is in a
// directory that can be searched but not read. A failure when the directory
// cannot be read (and the name is not such a plain name) or holds no entry
// of that exact name; its error() is ENOENT when the entry or the directory
// does not exist, EACCES when the directory cannot be read.
Result<std::string> ShortNameIn(const std::string& dir, std::string_view name);

}  // namespace tabulon
