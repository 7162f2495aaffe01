#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/directory_lister.h"
#include "interpreter/tree_walk.h"
#include "platform/status.h"
#include "platform/text_file.h"

namespace tabulon {

// Walks one tree on several threads and writes the very bytes, and tells
// the very failures in the same order, that one TreeWalk would.
//
// The tree is cut into parts as threads run out of work: a thread that has
// none asks, and a walking thread gives away the subtree it would walk next
// at its shallowest level (TreeWalk::Split). The giver's part ends where
// that subtree comes in the listing, and a new part of its own begins after
// it. The part that comes first in the listing writes straight to the
// output; the others write to an unnamed scratch file per thread beside the
// output, and their failures to memory, and each is copied in place once
// everything before it is written. A part still being walked when its turn
// comes copies what it has and writes straight on, so that the listing
// grows steadily for whoever reads it meanwhile. A thread whose scratch file
// holds too much waits until its part is due, and no more parts are given
// away while too many wait, so that disk and memory stay bounded.
//
// Once the output fails, the run stops and what parts walked ahead found is
// neither listed nor told, as one walk would not have come to it. One thing
// differs from one walk: a subtree given away is listed even if the level
// it came from can no longer be opened again when the walk comes back to it
// (the tree changed under the walk, which is a failure either way).
class ParallelWalk {
 public:
  // `lister` lists on the calling thread and, at the end, holds the totals
  // of the whole run with `out` and `log` as its sinks; `make_lister` makes
  // one for each further thread. `err` is the stream `log` writes. Each walk
  // holds at most `bound` descriptors.
  ParallelWalk(Lister& lister, std::function<std::unique_ptr<Lister>()> make_lister,
               FileWriter& out, ErrorLog& log, std::ostream& err, size_t bound,
               unsigned threads);
  ~ParallelWalk();
  ParallelWalk(const ParallelWalk&) = delete;
  ParallelWalk& operator=(const ParallelWalk&) = delete;

  // Lists the start directory `fd` (taken over) with status `self` and
  // header path `header`, and its tree. False, having done nothing and
  // still owning nothing of `fd`, when no scratch file can be made beside
  // the output (a descriptor is written, or the file system makes no
  // unnamed files); the caller walks on one thread then.
  bool Run(int fd, const struct stat& self, const std::string& header, bool at_root);

 private:
  struct Chunk;
  struct Worker;
  class Hooks;

  // Takes parts and walks them until every part is done.
  void Work(Worker& worker, Chunk* first);
  // Walks part `chunk` on `worker`'s thread; returns the part of that
  // walk's own that it ended in.
  Chunk* Walk(Worker& worker, Chunk* chunk);
  // Makes `chunk` write to `worker`'s scratch file, or straight on when it
  // is due.
  void Start(Worker& worker, Chunk* chunk);
  // Between two directories of a walk: gives a subtree away to a thread
  // that has none, and writes straight on once the part is due; false when
  // the run must stop.
  bool Between(Hooks& hooks, TreeWalk& walk);
  // Puts `part` in the output order right before `before`, which comes
  // after `from`; under mutex_.
  static void InsertBefore(Chunk* from, Chunk* before, Chunk* part);
  // Puts an empty part, done already, right after `part` that was just put
  // in place: whatever that walk's part gives away and goes on with comes
  // before it. Under mutex_.
  void Mark(Chunk* part);
  // The walk is back at `level`, past what it gave away there: ends its
  // part, and begins a new one after those given away.
  void Cut(Hooks& hooks, TreeWalk& walk, size_t level);
  // Copies what `chunk` wrote so far in place and makes it write straight
  // on; the caller is writing the output.
  void GoDirect(Worker& worker, Chunk* chunk);
  // Ends part `chunk`, and writes out the parts now due.
  void Finish(Worker& worker, Chunk* chunk);
  // Copies done part `chunk` in place; the caller is writing the output.
  void Publish(Chunk* chunk);
  // Copies what `chunk` wrote to its scratch file, up to `end`, in place,
  // or fails the output with `scratch_status`; the caller is writing the
  // output.
  void CopyInPlace(Chunk* chunk, uint64_t end, const Status& scratch_status);

  Lister& lister_;
  std::function<std::unique_ptr<Lister>()> make_lister_;
  FileWriter& out_;
  ErrorLog& log_;
  std::ostream& err_;
  size_t bound_;
  unsigned threads_;

  // The start, for the first part.
  int start_fd_ = -1;
  struct stat start_st_ = {};
  std::string start_header_;
  bool at_root_ = false;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Every part not yet written out, in the order they were made. Their
  // `next` pointers give the output order, from the one whose head flag is
  // set.
  std::list<Chunk> chunks_;
  std::vector<Chunk*> waiting_;       // parts given away, not yet taken
  size_t unfinished_ = 0;             // parts made and not yet done
  std::atomic<size_t> idle_{0};       // threads waiting for a part
  std::atomic<bool> stop_{false};     // the output failed
  // Whether the volume lines are still to come; belongs to whoever writes
  // the output.
  bool volume_due_ = true;
};

}  // namespace tabulon
