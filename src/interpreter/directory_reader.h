#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/block.h"
#include "interpreter/directory_lister.h"
#include "interpreter/error_log.h"
#include "interpreter/workers.h"
#include "platform/text_file.h"

namespace tabulon {

class DirectoryReader;

// The reading of one directory of a walk: what to open, set by the walk's
// owner before it hands the read out, and what came of it, set by the one
// worker that runs it.
struct DirectoryRead : Workers::Job {
  // A directory on the way down from the anchor.
  struct Hop {
    std::string name;
    dev_t dev;
    ino_t ino;
    size_t header_len;  // its header path is `header` cut to this length
  };

  DirectoryRead(const DirectoryReader* reader, size_t spill_at,
                const BlockText::ScratchMaker* make_scratch)
      : reader(reader), block(spill_at, make_scratch) {}
  ~DirectoryRead() override;
  void Run(unsigned worker) override;

  // Set by the owner.
  const DirectoryReader* reader;
  int anchor = -1;        // opened from this descriptor (not owned),
  std::vector<Hop> hops;  // down these directories,
  std::string name;       // then this one; "" for the start itself
  std::string header;
  bool at_root = false;
  // Handed out as the next to write: it may be the directory that holds
  // the output.
  bool handed_as_next = false;

  // Set by the worker. kOpened: opened and read as far as it could be (its
  // failures are in its block). kFailed: it could not be opened, or its
  // own status read. kLost: hops[lost_hop] was gone or another directory.
  // kAgain: to be read again when it is the next to write; `no_room` then
  // says why, when it was for want of a descriptor.
  enum Outcome { kOpened, kFailed, kLost, kAgain } outcome = kFailed;
  std::string no_room;
  size_t lost_hop = 0;
  int fd = -1;  // its own, owned; open when it has subdirectories to open from it
  dev_t dev = 0;
  ino_t ino = 0;
  DirectoryBlock block;
  SubdirList subdirs;
};

// What the workers of a walk read directories with: set up by the owner
// before the first read is handed out, and after that only read, by any
// thread, except that each worker uses a lister of its own.
class DirectoryReader {
 public:
  // Lists the entries that match `pattern`, with `recursive` their
  // subdirectories too, sharing stat calls through `workers` (not owned).
  // The scratch files of blocks and runs come from `out` (not owned; only
  // its OpenScratch is called), else from the temporary directory. A
  // directory that holds `out` is read only when it is the next to write.
  DirectoryReader(std::string pattern, bool recursive, FileWriter& out, Workers& workers);
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // Owner, before the first read: one lister for each of `workers`, whose
  // huge directories are sorted in runs of `run_bytes`, and which together
  // may borrow `lendable` bytes more (see DirectoryRuns).
  void MakeListers(size_t workers, size_t run_bytes, size_t lendable);
  // Owner, once every read has come back: the directories sorted in runs.
  uint64_t sorted_in_runs() const;
  const BlockText::ScratchMaker* scratch_maker() const { return &scratch_maker_; }

  // Worker `worker`: opens the directory of `read` and lists it into its
  // block.
  void Read(DirectoryRead& read, unsigned worker) const;

 private:
  // Opens the directory of `read`: from its anchor, down its hops, each
  // checked to be the directory it was. Says why not on `log` and returns
  // -1 when it cannot.
  static int Open(DirectoryRead& read, ErrorLog& log);
  // When `error` (from opening `header`) says that no descriptor was left,
  // marks `read` to be read again and returns true.
  static bool NoRoom(DirectoryRead& read, const std::string& header, int error);

  const std::string pattern_;
  const bool recursive_;
  Workers& workers_;
  bool out_dir_known_ = false;
  dev_t out_dir_dev_ = 0;
  ino_t out_dir_ino_ = 0;
  BlockText::ScratchMaker scratch_maker_;
  std::vector<std::unique_ptr<Lister>> listers_;
  std::atomic<size_t> lendable_{0};  // shared by the listers
};

}  // namespace tabulon
