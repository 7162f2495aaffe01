#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "interpreter/dir_command.h"
#include "interpreter/directory_lister.h"
#include "interpreter/directory_reader.h"
#include "interpreter/error_log.h"
#include "interpreter/workers.h"
#include "platform/text_file.h"

namespace tabulon {

// What a walk did, for a caller that wants to know how it ran.
struct WalkReport {
  uint64_t handed_out = 0;      // directories read by a worker thread
  unsigned most_in_flight = 0;  // most directories being read at once
  uint64_t spilled = 0;         // blocks that went through a scratch file
  uint64_t pieces_shared = 0;   // pieces of stat calls another worker took
  uint64_t sorted_in_runs = 0;  // directories too large for memory, sorted in runs
  unsigned workers = 0;         // worker threads started
};

// The walk of one `dir` command over the tree of an open start directory:
// one thread, the owner, writes the listing and its failures in their fixed
// order (depth first, each directory's own entries before its
// subdirectories); workers read directories, each into a block, ahead of
// the owner.
//
// Ownership (what -> who owns it -> how it passes). This is the one rule
// for the walk and its Workers, DirectoryReader and Listers:
//   reader_ (DirectoryReader) -> set up by the owner before the first job
//     is handed out -> only read after that, by any thread, but for the
//     listers: listers_[w] (and the DirectoryRuns in it) belongs to worker
//     w (listers_[0] to the owner until a thread starts; then the last, one
//     more than the workers can have, is the owner's, for a directory it
//     reads itself), and the owner reads their counts of directories
//     sorted in runs only after Drain. While
//     worker w waits in ForEach for its directory's stat calls, the workers
//     taking pieces of them read its lister's fd_, names_, types_,
//     matched_, items_ and match_all_ (unchanged until ForEach returns),
//     and each writes looked_[i] of its own entries alone; the workers'
//     lock orders those writes before ForEach returns. The one call a
//     worker makes on the output is OpenScratch(), through the reader's
//     scratch maker; it reads the output's name and descriptor, which
//     change only before and after a walk.
//   workers_ -> guards itself (see workers.h). The bytes the listers may
//     borrow (in the reader) -> shared -> an atomic count.
//   a Read (a DirectoryRead: what to open, and the block read) -> the
//     owner, then one worker, then the owner again -> Workers::Hand and
//     TakeFinished, under the workers' lock. Its node, anchor_node and
//     counted are the owner's alone.
//   a piece of stat calls -> the worker that takes it -> taken and counted
//     done under the workers' lock; its Group lives on ForEach's stack,
//     which waits, under that lock, until every piece is done.
//   every other field of the walk, and every Node (a directory met and not
//     yet written with its whole tree) -> the owner -> never passes. A
//     worker opens from a node's descriptor (the read's `anchor`) only
//     while the node's `users` count keeps MakeRoom and ReleaseIfDone from
//     closing it; Drain closes the rest once every read has come back.
//
// The order: the owner writes the blocks in pre-order. The next directory
// to write, when it is not being read yet, is handed out before any read
// ahead, whatever the bounds on reading ahead, and jumps the queue of jobs
// not yet taken, so the walk always moves on (when no descriptor can be
// had for it, a read in flight holds one, and the owner waits for that
// read to end); one handed out earlier to read ahead keeps its place in
// the queue. Others are read ahead in the order they will be written,
// while fewer than a set number of blocks (and bytes) wait to be written. A directory that holds
// the output is read only when it is next, so that the output's own row
// shows what was written before it, as on one thread. A directory that
// finds no descriptor is read again when it is next; when it is next,
// nothing else is being read and no descriptor but the start's is held,
// it fails instead. The owner stops at the first failure to write.
//
// Descriptors: the start stays open; a directory's descriptor is kept while
// its subdirectories are still to be opened from it and the bound allows,
// else closed, and such a directory is opened again, name by name, from its
// nearest open ancestor, and must then be the very directory it was. The
// walk holds no recursion: the tree is a chain of nodes and a stack.
class Walk {
 public:
  // Lists the entries that match `pattern` ("*.*") to `out`, the first
  // line naming the volume as `volume`; failures to `err`, their exit
  // status on `log`.
  Walk(const DirOptions& options, std::string pattern, std::string volume, FileWriter& out,
       ErrorLog& log, std::ostream& err);
  ~Walk();
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Lists the start directory `fd` (taken over) with status `self` and
  // header path `header` (`at_root` when it is a drive's root, which has no
  // "." and ".." rows), and with the options' `recursive` its tree, then
  // the closing lines ("File not found", or the totals).
  void Run(int fd, const struct stat& self, const std::string& header, bool at_root);

 private:
  struct Node;
  struct Read;

  // Owner.
  bool Turn();
  Node* NextToWrite();
  Node* AddChild(Node& parent);
  Node* FindReady();
  // Hands `node` out to be read, or with `here` reads it now; false when
  // no descriptor can be had for it now.
  bool HandOut(Node& node, bool is_next, bool here = false);
  bool MakeRoom();
  void Keep(Node& node, int fd);
  void Release(Node& node);
  void ReleaseIfDone(Node& node);
  void TakeIn(Read* read);
  void Write(Node& node);
  void Finish();
  std::string HeaderOf(const Node& node) const;
  void Pop();
  void Drain();

  const DirOptions& options_;
  const std::string pattern_;
  const std::string volume_;
  FileWriter& out_;
  ErrorLog& log_;
  std::ostream& err_;
  bool at_root_ = false;
  std::string start_header_;
  size_t spill_at_;
  // The most directory descriptors held at once, reads in flight included;
  // lowered for the rest of the walk when an open finds none left.
  size_t descriptor_bound_;
  unsigned most_in_flight_ = 1;  // reads in flight once the workers run
  unsigned first_threads_ = 1;  // the workers started before any read waited
  unsigned owner_lister_ = 0;   // the lister this thread reads with
  std::unique_ptr<Node> top_;  // above the start: its one child is the start
  std::vector<Node*> path_;    // written directories whose trees are still being written
  std::string path_header_;    // the header path of the last directory written
  std::vector<Node*> held_;    // nodes that hold a descriptor
  size_t in_flight_ = 0;
  size_t waiting_ = 0;  // blocks read and not yet written
  uint64_t waiting_bytes_ = 0;
  bool stopped_ = false;
  bool volume_to_come_ = true;
  bool matched_any_ = false;
  uint64_t files_ = 0, bytes_ = 0;
  WalkReport report_;

  // Shared with the workers, as the ownership rule above says; the workers
  // (and their threads) go first.
  DirectoryReader reader_;
  Workers workers_;
};

}  // namespace tabulon
