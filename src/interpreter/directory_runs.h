#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/block.h"
#include "interpreter/entry_runs.h"
#include "platform/name_table.h"
#include "platform/short_names.h"
#include "platform/status.h"

namespace tabulon {

// Reads a directory listed whole ("*.*") into memory, or, once its names
// fill a run, into runs through scratch files that give its entries back
// with their short names, in listing order. Its memory then grows only
// with its numbering groups past ~9 and the few plain 8.3 names that hold
// a "~" or have a case twin, not with its names.
//
// The steps: the names in memory become a run in the order in which the
// short-name stream names them (by numbering group, key in the short-name
// slot); their plain 8.3 names a run of their own, in listing order, where
// case twins are neighbours. Merged by key, the entries take their short
// names as the stream gives them, into runs in listing order; those whose
// numbers run past ~9 go through runs in byte order first.
class DirectoryRuns {
 public:
  // Runs of `run_bytes` bytes of names, or a 64th as many entries, in
  // scratch files from `make_scratch` (not owned; null for the temporary
  // directory's). Uses `names`, `types` and `short_names` (not owned) as
  // its memory: the entries in hand, by entry. While `lendable` (not owned;
  // may be null) has bytes left, a directory that fills its run borrows
  // `run_bytes` more at a time and stays in memory; once it cannot, it is
  // sorted in runs, and gives back what it borrowed. Many DirectoryRuns may
  // share one `lendable`.
  DirectoryRuns(size_t run_bytes, const BlockText::ScratchMaker* make_scratch, NameTable* names,
                std::vector<unsigned char>* types, std::vector<ShortName>* short_names,
                std::atomic<size_t>* lendable = nullptr);
  ~DirectoryRuns();
  DirectoryRuns(const DirectoryRuns&) = delete;
  DirectoryRuns& operator=(const DirectoryRuns&) = delete;

  // Reads the open directory `fd` (kept open, owned by the caller): into
  // the names and types, or, when they fill a run, into runs (in_runs()),
  // merged and ready for NextBatch. Without room in scratch files, or with
  // a run too large for its table, the whole directory is read into
  // memory. A failure when the directory cannot be read.
  Status Read(int fd, const std::string& header);
  // Whether the directory last read is in runs.
  bool in_runs() const { return listing_ != nullptr; }
  // Puts the next entries of the runs in listing order, with their short
  // names, in place of the entries in hand: at most `most`, and no more
  // than a run. False, with none in hand, once there are none left or
  // the runs cannot be read back (status() then tells).
  bool NextBatch(size_t most);
  Status status() const;
  // Lets go of the runs and their scratch files.
  void Clear() { listing_.reset(); }
  // Whether the directory last read holds memory it borrowed.
  bool borrowing() const { return borrowed_ > 0; }
  // Lets go of the entries in hand and of their memory, and gives back
  // what the directory last read borrowed.
  void ReleaseEntries();

 private:
  // Whether `names` fill a run.
  bool IsFull(const NameTable& names) const;
  // Borrows `run_bytes_` more from the lendable bytes; false when there
  // are not that many left.
  bool Borrow();
  // Adds `entry` to the entries in hand; false when they cannot take it.
  bool Keep(const RunEntry& entry);
  // Lets go of the entries in hand.
  void ClearEntries();
  // Gives back what the directory last read borrowed, once its memory is let go.
  void GiveBack();
  std::unique_ptr<EntryRuns> NewRuns(RunOrder order) const;
  // Adds the entries in hand, with their short names, to `runs` as one
  // run, and lets them go; false when the scratch file fails.
  bool AddRun(EntryRuns& runs);
  // Adds the plain 8.3 names among the entries in hand to *plain (made when
  // first needed), as one run in listing order; false when the scratch
  // file fails.
  bool AddPlainRun(std::unique_ptr<EntryRuns>& plain);
  // Tells `stream` the case twins among the names of `plain` (none when
  // null); false when the scratch file fails.
  bool TellTwins(EntryRuns* plain, ShortNameStream& stream);
  // Gives the entries of `by_key` (let go once read) their short names
  // from `stream`, into listing_; false when the scratch files fail.
  bool SortForListing(std::unique_ptr<EntryRuns> by_key, ShortNameStream& stream);

  const size_t run_bytes_;
  std::atomic<size_t>* const lendable_;
  size_t borrowed_ = 0;
  const BlockText::ScratchMaker* make_scratch_;
  NameTable& names_;
  std::vector<unsigned char>& types_;
  std::vector<ShortName>& short_names_;
  // The directory's entries in runs in listing order; null when in memory.
  std::unique_ptr<EntryRuns> listing_;
};

}  // namespace tabulon
