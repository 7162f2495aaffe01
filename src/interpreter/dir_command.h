#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace tabulon {

class DriveMap;
class FileWriter;

struct WalkReport;

// How one `dir` command walks the tree.
struct DirOptions {
  // With every subdirectory, depth first after the directory's own entries.
  bool recursive = false;
  // At most this many directory descriptors are held at once (at least 2),
  // those being read included; fewer when the process's descriptor limit
  // leaves less room. A directory whose descriptor was given up is opened
  // again, from its nearest open ancestor, when it is needed; such a read
  // holds one more descriptor while it goes down.
  size_t max_open_dirs = 128;
  // Directories (and stat calls) being read at once, each on a worker
  // thread: 0 to choose by the file system (many across a network, fewer
  // on a local disk, where they start on a thread per core and add one as
  // a read waits for the disk; one on a single core), 1 for the calling
  // thread alone. The listing is the same whatever their number.
  unsigned in_flight = 0;
  // Hands work out at every step (stat calls shared from two entries, every
  // directory's part through a scratch file, little read ahead, threads
  // added one by one as though every read had waited), so that a small
  // tree takes the paths a large one does.
  bool hand_out_every_step = false;
  // Called with its header path ("C:\TREE\SUB") after each directory that
  // opened has been listed (or found unreadable), before the next one is
  // read; not for one that could not be opened. Lets a caller watch the
  // walk or change the tree under it.
  std::function<void(const std::string& header_path)> after_directory;
  // When given, filled with how the walk ran.
  WalkReport* report = nullptr;
};

// One `dir` command: lists the entries that match `pattern` (a DOS directory
// path ending in a backslash, then a name pattern) into `out`, in the listing
// layout. An entry matches when the pattern matches its long name or its
// short name, nothing else. A header is written only for directories that
// hold a match; a run that matches nothing writes the single line "File not
// found" (and says so on `err`). Symbolic links are listed as what they
// point to and never followed into. The walk has no depth limit of its own,
// holds a bounded number of descriptors, and reaches each directory relative
// to its parent, so host paths may be longer than PATH_MAX.
//
// Each failure is one line on `err`. Returns kExitDone when the listing is
// complete; kExitUnreadable when it is complete except for subdirectories
// that could not be opened for lack of permission, each named on `err` as
// "Access denied - C:\PATH" and left out; kExitFailed for anything else:
// a starting directory that does not exist, is not a directory or cannot be
// read; an entry or directory that cannot be read; a subdirectory that is
// gone or is no longer a directory when the walk comes to it; a directory
// that cannot be opened again, or is another one, when the walk comes back
// to it. A directory that opens but cannot be read for lack of permission
// counts as one that could not be opened. An entry that goes away between the reading of its
// directory and the look at it is simply not there to list. Failures to write `out` are left for
// its Close() to report; the walk stops once `out` has failed.
int RunDir(const DriveMap& drives, std::string_view pattern, const DirOptions& options,
           FileWriter& out, std::ostream& err);

}  // namespace tabulon
